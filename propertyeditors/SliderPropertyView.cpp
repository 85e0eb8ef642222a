/*
 * Edits a numeric property with a slider and a spin box side by side. The spin box holds the value
 * in the property's units, while the slider holds whole positions that are each positionSize()
 * units wide. A slider move is scaled into the spin box, and the spin box's rounded value is what
 * gets stored. Changes to the property come back through metaValueChanged, which sets the spin box
 * first and then moves the slider to match, without letting the slider store again.
 */
#include "SliderPropertyView.h"

#include "AbstractMetaDescription.h"
#include "DirectJumpSlider.h"
#include "TypedNumberSpinBox.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The top of the range when the property declares no maximum; an undeclared minimum becomes 0.
constexpr double UndeclaredMaximum = 100;

// Decimals enough to show one step exactly, for a floating-point property without "Precision".
int decimalsOf(double step)
{
    // Finds the fewest decimals that make step × 10^decimals whole, capped at 6. For example, a
    // step of 0.25 gives 2.5 at one decimal and 25 at two, so the answer is 2.
    int decimals = 0;
    while (decimals < 6 && std::abs(step * std::pow(10, decimals) - std::round(step * std::pow(10, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}
} // namespace

SliderPropertyView::SliderPropertyView(AbstractMetaDescription* description, QWidget* parent)
    : BasePropertyView(description, parent)
{
    if (!description)
        return;
    QHBoxLayout* layout = createEditorRow();
    slider = new DirectJumpSlider(editor);
    // It never moves on the wheel: the wheel scrolls the panel past it.
    slider->disableMouseWheel(true);
    spinBox = new DecimalSpinBox(editor);
    // The spin box is set up first because configureSlider derives the slider's range from the
    // spin box's range.
    configureSpinBox();
    configureSlider();
    layout->addWidget(slider, 0);
    layout->addWidget(spinBox, 100, Qt::AlignLeft);
    // A slider move goes through sliderMoved to be scaled, while a spin box edit is stored as it
    // stands.
    connections << connect(slider, &QSlider::valueChanged, this, &SliderPropertyView::sliderMoved);
    connections << connect(spinBox, &QDoubleSpinBox::valueChanged, this, &SliderPropertyView::store);
    editingLayout->insertWidget(0, editor);
    describeDefaultIn(spinBox);
    metaValueChanged(description->getValue());
}

bool SliderPropertyView::storesFloatingPoint() const
{
    const int type = description->valueMetaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

double SliderPropertyView::positionSize() const
{
    // An integer property, or a property with no step or a step of zero or less, gets one unit per
    // position. A floating-point property gets one step per position.
    if (!description->hasStep || description->step <= 0)
        return 1;
    return storesFloatingPoint() ? description->step : 1;
}

void SliderPropertyView::configureSpinBox()
{
    const bool floating = storesFloatingPoint();
    const double minimum = description->hasMinimum ? description->minimum : 0;
    const double maximum = description->hasMaximum ? description->maximum : UndeclaredMaximum;
    spinBox->setDecimals(floating ? declaredPrecision().value_or(decimalsOf(positionSize())) : 0);
    spinBox->setRange(floating ? minimum : truncatedToInt(minimum), floating ? maximum : truncatedToInt(maximum));
    if (description->hasStep)
        spinBox->setSingleStep(floating ? description->step : truncatedToInt(description->step));
    spinBox->setSuffix(translatedSuffixOrPrefix(description->suffix));
    spinBox->setPrefix(translatedSuffixOrPrefix(description->prefix));
}

void SliderPropertyView::configureSlider()
{
    const double size = positionSize();
    // The slider's range counts positions: for a double with step 0.1 on 0..10, that is 0..100.
    slider->setRange(truncatedToInt(std::round(spinBox->minimum() / size)),
                     truncatedToInt(std::round(spinBox->maximum() / size)));
    // On a floating-point property one position is already one step. On an integer property the
    // slider moves by the spin box's step, and never by less than 1.
    slider->setSingleStep(storesFloatingPoint() ? 1 : std::max(1, int(spinBox->singleStep())));
}

void SliderPropertyView::sliderMoved(int position)
{
    {
        // Blocked so that the spin box's valueChanged does not call store a second time for this
        // move.
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(position * positionSize());
    }
    // The spin box rounds to its decimals, so 3 × 0.1 is stored as 0.3.
    store(spinBox->value());
}

void SliderPropertyView::store(double value)
{
    // An integer property receives the value rounded to the nearest whole number.
    if (storesFloatingPoint())
        description->setValue(value);
    else
        description->setValue(qRound(value));
}

void SliderPropertyView::metaValueChanged(const QVariant& value)
{
    if (editor) {
        showInSpinBox(spinBox, value.toDouble());
        const QSignalBlocker sliderBlocker(slider);
        // The position comes from the spin box after the spin box has clamped and rounded the
        // value. The slider is blocked so that sliderMoved does not store the value back.
        slider->setValue(truncatedToInt(std::round(spinBox->value() / positionSize())));
    }
    setDefaultButtonChecked(equalsNumericDefault(value));
}
