#pragma once

#include <QObject>

class QWidget;

// The wheel changes a field only while the experimenter works in it. A field made to follow it
// so takes the wheel only while it has the keyboard focus that the experimenter's own click or
// Tab gave it; the wheel never gives it, and neither does a focus that the program or Qt hands
// on (a list of settings focusing its first field as it shows, a widget disabled or hidden under
// the focus). Otherwise the wheel goes on to what holds the field, and a panel scrolls under the
// pointer instead of a value changing on its way.
class FocusedWheel : public QObject
{
public:
    static void require(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusedWheel(QWidget* field);

    QWidget* m_field;
    // Kept while another window or a menu has the focus, and given back with it.
    bool m_chosen = false;
};
