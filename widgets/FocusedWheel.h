#pragma once

#include <QObject>

class QWidget;

// The wheel changes a field only while the experimenter works in it. A field made to follow it
// so takes the wheel only while it has the keyboard focus, which a click or Tab gives it and the
// wheel never does; otherwise the wheel goes on to what holds the field, and a panel scrolls
// under the pointer instead of a value changing on its way.
class FocusedWheel : public QObject
{
public:
    static void require(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
