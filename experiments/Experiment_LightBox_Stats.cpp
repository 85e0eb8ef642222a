/*
 * Measures an animal's stays in a safe and a danger zone against an injected clock. A paradigm
 * calls startInSafeZone once, then startSafeZone and startDangerZone as the animal crosses. Each
 * opening closes the stay under way at the same counted moment and adds it to its zone's total and
 * list. finish closes the last stay, and buildResult turns the two lists back into rows.
 */
#include "Experiment_LightBox_Stats.h"

#include "LanguageContext.h"
#include "TextHelper.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

QString stayEntry(int ms)
{
    // Each entry ends with ";", the separator buildResult splits on; 1500 becomes "1500;\r\n", one
    // entry a line.
    return QString::number(ms) + QStringLiteral(";\r\n");
}

} // namespace

Experiment_LightBox_Stats::Experiment_LightBox_Stats(const QString& statsFilePath, bool autoSave, QObject* parent,
                                                     Clock* clock)
    : Experiment_Stats(statsFilePath, autoSave, parent)
    , m_clock(clock)
{
}

void Experiment_LightBox_Stats::start()
{
    m_runStartMs = m_clock->monotonicMs();
}

// The run and its first stay begin at one moment, so that the stays add up to the duration.
void Experiment_LightBox_Stats::startInSafeZone()
{
    start();
    openStay(true, m_runStartMs);
}

void Experiment_LightBox_Stats::startSafeZone()
{
    // Opens a safe stay when the animal comes from the danger zone or no stay is open; a repeated
    // call during a safe stay changes nothing, so the stay is not split.
    if (!m_inSafeZone || !m_zoneSince)
        openStay(true, countedNowMs());
}

void Experiment_LightBox_Stats::startDangerZone()
{
    // Only a safe stay gives way to the danger zone; a repeated call while in danger is ignored.
    if (m_inSafeZone)
        openStay(false, countedNowMs());
}

// One stay ends where the next begins.
void Experiment_LightBox_Stats::openStay(bool safe, qint64 countedMs)
{
    closeStay(countedMs);
    m_zoneSince = countedMs;
    m_inSafeZone = safe;
    qDebug() << *m_zoneSince << (safe ? "Start safe zone" : "Start danger zone");
}

void Experiment_LightBox_Stats::addCycle()
{
    setCycles(getCycles() + 1);
}

qint64 Experiment_LightBox_Stats::zoneElapsedMs() const
{
    // With no stay open the fallback equals the first term, so the result is 0; while counting is
    // held both terms are fixed and the value stands still.
    return countedNowMs() - m_zoneSince.value_or(countedNowMs());
}

qint64 Experiment_LightBox_Stats::countedNowMs() const
{
    return countedAt(m_clock->monotonicMs());
}

qint64 Experiment_LightBox_Stats::countedAt(qint64 nowMs) const
{
    return m_heldSince.value_or(nowMs);
}

void Experiment_LightBox_Stats::holdCounting(bool held)
{
    if (held) {
        // A repeated hold keeps the first moment, so the excluded span is not shortened.
        m_heldSince = m_heldSince.value_or(m_clock->monotonicMs());
        return;
    }
    if (m_heldSince && m_zoneSince)
        *m_zoneSince += m_clock->monotonicMs() - *m_heldSince;
    m_heldSince.reset();
}

// The latent time is the first safe stay: the time the animal took to enter the danger zone.
void Experiment_LightBox_Stats::closeStay(qint64 countedMs)
{
    if (!m_zoneSince)
        return;
    const int ms = int(countedMs - *m_zoneSince);
    m_zoneSince.reset();
    if (m_inSafeZone) {
        // The latent time is taken while the safe total is still 0, so it comes from the first
        // safe stay unless that one lasted 0 ms.
        if (getSafeZoneTimeMs() == 0)
            setLatentTimeMs(ms);
        setSafeZoneTimeMs(getSafeZoneTimeMs() + ms);
        setSafeZoneTimes(getSafeZoneTimes() + stayEntry(ms));
    } else {
        setDangerZoneTimeMs(getDangerZoneTimeMs() + ms);
        setDangerZoneTimes(getDangerZoneTimes() + stayEntry(ms));
    }
}

// The track file is closed, never removed: Track.tdata is the run's frame-by-frame result. The
// run and its last stay end at one moment, so that the stays add up to the duration.
void Experiment_LightBox_Stats::finish()
{
    closeTrackFile();
    const qint64 nowMs = m_clock->monotonicMs();
    setDurationMs(int(nowMs - m_runStartMs));
    // If counting is held now, the last stay ends at the hold's start.
    closeStay(countedAt(nowMs));
    // Checked after the last stay closed, so a danger stay still open at the stop counts toward
    // the total.
    if (getDangerZoneTimeMs() == 0)
        setRejected(true);
}

bool Experiment_LightBox_Stats::knowsBeforeStop(const QString& name) const
{
    // The first safe stay closes at the first crossing, so a non-empty list means LatentTimeMs is
    // set.
    if (name == QLatin1String("LatentTimeMs"))
        return !getSafeZoneTimes().isEmpty();
    return name != QLatin1String("SafeZoneTimeMs") && name != QLatin1String("DangerZoneTimeMs")
           && name != QLatin1String("Rejected");
}

bool Experiment_LightBox_Stats::lacksValue(const QString& name) const
{
    return m_isStayRow && name == QLatin1String("Rejected");
}

bool Experiment_LightBox_Stats::hasCycleStatistics() const
{
    return false;
}

QString Experiment_LightBox_Stats::safeZoneName() const
{
    // A static local, translated once on the first call.
    static const QString name = QCoreApplication::translate("Generic", "Bright side");
    return name;
}

QString Experiment_LightBox_Stats::dangerZoneName() const
{
    static const QString name = QCoreApplication::translate("Generic", "Dark side");
    return name;
}

// One row a stay, each safe stay followed by the danger stay that ended it; danger stays
// beyond the safe ones are not shown.
QList<Experiment_Stats*> Experiment_LightBox_Stats::buildResult()
{
    // Safe times 5000 and 3000 with one danger time 2000 give the rows safe 5000, danger 2000,
    // safe 3000.
    const QList<QString> safe = TextHelper::splitAndTrim(getSafeZoneTimes(), QStringLiteral(";"));
    const QList<QString> danger = TextHelper::splitAndTrim(getDangerZoneTimes(), QStringLiteral(";"));
    QList<Experiment_Stats*> rows;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        rows << stayRow(safe.at(i).toInt(), true);
        if (i < danger.size())
            rows << stayRow(danger.at(i).toInt(), false);
    }
    return rows;
}

Experiment_LightBox_Stats* Experiment_LightBox_Stats::stayRow(int ms, bool safe) const
{
    // Rows have no file, no autosave and no QObject parent, and they share this record's clock.
    auto* row = new Experiment_LightBox_Stats(QString(), false, nullptr, m_clock);
    row->m_isStayRow = true;
    row->setCyclesCount(1);
    row->setDurationMs(ms);
    // noValue marks the columns a single stay lacks.
    row->setLatentTimeMs(noValue);
    row->setTitle(safe ? safeZoneName() : dangerZoneName());
    row->setSafeZoneTimeMs(safe ? ms : noValue);
    row->setDangerZoneTimeMs(safe ? noValue : ms);
    return row;
}

QList<ResultColumn> Experiment_LightBox_Stats::zoneColumns(const char* latentDescription,
                                                           const char* rejectedDescription)
{
    const QString seconds = generic(QT_TRANSLATE_NOOP("Generic", " s"));
    return {
        ResultColumn(QStringLiteral("Title"), false, ResultColumn::Text, generic(QT_TRANSLATE_NOOP("Generic", "Title")),
                     QString(), QString()),
        ResultColumn(QStringLiteral("DurationMs"), true, ResultColumn::Time,
                     generic(QT_TRANSLATE_NOOP("Generic", "Duration")), QString(), QString()),
        ResultColumn(QStringLiteral("LatentTimeMs"), true, ResultColumn::Time,
                     generic(QT_TRANSLATE_NOOP("Generic", "T latent")), generic(latentDescription), seconds),
        ResultColumn(QStringLiteral("DangerZoneTimeMs"), true, ResultColumn::Time,
                     generic(QT_TRANSLATE_NOOP("Generic", "T stim")),
                     generic(QT_TRANSLATE_NOOP("Generic", "Time the rodent was electrically stimulated")), seconds),
        ResultColumn(QStringLiteral("SafeZoneTimeMs"), true, ResultColumn::Time,
                     generic(QT_TRANSLATE_NOOP("Generic", "T unstim")),
                     generic(QT_TRANSLATE_NOOP("Generic", "Time the rodent wasn't electrically stimulated (idle)")),
                     seconds),
        ResultColumn(QStringLiteral("Rejected"), true, ResultColumn::YesNo,
                     generic(QT_TRANSLATE_NOOP("Generic", "Denial")), generic(rejectedDescription), QString()),
        ResultColumn(QStringLiteral("Rodent"), false, ResultColumn::Text,
                     generic(QT_TRANSLATE_NOOP("Generic", "Rodent")), QString(), QString()),
        ResultColumn(QStringLiteral("Comment"), false, ResultColumn::Text,
                     generic(QT_TRANSLATE_NOOP("Generic", "Comment")), QString(), QString()),
    };
}
