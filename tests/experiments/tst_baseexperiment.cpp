/*
 * Drives the shared experiment life cycle through a minimal paradigm built on each of the three
 * base classes, and through every real paradigm, using a manual clock, a fresh temporary folder
 * and devices that count or record what reaches them. Each test puts an experiment into a run in
 * the same order: clock, settings file, background, then start(true) and a detected frame, which
 * is what prepare and startRun do. Frames go in through processFrame and saveTrack, and ticks
 * through invoking the onTick slot by name. Results are read back from run folders, Stats.xml
 * records and Track.tdata files. Some tests add a detector thread that stops the run or feeds it
 * frames, or a record commit that blocks, to check that the interface thread keeps going.
 */
#include "ApparatusTestMain.h"
#include "BaseExperiment.h"
#include "BaseScenarioExperiment.h"
#include "BaseTimedExperiment.h"
#include "Clock.h"
#include "DashedPens.h"
#include "Experiment_ActiveAvoidance.h"
#include "Experiment_ConflictTest.h"
#include "Experiment_Lightbox.h"
#include "Experiment_PlacePreference.h"
#include "Experiment_StartleReflex.h"
#include "Experiment_Stats.h"
#include "Experiment_StepDown.h"
#include "GlobalConsole.h"
#include "RecordingDevice.h"
#include "SettingsFileHelper.h"
#include "TestFiles.h"
#include "TrackDataFile.h"
#include "TrackFrame.h"
#include "VirtualKestrumDevice.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>

namespace {

// A result record as a paradigm's would be: its start stamps the run, its finish its length.
class RunRecord : public Experiment_Stats
{
public:
    // The clock is borrowed, not owned. It must outlive the record, because start and finish both
    // read it.
    RunRecord(const QString& path, Clock* clock)
        : Experiment_Stats(path, true)
        , clock(clock)
    {
    }

    void start() override
    {
        // The length comes from the monotonic clock and the stamp from the wall clock. Setting the
        // wall clock back mid-run, as clockTicksOnlyWhileStarted does, therefore leaves the stored
        // duration unchanged.
        startedAt = clock->monotonicMs();
        setTimeStamp(clock->wallMs());
    }

    // Duration is the monotonic reading now minus the one taken at start. For example, a start at
    // monotonic T and a 1500 ms advance store 1500.
    void finish() override { setDurationMs(int(clock->monotonicMs() - startedAt)); }

private:
    // Monotonic reading taken at start; it stays 0 until start runs.
    Clock* clock;
    qint64 startedAt = 0;
};

// The smallest paradigm on each base: its run starts on the first frame with the animal.
template <typename Base>
class Paradigm : public Base
{
public:
    // Only forwards the folder; the base class derives the per-type folder from it and typeKey, as
    // the settings test shows with its "/TestParadigm/" suffix.
    explicit Paradigm(const QString& folder)
        : Base(folder)
    {
    }

    QString typeKey() const override { return QStringLiteral("TestParadigm"); }
    // Reloading makes a record built on an existing Stats.xml show what is stored there;
    // everyParadigmStartsItsRunWholeOrNotAtAll reads runs back this way. On a new path the
    // reload's result is ignored.
    Experiment_Stats* createStats(const QString& statsPath) override
    {
        auto* record = new RunRecord(statsPath, this->clock());
        record->reload();
        return record;
    }
    // No result columns and no icon: the tests never show this paradigm in a panel.
    QList<ResultColumn> resultColumns() override { return {}; }
    QString iconPath() override { return {}; }
    // The copy reads the type's settings without taking the right to save them;
    // settingsAreClampedAndSaved checks that a change on the copy never reaches Settings.xml.
    BaseExperiment* createInstance() override
    {
        auto* copy = new Paradigm(this->folder());
        copy->loadSettingsReadOnly();
        return copy;
    }

    // Null whenever no run is open; several tests use this to see that a stop released the record.
    Experiment_Stats* record() const { return this->m_stats.get(); }
    // Each onStartStop argument in call order. For example, start, stop, start gives {true, false,
    // true}.
    QList<bool> hooks;
    // Counts frames that arrive after the run has begun; the first detected frame itself is not
    // counted.
    int framesWhileRunning = 0;

protected:
    // Frames before start(true) are ignored, and so are undetected frames while triggered, so a
    // stop before the animal is seen leaves no run. The first detected frame opens the run. The
    // circuit is set before beginRun so that the value is in the record from the run's first save
    // on. inDangerZone is cleared on every frame, because the frame helper passes it in as true.
    void processDetection(bool detected, QSize, QPoint, const QRect&, bool& inDangerZone) override
    {
        inDangerZone = false;
        if (!this->isTriggered())
            return;
        if (this->isRunning()) {
            ++framesWhileRunning;
            return;
        }
        // When openRun reports failure, for example because the track cannot be created, neither
        // the circuit nor beginRun is reached.
        if (detected && this->openRun()) {
            this->m_stats->setCircuit(0.4);
            this->beginRun();
        }
    }

    // Only records the call; tests compare the whole sequence.
    void onStartStop(bool start) override { hooks << start; }
};

using PlainParadigm = Paradigm<BaseExperiment>;
using TimedParadigm = Paradigm<BaseTimedExperiment>;
using ScenarioParadigm = Paradigm<BaseScenarioExperiment>;

// Virtual device with a fixed serial number that counts applyAllOff calls instead of acting on
// them. The tests use the count to tell a stop, which switches the apparatus off, from
// start(false), which does not.
class CountingDevice : public VirtualKestrumDevice
{
public:
    // The run's record picks this serial number up when the run opens; flagsFollowTheLifeCycle
    // checks it both in memory and in Stats.xml.
    CountingDevice() { m_serialNumber = QStringLiteral("SN-42"); }
    int allOffCount = 0;

protected:
    void applyAllOff() override { ++allOffCount; }
};

// Uniform grey image used as the calibrated background; no test looks at its pixels.
QImage greyFrame()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    return image;
}

// The three life-cycle flags in one value. The defaulted equality lets QCOMPARE compare them, and
// toString below prints them when a comparison fails.
struct Flags
{
    bool init = false;
    bool triggered = false;
    bool started = false;
    bool operator==(const Flags&) const = default;
};

// Reads all three flags in one call through the experiment's out-parameters.
Flags flagsOf(const BaseExperiment& experiment)
{
    Flags flags;
    experiment.initTriggeredStarted(flags.init, flags.triggered, flags.started);
    return flags;
}

// QTest looks this overload up for Flags in failure messages and deletes the result with delete[],
// which is why the text is copied with qstrdup.
char* toString(const Flags& flags)
{
    return qstrdup(QStringLiteral("init %1 triggered %2 started %3")
                       .arg(flags.init)
                       .arg(flags.triggered)
                       .arg(flags.started)
                       .toUtf8()
                       .constData());
}

// One frame with a fixed 640x480 size, centre and 40x40 box; the danger-zone result is thrown
// away.
void frame(BaseExperiment& experiment, bool detected)
{
    bool inDanger = true;
    experiment.processFrame(detected, QSize(640, 480), QPoint(320, 240), QRect(300, 220, 40, 40), inDanger);
}

// One entry per run: only subfolders of the type folder count, so Settings.xml and other files are
// left out.
QStringList runFolders(const QString& typeFolder)
{
    return QDir(typeFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// A real paradigm whose start finds the place of its track taken by a folder.
template <typename P>
class TrackTaken : public P
{
public:
    using P::P;

protected:
    // Runs before the record is created. It makes the folder Track.tdata/taken inside the run
    // folder, so the path the track needs is held by a directory and the track cannot be opened
    // there.
    Experiment_Stats* createRunStats(const QString& statsPath) override
    {
        QDir().mkpath(QFileInfo(statsPath).dir().filePath(QStringLiteral("Track.tdata/taken")));
        return P::createRunStats(statsPath);
    }
};

// Matches the make pointer in ParadigmStart, so one table row can build either the plain paradigm
// or its TrackTaken variant.
template <typename P>
std::unique_ptr<BaseExperiment> makeParadigm(const QString& folder, bool trackTaken)
{
    if (trackTaken)
        return std::make_unique<TrackTaken<P>>(folder);
    return std::make_unique<P>(folder);
}

// Each paradigm with a place where the animal starts its run.
struct ParadigmStart
{
    // Tag of the data row; ", track taken" is appended for the second set of rows.
    const char* name;
    std::unique_ptr<BaseExperiment> (*make)(const QString& folder, bool trackTaken);
    // Centre of the detection fed to that paradigm; the box is 40x40 around it.
    QPoint animal;
};

// The row index is the "paradigm" column of the data table, so rows may be reordered but indexes
// are taken from here.
const ParadigmStart paradigmStarts[] = {
    {"active avoidance", &makeParadigm<Experiment_ActiveAvoidance>, {100, 240}},
    {"place preference", &makeParadigm<Experiment_PlacePreference>, {100, 240}},
    {"light box", &makeParadigm<Experiment_Lightbox>, {100, 240}},
    {"step down", &makeParadigm<Experiment_StepDown>, {320, 240}},
    {"conflict test", &makeParadigm<Experiment_ConflictTest>, {400, 240}},
    {"startle reflex", &makeParadigm<Experiment_StartleReflex>, {320, 240}},
};

} // namespace

class BaseExperimentTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. The previous temporary folder is deleted when it is replaced. The
    // manual clock starts at a fixed wall time and moves only through advance or setWallMs, so
    // every duration below is exact.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30, 456)).toMSecsSinceEpoch());
    }

    // Walks the three flags up and back down. Background gives init, start(true) gives triggered,
    // and the first detected frame gives started. Each step emits one change signal, and stop and
    // start(false) differ only in whether the device is switched off.
    void flagsFollowTheLifeCycle()
    {
        PlainParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        experiment.initSettingsFile(false);
        CountingDevice device;
        experiment.setDevice(&device);
        QSignalSpy changed(&experiment, &BaseExperiment::changedExperimentInitTriggeredStarted);
        QSignalSpy recordStarted(&experiment, &BaseExperiment::recordStarted);
        QSignalSpy videoStarted(&experiment, &BaseExperiment::startVideoRecord);
        QSignalSpy videoStopped(&experiment, &BaseExperiment::stopVideoRecord);
        // Before a background exists, nothing is set.
        QCOMPARE(flagsOf(experiment), (Flags{false, false, false}));

        experiment.setBackgroundPair(greyFrame(), greyFrame());
        QCOMPARE(flagsOf(experiment), (Flags{true, false, false}));
        QCOMPARE(changed.count(), 1);

        // Triggering calls the hook but creates no run yet.
        experiment.start(true);
        QCOMPARE(flagsOf(experiment), (Flags{true, true, false}));
        QCOMPARE(experiment.hooks, QList<bool>{true});
        QCOMPARE(changed.count(), 2);

        frame(experiment, false);
        QCOMPARE(flagsOf(experiment), (Flags{true, true, false}));
        QVERIFY(runFolders(experiment.folder()).isEmpty());

        // The run folder is named after the wall time of this frame, to the millisecond.
        // Recording, video, background and track paths all sit inside it.
        frame(experiment, true);
        QCOMPARE(flagsOf(experiment), (Flags{true, true, true}));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(runFolders(experiment.folder()), QStringList{QStringLiteral("2025.03.04-10.20.30.456")});
        const QString run = experiment.runFolder();
        QCOMPARE(run, experiment.folder() + QStringLiteral("2025.03.04-10.20.30.456/"));
        QCOMPARE(recordStarted.takeFirst().at(0).toString(), run);
        QCOMPARE(videoStarted.takeFirst().at(0).toString(), run + QStringLiteral("video.mp4"));
        QVERIFY(QFile::exists(run + QStringLiteral("background.jpg")));
        // No frame has been saved yet, so this is the size of a track holding no records.
        QCOMPARE(QFileInfo(run + QStringLiteral("Track.tdata")).size(), 16);
        QCOMPARE(experiment.record()->getKestrumSN(), QStringLiteral("SN-42"));

        frame(experiment, true);
        QCOMPARE(experiment.framesWhileRunning, 1);

        // Exactly 1500 ms pass between the run opening and start(false), so the stored duration is
        // 1500.
        clock->advance(1500);
        experiment.start(false);
        QCOMPARE(flagsOf(experiment), (Flags{true, false, false}));
        QCOMPARE(experiment.hooks, (QList<bool>{true, false}));
        QCOMPARE(videoStopped.count(), 1);
        QVERIFY(!experiment.record());
        // start(false) closes the run and stops the video, but does not switch the apparatus off.
        QCOMPARE(device.allOffCount, 0);

        // A stop with no run open still switches the device off once and stops the video again.
        experiment.start(true);
        experiment.stop();
        QCOMPARE(flagsOf(experiment), (Flags{true, false, false}));
        QCOMPARE(device.allOffCount, 1);
        QCOMPARE(videoStopped.count(), 2);

        // A second record on the same file reads back what the run saved.
        RunRecord stored(run + QStringLiteral("Stats.xml"), clock.get());
        QVERIFY(stored.reload());
        QCOMPARE(stored.getDurationMs(), 1500);
        QCOMPARE(stored.getCircuit(), 0.4);
        QCOMPARE(stored.getKestrumSN(), QStringLiteral("SN-42"));
        // The record's title is the run folder's name.
        QCOMPARE(stored.title(), QStringLiteral("2025.03.04-10.20.30.456"));
        QFile xml(run + QStringLiteral("Stats.xml"));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray text = xml.readAll();
        // The raw XML is checked as well, so the values are stored as plain elements and not only
        // readable through the getters.
        QVERIFY2(text.contains("<Circuit>0.4</Circuit>"), text.constData());
        QVERIFY(text.contains("<KestrumSN>SN-42</KestrumSN>"));
    }

    // Triggered but never detected. Stopping must create neither a run folder nor any file in the
    // type folder. It still stops the video, and it changes the flags twice in all: once on start
    // and once on stop.
    void stopBeforeTheAnimalWasSeenLeavesNoRunFolder()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        QSignalSpy changed(&experiment, &BaseExperiment::changedExperimentInitTriggeredStarted);
        QSignalSpy videoStopped(&experiment, &BaseExperiment::stopVideoRecord);
        experiment.start(true);
        for (int i = 0; i < 5; ++i)
            frame(experiment, false);
        experiment.stop();
        QVERIFY(runFolders(experiment.folder()).isEmpty());
        QVERIFY(QDir(experiment.folder()).entryList(QDir::Files).isEmpty());
        QCOMPARE(videoStopped.count(), 1);
        QCOMPARE(changed.count(), 2);
    }

    // Values set on the panel after the run opened still reach the record saved at stop. Log
    // entries are stamped in ms since the run began (1500, then 1000 more gives 2500), unless a
    // stamp such as 7 is given. A log added after the stop is not in the file.
    void panelValuesReachTheRecordAtStop()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        startRun(experiment);
        const QString run = experiment.runFolder();
        // Non-ASCII text and XML special characters must survive the round trip unchanged.
        experiment.setRodent(QStringLiteral("Мышь №7"));
        experiment.setComment(QStringLiteral("after <feeding> & \"rest\""));
        experiment.setVideoFrameSize(1280, 720);
        experiment.setRecognitionFrameSize(640, 360);
        clock->advance(1500);
        experiment.addLog(QStringLiteral("First"));
        clock->advance(1000);
        experiment.addLog(QStringLiteral("Second"));
        experiment.addLog(QStringLiteral("Given"), 7);
        experiment.stop();
        experiment.addLog(QStringLiteral("After stop"));

        RunRecord stored(run + QStringLiteral("Stats.xml"), clock.get());
        QVERIFY(stored.reload());
        QCOMPARE(stored.getRodent(), QStringLiteral("Мышь №7"));
        QCOMPARE(stored.getComment(), QStringLiteral("after <feeding> & \"rest\""));
        QCOMPARE(stored.getVideoFrameWidth(), 1280);
        QCOMPARE(stored.getVideoFrameHeight(), 720);
        QCOMPARE(stored.getRecognitionFrameWidth(), 640);
        QCOMPARE(stored.getRecognitionFrameHeight(), 360);
        QCOMPARE(stored.getTimeStamp(), QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30, 456)).toMSecsSinceEpoch());
        QCOMPARE(stored.getLog(), QStringLiteral("1500|First\r\n2500|Second\r\n7|Given\r\n"));
        QCOMPARE(stored.getDurationMs(), 2500);
    }

    // start(true) during a run closes that run first: the hook sees false then true, the record is
    // saved with its 800 ms and released. The next detected frame opens a second run in its own
    // folder.
    void retriggeringARunningExperimentSavesTheOpenRun()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        startRun(experiment);
        const QString first = experiment.runFolder();
        clock->advance(800);
        experiment.start(true);
        QCOMPARE(experiment.hooks, (QList<bool>{true, false, true}));
        QVERIFY(!experiment.record());
        RunRecord stored(first + QStringLiteral("Stats.xml"), clock.get());
        QVERIFY(stored.reload());
        QCOMPARE(stored.getDurationMs(), 800);

        frame(experiment, true);
        QVERIFY(experiment.runFolder() != first);
        QCOMPARE(runFolders(experiment.folder()).size(), 2);
        experiment.stop();
    }

    // Both runs start at the same clock reading in the same type folder, so their times give the
    // same name. The experiments must still end up with two distinct folders.
    void runsStartedInTheSameMillisecondGetTheirOwnFolders()
    {
        PlainParadigm one(folder->path());
        PlainParadigm two(folder->path());
        for (PlainParadigm* experiment : {&one, &two}) {
            experiment->setClock(clock.get());
            experiment->initSettingsFile(false);
            experiment->setBackground(greyFrame());
            experiment->start(true);
            frame(*experiment, true);
        }
        QVERIFY(one.runFolder() != two.runFolder());
        QCOMPARE(runFolders(one.folder()).size(), 2);
    }

    // The stop is called on another thread, and its handling is queued to the experiment's thread.
    // The queued part is only delivered by processEvents, after a new start(true). It must not end
    // that newer run, so the experiment stays triggered and the hooks show a single false.
    void aLateStopDoesNotEndANewerRun()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        startRun(experiment);
        // The paradigm stops its run from the detector thread; the stop handling is queued.
        QThread* detector = QThread::create([&experiment] { experiment.stop(); });
        detector->start();
        QVERIFY(detector->wait(10000));
        delete detector;
        QVERIFY(!experiment.isTriggered());
        experiment.start(true);
        QCoreApplication::processEvents();
        QVERIFY(experiment.isTriggered());
        QCOMPARE(experiment.hooks, (QList<bool>{true, false, true}));
        experiment.stop();
    }

    // Only saves made while a run is open reach the track: the one before startRun and the one
    // after stop are dropped. The four saves in between get keys 1 to 4.
    void trackHoldsOneRecordPerFrame()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        experiment.saveTrack(true, QImage(), QPoint(1, 1), QRect(), 1);
        startRun(experiment);
        const QString track = experiment.runFolder() + QStringLiteral("Track.tdata");

        experiment.saveTrack(false, QImage(), QPoint(-1, -1), QRect(), 0);
        QCOMPARE(QFileInfo(track).size(), 25);

        // A translucent green stripe whose left edge shifts with y % 3, so the overlay is not a
        // plain rectangle.
        QImage blob(640, 480, QImage::Format_ARGB32);
        blob.fill(Qt::transparent);
        for (int y = 220; y < 261; ++y)
            for (int x = 300 + (y % 3); x < 340; ++x)
                blob.setPixelColor(x, y, QColor(30, 255, 0, 100));
        QImage threeColours = blob.copy();
        // One orange pixel in a corner makes a third colour beside transparent and green.
        threeColours.setPixelColor(0, 479, QColor(255, 50, 0, 100));
        // The clock moves before the second record, so its time must equal the wall time at that
        // save, not at run start.
        clock->advance(40);
        experiment.saveTrack(true, blob, QPoint(320, 240), QRect(300, 220, 40, 41), 1234);
        experiment.saveTrack(true, QImage(), QPoint(5, 6), QRect(1, 2, 3, 4), 9);
        experiment.saveTrack(true, threeColours, QPoint(5, 6), QRect(1, 2, 3, 4), 9);
        experiment.stop();
        experiment.saveTrack(false, QImage(), QPoint(), QRect(), 0);

        TrackDataFile reader;
        // No record is read before the run has been stopped.
        QVERIFY(reader.open(track, true));
        QCOMPARE(reader.keys(), (QList<quint32>{1, 2, 3, 4}));
        TrackFrame second;
        QVERIFY(reader.readRecord(2, second));
        QVERIFY(second.detected);
        QCOMPARE(second.timeMs, clock->wallMs());
        QCOMPARE(second.center(), QPoint(320, 240));
        QCOMPARE(second.rect(), QRect(300, 220, 40, 41));
        QCOMPARE(second.area, 1234);
        // However compactly the overlay is stored, it decodes to the very same pixels.
        QVERIFY(second.image.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(second.image, "PNG").convertToFormat(QImage::Format_ARGB32), blob);
        TrackFrame fourth;
        QVERIFY(reader.readRecord(4, fourth));
        QCOMPARE(QImage::fromData(fourth.image, "PNG").convertToFormat(QImage::Format_ARGB32), threeColours);
        TrackFrame third;
        QVERIFY(reader.readRecord(3, third));
        // A save without an image stores a null image, not an empty PNG.
        QVERIFY(third.image.isNull());
    }

    // The first frame that cannot be written to the track (the disk filled in the middle of
    // it) stops the run as a stop does, with the apparatus all off; the failure is told once,
    // after the stop, with the system's reason, and the frames before it stay readable.
    void aTrackThatCannotBeWrittenStopsTheRun()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        CountingDevice device;
        experiment.setDevice(&device);
        startRun(experiment);
        // Five frames are written first, so the track has readable content before the failure.
        for (int i = 0; i < 5; ++i)
            experiment.saveTrack(false, QImage(), QPoint(), QRect(), 0);
        const QString run = experiment.runFolder();
        const QString track = run + QStringLiteral("Track.tdata");
        QSignalSpy console(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        QSignalSpy failed(&experiment, &BaseExperiment::runFailed);
        const int allOffBefore = device.allOffCount;
        {
            // For this scope, writes may grow the track file by only 4 more bytes. The next
            // record's write then fails partway, with EFBIG as the system's reason.
            const FileSizeLimit full(rlim_t(QFileInfo(track).size()) + 4);
            experiment.saveTrack(false, QImage(), QPoint(), QRect(), 0);
            // The failing frame alone ends the run: only init remains set.
            QCOMPARE(flagsOf(experiment), (Flags{true, false, false}));
            // A save after the failure must not report it a second time.
            experiment.saveTrack(false, QImage(), QPoint(), QRect(), 0);
        }
        QStringList reports;
        // Only console entries about the track count; other messages may pass through the console
        // too.
        for (const QList<QVariant>& entry : console)
            if (entry.at(0).toString().contains(QStringLiteral("The track of the run")))
                reports << entry.at(0).toString();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(run) && reports.at(0).contains(systemReason(EFBIG)), qPrintable(reports.at(0)));
        // The switch-off may land after the save returns, so it is polled while events are
        // processed.
        QTRY_VERIFY(device.allOffCount > allOffBefore);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst(), (QList<QVariant>{track, systemReason(EFBIG), true}));

        TrackDataFile reader;
        QVERIFY(reader.open(track, true));
        // The partly written sixth record does not show up; the five earlier records are still all
        // there.
        QCOMPARE(reader.keys(), (QList<quint32>{1, 2, 3, 4, 5}));
        // The device is destroyed before the experiment, so the experiment's pointer to it is
        // cleared first.
        experiment.setDevice(nullptr);
    }

    // While the run goes on, its record reaches the disk every ten seconds of the run with what
    // it holds so far, its length included, marked unfinished; the stop's save marks it finished.
    void aRunningRecordIsSavedEveryTenSeconds()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        startRun(experiment);
        const QString path = experiment.runFolder() + QStringLiteral("Stats.xml");
        // A fresh reading copy each time, with autosave off, shows what is on disk at that moment.
        const auto stored = [&] {
            auto record = std::make_unique<RunRecord>(path, clock.get());
            record->setAutoSave(false);
            record->reload();
            return record;
        };
        // Moves the clock and then runs one tick by hand, as the tick timer would.
        const auto tick = [&](qint64 ms) {
            clock->advance(ms);
            QMetaObject::invokeMethod(&experiment, "onTick");
        };
        QVERIFY(stored()->isUnfinished());
        experiment.addLog(QStringLiteral("Early"));
        tick(9'999);
        // At 9999 ms no save is due, so the file still holds the length from when the run opened.
        QCOMPARE(stored()->getDurationMs(), 0);
        tick(1);
        // At exactly 10000 ms the save is due. It may finish on another thread, so it is polled.
        QTRY_COMPARE(stored()->getDurationMs(), 10'000);
        // The log entry made at run start, its circuit and its length are all in the intermediate
        // save.
        QCOMPARE(stored()->getLog(), QStringLiteral("0|Early\r\n"));
        QCOMPARE(stored()->getCircuit(), 0.4);
        // A single tick 12345 ms later saves the length at that tick, 22345, not at a ten-second
        // mark.
        tick(12'345);
        QTRY_COMPARE(stored()->getDurationMs(), 22'345);
        tick(7'000);
        // Another 7000 ms reaches neither 30000 ms of run nor ten seconds since the last save, so
        // nothing new is written.
        QCOMPARE(stored()->getDurationMs(), 22'345);
        QVERIFY(stored()->isUnfinished());
        experiment.stop();
        QVERIFY(!stored()->isUnfinished());
        // The stop's save carries the full 29345 ms and marks the record finished.
        QCOMPARE(stored()->getDurationMs(), 29'345);
    }

    // A record that the run's save cannot write stops the run as a full track does.
    void aRecordThatCannotBeSavedStopsTheRun()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        CountingDevice device;
        experiment.setDevice(&device);
        startRun(experiment);
        const QString path = experiment.runFolder() + QStringLiteral("Stats.xml");
        QSignalSpy failed(&experiment, &BaseExperiment::runFailed);
        // No new file can take the place of a folder.
        QVERIFY(QFile::remove(path) && QDir().mkdir(path));
        const int allOffBefore = device.allOffCount;
        // Ten seconds of run make the next tick attempt a save, which fails.
        clock->advance(10'000);
        QMetaObject::invokeMethod(&experiment, "onTick");
        QTRY_COMPARE(flagsOf(experiment), (Flags{true, false, false}));
        QTRY_VERIFY(device.allOffCount > allOffBefore);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst().at(0).toString(), path);
        // The reason reported with the path names the directory that stands where the file should
        // be.
        QVERIFY(failed.constFirst().at(1).toString().contains(QStringLiteral("not a regular file")));
        experiment.setDevice(nullptr);
    }

    // The save every ten seconds waits for the disk in a thread of its own: while a slow disk
    // holds it, the interface thread goes on with its ticks and frames, and the save lands once
    // the disk takes it.
    void aSlowDiskHoldsUpNoFrame()
    {
        PlainParadigm experiment(folder->path());
        prepare(experiment);
        QSemaphore atTheDisk;
        QSemaphore diskFree;
        std::atomic<bool> heldUntilFreed = false;
        // Every write of the record goes through this function. It announces that it reached the
        // disk, waits up to 5 s for the test to free it, and then writes for real.
        experiment.setRecordCommit([&](const QString& path, const QByteArray& bytes, QString* reason) {
            atTheDisk.release();
            heldUntilFreed = diskFree.tryAcquire(1, 5000);
            return SettingsFileHelper::commit(path, bytes, true, reason);
        });
        startRun(experiment);
        const QString path = experiment.runFolder() + QStringLiteral("Stats.xml");
        const auto stored = [&] {
            RunRecord record(path, clock.get());
            record.setAutoSave(false);
            record.reload();
            return std::pair(record.getDurationMs(), record.isUnfinished());
        };
        // onTick is not invoked here: the real tick timer must notice the ten seconds and start
        // the save itself.
        clock->advance(10'000);
        // The tick timer's own tick makes the save.
        QTRY_COMPARE(atTheDisk.available(), 1);
        // The frame is queued to the experiment's thread. Its arrival while the save is held shows
        // that the save does not block that thread.
        QMetaObject::invokeMethod(
            &experiment, [&] { frame(experiment, true); }, Qt::QueuedConnection);
        QTRY_COMPARE(experiment.framesWhileRunning, 1);
        // The held save has not landed, so the file still shows the state from run start.
        QCOMPARE(stored(), std::pair(0, true));
        diskFree.release();
        QTRY_COMPARE(stored(), std::pair(10'000, true));
        // The held save was released by the test, not by the 5 s timeout.
        QVERIFY(heldUntilFreed);
        experiment.stop();
        QCOMPARE(stored(), std::pair(10'000, false));
    }

    // Every paradigm in the table runs twice: once with a free track path and once with the path
    // taken.
    void everyParadigmStartsItsRunWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("paradigm");
        QTest::addColumn<bool>("trackTaken");
        for (const bool trackTaken : {false, true}) {
            for (int i = 0; i < int(std::size(paradigmStarts)); ++i)
                QTest::addRow("%s%s", paradigmStarts[i].name, trackTaken ? ", track taken" : "") << i << trackTaken;
        }
    }

    // Every paradigm stamps its record with the start of its run. A start that cannot make its
    // track stops the run as a failed one: after its "off" the chamber gets only what frames
    // without a run get, and its record, kept, says that the run did not finish.
    void everyParadigmStartsItsRunWholeOrNotAtAll()
    {
        // The run folder and its Stats.xml must exist in both cases. With a taken track the record
        // stays marked unfinished and runFailed names the track path.
        QFETCH(int, paradigm);
        QFETCH(bool, trackTaken);
        const ParadigmStart& start = paradigmStarts[paradigm];
        const std::unique_ptr<BaseExperiment> experiment = start.make(folder->path(), trackTaken);
        RecordingDevice device(clock.get());
        prepare(*experiment);
        experiment->setDevice(&device);
        // The device is attached after prepare, so calibration sends it nothing.
        experiment->setValue(QStringLiteral("LightBrightness"), 80);
        // Active avoidance lights its chamber and sounds its tone from the first frame, for ten minutes.
        if (auto* avoidance = qobject_cast<Experiment_ActiveAvoidance*>(experiment.get())) {
            avoidance->setStartPhase(0);
            avoidance->setLightPhase(600);
            avoidance->setSoundToneLight(500);
        }
        // Paradigms built on the scenario base get a one-step light scenario; the others ignore
        // it.
        ExperimentScenario scenario;
        scenario.addStep(KestrumBaseDevice::Light, new ScenarioStep(5000, 0, 50));
        if (auto* scenarioParadigm = qobject_cast<BaseScenarioExperiment*>(experiment.get()))
            scenarioParadigm->setScenario(&scenario);
        QSignalSpy failed(experiment.get(), &BaseExperiment::runFailed);
        // One detected frame at the paradigm's start point, then 30 ms more, so each frame has its
        // own moment.
        const auto step = [&] {
            bool inDanger = false;
            experiment->processFrame(true, QSize(640, 480), start.animal,
                                     QRect(start.animal - QPoint(20, 20), QSize(40, 40)), inDanger);
            clock->advance(30);
        };
        // A frame before start(true) shows what the chamber receives with no run; each later frame
        // without a run must send exactly this.
        step();
        const QStringList idle = device.takeTexts();

        experiment->start(true);
        // Taken before the first frame of the run, while the clock has not moved since start, so
        // it is the wall time the record must be stamped with.
        const qint64 startWallMs = clock->wallMs();
        for (int i = 0; i < 3; ++i)
            step();
        QCOMPARE(experiment->isRunning(), !trackTaken);
        // With a taken track, the failed start's off comes before all three frames. Otherwise the
        // stop's off is followed by the two frames sent after it.
        int framesAfterOff = 3;
        if (!trackTaken) {
            experiment->stop();
            framesAfterOff = 2;
            step();
            step();
        }
        QVERIFY(!experiment->isTriggered());
        const QStringList sent = device.texts();
        QStringList afterOff;
        for (int i = 0; i < framesAfterOff; ++i)
            afterOff << idle;
        const qsizetype lastOff = sent.lastIndexOf(QStringLiteral("off"));
        // The failure message shows every text sent, joined, for diagnosis.
        QVERIFY2(lastOff >= 0 && sent.mid(lastOff + 1) == afterOff, qPrintable(sent.join(QStringLiteral(" | "))));

        const QStringList runs = runFolders(experiment->folder());
        QCOMPARE(runs.size(), 1);
        const QString run = experiment->folder() + runs.constFirst() + QLatin1Char('/');
        QVERIFY(QFile::exists(run + QStringLiteral("Stats.xml")));
        const std::unique_ptr<Experiment_Stats> stored(experiment->createStats(run + QStringLiteral("Stats.xml")));
        QCOMPARE(stored->isUnfinished(), trackTaken);
        QCOMPARE(stored->getTimeStamp(), startWallMs);
        QCOMPARE(failed.size(), trackTaken ? 1 : 0);
        if (trackTaken)
            QCOMPARE(failed.constFirst().at(0).toString(), run + QStringLiteral("Track.tdata"));
        experiment->setDevice(nullptr);
    }

    // Before the run opens, a tick reports nothing even after 5 s. Once it runs, elapsed time
    // follows the monotonic clock: 61500 ms becomes 61.5 seconds and "01:01", even though the wall
    // clock was set back an hour.
    void clockTicksOnlyWhileStarted()
    {
        PlainParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        experiment.setBackground(greyFrame());
        QSignalSpy seconds(&experiment, &BaseExperiment::secondsChanged);
        QSignalSpy texts(&experiment, &BaseExperiment::timeTextChanged);
        experiment.start(true);
        clock->advance(5000);
        QMetaObject::invokeMethod(&experiment, "onTick");
        QCOMPARE(seconds.count(), 0);

        frame(experiment, true);
        clock->advance(61'500);
        // Setting the wall clock back does not shorten the run.
        clock->setWallMs(clock->wallMs() - 3'600'000);
        QMetaObject::invokeMethod(&experiment, "onTick");
        QCOMPARE(seconds.count(), 1);
        QCOMPARE(seconds.takeFirst().at(0).toDouble(), 61.5);
        QCOMPARE(texts.takeFirst().at(0).toString(), QStringLiteral("01:01"));
        QCOMPARE(experiment.elapsedMs(), 61'500);
        experiment.stop();
    }

    // No manual clock here: the experiment's own clock and timer must emit secondsChanged within
    // 10 s.
    void theRealTickTimerDrivesTheClock()
    {
        PlainParadigm experiment(folder->path());
        experiment.setBackground(greyFrame());
        QSignalSpy seconds(&experiment, &BaseExperiment::secondsChanged);
        startRun(experiment);
        QVERIFY(seconds.wait(10000));
        experiment.stop();
    }

    // The default limit is 300 s. After 1200 ticks of 250 ms, elapsed is exactly 300000 ms and the
    // run goes on. One more ms, and the next tick stops it the way start(false) does: hook false,
    // record released, no longer triggered.
    void timedRunStopsAtTheFirstTickAfterItsLimit()
    {
        TimedParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        experiment.initSettingsFile(false);
        QCOMPARE(experiment.getMaxDuration(), 300);
        experiment.setBackground(greyFrame());
        startRun(experiment);
        for (int tick = 0; tick < 1200; ++tick) {
            clock->advance(250);
            QMetaObject::invokeMethod(&experiment, "onTick");
        }
        QCOMPARE(experiment.elapsedMs(), 300'000);
        QVERIFY(experiment.isRunning());
        clock->advance(1);
        QMetaObject::invokeMethod(&experiment, "onTick");
        QVERIFY(!experiment.isRunning());
        QVERIFY(!experiment.isTriggered());
        QVERIFY(!experiment.record());
        QCOMPARE(experiment.hooks, (QList<bool>{true, false}));
    }

    // A limit of 0 means no limit, so even 10000000 ms of run does not stop it.
    void timedRunWithoutLimitGoesOn()
    {
        TimedParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        experiment.setMaxDuration(0);
        experiment.setBackground(greyFrame());
        startRun(experiment);
        clock->advance(10'000'000);
        QMetaObject::invokeMethod(&experiment, "onTick");
        QVERIFY(experiment.isRunning());
        experiment.stop();
    }

    // Setters clamp: 5000 s becomes 3600, -3 becomes 0, and 40000 becomes 36000. The clamped limit
    // is saved, because a new instance on the same folder reads 3600 back from Settings.xml in the
    // type folder.
    void settingsAreClampedAndSaved()
    {
        {
            TimedParadigm timed(folder->path());
            timed.initSettingsFile(false);
            timed.setMaxDuration(5000);
            QCOMPARE(timed.getMaxDuration(), 3600);
            ScenarioParadigm scenario(folder->path());
            scenario.setPreambulePhase(-3);
            QCOMPARE(scenario.getPreambulePhase(), 0);
            scenario.setPostambulePhase(40000);
            QCOMPARE(scenario.getPostambulePhase(), 36000);
        }
        TimedParadigm again(folder->path());
        again.initSettingsFile(false);
        QCOMPARE(again.getMaxDuration(), 3600);
        QCOMPARE(again.getFilepath(), again.folder() + QStringLiteral("Settings.xml"));
        QVERIFY(again.folder().endsWith(QStringLiteral("/TestParadigm/")));

        // A panel's copy reads the type's settings and never writes them.
        const QByteArray stored =
            QFile(again.getFilepath()).open(QIODevice::ReadOnly) ? QByteArray("ok") : QByteArray();
        QCOMPARE(stored, QByteArray("ok"));
        std::unique_ptr<BaseExperiment> copy(again.createInstance());
        auto* timedCopy = static_cast<TimedParadigm*>(copy.get());
        QCOMPARE(timedCopy->getMaxDuration(), 3600);
        QVERIFY(!timedCopy->getAutoSave());
        // The copy's change is never saved, so a fresh reader still finds 3600.
        timedCopy->setMaxDuration(10);
        TimedParadigm reread(folder->path());
        reread.initSettingsFile(false);
        QCOMPARE(reread.getMaxDuration(), 3600);
    }

    // The experiment follows the scenario it was given: the last script is the file's base name,
    // and each save of the scenario is announced. start(true) makes a separate copy for the run
    // with its done flags cleared. Later edits to the original, or deleting it, leave the copy
    // untouched, and deleting the original clears the experiment's scenario.
    void scenarioIsFollowedAndCopiedForTheRun()
    {
        ScenarioParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        QSignalSpy changed(&experiment, &BaseScenarioExperiment::changedScenario);
        auto* scenario = new ExperimentScenario;
        scenario->setFilePath(folder->filePath(QStringLiteral("sub/test.scn")));
        QDir(folder->path()).mkdir(QStringLiteral("sub"));
        scenario->addStep(KestrumBaseDevice::Light, new ScenarioStep(100, 0, 50));
        experiment.setScenario(scenario);
        QCOMPARE(experiment.getLastScript(), QStringLiteral("test"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(scenario->save());
        QCOMPARE(changed.count(), 2);

        // Set on the original so the run's copy can be seen to start fresh.
        scenario->stepsLight.at(0)->done = true;
        experiment.setBackground(greyFrame());
        experiment.start(true);
        ExperimentScenario* run = experiment.runScenario();
        QVERIFY(run && run != scenario);
        QVERIFY(!run->stepsLight.at(0)->done);

        scenario->stepsLight.at(0)->durationMs = 999;
        delete scenario;
        QVERIFY(!experiment.scenario());
        QCOMPARE(run->stepsLight.at(0)->durationMs, 100);
        frame(experiment, true);
        QVERIFY(experiment.isRunning());
        experiment.stop();

        // Removing the scenario clears the last script and is announced once more.
        experiment.setScenario(nullptr);
        QCOMPARE(experiment.getLastScript(), QString());
        QCOMPARE(changed.count(), 3);
    }

    // The panels reach the experiment by these names; their order is that of the meta-object.
    void declarationsAreThoseThePanelsUse()
    {
        const QMetaObject& meta = BaseExperiment::staticMetaObject;
        const QList<QByteArray> hooks{"typeKey",           "manualActionBeforeBackground",
                                      "createStats",       "resultColumns",
                                      "iconPath",          "createInstance",
                                      "usesStartleSensor", "processDetection",
                                      "manualAction",      "drawOverlay",
                                      "onStartStop"};
        QList<QByteArray> slotOrder;
        // Only slots declared by BaseExperiment itself are scanned, from methodOffset on, and only
        // those named in the list. Their order must match the list.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Slot && hooks.contains(meta.method(i).name()))
                slotOrder << meta.method(i).name();
        QCOMPARE(slotOrder, hooks);
        const QList<QByteArray> signalSignatures{"secondsChanged(double)",
                                                 "timeTextChanged(QString)",
                                                 "cyclesTextChanged(QString)",
                                                 "recordStarted(QString)",
                                                 "startVideoRecord(QString)",
                                                 "stopVideoRecord()",
                                                 "changedExperimentInitTriggeredStarted()",
                                                 "frameSizeChanged()",
                                                 "hasManualControlChanged()"};
        // Each signal must exist and come after the previous one, so signal indexes strictly
        // increase in the listed order.
        int previous = -1;
        for (const QByteArray& signature : signalSignatures) {
            const int index = meta.indexOfSignal(signature);
            QVERIFY2(index > previous, signature.constData());
            previous = index;
        }

        // Defaults the panels rely on: device control on, a single reference frame, and the name
        // equal to the type folder under the given folder.
        ScenarioParadigm experiment(folder->path());
        QVERIFY(experiment.deviceControlEnabled);
        QVERIFY(experiment.singleReferenceFrame());
        experiment.prepareBackgroundLight();
        experiment.initSettingsFile(false);
        QCOMPARE(experiment.name(), QDir(folder->path()).filePath(QStringLiteral("TestParadigm/")));
        QCOMPARE(experiment.name(), experiment.folder());

        QSignalSpy changed(&experiment, &BaseScenarioExperiment::changedScenario);
        ExperimentScenario scenario;
        scenario.setName(folder->filePath(QStringLiteral("startle.scn")));
        // loadScenario takes the base name of the scenario's name for the last script and
        // announces the change once. It is undone before the local scenario is destroyed.
        experiment.loadScenario(&scenario);
        QCOMPARE(experiment.scenario(), &scenario);
        QCOMPARE(experiment.getLastScript(), QStringLiteral("startle"));
        QCOMPARE(changed.count(), 1);
        experiment.loadScenario(nullptr);
    }

    // Only a real change emits. A frame of the same 640x480 size leaves the count at 1, and
    // 640x360 raises it to 2.
    void frameSizeIsAnnouncedOnlyWhenItChanges()
    {
        PlainParadigm experiment(folder->path());
        QSignalSpy sizes(&experiment, &BaseExperiment::frameSizeChanged);
        experiment.setFrameSize(QSize(640, 480));
        experiment.setFrameSize(QSize(640, 480));
        QCOMPARE(sizes.count(), 1);
        frame(experiment, false);
        QCOMPARE(sizes.count(), 1);
        experiment.setFrameSize(QSize(640, 360));
        QCOMPARE(sizes.count(), 2);
    }

    // Manual control needs a device. Driving the device also needs deviceControlEnabled and manual
    // control to be on. Across setting the device and turning manual control off twice, the signal
    // fires once in all.
    void manualControlNeedsADevice()
    {
        PlainParadigm experiment(folder->path());
        QSignalSpy manual(&experiment, &BaseExperiment::hasManualControlChanged);
        QVERIFY(!experiment.hasManualControl());
        QVERIFY(!experiment.mayDriveDevice());
        CountingDevice device;
        experiment.setDevice(&device);
        QVERIFY(experiment.hasManualControl());
        QVERIFY(experiment.mayDriveDevice());
        // The panel takes the device over (calibration, manual control): no paradigm may drive it.
        experiment.deviceControlEnabled = false;
        QVERIFY(experiment.hasManualControl());
        QVERIFY(!experiment.mayDriveDevice());
        experiment.deviceControlEnabled = true;
        experiment.setManualControl(false);
        experiment.setManualControl(false);
        QVERIFY(!experiment.hasManualControl());
        QVERIFY(!experiment.mayDriveDevice());
        QCOMPARE(manual.count(), 1);
        QVERIFY(experiment.manualActionBeforeBackground());
        QVERIFY(!experiment.usesStartleSensor());
    }

    // With no background yet, an overlay is drawn at twice the requested 100x100: transparent,
    // with a dark translucent label and a reddish frame near the top. A width of 99 gives no
    // overlay, and neither does any request once a background exists.
    void overlayAsksForTheBackground()
    {
        PlainParadigm experiment(folder->path());
        QVERIFY(experiment.drawOverlay(QSize(99, 200)).isNull());
        const QImage overlay = experiment.drawOverlay(QSize(100, 100));
        QCOMPARE(overlay.size(), QSize(200, 200));
        QCOMPARE(overlay.format(), QImage::Format_RGBA8888);
        QCOMPARE(overlay.pixelColor(100, 20).alpha(), 0);
        bool labelled = false;
        for (int y = 0; y < 200 && !labelled; ++y)
            for (int x = 0; x < 200 && !labelled; ++x)
                labelled = overlay.pixelColor(x, y) == QColor(0, 0, 0, 208);
        QVERIFY(labelled);
        bool framed = false;
        for (int x = 0; x < 200 && !framed; ++x)
            framed = overlay.pixelColor(x, 2).red() > 200 && overlay.pixelColor(x, 2).blue() < 100;
        QVERIFY(framed);
        experiment.setBackground(greyFrame());
        QVERIFY(experiment.drawOverlay(QSize(100, 100)).isNull());
        // A canvas with zero width is null, and the label helper is called with a null painter and
        // an empty rect, which it must accept without drawing.
        QVERIFY(BaseExperiment::makeMaskCanvas(QSize(0, 10)).isNull());
        BaseExperiment::drawCenteredLabel(nullptr, QStringLiteral("x"), QRect(), Qt::black);
    }

    // The four dashed pens have fixed colours, width 2 and a 3-on-3-off dash. Each call returns a
    // copy, so recolouring one leaves the shared pen unchanged.
    void zoneOverlaysShareTheTimeLinePens()
    {
        const QList<QPen> pens{DashedPens::blue(), DashedPens::green(), DashedPens::red(), DashedPens::yellow()};
        const QList<QColor> colours{QColor(0x33, 0x77, 0xBB), QColor(0x66, 0xCC, 0x00), QColor(0xCC, 0x33, 0x00),
                                    QColor(0xF1, 0xE3, 0x08)};
        for (int i = 0; i < pens.size(); ++i) {
            QCOMPARE(pens.at(i).color(), colours.at(i));
            QCOMPARE(pens.at(i).widthF(), 2.0);
            QCOMPARE(pens.at(i).style(), Qt::CustomDashLine);
            QCOMPARE(pens.at(i).dashPattern(), (QList<qreal>{3, 3}));
        }
        QPen changed = DashedPens::blue();
        changed.setColor(Qt::white);
        QCOMPARE(DashedPens::blue().color(), colours.at(0));
    }

    // The detector thread feeds frames and track records without pause, while this thread opens
    // and stops 20 runs and forces one mid-run save in each. Every run must end with a track that
    // opens with no message and a record marked finished.
    void detectorAndUserInterfaceThreadsShareARun()
    {
        PlainParadigm experiment(folder->path());
        experiment.setClock(clock.get());
        experiment.setBackground(greyFrame());
        std::atomic<bool> running = true;
        QImage blob(64, 48, QImage::Format_ARGB32);
        blob.fill(QColor(30, 255, 0, 100));
        // The detector reads running on each pass, and it is an atomic because this thread clears
        // it.
        QThread* detector = QThread::create([&] {
            while (running) {
                frame(experiment, true);
                experiment.saveTrack(true, blob, QPoint(3, 3), QRect(0, 0, 5, 5), 25);
            }
        });
        detector->start();
        // Each run's record is also saved once while it runs, between frames.
        for (int run = 0; run < 20; ++run) {
            experiment.start(true);
            QTRY_VERIFY_WITH_TIMEOUT(experiment.isRunning(), 10000);
            // Ten seconds of run make the tick save the record once while frames keep arriving.
            clock->advance(10'000);
            QMetaObject::invokeMethod(&experiment, "onTick");
            experiment.stop();
        }
        running = false;
        QVERIFY(detector->wait(10000));
        delete detector;
        const QStringList runs = runFolders(experiment.folder());
        QCOMPARE(runs.size(), 20);
        const QDir typeFolder(experiment.folder());
        for (const QString& run : runs) {
            TrackDataFile track;
            QVERIFY2(track.open(typeFolder.filePath(run + QStringLiteral("/Track.tdata")), true),
                     qPrintable(track.message()));
            QVERIFY2(track.message().isEmpty(), qPrintable(track.message()));
            QVERIFY(QFile::exists(typeFolder.filePath(run + QStringLiteral("/Stats.xml"))));
            RunRecord stored(typeFolder.filePath(run + QStringLiteral("/Stats.xml")), clock.get());
            stored.setAutoSave(false);
            QVERIFY(stored.reload());
            QVERIFY(!stored.isUnfinished());
        }
    }

private:
    // A paradigm on the test's clock and folder, with its background calibrated.
    template <typename P>
    void prepare(P& experiment)
    {
        // The clock is set before anything else, so every stamp and run folder name comes from the
        // manual clock.
        experiment.setClock(clock.get());
        experiment.initSettingsFile(false);
        experiment.setBackground(greyFrame());
    }

    // The detected frame is what opens the run in Paradigm, so a run is open on return.
    static void startRun(BaseExperiment& experiment)
    {
        experiment.start(true);
        frame(experiment, true);
    }

    // Replaced before each test by init; deleting it removes the folder and everything the test
    // wrote.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ManualClock> clock;
};

// The moc output is included because the test class with Q_OBJECT is defined in this .cpp file.
KESTRUM_APPARATUS_TEST_MAIN(BaseExperimentTest, QApplication)
#include "tst_baseexperiment.moc"
