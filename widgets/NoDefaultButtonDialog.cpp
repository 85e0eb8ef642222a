/*
 * Turns off auto-default on every child push button each time the dialog shows.
 */
#include "NoDefaultButtonDialog.h"

#include <QPushButton>

void NoDefaultButtonDialog::showEvent(QShowEvent* event)
{
    // Runs on every show, so buttons added since an earlier show are cleared too.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    QDialog::showEvent(event);
}
