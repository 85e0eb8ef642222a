#pragma once

#include <QDialog>

// A window whose buttons act on an apparatus or one of its boards. None of its buttons is its
// default, so Enter in one of its fields finishes that entry and does nothing else, and a
// focused button is pressed with Space or a click only. A dialog that asks a question keeps its
// usual default answer: it is a ConfirmDialog.
class NoDefaultButtonDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // Before the dialog chooses its default among the buttons that are there to be shown.
    void showEvent(QShowEvent* event) override;
};
