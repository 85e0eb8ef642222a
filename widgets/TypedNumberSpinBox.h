#pragma once

#include "FocusHelper.h"
#include "FocusedWheel.h"
#include "TypedNumber.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWheelEvent>

#include <type_traits>

// The spin box of every number field of ours: it reads a typed number as TypedNumber does and
// shows it in the interface's language. DecimalSpinBox for decimals, WholeNumberSpinBox for
// whole numbers, which so take no number with a decimal sign ("1.5" would become 15).
//
// A typed number is taken only when the experimenter finishes its entry: on its way from "1,5"
// to "1.5" a field reads "15" for a moment, which must never reach a device.
// - Enter finishes the entry, and so does Tab or a click elsewhere in the field's own window:
//   into another field, or on a page button, whose page hides the field and takes its text. A
//   text that is no number of the field then gives the value before it back.
// - Escape gives the entry up and shows the value from before it again.
// - The arrow keys, PageUp and PageDown step at once, from what the field shows: "15" typed into
//   a field of tenths becomes 14 on PageDown.
// - Nothing else finishes it. The focus leaving for another window or a menu (a question asked,
//   another program, the field's own right-click menu) leaves the entry as typed, for Enter or
//   Escape on return, and so does minimising the window; the wheel passes an unfinished entry by;
//   a window closing gives it up.
// The wheel steps a finished value at once while the field has the focus; without the focus
// it scrolls the panel the field is on.
template <typename SpinBox>
class TypedNumberSpinBox : public SpinBox
{
public:
    using Value = std::remove_cv_t<decltype(std::declval<const SpinBox&>().value())>;

    explicit TypedNumberSpinBox(QWidget* parent = nullptr)
        : SpinBox(parent)
    {
        this->setKeyboardTracking(false);
        FocusedWheel::require(this);
    }

    QValidator::State validate(QString& text, int&) const override { return TypedNumber::check(text, field()); }

    Value valueFromText(const QString& text) const override
    {
        const std::optional<double> typed = TypedNumber::read(text, field());
        return typed ? Value(*typed) : this->value();
    }

    // Leaves the text as typed: Qt's repair drops digit group separators, which reads "20,5"
    // as 205.
    void fixup(QString&) const override {}

    // A step adds the single step in binary floating point, so 0.5 stepped up three times would
    // be 0.7999999999999999 while the field shows 0.8. The value taken is the one shown.
    void stepBy(int steps) override
    {
        if constexpr (std::is_same_v<Value, double>) {
            const double before = this->value();
            {
                const QSignalBlocker blocker(this);
                SpinBox::stepBy(steps);
                this->setValue(this->value()); // rounds to the decimals shown
            }
            if (this->value() != before) {
                emit this->valueChanged(this->value());
                emit this->textChanged(this->text());
            }
        } else {
            SpinBox::stepBy(steps);
        }
    }

protected:
    // Escape on a field that is not being edited is left to the window, which a dialog closes on.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Escape || !isBeingEdited()) {
            SpinBox::keyPressEvent(event);
            return;
        }
        giveUpEntry();
        event->accept();
    }

    // The focus leaves a window that closes while it is being hidden, when it may still count
    // as visible. Qt's spin box would take the text typed on every focus-out.
    void focusOutEvent(QFocusEvent* event) override
    {
        if (this->window()->isHidden()) {
            giveUpEntry();
        } else if (isBeingEdited() && FocusHelper::moveOf(*event) == FocusHelper::Move::ForAnotherWindowOrMenu) {
            // Only the text field inside hears of it, so that its cursor stops.
            QCoreApplication::sendEvent(this->lineEdit(), event);
            QWidget::focusOutEvent(event);
            return;
        }
        SpinBox::focusOutEvent(event);
    }

    // Qt's spin box takes the text typed as it is hidden, as a page left in its window hides it.
    // In a minimised window the entry stays as typed, and a window closing gives it up.
    void hideEvent(QHideEvent* event) override
    {
        if (event->spontaneous() && isBeingEdited()) {
            QWidget::hideEvent(event);
            return;
        }
        if (this->window()->isHidden())
            giveUpEntry();
        SpinBox::hideEvent(event);
    }

    // A step by the wheel would take the text typed first.
    void wheelEvent(QWheelEvent* event) override
    {
        if (isBeingEdited()) {
            event->ignore();
            return;
        }
        SpinBox::wheelEvent(event);
    }

private:
    bool isBeingEdited() const
    {
        return this->text() != this->prefix() + this->textFromValue(this->value()) + this->suffix();
    }

    // Until the entry is finished the value is the one from before it.
    void giveUpEntry()
    {
        this->setValue(this->value());
        this->selectAll();
    }

    TypedNumber::Field field() const
    {
        int decimals = 0;
        if constexpr (std::is_same_v<Value, double>)
            decimals = this->decimals();
        return {this->prefix(), this->suffix(), decimals, double(this->minimum()), double(this->maximum())};
    }
};

using DecimalSpinBox = TypedNumberSpinBox<QDoubleSpinBox>;
using WholeNumberSpinBox = TypedNumberSpinBox<QSpinBox>;
