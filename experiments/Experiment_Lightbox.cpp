/*
 * Runs the light/dark box frame by frame. processDetection classifies the animal's position and
 * smooths it over frames into m_dangerState. It starts a run once the trigger is set and the
 * animal is seen on the lit side. While the run goes on, followAnimal compares m_dangerState with
 * the previous frame's wasInDanger and turns the changes into cycles and stays on the record.
 * Without the door it stimulates for as long as the animal is in the dark; with the door it runs a
 * timed shock phase and then a timed safe phase. stimulate and finishFrame renew sound, current,
 * door and light on each frame that reaches them, and onStartStop clears the door phases around
 * every run.
 */
#include "Experiment_Lightbox.h"

#include "DashedPens.h"
#include "Experiment_LightBox_Stats.h"
#include "ParadigmFactory.h"
#include "ParadigmTexts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace {

// Stimuli are renewed on every frame and end by themselves a second after the frames stop.
constexpr int stimulusMs = 1000;
// SafeDelay counts frames of about this length.
constexpr int assumedFrameMs = 30;
// Margins of the zone frames drawn on the overlay, as fractions of its width and height.
constexpr double overlayMarginX = 12 / 100.0;
constexpr double overlayMarginY = 0.18;

} // namespace

Experiment_Lightbox::Experiment_Lightbox(const QString& baseFolder, QObject* parent)
    : BaseTimedExperiment(baseFolder, parent)
{
}

QString Experiment_Lightbox::typeKey() const
{
    return QStringLiteral("LightBox");
}

Experiment_Stats* Experiment_Lightbox::createStats(const QString& statsPath)
{
    // The record measures with this experiment's clock, so the door phases and the stays read the
    // same time.
    return ParadigmFactory::loadedRecord<Experiment_LightBox_Stats>(statsPath, clock());
}

QList<ResultColumn> Experiment_Lightbox::resultColumns()
{
    return Experiment_LightBox_Stats::zoneColumns(
        QT_TRANSLATE_NOOP("Generic", "Time until first transition to the dark zone (if occured)"),
        QT_TRANSLATE_NOOP("Generic", "Denial shows whether the rodent didn't move to the dark zone"));
}

QString Experiment_Lightbox::iconPath()
{
    return QStringLiteral(":/Images/lightbox.svg");
}

BaseExperiment* Experiment_Lightbox::createInstance()
{
    return ParadigmFactory::settingsCopy<Experiment_Lightbox>(folder());
}

// The panel's own action: not held back by the manual-control switch.
void Experiment_Lightbox::manualAction()
{
    QMutexLocker lock(&m_runMutex);
    // Brightness 0 sends no light command.
    if (m_device && getLightBrightness() > 0)
        m_device->setLight(KestrumBaseDevice::KestrumSide(getLightBoxSide()), getLightBrightness(), stimulusMs);
}

bool Experiment_Lightbox::blobDecides() const
{
    return getUseDoor() || getDoorlessElectrocutionBehavior() == AllIn;
}

// By the centre, a band of a twelfth of the width around the middle still counts as the lit
// side; by the blob, the whole animal must be past the split.
bool Experiment_Lightbox::isInDangerZone(int frameWidth, QPoint center, const QRect& blob) const
{
    const bool litLeft = getLightBoxSide() == KestrumBaseDevice::LeftSide;
    if (!blobDecides()) {
        // For a 640 px frame lit on the left, half is 320 and the band is 26, so the centre must
        // pass 346. By the blob, the blob's left edge must pass 640 * 0.55 = 352.
        const int half = frameWidth / 2;
        const int band = frameWidth / 24;
        return litLeft ? center.x() > half + band : center.x() < half - band;
    }
    return litLeft ? blob.x() > frameWidth * m_allInFraction
                   : blob.x() + blob.width() < frameWidth * (1 - m_allInFraction);
}

void Experiment_Lightbox::processDetection(bool detected, QSize frameSize, QPoint center, const QRect& blobRect,
                                           bool& inDangerZone)
{
    const bool inDanger = isInDangerZone(frameSize.width(), center, blobRect);
    // The caller gets the raw decision; the run logic uses only the smoothed m_dangerState.
    inDangerZone = inDanger;
    // Recomputed each frame, so a SafeDelay change applies at once: 500 ms gives 16 frames.
    dangerCounterMax = getSafeDelay() / assumedFrameMs;
    QStringList lines;
    if (isTriggered() && detected) {
        if (!isRunning()) {
            // A run starts only with the animal on the lit side; if it is seen in the dark, the
            // frame goes straight to finishFrame.
            if (!inDanger)
                beginLightboxRun();
        } else {
            smoothDanger(inDanger);
            // A false return skips finishFrame, so that frame neither updates the cycle line nor
            // renews the light.
            if (!followAnimal(lines))
                return;
        }
    }
    finishFrame(lines);
}

void Experiment_Lightbox::beginLightboxRun()
{
    auto* record = static_cast<Experiment_LightBox_Stats*>(openRun());
    if (!record)
        return;
    // The record takes the settings before beginRun, and only a run that begins resets the
    // smoothing state.
    record->setMaxCycles(getMaxCycles());
    record->setCircuit(getCircuit());
    record->setSoundTone(getSoundTone());
    record->setMaxDurationSeconds(getMaxDuration());
    if (!beginRun())
        return;
    m_dangerState = false;
    wasInDanger = false;
    dangerCounter = 0;
}

// The run begins with the animal on the lit side.
void Experiment_Lightbox::startRunRecord()
{
    recordAs<Experiment_LightBox_Stats>()->startInSafeZone();
}

// The state turns dangerous half-way up the counter and safe only when it is back at 0.
void Experiment_Lightbox::smoothDanger(bool inDanger)
{
    // With a maximum of 16, eight net dark frames make the state dangerous. It turns safe only
    // when the counter is back at 0, which can take up to 16 lit frames.
    dangerCounter = std::clamp(dangerCounter + (inDanger ? 1 : -1), 0, dangerCounterMax);
    if (!m_dangerState && dangerCounter >= dangerCounterMax / 2)
        m_dangerState = true;
    else if (m_dangerState && dangerCounter == 0)
        m_dangerState = false;
}

bool Experiment_Lightbox::followAnimal(QStringList& lines)
{
    auto* record = recordAs<Experiment_LightBox_Stats>();
    // Without a record the frame still reaches finishFrame, but nothing is counted or stimulated.
    if (!record)
        return true;
    const bool entered = m_dangerState && !wasInDanger;
    if (!getUseDoor()) {
        // Leaving the dark closes the danger stay. After the last cycle the run stops on this
        // return to the lit side, so the last danger stay is complete.
        if (!m_dangerState && wasInDanger) {
            record->startSafeZone();
            if (cycles >= getMaxCycles()) {
                stop();
                return false;
            }
        }
        if (entered)
            beginCycle(record);
        static const QString stimulationWord = tr("Электростимуляция");
        if (m_dangerState)
            lines << ParadigmTexts::stimulation(stimulationWord, getCircuit());
    } else if (entered && !m_safeUntil) {
        beginCycle(record);
        m_doorShockPhase = true;
    } else if (m_doorShockPhase) {
        if (!followShockPhase(record, lines))
            return false;
    } else if (m_safeUntil && !followSafePhase(lines)) {
        return false;
    }
    // The device follows the state only when mayDriveDevice allows; the bookkeeping above runs
    // either way.
    if (mayDriveDevice())
        stimulate(m_dangerState);
    // Only frames that reach here update wasInDanger, so a frame that ends a phase leaves it as it
    // was.
    wasInDanger = m_dangerState;
    return true;
}

void Experiment_Lightbox::beginCycle(Experiment_LightBox_Stats* record)
{
    record->addCycle();
    record->startDangerZone();
    ++cycles;
    qDebug() << "Next cycle" << cycles << getMaxCycles();
}

// The door stays closed for the whole phase, wherever the animal goes meanwhile.
bool Experiment_Lightbox::followShockPhase(Experiment_LightBox_Stats* record, QStringList& lines)
{
    // The phase is timed by the danger stay opened at entry, which leaves held time out. With a 10
    // s phase and 7.4 s elapsed, the line shows 2.6 s.
    const double remaining = std::max(0.0, getElectrocutionWithDoorDuration() - record->zoneElapsedMs() / 1000.0);
    if (remaining > 0) {
        static const QString untilEnd = tr("До окончания");
        lines << ParadigmTexts::coloured(QStringLiteral("red"), untilEnd + QLatin1Char(' ')
                                                                    + QLocale().toString(remaining, 'f', 1)
                                                                    + ParadigmTexts::secondsSuffix());
        // Forcing the state keeps the current on and the door closed wherever the animal goes.
        m_dangerState = true;
        return true;
    }
    m_dangerState = false;
    m_doorShockPhase = false;
    // The phase end always returns false, so stimulate does not run on this frame and the current
    // and tone lapse within stimulusMs. On the next frame the safe phase opens the door.
    if (cycles < getMaxCycles()) {
        m_safeUntil = clock()->monotonicMs() + getSafeTimeWithDoorDuration() * 1000;
        // The safe stay starts now, wherever the animal is.
        record->startSafeZone();
    } else {
        stop();
    }
    return false;
}

// No stimulus during the safe phase, wherever the animal is.
bool Experiment_Lightbox::followSafePhase(QStringList& lines)
{
    const qint64 remaining = *m_safeUntil - clock()->monotonicMs();
    // Ends the safe phase. wasInDanger stayed false throughout it, so an animal still in the dark
    // counts as a new entry and starts a cycle on the next frame.
    if (remaining < 1) {
        m_safeUntil.reset();
        return false;
    }
    // The smoothing counter keeps following the animal underneath; only the state is forced safe.
    m_dangerState = false;
    wasInDanger = false;
    static const QString safeTime = tr("Безопасное время");
    lines << ParadigmTexts::coloured(QStringLiteral("#3C0"), safeTime + QLatin1Char(' ')
                                                                 + QLocale().toString(remaining / 1000.0, 'f', 1)
                                                                 + ParadigmTexts::secondsSuffix());
    return true;
}

void Experiment_Lightbox::stimulate(bool danger)
{
    if (danger) {
        m_device->setSound(KestrumBaseDevice::Both, getSoundTone(), stimulusMs);
        m_device->setCircuit(getCircuit(), stimulusMs);
    } else {
        m_device->soundOff();
        m_device->circuitOff();
    }
    // The door is open whenever there is no stimulus.
    if (getUseDoor())
        m_device->setDoorOpen(!danger);
}

// Every frame ends here but those that stop the run or change a door phase: the cycle line,
// and the lit side renewed.
void Experiment_Lightbox::finishFrame(QStringList& lines)
{
    static const QString cycleWord = tr("Цикл");
    // The cycle line appears only when a run has more than one cycle. The light is renewed here on
    // every frame because each command lasts only stimulusMs.
    if (getMaxCycles() > 1)
        lines << ParadigmTexts::coloured(QStringLiteral("#159"), cycleWord + QLatin1Char(' ') + QString::number(cycles)
                                                                     + QLatin1Char('/')
                                                                     + QString::number(getMaxCycles()));
    emit cyclesTextChanged(lines.join(QLatin1Char(' ')));
    if (mayDriveDevice() && getLightBrightness() > 0)
        m_device->setLight(KestrumBaseDevice::KestrumSide(getLightBoxSide()), getLightBrightness(), stimulusMs);
}

void Experiment_Lightbox::onStartStop(bool start)
{
    // Cleared at both start and stop, so a new run never inherits a door phase.
    m_safeUntil.reset();
    m_doorShockPhase = false;
    const bool litLeft = getLightBoxSide() == KestrumBaseDevice::LeftSide;
    emit timeTextChanged(ParadigmTexts::runStatus(start, m_init, start ? ParadigmTexts::onSide(litLeft) : QString()));
    emit cyclesTextChanged(QString());
}

QImage Experiment_Lightbox::drawOverlay(QSize size)
{
    if (!m_init)
        return BaseExperiment::drawOverlay(size);
    QImage canvas = makeMaskCanvas(size);
    if (canvas.isNull())
        return canvas;
    const int width = size.width();
    const bool litLeft = getLightBoxSide() == KestrumBaseDevice::LeftSide;
    // The drawn split matches isInDangerZone: the middle when the centre decides (the band is not
    // drawn), or m_allInFraction from the lit side when the blob decides.
    const double split = !blobDecides() ? 0.5 : (litLeft ? m_allInFraction : 1 - m_allInFraction);
    const int splitX = int(width * split);
    const int marginX = int(width * overlayMarginX);
    const int top = int(overlayMarginY * size.height());
    const int height = int((1 - 2 * overlayMarginY) * size.height());
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(2.0, 2.0);
    painter.setPen(DashedPens::red());
    // Red frames the dark, danger side.
    painter.drawRect(litLeft ? QRect(splitX, top, width - marginX - splitX - 1, height)
                             : QRect(marginX, top, splitX - marginX, height));
    // The safe side is framed and labelled only until a triggered run has started: blue before the
    // trigger, green after it. The small offsets keep this frame clear of the red one.
    if (!(m_triggered && m_started)) {
        painter.setPen(m_triggered ? DashedPens::green() : DashedPens::blue());
        const QRect safe = litLeft ? QRect(marginX, top, splitX - marginX - 5, height)
                                   : QRect(splitX + 3, top, width - marginX - splitX - 4, height);
        painter.drawRect(safe);
        const QString label = m_triggered ? ParadigmTexts::runStatus(true, true)
                                          : QCoreApplication::translate("Generic", "Start experiment");
        drawCenteredLabel(&painter, label, safe, QColor(0, 0, 0, 208));
    }
    painter.end();
    return canvas;
}
