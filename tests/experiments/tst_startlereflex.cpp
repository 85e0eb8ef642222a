/*
 * Exercises the startle reflex experiment and its stats: the reaction analysis of a Startle.csv
 * recording against a run log, and scenario runs driven frame by frame. Run builds a scenario,
 * ties the experiment to a manual clock and a RecordingDevice and starts it; frames() then
 * advances the clock in 50 ms steps and passes each frame to processFrame, which drives the device
 * commands and the log. opened() reads Stats.xml back through the experiment's own createStats,
 * and the helpers flatten totals, reactions, result items, commands and cycles into strings for
 * the rows to compare. Opening is checked to analyse in memory only, and storing to need a
 * recalculation of a finished run.
 */
#include "ApparatusTestMain.h"
#include "Clock.h"
#include "ExperimentScenario.h"
#include "Experiment_StartleReflex.h"
#include "Experiment_StartleReflex_Stats.h"
#include "RecordingDevice.h"
#include "TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

using Record = std::unique_ptr<Experiment_StartleReflex_Stats>;

// Reads a stats file the way the experiment itself does: a reader in the file's folder builds the
// stats object, which the returned pointer owns once the reader is gone.
Record opened(const QString& statsPath)
{
    Experiment_StartleReflex reader(QFileInfo(statsPath).dir().path());
    return Record(static_cast<Experiment_StartleReflex_Stats*>(reader.createStats(statsPath)));
}

// "N=<stimuli> M=<reacted> T=<mean latency>", then per kind "<kind> <stimuli> <reacted> <latency>
// <duration> <amplitude>".
QString totalsOf(const Experiment_StartleReflex_Stats& record)
{
    // Per-kind fields are fetched by property name with the kind filled in, so "ReactionTo%1"
    // becomes "ReactionToLight"; the kinds always come in the order Light, Circuit, Sound.
    QStringList parts{QStringLiteral("N=%1 M=%2 T=%3")
                          .arg(record.getStimulusCount())
                          .arg(record.getReactedStimulusCount())
                          .arg(record.getAverageReactionToAllStims())};
    for (const QString kind : {"Light", "Circuit", "Sound"}) {
        const auto value = [&](const QString& name) {
            return record.property(name.arg(kind).toUtf8().constData()).toString();
        };
        parts << QStringList({kind, value("%1StimulusCount"), value("%1ReactedStimulusCount"), value("ReactionTo%1"),
                              value("DurationTo%1"), value("AmplitudeTo%1")})
                     .join(QLatin1Char(' '));
    }
    return parts.join(QStringLiteral(" | "));
}

QStringList textsOf(const QList<StartleReaction>& reactions)
{
    QStringList texts;
    for (const StartleReaction& reaction : reactions)
        texts << reaction.toText();
    return texts;
}

// "<title> <latency>/<duration>/<amplitude>" of each item, which carries no other value.
QStringList itemsOf(Experiment_StartleReflex_Stats& record)
{
    QStringList items;
    for (Experiment_Stats* item : record.buildResult()) {
        // The kind is the title's first word after "Reaction": "ReactionCircuit 2" gives
        // "Circuit".
        const QString kind = item->title().section(QLatin1Char(' '), 0, 0).mid(int(qstrlen("Reaction")));
        const auto value = [&](const char* name) {
            return item->property(QByteArray(name) + kind.toUtf8()).toString();
        };
        const auto* startle = static_cast<Experiment_StartleReflex_Stats*>(item);
        // An item should carry only its reaction's three values: its count left at the int
        // minimum, its mean at NaN and reactions marked computed. Anything else appends " +", so
        // the comparison shows it.
        const bool noOtherValue = startle->getStimulusCount() == std::numeric_limits<int>::min()
                                  && std::isnan(startle->getAverageReactionToAllStims())
                                  && startle->getReactionsCalced();
        items << item->title() + QLatin1Char(' ') + value("ReactionTo") + QLatin1Char('/') + value("DurationTo")
                     + QLatin1Char('/') + value("AmplitudeTo") + (noOtherValue ? QString() : QStringLiteral(" +"));
        // The items built here are deleted once read.
        delete item;
    }
    return items;
}

// The run log of one cycle beginning at `atMs`, or the chamber's commands in it, as "<ms>|<entry>".
QStringList cycleFrom(qint64 atMs, const QString& counter, bool commands)
{
    // Times are relative to the cycle's start and shifted by atMs: cycleFrom(2000, "1/2", false)
    // turns "100|Start_Circuit" into "2100|Start_Circuit". The counter appears only in the log
    // entries. The grid is sent for 250 ms at 100 and renewed at 250 for the 150 ms left to 400.
    const QStringList entries =
        commands ? QStringList({"0|sound Both 1000 300", "100|grid 0.5 250", "250|grid 0.5 150", "300|sound Both 0 -1",
                                "400|grid 0.0 -1", "500|light 80,80 -1", "700|light 40,40 -1", "800|light 0,0 -1",
                                "900|sound Both 2000 1000", "1000|off"})
                 : QStringList({"0|BeginCycle_" + counter, "0|Start_Sound", "100|Start_Circuit", "300|End_Sound",
                                "400|End_Circuit", "500|Start_Light", "700|End_Light", "700|Start_Light",
                                "800|End_Light", "900|Start_Sound", "1000|End_Sound", "1000|FinishCycle_" + counter});
    QStringList shifted;
    for (const QString& entry : entries)
        shifted << QString::number(entry.section(QLatin1Char('|'), 0, 0).toLongLong() + atMs) + QLatin1Char('|')
                       + entry.section(QLatin1Char('|'), 1);
    return shifted;
}

// Steps as (channel, duration, delay before, value).
using Steps = QList<std::tuple<KestrumBaseDevice::KestrumAction, int, int, double>>;

// Each cycle of 1000 ms holds a sound step [0, 300), a grid step [100, 400) of 0.5 mA, two light
// steps [500, 700) at 80 % and [700, 800) at 40 %, and a sound step [900, 1900) that the cycle's
// end cuts.
const Steps pulses = {{KestrumBaseDevice::Sound, 300, 0, 1000},
                      {KestrumBaseDevice::Circuit, 300, 100, 0.5},
                      {KestrumBaseDevice::Light, 200, 500, 80},
                      {KestrumBaseDevice::Light, 100, 0, 40},
                      {KestrumBaseDevice::Sound, 1000, 600, 2000}};

// A startle run of 1000 ms cycles stepped by 50 ms frames on a manual clock.
struct Run
{
    // Members are built in declaration order: the folder before the experiment that writes into
    // it, the clock before the device and startMs that read it. They are destroyed in reverse, so
    // the experiment goes before its device and clock.
    QTemporaryDir folder;
    ManualClock clock;
    RecordingDevice device{&clock};
    ExperimentScenario scenario;
    Experiment_StartleReflex experiment{folder.path()};
    const qint64 startMs = clock.monotonicMs();

    // Phases are in seconds (a preambule of 2 ends at 2000 ms). Starting comes last, after the
    // clock, device, phases, scenario and background are set.
    Run(int preambule, int postambule, int cycles, const Steps& steps = pulses)
    {
        scenario.cycleDurationMs = 1000;
        scenario.cyclesAmount = cycles;
        // The file name also gives the run's scenario name, "pulses".
        scenario.setFilePath(folder.filePath(QStringLiteral("pulses.scn")));
        for (const auto& [action, durationMs, delayMs, value] : steps)
            scenario.addStep(action, new ScenarioStep(durationMs, delayMs, value));
        experiment.setClock(&clock);
        experiment.initSettingsFile(false);
        experiment.setDevice(&device);
        experiment.setPreambulePhase(preambule);
        experiment.setPostambulePhase(postambule);
        experiment.setScenario(&scenario);
        QImage background(64, 48, QImage::Format_RGB32);
        background.fill(Qt::darkGray);
        experiment.setBackground(background);
        experiment.start(true);
    }

    // Frames every 50 ms, with the animal out of view, from `fromMs` while the run lasts.
    void frames(qint64 fromMs, qint64 untilMs)
    {
        // Moves the clock so that `at` ms have passed since startMs, then reports a frame with no
        // animal. The loop also stops once the run has ended, so untilMs may lie beyond the run.
        for (qint64 at = fromMs; at <= untilMs && experiment.isTriggered(); at += 50) {
            clock.advance(at - (clock.monotonicMs() - startMs));
            // Preset to true so the check shows the experiment clearing it for an undetected
            // animal.
            bool inDanger = true;
            experiment.processFrame(false, QSize(640, 480), QPoint(-1, -1), QRect(), inDanger);
            QVERIFY(!inDanger);
        }
    }

    QStringList commands() const
    {
        QStringList list;
        for (const RecordingDevice::Command& command : device.commands())
            list << QString::number(command.atMs - startMs) + QLatin1Char('|') + command.text;
        return list;
    }

    QString stats() const { return experiment.runFolder() + QStringLiteral("Stats.xml"); }
};

} // namespace

class StartleReflexTest : public QObject
{
    Q_OBJECT

private slots:
    void analysisOfSensorRecordings_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QStringList>("reactions");
        QTest::addColumn<QStringList>("items");
        // Circuit and Sound totals for the rows that give only light.
        const QString none = QStringLiteral(" | Circuit 0 0 0 0 0 | Sound 0 0 0 0 0");
        // Latency is reaction start minus stimulus start: 1100 − 1000 = 100.
        QTest::newRow("light, ended by the third low sample")
            << "startle-example"
            << "1000|Start_Light\r\n1500|End_Light\r\n"
            << "N=1 M=1 T=100 | Light 1 1 100 300 5" + none
            << QStringList{"amplitude=5;durationMs=300;endMs=1400;startMs=1100;stimulusEndMs=1500;"
                           "stimulusStartMs=1000;type=Light;"}
            << QStringList{"ReactionLight 1 100/300/5"};
        QTest::newRow("light, ended by the first low sample after the stimulus")
            << "startle-example"
            << "1000|Start_Light\r\n1150|End_Light\r\n"
            << "N=1 M=1 T=100 | Light 1 1 100 100 5" + none
            << QStringList{"amplitude=5;durationMs=100;endMs=1200;startMs=1100;stimulusEndMs=1150;"
                           "stimulusStartMs=1000;type=Light;"}
            << QStringList{"ReactionLight 1 100/100/5"};
        // A Start_Sound with no End_ is neither searched nor counted, so N stays 0.
        QTest::newRow("a stimulus without its end is not searched")
            << "startle-example"
            << "1000|Start_Sound\r\n"
            << "N=0 M=0 T=0 | Light 0 0 0 0 0" + none << QStringList() << QStringList();
        // Means are cut to whole numbers, except the amplitude: T = (0 + 100 + 151 + 100) / 4 =
        // 87.75 gives 87, the circuit latency (100 + 151) / 2 = 125.5 gives 125, its duration
        // 149.5 gives 149, and the amplitude keeps 7.5. The Start_Sound at 3500 has no end and is
        // not counted.
        QTest::newRow("every kind, one reaction at the recording's start")
            << "startle-kinds"
            << "0|Start_Light\r\n200|End_Light\r\n1000|Start_Circuit\r\n1300|End_Circuit\r\n2000|Start_Circuit\r\n"
               "2300|End_Circuit\r\n3000|Start_Sound\r\n3120|End_Sound\r\n3500|Start_Sound\r\n"
            << "N=4 M=4 T=87 | Light 1 1 0 150 9 | Circuit 2 2 125 149 7.5 | Sound 1 1 100 50 6"
            << QStringList{"amplitude=9;durationMs=150;endMs=150;startMs=0;stimulusEndMs=200;"
                           "stimulusStartMs=0;type=Light;",
                           "amplitude=8;durationMs=150;endMs=1250;startMs=1100;stimulusEndMs=1300;"
                           "stimulusStartMs=1000;type=Circuit;",
                           "amplitude=7;durationMs=149;endMs=2300;startMs=2151;stimulusEndMs=2300;"
                           "stimulusStartMs=2000;type=Circuit;",
                           "amplitude=6;durationMs=50;endMs=3150;startMs=3100;stimulusEndMs=3120;"
                           "stimulusStartMs=3000;type=Sound;"}
            << QStringList{"ReactionLight 1 0/150/9", "ReactionCircuit 1 100/150/8", "ReactionCircuit 2 151/149/7",
                           "ReactionSound 1 100/50/6"};
        // The samples end at 1400 ms: the later stimuli find no reaction but still count.
        QTest::newRow("stimuli without a reaction count among the stimuli")
            << "startle-example"
            << "1000|Start_Light\r\n1450|Start_Sound\r\n1500|End_Light\r\n1500|End_Sound\r\n"
               "1600|Start_Light\r\n1700|End_Light\r\n"
            << "N=3 M=1 T=100 | Light 2 1 100 300 5 | Circuit 0 0 0 0 0 | Sound 1 0 0 0 0"
            << QStringList{"amplitude=5;durationMs=300;endMs=1400;startMs=1100;stimulusEndMs=1500;"
                           "stimulusStartMs=1000;type=Light;"}
            << QStringList{"ReactionLight 1 100/300/5"};
        // The reaction at 1100 ms comes while manual control holds the device: the light was off.
        QTest::newRow("no reaction begins while manual control holds the device")
            << "startle-example"
            << "1000|Start_Light\r\n1050|ManualControl_Taken\r\n1050|End_Light\r\n1500|ManualControl_Returned\r\n"
            << "N=1 M=0 T=0 | Light 1 0 0 0 0" + none << QStringList() << QStringList();
        // Without Startle.csv every stimulus that ended counts, and none has a reaction.
        QTest::newRow("no recording") << QString() << "1000|Start_Light\r\n1500|End_Light\r\n"
                                      << "N=1 M=0 T=0 | Light 1 0 0 0 0" + none << QStringList() << QStringList();
    }

    // A finished run is analysed when first opened and keeps its analysis; later openings read
    // the stored reactions back.
    void analysisOfSensorRecordings()
    {
        QFETCH(QString, recording);
        QFETCH(QString, log);
        QFETCH(QString, totals);
        QFETCH(QStringList, reactions);
        QFETCH(QStringList, items);
        QTemporaryDir folder;
        // The run folder is made by hand, and the recording, if the row has one, is copied beside
        // Stats.xml as Startle.csv.
        const QString stats = folder.filePath(QStringLiteral("2025.01.01-10.00.00.000/Stats.xml"));
        QVERIFY(QDir().mkpath(QFileInfo(stats).path()));
        if (!recording.isEmpty())
            QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/" + recording + "/Startle.csv"),
                                QFileInfo(stats).dir().filePath(QStringLiteral("Startle.csv"))));
        {
            Experiment_StartleReflex_Stats record(stats, false);
            record.setLog(log);
            record.setDurationMs(5000);
            // A stale mean that the analysis must replace: no row expects T = 42.
            record.setAverageReactionToAllStims(42);
            QVERIFY(record.save());
        }

        // Opening for review analyses in memory and writes nothing; a recalculation stores it.
        const QByteArray written = readFileBytes(stats);
        const Record first = opened(stats);
        QCOMPARE(totalsOf(*first), totals);
        QVERIFY(!first->getReactionsCalced());
        QCOMPARE(textsOf(first->reactions()), reactions);
        QCOMPARE(readFileBytes(stats), written);
        // Marks the reactions computed and stores them, which a fresh object reloaded from disk
        // then confirms line for line.
        first->recalculate(true);
        QVERIFY(first->getReactionsCalced());
        Experiment_StartleReflex_Stats onDisk(stats, false);
        QVERIFY(onDisk.reload());
        QVERIFY(onDisk.getReactionsCalced());
        QCOMPARE(onDisk.getReactionsList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), reactions);

        // A later opening gives the same reactions and totals; each result item carries only its
        // reaction's latency, duration and amplitude.
        const Record again = opened(stats);
        QCOMPARE(textsOf(again->reactions()), reactions);
        QCOMPARE(totalsOf(*again), totals);
        QCOMPARE(itemsOf(*again), items);
    }

    void scenarioRunMarksEveryEdge_data()
    {
        QTest::addColumn<int>("preambule");
        QTest::addColumn<int>("postambule");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("texts");
        // Marks begin on the frame at 50 ms, yet the preambule ends at 2000, cycles follow at 2000
        // and 3000, and the postambule ends at 5000, where the last command turns everything off.
        // The last cycle text shown is empty.
        QTest::newRow("preambule, two cycles, postambule")
            << 2 << 1 << 2
            << QStringList{"50|StartPreambule", "2000|FinishPreambule", "2000|StartStimulation"}
                   + cycleFrom(2000, "1/2", false) + cycleFrom(3000, "2/2", false)
                   + QStringList{"4000|FinishStimulation", "4000|StartPostambule", "5000|FinishPostambule",
                                 "5000|FinishScenario"}
            << QStringList{"50|light 0,0 -1", "50|sound Both 0 -1", "50|grid 0.0 -1"} + cycleFrom(2000, "", true)
                   + cycleFrom(3000, "", true) + QStringList{"5000|off"}
            << QStringList{"Фаза преамбулы 2c", "Цикл 1/2", "Цикл 2/2", "Фаза постамбулы 1c", ""};
        // With no phases the cycle still counts from the run's start, its first marks falling on
        // the 50 ms frame; %1 stands for the cycle count.
        const QStringList oneCycle{"50|StartStimulation",   "50|BeginCycle_1/%1",     "50|Start_Sound",
                                   "100|Start_Circuit",     "300|End_Sound",          "400|End_Circuit",
                                   "500|Start_Light",       "700|End_Light",          "700|Start_Light",
                                   "800|End_Light",         "900|Start_Sound",        "1000|End_Sound",
                                   "1000|FinishCycle_1/%1", "1000|FinishStimulation", "1000|FinishScenario"};
        QStringList noCycles = oneCycle;
        noCycles.replaceInStrings(QStringLiteral("%1"), QStringLiteral("0"));
        // These rows give no commands, so the command check is skipped for them.
        QTest::newRow("no preambule nor postambule")
            << 0 << 0 << 1 << QStringList(oneCycle).replaceInStrings(QStringLiteral("%1"), QStringLiteral("1"))
            << QStringList() << QStringList{"Цикл 1/1", ""};
        // A count of 0 still runs one cycle, shown as 1/0.
        QTest::newRow("a scenario of no cycles runs its first")
            << 0 << 0 << 0 << noCycles << QStringList() << QStringList{"Цикл 1/0", ""};
    }

    // Opening the run while it records neither analyses it for good nor touches its files.
    // A run cut off after a save while it ran has a length but no stop: its analysis is shown,
    // and never stored, even when a recalculation is asked for.
    void aCutOffRunIsAnalysedButNeverStored()
    {
        QTemporaryDir folder;
        const QString stats = folder.filePath(QStringLiteral("2025.01.01-10.00.00.000/Stats.xml"));
        QVERIFY(QDir().mkpath(QFileInfo(stats).path()));
        {
            Experiment_StartleReflex_Stats record(stats, false);
            record.setDurationMs(10000);
            record.setFinished(false);
            QVERIFY(record.save());
        }
        // Kept to show that neither opening nor recalculating changes the file.
        const QByteArray written = readFileBytes(stats);
        const Record cut = opened(stats);
        cut->recalculate(true);
        QVERIFY(!cut->getReactionsCalced());
        QCOMPARE(readFileBytes(stats), written);
    }

    void scenarioRunMarksEveryEdge()
    {
        QFETCH(int, preambule);
        QFETCH(int, postambule);
        QFETCH(int, cycles);
        QFETCH(QStringList, log);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, texts);
        Run run(preambule, postambule, cycles);
        QSignalSpy cycleTexts(&run.experiment, &BaseExperiment::cyclesTextChanged);
        // Opened while the run records, it is not analysed and its file stays unchanged; the run
        // folder then holds three files.
        run.frames(0, 500);
        const QByteArray recording = readFileBytes(run.stats());
        QVERIFY(!opened(run.stats())->getReactionsCalced());
        QCOMPARE(readFileBytes(run.stats()), recording);
        QCOMPARE(QDir(run.experiment.runFolder()).entryList(QDir::Files).size(), 3);

        // Frames until the run stops by itself, well before 10000 ms.
        run.frames(550, 10000);
        QVERIFY(!run.experiment.isTriggered());
        QVERIFY(!run.device.gridLive());
        QCOMPARE(run.device.texts().constLast(), QStringLiteral("off"));
        if (!commands.isEmpty())
            QCOMPARE(run.commands(), commands);
        QStringList shown;
        // The first argument of each cyclesTextChanged emission, in order.
        for (const QList<QVariant>& text : cycleTexts)
            shown << text.at(0).toString();
        QCOMPARE(shown, texts);

        const Record record = opened(run.experiment.runFolder() + QStringLiteral("Stats.xml"));
        QCOMPARE(record->getLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), log);
        // The scenario name comes from the scenario file pulses.scn.
        QCOMPARE(record->getScenarioName(), QStringLiteral("pulses"));
        // The length is the time of the last log entry, 5000 ms in the first row.
        QCOMPARE(record->getDurationMs(), log.constLast().section(QLatin1Char('|'), 0, 0).toInt());
        record->recalculate(false);
        QVERIFY(record->getReactionsCalced());
        // No sensor recording: every stimulus that ended counts, none with a reaction.
        QCOMPARE(record->getStimulusCount(), log.filter(QStringLiteral("|End_")).size());
        QCOMPARE(record->getReactedStimulusCount(), 0);
    }

    void everyStimulusGivenIsCounted_data()
    {
        QTest::addColumn<qint64>("stopAtMs");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("totals");
        // Run to the end: each cycle gives one light and one sound stimulus, those of the second
        // cycle 1000 ms later.
        QTest::newRow("the sound steps end with their cycles")
            << qint64(-1) << QStringList{"100|Start_Light",  "300|End_Light",  "800|Start_Sound",  "1000|End_Sound",
                                         "1100|Start_Light", "1300|End_Light", "1800|Start_Sound", "2000|End_Sound"}
            << "N=4 M=0 T=0 | Light 2 0 0 0 0 | Circuit 0 0 0 0 0 | Sound 2 0 0 0 0";
        // A stop at 220 closes the light at 220, and the sound at 800 never starts.
        QTest::newRow("a stop inside a light pulse")
            << qint64(220) << QStringList{"100|Start_Light", "220|End_Light"}
            << "N=1 M=0 T=0 | Light 1 0 0 0 0 | Circuit 0 0 0 0 0 | Sound 0 0 0 0 0";
    }

    // Two cycles, each with a light pulse [100, 300) and a sound step [800, 1000): a stimulus cut
    // short by its cycle's end or by a stop ends where it is cut, and counts.
    void everyStimulusGivenIsCounted()
    {
        QFETCH(qint64, stopAtMs);
        QFETCH(QStringList, marks);
        QFETCH(QString, totals);
        // The light step runs [100, 300) and the sound step [800, 1000) in each cycle.
        Run run(0, 0, 2, {{KestrumBaseDevice::Light, 200, 100, 80}, {KestrumBaseDevice::Sound, 200, 800, 1000}});
        if (stopAtMs < 0) {
            run.frames(0, 10000);
        } else {
            // Frames run to the last 50 ms step before the stop, 220 / 50 × 50 = 200, and the
            // clock then moves the remaining 20 ms so that the stop falls at 220.
            run.frames(0, stopAtMs / 50 * 50);
            run.clock.advance(stopAtMs % 50);
            run.experiment.stop();
        }
        QVERIFY(!run.experiment.isTriggered());
        const Record record = opened(run.stats());
        const QStringList log = record->getLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("\\|(Start|End)_"))), marks);
        QCOMPARE(totalsOf(*record), totals);
    }

    // Manual control takes the chamber at 320 ms, in the middle of a step [100, 900), and gives it
    // back at 580 ms: the stimulus goes off when the device is taken and on again on the next frame,
    // and the log holds two stimuli, each from its own onset, with the hold in neither. The animal
    // jumps once in each and once during the hold; each stimulus is given its own jump.
    void manualControlInsideAStepGivesItBack_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("value");
        QTest::addColumn<QList<int>>("jumpsMs");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("reactions");
        const QStringList allOff{"light 0,0 -1", "sound Both 0 -1", "grid 0.0 -1"};
        // Prefixes each command with its time, since "^" matches at each string's start.
        const auto at = [](int ms, const QStringList& commands) {
            return QStringList(commands).replaceInStrings(QRegularExpression(QStringLiteral("^")),
                                                          QString::number(ms) + QLatin1Char('|'));
        };
        // The expected text of a reaction lasting 30 ms from startMs, with amplitude 5, inside the
        // given stimulus.
        const auto reaction = [](const char* type, int startMs, int stimulusStartMs, int stimulusEndMs) {
            return QStringLiteral("amplitude=5;durationMs=30;endMs=%1;startMs=%2;stimulusEndMs=%3;stimulusStartMs=%4;"
                                  "type=%5;")
                .arg(startMs + 30)
                .arg(startMs)
                .arg(stimulusEndMs)
                .arg(stimulusStartMs)
                .arg(QLatin1String(type));
        };
        // The jump at 400 falls in the hold and belongs to no stimulus; those at 150 and 700 fall
        // in the stimuli from 100 and 600. At 600 the light comes on before the other channels are
        // set off, and the run ends at 1000 with two offs.
        QTest::newRow("light step") << int(KestrumBaseDevice::Light) << 80.0 << QList<int>{150, 400, 700}
                                    << at(50, allOff) + at(100, {"light 80,80 -1"}) + at(320, allOff)
                                           + at(600, {"light 80,80 -1"}) + at(600, allOff.mid(1))
                                           + at(900, {"light 0,0 -1"}) + at(1000, {"off", "off"})
                                    << QStringList{reaction("Light", 150, 100, 320), reaction("Light", 700, 600, 900)};
        // The grid goes out in 250 ms pieces: sent at 100 and renewed at 250, then after the hold
        // sent at 600 and renewed at 750 with the 150 ms left to 900.
        QTest::newRow("grid step") << int(KestrumBaseDevice::Circuit) << 0.5 << QList<int>{200, 450, 650}
                                   << at(50, allOff) + at(100, {"grid 0.5 250"}) + at(250, {"grid 0.5 250"})
                                          + at(320, allOff) + at(600, allOff.mid(0, 2)) + at(600, {"grid 0.5 250"})
                                          + at(750, {"grid 0.5 150"}) + at(900, {"grid 0.0 -1"})
                                          + at(1000, {"off", "off"})
                                   << QStringList{reaction("Circuit", 200, 100, 320),
                                                  reaction("Circuit", 650, 600, 900)};
    }

    void manualControlInsideAStepGivesItBack()
    {
        QFETCH(int, action);
        QFETCH(double, value);
        QFETCH(QList<int>, jumpsMs);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, reactions);
        const auto channel = KestrumBaseDevice::KestrumAction(action);
        Run run(0, 0, 1, {{channel, 800, 100, value}});
        // Frames up to 300; manual control then takes the device at 320 and gives it back at 580,
        // and the next frame, at 600, restores the stimulus.
        run.frames(0, 300);
        run.clock.advance(20);
        run.experiment.setDeviceControl(false, true);
        run.clock.advance(260);
        run.experiment.setDeviceControl(true, false);
        run.frames(600, 10000);
        QCOMPARE(run.commands(), commands);

        QByteArray samples;
        // Written after the run and before the first opening, one sample per 10 ms; a jump is a
        // sample of 500 in the second field.
        for (int ms = 0; ms <= 1000; ms += 10)
            samples += QByteArray::number(ms) + (jumpsMs.contains(ms) ? ";500;0;0\n" : ";0;0;0\n");
        QVERIFY(writeFileBytes(QDir(run.experiment.runFolder()).filePath(QStringLiteral("Startle.csv")), samples));
        const Record record = opened(run.stats());
        const QString kind = channel == KestrumBaseDevice::Light ? QStringLiteral("Light") : QStringLiteral("Circuit");
        const QStringList log = record->getLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Keeps this kind's marks and the manual control entries.
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("_%1|ManualControl").arg(kind))),
                 QStringList({"100|Start_" + kind, "320|ManualControl_Taken", "320|End_" + kind,
                              "580|ManualControl_Returned", "600|Start_" + kind, "900|End_" + kind}));
        QCOMPARE(textsOf(record->reactions()), reactions);
    }

    // A grid step lives only while frames renew it and the panel lets the paradigm drive the
    // chamber; a stop in its middle leaves the grid off.
    void shockEndsWithoutRenewalAndWithTheRun()
    {
        Run run(0, 0, 1);
        // By the frame at 100 the grid has been sent for 250 ms.
        run.frames(0, 100);
        // With the panel holding the chamber, the frames at 150..250 send nothing, so the grid is
        // not renewed.
        run.experiment.deviceControlEnabled = false;
        run.frames(150, 250);
        run.clock.advance(50);
        QVERIFY(run.device.gridLive());
        // Still live at 300, but the grid lapses at 350, 250 ms after it was sent.
        QVERIFY(!run.device.gridLiveAt(run.startMs + 350));
        run.experiment.deviceControlEnabled = true;
        // Control is back, so the frame at 300 sets the other channels off and renews the grid for
        // the 100 ms left of its step to 400.
        run.frames(300, 300);
        run.clock.advance(20);
        // The stop at 320 sends off and ends the grid, logged as End_Circuit at 320.
        run.experiment.stop();
        // The sound step [0, 300) starts on the 50 ms frame and is therefore sent for 250 ms.
        QCOMPARE(run.commands(),
                 QStringList({"50|light 0,0 -1", "50|sound Both 1000 250", "50|grid 0.0 -1", "100|grid 0.5 250",
                              "300|light 0,0 -1", "300|sound Both 0 -1", "300|grid 0.5 100", "320|off"}));
        QVERIFY(!run.device.gridLive());
        QVERIFY(opened(run.stats())->getLog().endsWith(QStringLiteral("300|End_Sound\r\n320|End_Circuit\r\n")));
    }
};

KESTRUM_APPARATUS_TEST_MAIN(StartleReflexTest, QApplication)
#include "tst_startlereflex.moc"
