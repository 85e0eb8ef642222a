/*
 * A manual control panel for one device. It has light, sound and electro sections, each with a
 * continuous on button, a one-shot burst button, an off button and, when settings exist, an editor
 * for that category of stimulation settings, followed by door open and close buttons. Every button
 * sends its command through drive, which does nothing without a device, and the whole widget is
 * disabled in that case. Durations, sides and levels are read from the StimulationSettings at
 * click time. The controller remembers whether it switched light or sound on, so
 * switchOffWhatItSwitchedOn turns off only those, plus the circuit.
 */
#include "KestrumController.h"

#include "IconWidget.h"
#include "KestrumModel.h"
#include "PropertyListControl.h"
#include "StimulationSettings.h"
#include "StyleHelper.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

int secondsToMs(double seconds)
{
    // Truncates toward zero: 1.5 s gives 1500 ms, and 0.0009 s gives 0.
    return int(seconds * 1000.0);
}

StimulationSettings* modelStimulationSettings()
{
    const KestrumModel* model = KestrumModel::instance();
    // Without a model instance no settings are found, and the switches that need them then do
    // nothing.
    return model ? model->stimulationSettings() : nullptr;
}

} // namespace

KestrumController::KestrumController(KestrumBaseDevice* device, QWidget* parent, StimulationSettings* settings)
    : QWidget(parent)
    , m_device(device)
    , m_settings(settings ? settings : modelStimulationSettings())
{
    // A missing device disables every button; drive also checks, for calls made directly.
    setEnabled(device != nullptr);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each section takes six grid rows and returns the next free one, so the sections start at
    // rows 0, 6 and 12 and the doors at 18.
    int row = addSection(grid, 0,
                         {tr("Свет"), QStringLiteral("Light"),
                          makeButton(
                              QStringLiteral("btnLight_on"), [this] { switchLight(-1); }, false),
                          makeButton(
                              QStringLiteral("btnLight_onOnce"), [this] { switchLight(burstMs); }, true),
                          makeButton(
                              QStringLiteral("btnLight_off"), [this] { drive(&KestrumBaseDevice::lightOff); }, false)});
    row = addSection(grid, row,
                     {tr("Звук"), QStringLiteral("Sound"),
                      makeButton(
                          QStringLiteral("btnSound_on"), [this] { switchSound(true, -1.0); }, false),
                      makeButton(
                          QStringLiteral("btnSound_onOnce"), [this] { switchSound(true, burstMs / 1000.0); }, true),
                      makeButton(
                          QStringLiteral("btnSound_off"), [this] { switchSound(false, 0.0); }, false)});
    row = addSection(grid, row,
                     {tr("Электростимуляция"), QStringLiteral("Electro"),
                      makeButton(
                          QStringLiteral("btnElectro_on"), [this] { switchCircuit(-1); }, false),
                      makeButton(
                          QStringLiteral("btnElectro_onOnce"), [this] { switchCircuit(burstMs); }, true),
                      makeButton(
                          QStringLiteral("btnElectro_off"), [this] { drive(&KestrumBaseDevice::invokeSlot); }, false)});
    addDoorRows(grid, row);
}

// A burst button carries a small "1" in its corner.
QPushButton* KestrumController::makeButton(const QString& name, const std::function<void()>& action, bool burst)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // With this as the context, the lambda is disconnected when the controller is destroyed; the
    // direct connection runs it within the click.
    connect(button, &QPushButton::clicked, this, action, Qt::DirectConnection);
    if (burst) {
        // A layout on the button itself places the badge over its bottom-right corner.
        auto* badgeLayout = new QGridLayout(button);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(
            new IconWidget(QStringLiteral(":/Images/one.svg"), QStringLiteral("#333"), QSize(16, 16)), 0, 0,
            Qt::AlignBottom | Qt::AlignRight);
    }
    return button;
}

QWidget* KestrumController::makeSeparator()
{
    auto* separator = new QWidget(this);
    separator->setFixedHeight(1);
    StyleHelper::Instance()->setStyledBackground(separator, QStringLiteral("--z-sub-text"), Qt::transparent);
    return separator;
}

int KestrumController::addSection(QGridLayout* grid, int row, const Section& section)
{
    // Rows row to row+5 hold the separator, the header, the on, burst and off buttons in column 0,
    // then an empty small label as a spacer.
    grid->addWidget(makeSeparator(), row, 0, 1, 3);
    grid->addWidget(UIHelper::GenerateLabelWithName(section.header, QStringLiteral("h3"), this), row + 1, 0, 1, 3);
    grid->addWidget(section.on, row + 2, 0);
    grid->addWidget(section.burst, row + 3, 0);
    grid->addWidget(section.off, row + 4, 0, Qt::AlignTop);
    if (m_settings)
        grid->addWidget(settingsOf(section.category), row + 2, 1, 3, 2);
    grid->addWidget(UIHelper::GenerateLabelWithName(QString(), QStringLiteral("smallLabel"), this), row + 5, 0, 1, 3);
    return row + 6;
}

QWidget* KestrumController::settingsOf(const QString& category)
{
    return new PropertyListControl(m_settings, category, PropertyListControl::ViewSingleCategory, this);
}

void KestrumController::addDoorRows(QGridLayout* grid, int row)
{
    grid->addWidget(makeSeparator(), row, 0, 1, 3);
    grid->addWidget(UIHelper::GenerateLabelWithName(tr("Двери"), QStringLiteral("h3"), this), row + 1, 0, 1, 3);
    grid->addWidget(
        makeButton(
            QStringLiteral("btnDoor_open"), [this] { drive([](auto* d) { d->setDoorOpen(true); }); }, false),
        row + 2, 0, Qt::AlignLeft);
    grid->addWidget(
        makeButton(
            QStringLiteral("btnDoor_close"), [this] { drive([](auto* d) { d->setDoorOpen(false); }); }, false),
        row + 2, 1, Qt::AlignLeft);
    // The stretch below the door row keeps all sections packed at the top.
    grid->setRowStretch(row + 3, 100);
}

// A negative duration takes the settings' own.
void KestrumController::switchLight(int durationMs)
{
    if (!m_settings)
        return;
    // Settings durations are in seconds, so 2.5 s becomes 2500 ms; a burst passes burstMs
    // directly.
    const int duration = durationMs < 0 ? secondsToMs(m_settings->getLightDuration()) : durationMs;
    // Set before sending, even without a device, so switchOffWhatItSwitchedOn will later turn the
    // light off.
    m_lightSwitchedOn = true;
    drive([this, duration](KestrumBaseDevice* device) {
        device->setLight(m_settings->getLightSide(), m_settings->getLightBrightness(), duration);
    });
}

// A duration of 0 s or less takes the settings' own.
void KestrumController::switchSound(bool on, double seconds)
{
    // Switching sound off needs no settings, unlike switching it on.
    if (!on) {
        drive(&KestrumBaseDevice::soundOff);
        return;
    }
    if (!m_settings)
        return;
    // A burst passes burstMs as seconds, which convert back here, truncating any fraction of a
    // millisecond.
    const int duration = secondsToMs(seconds > 0.0 ? seconds : m_settings->getSoundDuration());
    m_soundSwitchedOn = true;
    drive([this, duration](KestrumBaseDevice* device) {
        device->setSound(m_settings->getSoundSide(), m_settings->getSoundTone(), duration);
    });
}

void KestrumController::switchCircuit(int durationMs)
{
    if (!m_settings)
        return;
    // Circuit runs are not remembered; switchOffWhatItSwitchedOn always sends the circuit command.
    const int duration = durationMs < 0 ? secondsToMs(m_settings->getCircuitDuration()) : durationMs;
    drive([this, duration](KestrumBaseDevice* device) { device->setCircuit(m_settings->getCircuit(), duration); });
}

void KestrumController::switchOffWhatItSwitchedOn()
{
    // std::exchange reads and clears each flag in one step, so a second call sends nothing for
    // light or sound.
    if (std::exchange(m_lightSwitchedOn, false))
        drive(&KestrumBaseDevice::lightOff);
    if (std::exchange(m_soundSwitchedOn, false))
        drive(&KestrumBaseDevice::soundOff);
    drive(&KestrumBaseDevice::invokeSlot);
}

void KestrumController::drive(const std::function<void(KestrumBaseDevice*)>& command)
{
    // Without a device, commands are dropped silently.
    if (m_device)
        command(m_device);
}
