/*
 * Exercises the Kestrum detector on synthetic frames, a uniform floor with grey ellipses, and on
 * labelled open-field frames, one frame per pass. Each test sets the detector's shared static
 * parameters, gives a background and then calls Detector::analyse, which hands over a frame, waits
 * for the loop to take it and go idle, and returns what frameProcessed and overlayGenerated
 * reported. Results are checked for detection, centre, area, rect and overlay colour. One test
 * attaches a LeftIsDanger experiment and reads back the track it wrote; another changes
 * background, experiment and parameters while a second thread keeps delivering frames.
 */
#include "ApparatusTestMain.h"
#include "BaseExperiment.h"
#include "Experiment_Stats.h"
#include "GlobalConsole.h"
#include "KestrumDetectorThread.h"
#include "KestrumSettings.h"
#include "OpenFieldFrames.h"
#include "TrackFrame.h"

#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <thread>

namespace {

// The size the detector works at: the overlay comes back at 640 × 480 for every frame size tried,
// and animal positions, expected centres and the danger split at x = 320 are all given in these
// coordinates.
const QSize workSize(640, 480);
// Overlay colours expected at a blob's centre: the safe one when the experiment puts the blob
// outside the danger zone or no experiment is attached, the danger one inside it.
const QColor safeColor(30, 255, 0, 100);
const QColor dangerColor(255, 50, 0, 100);

// What one pass reported. analyses counts frameProcessed signals since analyse reset the outcome,
// so 0 means the frame was skipped and 1 that it was analysed; {-1} sets only this count and marks
// a pass that never ended.
struct Outcome
{
    int analyses = 0;
    bool detected = false;
    QPoint center;
    int area = 0;
    QRect rect;
    bool inDanger = false;
    QImage overlay;
};

// A detector whose frames are handed to its own loop one at a time, so that every outcome
// belongs to the frame just given.
class Detector : public KestrumDetectorThread
{
public:
    Detector()
    {
        // DirectConnection runs these handlers in the thread that emits, not the test thread, so
        // every access to outcome goes through outcomeMutex.
        connect(
            this, &KestrumDetectorThread::frameProcessed, this,
            [this](bool detected, QPoint center, int area, QRect rect, bool inDanger) {
                std::lock_guard lock(outcomeMutex);
                // The whole outcome is replaced but for the running count, and the overlay is
                // cleared here for overlayGenerated to fill in.
                outcome = {outcome.analyses + 1, detected, center, area, rect, inDanger, {}};
            },
            Qt::DirectConnection);
        connect(
            this, &KestrumDetectorThread::overlayGenerated, this,
            [this](const QImage& overlay) {
                std::lock_guard lock(outcomeMutex);
                outcome.overlay = overlay;
            },
            Qt::DirectConnection);
        // One permit per pass. Skipped frames release it too, which is why they come back with
        // analyses 0 rather than the -1 of a timeout.
        connect(
            this, &ZCV::ImageThread::onProcessImage, this, [this] { passes.release(); }, Qt::DirectConnection);
    }
    // The loop's last pass reports through the handlers above, which use this class's members:
    // it ends while they are still there, not in the base class's destructor.
    ~Detector() override
    {
        stop();
        wait();
    }

    // Runs one frame through the loop and returns only what that pass reported. The outcome is
    // cleared first so nothing from an earlier frame survives; the permit only shows that the loop
    // took the frame, so the outcome is read after the idle wait below.
    Outcome analyse(const QImage& frame)
    {
        {
            std::lock_guard lock(outcomeMutex);
            outcome = {};
        }
        setImage(frame);
        // Gives up after 30 s, so a stuck loop fails the caller's checks instead of hanging the
        // test.
        if (!passes.tryAcquire(1, 30000))
            return {-1};
        // The pass is over once the loop takes frames again.
        while (!acceptsFrames())
            QThread::yieldCurrentThread();
        std::lock_guard lock(outcomeMutex);
        return outcome;
    }

private:
    // True when the base thread accepts frames and holds none still waiting; both flags belong to
    // the base class and are read under its frameMutex.
    bool acceptsFrames()
    {
        std::lock_guard lock(frameMutex);
        return accepting && !hasNew;
    }

    // Counts passes begun and not yet waited for.
    QSemaphore passes;
    std::mutex outcomeMutex;
    Outcome outcome;
};

// An ellipse drawn at a grey level; the default 30 × 18 radii cover π·30·18 ≈ 1696 px, well above
// the minimum area of 420 that useParameters sets.
struct Animal
{
    QPointF center; // in working coordinates
    QSizeF radii{30, 18};
    int level = 200;
};

// A uniform floor with ellipses drawn where the animals are, at any frame size: positions
// and radii are given at the working size and scaled with the frame.
QImage scene(int floor, const QList<Animal>& animals = {}, QSize size = workSize,
             QImage::Format format = QImage::Format_Grayscale8)
{
    // Backgrounds are built with the same floor value, so only the drawn animals differ between
    // frame and background.
    QImage image(size, format);
    image.fill(QColor(floor, floor, floor));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // The scale is frame size over working size: for 1280 × 720 it is 2 × 1.5, so an animal at
    // (400, 300) is drawn at (800, 450) and is expected back at (400, 300).
    painter.scale(double(size.width()) / workSize.width(), double(size.height()) / workSize.height());
    for (const Animal& animal : animals) {
        painter.setBrush(QColor(animal.level, animal.level, animal.level));
        painter.drawEllipse(animal.center, animal.radii.width(), animal.radii.height());
    }
    return image;
}

// Erosion and dilation are anchored off the pixel, which moves the centre by a pixel or two.
bool near(QPoint found, QPointF expected)
{
    // Each axis is checked on its own, so a centre off by (3, 3) still passes.
    return qAbs(found.x() - expected.x()) <= 3 && qAbs(found.y() - expected.y()) <= 3;
}

bool fullyTransparent(const QImage& image)
{
    // A copy of the same size and format filled with transparent: the images are equal only when
    // nothing was drawn on the overlay.
    QImage clear(image.size(), image.format());
    clear.fill(Qt::transparent);
    return image == clear;
}

// Stats whose start and finish do nothing. The experiment creates it with true; the test builds
// one with false to read the written track back.
class NoRecord : public Experiment_Stats
{
public:
    using Experiment_Stats::Experiment_Stats;
    void start() override {}
    void finish() override {}
};

// Starts its run on the first frame with the animal and takes the left half for the danger zone.
class LeftIsDanger : public BaseExperiment
{
public:
    using BaseExperiment::BaseExperiment;
    // The remaining overrides return empty or null values, enough to make the class concrete for
    // detection handling.
    QString typeKey() const override { return QStringLiteral("LeftIsDanger"); }
    Experiment_Stats* createStats(const QString& path) override { return new NoRecord(path, true); }
    QList<ResultColumn> resultColumns() override { return {}; }
    QString iconPath() override { return {}; }
    BaseExperiment* createInstance() override { return nullptr; }

protected:
    void processDetection(bool detected, QSize, QPoint center, const QRect&, bool& inDangerZone) override
    {
        // A blob left of x = 320, half the working width, is in danger; an undetected frame never
        // is.
        inDangerZone = detected && center.x() < 320;
        // The run is opened and begun on the first detection after the trigger, and only if
        // openRun succeeds; later frames find it already running.
        if (isTriggered() && !isRunning() && detected && openRun())
            beginRun();
    }
    void onStartStop(bool) override {}
};

// The detector's own defaults but for these two.
void useParameters(int mode, int maxBrightness)
{
    // These are statics shared by every detector, so a value left by one test stays for the next
    // unless it is set again here.
    KestrumDetectorThread::detectionThreshold = 10;
    KestrumDetectorThread::detectionDiffMode = mode;
    KestrumDetectorThread::detectionErode = 3;
    KestrumDetectorThread::detectionDilate = 10;
    KestrumDetectorThread::detectionMinArea = 420;
    KestrumDetectorThread::detectionMaxBrightness = uchar(maxBrightness);
}

bool insideAnalysedArea(QPointF point)
{
    // Each margin is a percentage taken from both opposite sides, so the analysed rectangle spans
    // 100 − 2 × margin percent of the working width and height.
    const QRectF analysed(workSize.width() * KestrumDetectorThread::marginLeftRightPercent / 100,
                          workSize.height() * KestrumDetectorThread::marginTopBottomPercent / 100,
                          workSize.width() * (100 - 2 * KestrumDetectorThread::marginLeftRightPercent) / 100,
                          workSize.height() * (100 - 2 * KestrumDetectorThread::marginTopBottomPercent) / 100);
    return analysed.contains(point);
}

} // namespace

class TestKestrumDetector : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function, so parameters changed by applyDetectionSettings
    // in an earlier test do not carry over.
    void init() { useParameters(KestrumDetectorThread::DiffMode_IfBrighter, 240); }
    void findsTheAnimal_data();
    void findsTheAnimal();
    void keepsTheAnimalAndDropsADistantBlob();
    void waitsForABackgroundAndSkipsNullFrames();
    void drivesTheExperimentAndWritesItsTrack();
    void recalibratesAndRetunesWhileFramesArrive();
    void findsARealMouse();
};

void TestKestrumDetector::findsTheAnimal_data()
{
    QTest::addColumn<int>("floor");
    QTest::addColumn<int>("animal");
    QTest::addColumn<QPointF>("center");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("maxBrightness");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("found");

    const QPointF middle(320, 240);
    const int brighter = KestrumDetectorThread::DiffMode_IfBrighter;
    const int darker = KestrumDetectorThread::DiffMode_IfDarker;
    const int both = KestrumDetectorThread::DiffMode_Abs;
    // A bright animal is found when brighter or absolute differences count, a dark one when darker
    // or absolute ones do.
    QTest::newRow("bright animal, if brighter") << 40 << 200 << middle << brighter << 240 << workSize << false << true;
    QTest::newRow("bright animal, if darker") << 40 << 200 << middle << darker << 240 << workSize << false << false;
    QTest::newRow("bright animal, either way") << 40 << 200 << middle << both << 240 << workSize << false << true;
    QTest::newRow("dark animal, if darker") << 180 << 40 << middle << darker << 240 << workSize << false << true;
    QTest::newRow("dark animal, if brighter") << 180 << 40 << middle << brighter << 240 << workSize << false << false;
    QTest::newRow("dark animal, either way") << 180 << 40 << middle << both << 240 << workSize << false << true;
    // With a floor of 230 the dark animal is missed under a brightness limit of 200 and found
    // under 255.
    QTest::newRow("floor above MaxBrightness") << 230 << 40 << middle << darker << 200 << workSize << false << false;
    QTest::newRow("floor up to MaxBrightness") << 230 << 40 << middle << darker << 255 << workSize << false << true;
    // Centres inside the blanked margins at the left or bottom edge are not found.
    QTest::newRow("left margin") << 40 << 200 << QPointF(40, 240) << brighter << 240 << workSize << false << false;
    QTest::newRow("bottom margin") << 40 << 200 << QPointF(320, 440) << brighter << 240 << workSize << false << false;
    QTest::newRow("1280 x 720 colour") << 40 << 200 << QPointF(400, 300) << brighter << 240 << QSize(1280, 720) << true
                                       << true;
    // Only the height is scaled here, by 0.75: the animal is drawn at (250, 150) in the frame and
    // expected back at (250, 200) in working coordinates.
    QTest::newRow("640 x 360") << 40 << 200 << QPointF(250, 200) << brighter << 240 << QSize(640, 360) << false << true;
}

void TestKestrumDetector::findsTheAnimal()
{
    QFETCH(int, floor);
    QFETCH(int, animal);
    QFETCH(QPointF, center);
    QFETCH(int, mode);
    QFETCH(int, maxBrightness);
    QFETCH(QSize, frameSize);
    QFETCH(bool, colour);
    QFETCH(bool, found);
    // Set per row, over what init set, because each row needs its own mode and limit.
    useParameters(mode, maxBrightness);
    const QImage::Format format = colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8;
    Detector detector;
    detector.setBackground(scene(floor, {}, frameSize, format));

    const Animal ellipse{center, {30, 18}, animal};
    const Outcome outcome = detector.analyse(scene(floor, {ellipse}, frameSize, format));
    QCOMPARE(outcome.analyses, 1);
    QCOMPARE(outcome.detected, found);
    // The overlay is at working size even when nothing is found and even for the 1280 × 720 frame.
    QCOMPARE(outcome.overlay.size(), workSize);
    if (!found) {
        // An empty result: centre (−1, −1), no area, an empty rect and nothing drawn on the
        // overlay.
        QCOMPARE(outcome.center, QPoint(-1, -1));
        QCOMPARE(outcome.area, 0);
        QVERIFY(outcome.rect.isEmpty());
        QVERIFY(fullyTransparent(outcome.overlay));
        return;
    }
    QVERIFY2(near(outcome.center, center),
             qPrintable(QStringLiteral("centre %1, %2").arg(outcome.center.x()).arg(outcome.center.y())));
    // Erosion takes about a pixel off the outline, the dilation window of 10 puts about five on.
    const double ellipseArea = M_PI * 30 * 18;
    // In numbers: the ellipse covers π·30·18 ≈ 1696 px and the upper bound is π·35·23 ≈ 2529 px.
    QVERIFY2(outcome.area > ellipseArea && outcome.area < M_PI * (30 + 5) * (18 + 5),
             qPrintable(QString::number(outcome.area)));
    QVERIFY(outcome.rect.contains(outcome.center));
    // No experiment is attached, so the blob is painted in the safe colour; 40 px below the centre
    // lies beyond the 18 px half-height plus dilation and stays transparent.
    QCOMPARE(outcome.overlay.pixelColor(outcome.center), safeColor);
    QCOMPARE(outcome.overlay.pixelColor(outcome.center + QPoint(0, 40)).alpha(), 0);
}

void TestKestrumDetector::keepsTheAnimalAndDropsADistantBlob()
{
    Detector detector;
    detector.setBackground(scene(40));
    const Animal animal{{250, 240}};
    const Outcome alone = detector.analyse(scene(40, {animal}));
    // The second blob, radius 14, covers about π·14² ≈ 616 px, above the 420 minimum, yet the
    // result matches the lone animal's and the overlay is transparent there: only one blob is
    // reported.
    const Outcome withSpeck = detector.analyse(scene(40, {animal, {{520, 330}, {14, 14}}}));
    QVERIFY(withSpeck.detected);
    QCOMPARE(withSpeck.center, alone.center);
    QCOMPARE(withSpeck.area, alone.area);
    QCOMPARE(withSpeck.overlay.pixelColor(520, 330).alpha(), 0);
}

void TestKestrumDetector::waitsForABackgroundAndSkipsNullFrames()
{
    Detector first;
    Detector second;
    // mid(5) skips the five letters of "KsThd"; two detectors made one after the other take
    // consecutive numbers.
    const int number = first.objectName().mid(5).toInt();
    QVERIFY(first.objectName().startsWith(QStringLiteral("KsThd")) && number >= 1);
    QCOMPARE(second.objectName(), QStringLiteral("KsThd%1").arg(number + 1));

    const QImage frame = scene(40, {{{320, 240}}});
    // No background yet: the frame is taken but not analysed.
    QCOMPARE(first.analyse(frame).analyses, 0);
    QVERIFY(GlobalConsole::getAverageNames().contains(first.objectName() + QStringLiteral("FpsHz")));
    // A null background, or a pair whose second image is null, still leaves the detector without a
    // background.
    first.setBackground(QImage());
    first.setBackgroundPair(scene(40), QImage());
    QCOMPARE(first.analyse(frame).analyses, 0);

    first.setBackground(scene(40));
    // A null frame is skipped without an analysis, and the next valid frame is analysed as usual.
    QCOMPARE(first.analyse(QImage()).analyses, 0);
    const Outcome afterNullFrame = first.analyse(frame);
    QCOMPARE(afterNullFrame.analyses, 1);
    QVERIFY(afterNullFrame.detected);

    // A pair's frames are compared with its first reference. Each half's average counts its
    // blanked margins: 40 and 120 over 47 % of the half.
    QTest::ignoreMessage(QtDebugMsg, "avgs QList(19, 19, 58, 58) threshes QList(38, 38)");
    second.setBackgroundPair(scene(40), scene(120));
    // Compared against the floor-40 reference, the bright animal stands out and is found at the
    // middle.
    QVERIFY(near(second.analyse(frame).center, QPointF(320, 240)));
}

void TestKestrumDetector::drivesTheExperimentAndWritesItsTrack()
{
    QTemporaryDir folder;
    // The experiment writes into the temporary folder; it is started triggered and gets the same
    // empty floor as the detector.
    LeftIsDanger experiment(folder.path());
    experiment.initSettingsFile(false);
    experiment.start(true);
    Detector detector;
    detector.setExperiment(&experiment);
    experiment.setBackground(scene(40));
    detector.setBackground(scene(40));

    // Three frames in order: an animal at x = 200 in the danger half, one at x = 420 in the safe
    // half, and an empty floor.
    const QList<Outcome> outcomes{detector.analyse(scene(40, {{{200, 240}}})),
                                  detector.analyse(scene(40, {{{420, 260}}})), detector.analyse(scene(40))};
    QVERIFY(outcomes[0].inDanger);
    QCOMPARE(outcomes[0].overlay.pixelColor(outcomes[0].center), dangerColor);
    QVERIFY(!outcomes[1].inDanger);
    QCOMPARE(outcomes[1].overlay.pixelColor(outcomes[1].center), safeColor);
    QVERIFY(!outcomes[2].detected);
    // The experiment learnt the working size from the detector.
    QCOMPARE(experiment.frameSize(), workSize);
    // Detached before stop, so no later pass reaches the stopped experiment.
    detector.setExperiment(nullptr);
    experiment.stop();

    // runFolder already ends in a separator, as this concatenation needs.
    NoRecord record(experiment.runFolder() + QStringLiteral("Stats.xml"), false);
    QVERIFY(record.openTrackForReview());
    for (quint32 key = 1; key <= 3; ++key) {
        const Outcome& outcome = outcomes[key - 1];
        TrackFrame frame;
        QVERIFY(record.readTrackFrame(key, frame));
        QCOMPARE(frame.detected, outcome.detected);
        // An undetected frame has only its flag to compare.
        if (!frame.detected)
            continue;
        QCOMPARE(frame.center(), outcome.center);
        QCOMPARE(frame.rect(), outcome.rect);
        QCOMPARE(frame.area, outcome.area);
        // The stored blob is the overlay without its marks.
        const QImage blob = QImage::fromData(frame.image).convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(blob.pixelColor(outcome.center), outcome.overlay.pixelColor(outcome.center));
        // 6 px right of the centre, still inside the 30 px radius, the stored blob shows the zone
        // colour of that frame.
        QCOMPARE(blob.pixelColor(outcome.center + QPoint(6, 0)), outcome.inDanger ? dangerColor : safeColor);
    }
    // The track holds one frame per analysis from the run's start, keyed from 1, so key 4 does not
    // exist.
    TrackFrame beyond;
    QVERIFY(!record.readTrackFrame(4, beyond));
}

// A new calibration, new parameters and a detached experiment, all while a camera delivers
// frames from its own thread: the sanitizers see any of them meet a frame in analysis.
void TestKestrumDetector::recalibratesAndRetunesWhileFramesArrive()
{
    QTemporaryDir folder;
    LeftIsDanger experiment(folder.path());
    KestrumSettings settings(folder.filePath(QStringLiteral("ExperimentSettings.xml")));
    Detector detector;
    // Counted from the emitting thread, hence atomics; the handler takes only the first two of
    // frameProcessed's arguments.
    std::atomic<int> frames{0};
    std::atomic<bool> wrongCentre{false};
    connect(
        &detector, &KestrumDetectorThread::frameProcessed, &detector,
        [&](bool detected, QPoint center) {
            ++frames;
            if (detected && !near(center, QPointF(320, 240)))
                wrongCentre = true;
        },
        Qt::DirectConnection);
    std::atomic<bool> delivering{true};
    // Calls setImage as fast as it can, so every change made by the loop below races a frame being
    // taken or analysed.
    std::thread camera([&] {
        const QImage frame = scene(40, {{{320, 240}}});
        while (delivering)
            detector.setImage(frame);
    });
    // Ends after 30 analysed frames, or after 100000 rounds so a stalled detector fails the frames
    // check instead of hanging.
    for (int round = 0; frames < 30 && round < 100000; ++round) {
        // Each round swaps the floor between 40 and 41, attaches or detaches the experiment on
        // alternate rounds and moves sensitivity through 80..99; the animal stays at the middle
        // against either floor, so every detection must land near it.
        detector.setBackground(scene(40 + round % 2));
        detector.setExperiment(round % 2 ? &experiment : nullptr);
        settings.setDetectorSensitivity(80 + round % 20);
        KestrumDetectorThread::applyDetectionSettings(settings);
        QCoreApplication::processEvents();
    }
    // The camera thread is stopped and joined before the detector it calls is destroyed.
    delivering = false;
    camera.join();
    QVERIFY(frames >= 30);
    QVERIFY(!wrongCentre);
}

void TestKestrumDetector::findsARealMouse()
{
    // Twenty labelled frames; the detector's background is their median.
    const QList<LabelledFrame> frames = loadOpenFieldFrames();
    QCOMPARE(frames.size(), 20);
    // The application's defaults, but for the mode and the brightness limit this floor needs.
    QTemporaryDir folder;
    KestrumSettings settings(folder.filePath(QStringLiteral("ExperimentSettings.xml")));
    settings.setDiffMode(KestrumDetectorThread::DiffMode_IfDarker);
    settings.setMaxBrightness(255);
    KestrumDetectorThread::applyDetectionSettings(settings);
    Detector detector;
    detector.setBackground(medianBackground(frames));
    QList<double> errors;
    for (const LabelledFrame& frame : frames) {
        // A labelled centre inside a margin cannot be found, so that frame is left out; 12 of the
        // 20 remain.
        if (!insideAnalysedArea(frame.bodyCentre))
            continue;
        const Outcome outcome = detector.analyse(frame.image);
        QVERIFY(outcome.detected);
        errors.append(QLineF(QPointF(outcome.center), frame.bodyCentre).length());
    }
    std::sort(errors.begin(), errors.end());
    // With 12 errors the index is 6, the upper of the two middle values.
    const double median = errors[errors.size() / 2];
    qInfo("%lld usable frames, all detected; centre error median %.1f px, maximum %.1f px", errors.size(), median,
          errors.last());
    QCOMPARE(errors.size(), 12);
    QVERIFY(median < 30);
    QVERIFY(errors.last() < 50);
}

KESTRUM_APPARATUS_TEST_MAIN(TestKestrumDetector, QApplication)
#include "tst_kestrumdetector.moc"
