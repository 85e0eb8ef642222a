#include "FocusedWheel.h"

#include <QEvent>
#include <QWidget>

// The filter is the field's child and goes with it.
void FocusedWheel::require(QWidget* field)
{
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new FocusedWheel(field));
}

// An event ignored by the field goes on to the widget holding it.
bool FocusedWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
        return false;
    event->ignore();
    return true;
}
