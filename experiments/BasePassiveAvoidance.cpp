/*
 * Runs the passive avoidance paradigms on top of a zone mask that a concrete paradigm paints
 * through setZones. Frame-size changes and electrocution-behaviour changes repaint the mask at
 * once, in the thread that emits them. Each detector frame runs processDetection under the run
 * mutex. It classifies the animal's centre against the mask and begins the run on the first
 * detected frame outside the danger zone. While the run goes on, followAnimal times each danger
 * stay against the grace interval and drives the grid and tone. The light is renewed on every
 * frame whatever the zone.
 */
#include "BasePassiveAvoidance.h"

#include "DashedPens.h"
#include "Experiment_LightBox_Stats.h"
#include "KestrumBaseDevice.h"
#include "ParadigmFactory.h"
#include "ParadigmTexts.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

namespace {

// Stimuli are renewed on every frame and end by themselves a second after the frames stop.
constexpr int stimulusMs = 1000;
const QColor labelFill(0, 0, 0, 208);

} // namespace

BasePassiveAvoidance::BasePassiveAvoidance(const QString& baseFolder, QObject* parent)
    : BaseTimedExperiment(baseFolder, parent)
{
    // A direct connection repaints in the emitting thread, so the detector's next frame already
    // reads the mask for the new size.
    connect(this, &BaseExperiment::frameSizeChanged, this, &BasePassiveAvoidance::paintZoneMask, Qt::DirectConnection);
    connect(this, &BasePassiveAvoidance::changedElectrocutionBehavior, this, &BasePassiveAvoidance::paintZoneMask,
            Qt::DirectConnection);
}

bool BasePassiveAvoidance::showsSafeZoneWhileRunning()
{
    return false;
}

QList<ResultColumn> BasePassiveAvoidance::resultColumns()
{
    return Experiment_LightBox_Stats::zoneColumns(
        QT_TRANSLATE_NOOP("Generic", "Time until first transition to the dispenser zone (if occured)"),
        QT_TRANSLATE_NOOP("Generic", "Denial shows whether the rodent didn't visit dispenser zone"));
}

// The panel's own action: not held back by the manual-control switch.
void BasePassiveAvoidance::manualAction()
{
    // The run mutex keeps this light command from interleaving with a frame's own light renewal in
    // processDetection.
    QMutexLocker lock(&m_runMutex);
    if (m_device && getLightBrightness() > 0)
        m_device->setLight(KestrumBaseDevice::Both, getLightBrightness(), stimulusMs);
}

QRect BasePassiveAvoidance::innerArena(QSize frame)
{
    // For a 640×480 frame: marginX = int(76.8) = 76 and marginY = int(86.4) = 86, giving the arena
    // (76, 86, 488, 308).
    const int marginX = int(frame.width() * 12 / 100.0);
    const int marginY = int(frame.height() * 18 / 100.0);
    return QRect(marginX, marginY, frame.width() - 2 * marginX, frame.height() - 2 * marginY);
}

void BasePassiveAvoidance::setZones(QSize frame, const QPolygon& maskSafe, const QPolygon& safe, const QPolygon& danger,
                                    QRect label)
{
    // The mask is painted on a local image and only then assigned, so a frame never reads a
    // half-painted mask.
    QImage mask(frame, QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    // Black marks danger, since isInDangerZone tests for zero. The frame's margins and `maskSafe`
    // stay white.
    painter.fillRect(innerArena(frame), Qt::black);
    QPainterPath safePath;
    safePath.addPolygon(maskSafe);
    painter.fillPath(safePath, Qt::white);
    painter.end();
    QMutexLocker lock(&m_runMutex);
    m_zoneMask = mask;
    m_safePolygon = safe;
    m_dangerPolygon = danger;
    m_labelRect = label;
}

// The first row and column are never the danger zone, nor is anything off the mask.
bool BasePassiveAvoidance::isInDangerZone(QPoint center) const
{
    // The bounds test guards the scan-line read. Before the first paint the mask is null, with
    // width 0, so no point is in danger.
    return center.x() >= 1 && center.y() >= 1 && center.x() < m_zoneMask.width() && center.y() < m_zoneMask.height()
           && m_zoneMask.constScanLine(center.y())[center.x()] == 0;
}

Experiment_Stats* BasePassiveAvoidance::createRunStats(const QString& statsPath)
{
    return ParadigmFactory::loadedRecord<Experiment_LightBox_Stats>(statsPath, clock());
}

void BasePassiveAvoidance::processDetection(bool detected, QSize, QPoint center, const QRect&, bool& inDangerZone)
{
    const bool inDanger = isInDangerZone(center);
    inDangerZone = inDanger;
    QStringList texts;
    // A triggered run waits for a detected frame outside the danger zone; untriggered or
    // undetected frames neither start nor follow.
    if (isTriggered() && detected) {
        if (isRunning())
            followAnimal(inDanger, texts);
        else if (!inDanger)
            beginZoneRun();
    }
    // Texts stay empty unless the animal is followed, so this also clears the line on every idle
    // frame.
    emit cyclesTextChanged(texts.join(QLatin1Char(' ')));
    // Renewed on each frame with a one-second lifetime, the light goes out by itself a second
    // after frames stop or driving is withdrawn.
    if (mayDriveDevice() && getLightBrightness() > 0)
        m_device->setLight(KestrumBaseDevice::Both, getLightBrightness(), stimulusMs);
}

void BasePassiveAvoidance::beginZoneRun()
{
    auto* record = static_cast<Experiment_LightBox_Stats*>(openRun());
    if (!record)
        return;
    record->setCircuit(getCircuit());
    record->setSoundTone(getSoundToneForElectro());
    record->setMaxDurationSeconds(getMaxDuration());
    // When beginRun fails, the record is already released and the run stopped, so nothing more is
    // set up.
    if (!beginRun())
        return;
    m_dangerSince.reset();
}

// The run begins with the animal in the safe zone.
void BasePassiveAvoidance::startRunRecord()
{
    recordAs<Experiment_LightBox_Stats>()->startInSafeZone();
}

// The grace time counts as safe: the danger stay, its count and the latent time all begin when
// it has passed. The texts say what the animal gets: the stimulus line only when it is sent.
void BasePassiveAvoidance::followAnimal(bool inDanger, QStringList& texts)
{
    auto* record = recordAs<Experiment_LightBox_Stats>();
    if (!record)
        return;
    const qint64 now = clock()->monotonicMs();
    if (!inDanger) {
        record->startSafeZone();
        m_dangerSince.reset();
    } else if (!m_dangerSince) {
        // Example with SafeIntervalMs 300: entering at 5000 ms sets 5300. The frame at 5300 is not
        // punished, because the test below is strict; one at 5301 is.
        m_dangerSince = now + getSafeIntervalMs();
    }
    const bool punish = inDanger && *m_dangerSince < now;
    // Only the first punished frame of a continuous stay finds the record in the safe zone, so
    // each stay counts one cycle.
    if (punish && record->isInSafeZone()) {
        record->addCycle();
        record->startDangerZone();
    }
    static const QString inDispenserZone = tr("В зоне диспенсера");
    static const QString stimulationWord = tr("Электростимуляция");
    if (inDanger && !punish)
        texts << ParadigmTexts::coloured(QStringLiteral("#FC0"), inDispenserZone);
    // The cycle is already counted above, so a punished stay is recorded even when no current can
    // be sent.
    if (!mayDriveDevice())
        return;
    if (!inDanger)
        stimulate(false);
    if (punish) {
        stimulate(true);
        texts << ParadigmTexts::stimulation(stimulationWord, getCircuit());
    }
}

void BasePassiveAvoidance::stimulate(bool punish)
{
    if (!punish) {
        // Every frame outside the danger zone sends sound and circuit off. This ends a stimulus
        // before its one-second lifetime runs out.
        m_device->soundOff();
        m_device->circuitOff();
        return;
    }
    if (getSoundToneForElectro() > 0)
        m_device->setSound(KestrumBaseDevice::Both, getSoundToneForElectro(), stimulusMs);
    m_device->setCircuit(getCircuit(), stimulusMs);
}

void BasePassiveAvoidance::onStartStop(bool start)
{
    // Clearing at start and stop keeps a grace time from one run from carrying into the next.
    m_dangerSince.reset();
    emit timeTextChanged(ParadigmTexts::runStatus(start, m_init, start ? zoneDescription() : QString()));
    emit cyclesTextChanged(QString());
}

QImage BasePassiveAvoidance::drawOverlay(QSize size)
{
    if (!m_init)
        return BaseExperiment::drawOverlay(size);
    QImage canvas = makeMaskCanvas(size);
    if (canvas.isNull())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(2.0, 2.0);
    drawZones(painter);
    painter.end();
    return canvas;
}

void BasePassiveAvoidance::drawZones(QPainter& painter)
{
    QMutexLocker lock(&m_runMutex);
    // Until the run is going, the safe outline and label are drawn: blue while awaiting the
    // trigger, green once triggered and waiting for the animal.
    if (!(m_triggered && m_started)) {
        painter.setPen(m_triggered ? DashedPens::green() : DashedPens::blue());
        painter.drawPolygon(m_safePolygon);
        static const QString startExperiment = tr("Начните эксперимент");
        const QString label =
            m_triggered ? ParadigmTexts::runStatus(true, true) + QLatin1Char(' ') + zoneDescription() : startExperiment;
        drawCenteredLabel(&painter, label, m_labelRect, labelFill);
    }
    painter.setPen(DashedPens::red());
    painter.drawPolygon(m_dangerPolygon);
    if (showsSafeZoneWhileRunning()) {
        painter.setPen(DashedPens::green());
        painter.drawPolygon(m_safePolygon);
    }
}
