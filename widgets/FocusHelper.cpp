#include "FocusHelper.h"

#include <QWidget>

bool FocusHelper::anotherWindowOrMenu(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

bool FocusHelper::chosenByTheExperimenter(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason;
}

void FocusHelper::opensAnotherWindow(QWidget* button)
{
    button->setFocusPolicy(Qt::TabFocus);
}
