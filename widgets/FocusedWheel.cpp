#include "FocusedWheel.h"

#include "FocusHelper.h"

#include <QFocusEvent>
#include <QWidget>

// The filter is the field's child and goes with it. It watches the parts inside the field too,
// which take its clicks, its focus and the wheel first (a spin box's text).
void FocusedWheel::require(QWidget* field)
{
    FocusHelper::watchTheExperimenter();
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    auto* filter = new FocusedWheel(field);
    field->installEventFilter(filter);
    for (QWidget* part : field->findChildren<QWidget*>())
        part->installEventFilter(filter);
}

FocusedWheel::FocusedWheel(QWidget* field)
    : QObject(field)
    , m_field(field)
{
}

// A click into a field the program focused gives no focus anew, yet chooses the field. An event
// ignored by the field goes on to the widget holding it.
bool FocusedWheel::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_chosen = true;
        return false;
    case QEvent::FocusIn:
        switch (FocusHelper::moveOf(*static_cast<QFocusEvent*>(event))) {
        case FocusHelper::Move::ByClickOrTab:
            m_chosen = true;
            break;
        case FocusHelper::Move::HandedOn:
            m_chosen = false;
            break;
        case FocusHelper::Move::ForAnotherWindowOrMenu:
            break;
        }
        return false;
    case QEvent::Wheel:
        if (m_chosen && m_field->hasFocus())
            return false;
        event->ignore();
        return true;
    default:
        return false;
    }
}
