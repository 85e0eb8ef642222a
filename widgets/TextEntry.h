#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// A text field whose entry counts only once the experimenter finishes it, as a number field's
// does: the field's editingFinished comes on Enter, or on leaving the field for another place
// in its own window (Tab, a click). Escape gives the entry up and shows the text from before it
// again; Escape on a text not being edited goes on to the window. The focus leaving for another
// window or a menu leaves the entry as typed, for Enter or Escape on return; a window closing
// gives it up.
class TextEntry : public QObject
{
public:
    static void require(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextEntry(QLineEdit* field);

    bool isBeingEdited() const;
    void giveUp();

    QLineEdit* m_field;
    // What the field showed while no entry was under way: set by the program, or finished.
    QString m_finished;
};
