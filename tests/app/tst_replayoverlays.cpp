#include "ApparatusTestMain.h"
#include "ChildScenario.h"
#include "Clock.h"
#include "CodedFrames.h"
#include "CvConversions.h"
#include "DirectJumpSlider.h"
#include "Experiment_PlacePreference.h"
#include "Experiment_Stats.h"
#include "HeatMapRenderer.h"
#include "KestrumSettings.h"
#include "OverlayedVideoWidgetForKestrum.h"
#include "Patience.h"
#include "PlayableOverlayWithPoints.h"
#include "RatOverlayWidget.h"
#include "RecordingDevice.h"
#include "ReplayTrack.h"
#include "ShadowMapOverlayWidget.h"
#include "TrackDataFile.h"
#include "TrackFrame.h"
#include "VideoPlayer.h"
#include "VideoRecorder.h"

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The run: one record every 40 ms, the animal unseen in records 10 to 14. The detector works
// on frames half the video's size.
constexpr int records = 50;
constexpr int recordMs = 40;
// The wall-clock time the runs begin at; the first record is taken then.
constexpr qint64 runStartMs = 1'700'000'000'000;
// A run's video that begins this long after the run.
constexpr qint64 videoLateMs = 180;
const QSize recognition(320, 240);
const QSize video(640, 480);
const QColor blobColour(0, 255, 0);

bool seen(int record)
{
    return record < 10 || record >= 15;
}

QPoint centreOf(int record)
{
    return QPoint(10 + 6 * record, 40 + 3 * record);
}

QPoint onVideo(int record)
{
    return centreOf(record) * 2;
}

QRect blobRect(int record)
{
    return QRect(centreOf(record) - QPoint(3, 3), QSize(6, 6));
}

// A blob image as the detector hands it on: the whole frame, the animal painted in.
QImage blobImage(int record)
{
    QImage image(recognition, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(blobRect(record), blobColour);
    return image;
}

struct Frame
{
    bool detected = false;
    QPoint centre;
    QImage blob;
};

// The short run, in step with the video.
Frame runFrame(int record)
{
    return {seen(record), centreOf(record), seen(record) ? blobImage(record) : QImage()};
}

// A long run without blob images, which would cost time.
Frame longRunFrame(int record)
{
    return {true, QPoint(record % 300 + 1, 100), QImage()};
}

// A place preference run on a manual clock, its records written as the engine writes them.
struct EngineRun
{
    explicit EngineRun(const QString& folder)
        : experiment(folder)
    {
        experiment.setClock(&clock);
        experiment.initSettingsFile(false);
        experiment.setDevice(&device);
        experiment.setBackground(QImage(64, 48, QImage::Format_RGB32));
    }

    // The detector's step and the track record of one frame.
    void take(bool detected, const QImage& blob, QPoint centre, const QRect& rect)
    {
        bool inDanger = false;
        experiment.processFrame(detected, recognition, centre, rect, inDanger);
        experiment.saveTrack(detected, blob, centre, rect, rect.width() * rect.height());
    }

    ManualClock clock{runStartMs};
    RecordingDevice device{&clock};
    Experiment_PlacePreference experiment;
};

QString writeRun(const QString& folder, int count, Frame (*frameOf)(int))
{
    EngineRun run(folder);
    run.experiment.start(true);
    for (int record = 0; record < count; ++record) {
        const Frame frame = frameOf(record);
        run.take(frame.detected, frame.blob, frame.centre, QRect(frame.centre - QPoint(3, 3), QSize(6, 6)));
        run.clock.advance(recordMs);
    }
    const QString folderOfRun = run.experiment.runFolder();
    run.experiment.stop();
    return folderOfRun + QStringLiteral("Track.tdata");
}

// The recorded run: its frames carry their number in a band above the arena, in which the
// animal, 40 pixels across on the video, runs 12 pixels a frame to the right.
constexpr int recordedFrames = 40;
constexpr int bandHeight = 120;

QRect animalOnVideo(int frame)
{
    return QRect(40 + 12 * frame, 280, 40, 40);
}

cv::Mat cameraPicture(int frame)
{
    cv::Mat picture(video.height(), video.width(), CV_8UC3, cv::Scalar(30, 30, 30));
    CodedFrames::frame(frame, cv::Size(video.width(), bandHeight))
        .copyTo(picture(cv::Rect(0, 0, video.width(), bandHeight)));
    const QRect animal = animalOnVideo(frame);
    picture(cv::Rect(animal.x(), animal.y(), animal.width(), animal.height())).setTo(cv::Scalar(255, 255, 255));
    return picture;
}

// A run recorded as a panel records one: every picture goes to the recorder, then through the
// detector's step; once a frame has begun the run, the user-interface thread asks for the video
// and the run notes that it began. The run folder, or nothing when the video was not made.
QString recordRun(const QString& folder)
{
    EngineRun run(folder);
    VideoRecorder recorder(QString(), 1000.0 / recordMs);
    recorder.setClock(&run.clock);
    bool finished = false;
    QObject::connect(&recorder, &VideoRecorder::recordFinished, &recorder, [&finished] { finished = true; });
    QObject::connect(
        &run.experiment, &BaseExperiment::startVideoRecord, &recorder,
        [&](const QString& path) {
            run.experiment.noteVideoStart(run.clock.wallMs());
            recorder.startRecord(path);
        },
        Qt::QueuedConnection);
    run.experiment.start(true);
    for (int frame = 0; frame < recordedFrames; ++frame) {
        // The picture is in before the clock reaches its slot: a recorder thread that comes round
        // in between would write the picture before into it.
        recorder.setFrame(cameraPicture(frame));
        if (frame > 0)
            run.clock.advance(recordMs);
        const QRect rect(animalOnVideo(frame).topLeft() / 2, animalOnVideo(frame).size() / 2);
        QImage blob(recognition, QImage::Format_ARGB32);
        blob.fill(Qt::transparent);
        QPainter(&blob).fillRect(rect, blobColour);
        run.take(true, blob, rect.center(), rect);
        QCoreApplication::processEvents();
        // Each frame slot passes once its picture is in.
        if (frame > 0 && !QTest::qWaitFor([&] { return recorder.getFrameCount() == frame + 1; }, generous))
            return {};
    }
    const QString folderOfRun = run.experiment.runFolder();
    recorder.stopRecord();
    run.experiment.stop();
    return QTest::qWaitFor([&finished] { return finished; }, generous) ? folderOfRun : QString();
}

// The short run's records, the animal unseen in the first ten: the paradigms that start on the
// first frame whether or not the animal is there write such tracks. The writer's layout: keys
// from 1, the time only in records that saw the animal.
QString writeUnseenStart(const QString& path)
{
    TrackDataFile file;
    file.open(path, false);
    for (int record = 0; record < records; ++record) {
        TrackFrame frame;
        frame.detected = record >= 10;
        frame.timeMs = runStartMs + record * recordMs;
        frame.setCenter(centreOf(record));
        file.writeRecord(quint32(record + 1), frame, true);
    }
    return path;
}

// Undetected records are stored alike in both layouts, so the container writes a legacy track.
QString writeLegacyTrack(const QString& path, int count)
{
    TrackDataFile file;
    file.open(path, false);
    for (int key = 0; key < count; ++key)
        file.writeRecord(quint32(key), TrackFrame(), false);
    return path;
}

// What the overlay draws, on a transparent ground.
QImage picture(QWidget& overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int alphaAt(const QImage& image, QPoint point)
{
    return image.pixelColor(point).alpha();
}

bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

bool near(const QColor& one, const QColor& other)
{
    return qAbs(one.red() - other.red()) <= 3 && qAbs(one.green() - other.green()) <= 3
           && qAbs(one.blue() - other.blue()) <= 3 && qAbs(one.alpha() - other.alpha()) <= 3;
}

// The back end the players take: FFmpeg here, GStreamer in the child that checks the transport
// with it.
const char* mediaBackEnd = "ffmpeg";
constexpr char childLogVariable[] = "KESTRUM_TEST_REPLAY_LOG";
// There the animal overlay alone: how an overlay follows the position is the same on both.
constexpr const char* transportChecks[] = {"pausedStartShowsTheRecordOfTheFrameOnScreen:blob", "aSeekRestsOnOneFrame",
                                           "aHeldHandleTakesThePictureAlong", "everyPaintInPlayShowsItsPlace"};

bool everyOverlay()
{
    return qstrcmp(mediaBackEnd, "ffmpeg") == 0;
}

// Built from the whole milliseconds, apart from the widget's own arithmetic.
QString timeText(qint64 ms)
{
    return QString::asprintf("%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

// The transport bar's time of the position; its other labels are set apart.
QString positionLabelText(const QWidget& widget)
{
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->objectName() != QLatin1String("subtext"))
            return label->text();
    return {};
}

bool showsLabel(const QWidget& widget, const QString& text)
{
    const QList<QLabel*> labels = widget.findChildren<QLabel*>();
    return std::any_of(labels.cbegin(), labels.cend(), [&text](const QLabel* label) { return label->text() == text; });
}

// The middle of the pixels inside `area` that pass `test`; none when no pixel does.
std::optional<QPointF> middleOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    QPointF sum;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y))) {
                sum += QPointF(x, y);
                ++count;
            }
    return count > 0 ? std::optional<QPointF>(sum / count) : std::nullopt;
}

// The player last told that it rests on a frame.
bool endsPaused(const QSignalSpy& states)
{
    return !states.isEmpty() && states.last().at(0).value<QMediaPlayer::PlaybackState>() == QMediaPlayer::PausedState;
}

// A player starts the multimedia back end and its sound output, which hand their work over
// through locks in libraries ThreadSanitizer cannot see; the player runs in one thread.
#ifdef __SANITIZE_THREAD__
#define skipPlayersUnderThreadSanitizer() QSKIP("The multimedia back ends are not built for ThreadSanitizer")
#else
#define skipPlayersUnderThreadSanitizer()
#endif

// Calls `look` at each paint of a widget, once the widget has painted into its window's picture,
// with that picture.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget& widget, std::function<void(const QImage& window)> look)
        : widget(widget)
        , look(std::move(look))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        static_cast<QObject&>(widget).event(event);
        if (const auto* window = dynamic_cast<const QImage*>(widget.backingStore()->paintDevice()))
            look(*window);
        return true;
    }

private:
    QWidget& widget;
    std::function<void(const QImage& window)> look;
};

template <typename Overlay>
void placeOverVideo(Overlay& overlay)
{
    overlay.resize(video);
    overlay.setVideoSize(video);
    overlay.show();
}

template <typename Overlay>
bool loadedOverVideo(Overlay& overlay, TrackDataFile& file)
{
    placeOverVideo(overlay);
    overlay.setTrackFile(&file);
    return QTest::qWaitFor([&overlay] { return !overlay.isLoading(); }, generous);
}

} // namespace

class ReplayOverlaysTest : public QObject
{
    Q_OBJECT

    // The overlay drawn over the video; null when none is.
    static PlayableOverlay* shownOverlay(OverlayedVideoWidget& widget)
    {
        const QList<PlayableOverlay*> overlays = widget.findChildren<PlayableOverlay*>();
        const auto shown = std::find_if(overlays.cbegin(), overlays.cend(),
                                        [](const PlayableOverlay* overlay) { return overlay->isVisible(); });
        return shown == overlays.cend() ? nullptr : *shown;
    }

    // The player with and without the overlay over it, the arena below the frame's number, and
    // that number. The overlay is hidden for the grab alone: choosing another overlay and this
    // one again would take it to the frame on screen, and so hide what is checked.
    struct Screen
    {
        QImage covered;
        QImage bare;
        QRect arena;
        int frame = -1;
    };

    static Screen screenOf(OverlayedVideoWidget& widget, QWidget& overlay)
    {
        const auto* player = widget.findChild<ZCV::VideoPlayer*>();
        const QRect shown = player->videoRect().translated(player->mapTo(&widget, QPoint()));
        const int band = bandHeight * shown.height() / video.height();
        Screen screen;
        screen.covered = widget.grab().toImage();
        overlay.hide();
        screen.bare = widget.grab().toImage();
        overlay.show();
        screen.arena = shown.adjusted(0, band + 2, 0, 0);
        screen.frame = CodedFrames::numberIn(QImageToCvMat(
            screen.bare.copy(shown.x(), shown.y(), shown.width(), band).convertToFormat(QImage::Format_RGB32)));
        return screen;
    }

    // What is wrong between the frame on screen and what the overlay shown draws over it: which
    // frame's record it shows and, for the animal overlay, how far its blob lies from the animal;
    // empty when they agree.
    static QString overlayOffTheFrame(OverlayedVideoWidget& widget)
    {
        PlayableOverlay* overlay = shownOverlay(widget);
        if (!overlay)
            return QStringLiteral("no overlay is shown");
        const int record = overlay->currentIndex();
        const Screen screen = screenOf(widget, *overlay);
        if (record != screen.frame)
            return QStringLiteral("frame %1 on screen, the record of frame %2 shown").arg(screen.frame).arg(record);
        if (!qobject_cast<RatOverlayWidget*>(overlay))
            return {};
        const auto animal = middleOf(screen.bare, screen.arena, [](QColor colour) { return colour.lightness() > 200; });
        const auto blob =
            middleOf(screen.covered, screen.arena, [](QColor colour) { return colour.green() - colour.red() > 60; });
        if (!animal || !blob)
            return QStringLiteral("frame %1 shows no animal or its record no blob").arg(screen.frame);
        const double apart = QLineF(*animal, *blob).length();
        if (apart > 3)
            return QStringLiteral("frame %1 on screen, the blob of its record %2 pixels away")
                .arg(screen.frame)
                .arg(apart, 0, 'f', 1);
        return {};
    }

    // Where the Track overlay's path lies against the animal on screen: how many of its pixels
    // are over the arena behind the animal, and how many reach past it.
    struct PathAndAnimal
    {
        int behind = 0;
        int ahead = 0;
    };

    static std::optional<PathAndAnimal> pathAgainstTheAnimal(OverlayedVideoWidget& widget)
    {
        const Screen screen = screenOf(widget, *widget.findChild<ShadowMapOverlayWidget*>());
        const QRect& arena = screen.arena;
        int animalRight = -1;
        for (int y = arena.top(); y <= arena.bottom(); ++y)
            for (int x = arena.left(); x <= arena.right(); ++x)
                if (screen.bare.pixelColor(x, y).lightness() > 200)
                    animalRight = std::max(animalRight, x);
        if (animalRight < 0)
            return std::nullopt;
        PathAndAnimal found;
        for (int y = arena.top(); y <= arena.bottom(); ++y)
            for (int x = arena.left(); x <= arena.right(); ++x) {
                const QColor colour = screen.covered.pixelColor(x, y);
                if (colour.blue() - colour.red() > 60)
                    ++(x > animalRight ? found.ahead : found.behind);
            }
        return found;
    }

    // The run recorded through the recorder, made once for the tests that replay it.
    QString recordedRun()
    {
        if (recorded.isEmpty())
            recorded = recordRun(folder.filePath(QStringLiteral("recorded")));
        return recorded;
    }

    QTemporaryDir folder;
    QString runTrack;
    QString unseenStartTrack;
    QString longTrack;
    QString legacyTrack;
    QString videoPath;
    QString recorded;

private slots:
    void initTestCase()
    {
        // GStreamer's PulseAudio device monitor keeps allocations the leak checker cannot place.
        qputenv("QT_MEDIA_BACKEND", mediaBackEnd);
        QVERIFY(folder.isValid());
        runTrack = writeRun(folder.filePath(QStringLiteral("short")), records, runFrame);
        unseenStartTrack = writeUnseenStart(folder.filePath(QStringLiteral("unseen-start.tdata")));
        longTrack = writeRun(folder.filePath(QStringLiteral("long")), 4000, longRunFrame);
        legacyTrack = writeLegacyTrack(folder.filePath(QStringLiteral("Track.data")), 250);
        QList<cv::Mat> frames;
        for (int frame = 0; frame < records; ++frame)
            frames << CodedFrames::frame(frame, cv::Size(video.width(), video.height()));
        videoPath = folder.filePath(QStringLiteral("video.mp4"));
        QVERIFY(VideoRecorder::createVideoFromImages(videoPath, frames, 1000.0 / recordMs, video));
    }

    // The writer numbers its records from 1. The record shown is the one taken with the frame on
    // screen: undetected records, which carry no time, lie between the timed ones, also at the
    // start of a run; a video whose beginning the run noted starts with the first record taken
    // after it, as its first picture came after it.
    void positionsPickTheRecordShown_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<qint64>("videoStart");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("index");
        const QString run = QStringLiteral("run");
        const QString unseenStart = QStringLiteral("unseen start");
        const qint64 late = runStartMs + videoLateMs;
        QTest::newRow("start") << run << qint64(0) << qint64(0) << qint64(2000) << 0;
        QTest::newRow("between two records") << run << qint64(0) << qint64(50) << qint64(2000) << 1;
        QTest::newRow("on a record") << run << qint64(0) << qint64(80) << qint64(2000) << 2;
        QTest::newRow("last seen before a gap") << run << qint64(0) << qint64(370) << qint64(2000) << 9;
        QTest::newRow("while unseen") << run << qint64(0) << qint64(490) << qint64(2000) << 12;
        QTest::newRow("seen again") << run << qint64(0) << qint64(600) << qint64(2000) << 15;
        QTest::newRow("last record") << run << qint64(0) << qint64(1960) << qint64(2000) << 49;
        QTest::newRow("in the last record's frame") << run << qint64(0) << qint64(1990) << qint64(2000) << 49;
        QTest::newRow("past the last") << run << qint64(0) << qint64(2000) << qint64(2000) << 50;
        QTest::newRow("unseen at the start") << unseenStart << qint64(0) << qint64(210) << qint64(2000) << 5;
        QTest::newRow("first sighting") << unseenStart << qint64(0) << qint64(410) << qint64(2000) << 10;
        QTest::newRow("video begins with the run") << run << runStartMs << qint64(0) << qint64(2000) << 1;
        QTest::newRow("video begins late") << run << late << qint64(0) << qint64(1820) << 5;
        QTest::newRow("late video, later") << run << late << qint64(630) << qint64(1820) << 20;
        QTest::newRow("late video, unseen start") << unseenStart << late << qint64(230) << qint64(1820) << 10;
        QTest::newRow("video begins early") << run << runStartMs - 100 << qint64(50) << qint64(2100) << -1;
        QTest::newRow("legacy, spread evenly") << "legacy" << qint64(0) << qint64(4000) << qint64(10000) << 100;
    }

    void positionsPickTheRecordShown()
    {
        QFETCH(QString, track);
        QFETCH(qint64, videoStart);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(int, index);
        const bool legacy = track == QLatin1String("legacy");
        TrackDataFile file;
        QVERIFY(file.open(legacy ? legacyTrack : track == QLatin1String("run") ? runTrack : unseenStartTrack, true));
        ReplayTrack replay(file.keys(), legacy);
        QVERIFY(replay.load(file, [] { return true; }));
        QCOMPARE(replay.recordIndexAt(position, duration, videoStart), index);
        QCOMPARE(replay.recordIndexAt(position, 0, videoStart), std::nullopt);
        QCOMPARE(replay.count(), legacy ? 250 : records);
        if (track == QLatin1String("run"))
            QCOMPARE(replay.blobSize(), recognition);
    }

    // The blob image covers the whole detector frame, so it is stretched over the video.
    void animalOverlayShowsTheBlobOfTheFrame()
    {
        TrackDataFile file;
        QVERIFY(file.open(runTrack, true));
        RatOverlayWidget overlay;
        QVERIFY(loadedOverVideo(overlay, file));
        const auto showsBlobOf = [&overlay](int record) {
            const QImage shown = picture(overlay);
            return shown.pixelColor(onVideo(record)).green() > 200 && qAbs(alphaAt(shown, onVideo(record)) - 128) <= 2
                   && alphaAt(shown, onVideo(record + 1)) == 0 && alphaAt(shown, onVideo(record - 1)) == 0;
        };
        overlay.syncToPosition(20 * recordMs + 10, 2000);
        QVERIFY(showsBlobOf(20));
        // While another reader holds the file, the blob shown stays.
        QVERIFY(file.claim());
        overlay.syncToPosition(30 * recordMs, 2000);
        QVERIFY(showsBlobOf(20));
        file.release();
        overlay.syncToPosition(30 * recordMs, 2000);
        QVERIFY(showsBlobOf(30));
        // A video that began after the run shows, at each position, the record taken with it.
        overlay.setVideoStart(runStartMs + videoLateMs);
        overlay.syncToPosition(20 * recordMs + 10 - videoLateMs, 2000);
        QVERIFY(showsBlobOf(20));
        overlay.setVideoStart(0);
        // Nothing for a record without the animal, nor past the last record.
        for (qint64 position : {qint64(12 * recordMs), qint64(2000)}) {
            overlay.syncToPosition(position, 2000);
            QVERIFY(blank(picture(overlay)));
        }
    }

    // Undetected records keep their places: neither view runs ahead of the video or draws across
    // the stretch where the animal was not seen.
    void pathAndHeatMapStayInStepAfterUndetectedFrames()
    {
        TrackDataFile file;
        QVERIFY(file.open(runTrack, true));
        ShadowMapOverlayWidget overlay;
        QVERIFY(loadedOverVideo(overlay, file));
        QCOMPARE(overlay.points().size(), records);
        QCOMPARE(overlay.points().first(), centreOf(0));
        QCOMPARE(overlay.points().at(12), PlayableOverlayWithPoints::noPoint);
        QCOMPARE(overlay.points().at(15), centreOf(15));
        overlay.syncToPosition(20 * recordMs, 2000);
        QCOMPARE(overlay.currentIndex(), 20);

        overlay.setView(ShadowMapOverlayWidget::Path);
        QImage shown = picture(overlay);
        const QPoint newest = (onVideo(18) + onVideo(19)) / 2;
        QVERIFY(near(shown.pixelColor(newest), QColor(0x00, 0xCC, 0xFF, 180)));
        QVERIFY(alphaAt(shown, (onVideo(4) + onVideo(5)) / 2) > 0);
        for (int unseen : {9, 10, 12, 14})
            QCOMPARE(alphaAt(shown, (onVideo(unseen) + onVideo(unseen + 1)) / 2), 0);
        QCOMPARE(alphaAt(shown, onVideo(22)), 0);

        overlay.setView(ShadowMapOverlayWidget::HeatMap);
        shown = picture(overlay);
        QVERIFY(alphaAt(shown, onVideo(17)) > 0);
        QCOMPARE(alphaAt(shown, onVideo(23)), 0);
        QCOMPARE(alphaAt(shown, onVideo(45)), 0);
        // Before the first record the map covers the whole run.
        overlay.syncToPosition(0, 2000);
        QVERIFY(alphaAt(picture(overlay), onVideo(45)) > 0);
    }

    void heatMapCentreAndPalettes_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<QColor>("lowest");
        QTest::addColumn<QColor>("highest");
        const QColor clear(0, 0, 0, 0);
        QTest::newRow("1") << 1 << QColor(Qt::black) << clear;
        QTest::newRow("2") << 2 << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("3") << 3 << QColor(0, 0, 255, 0) << QColor(Qt::red);
        QTest::newRow("4") << 4 << clear << QColor(Qt::white);
        QTest::newRow("5") << 5 << QColor(Qt::white) << clear;
        QTest::newRow("other") << 0 << clear << QColor(Qt::black);
    }

    void heatMapCentreAndPalettes()
    {
        QFETCH(int, palette);
        QFETCH(QColor, lowest);
        QFETCH(QColor, highest);
        const HeatMapRenderer renderer(24, palette, 1.0);
        QVERIFY(near(renderer.paletteColor(0), lowest) || lowest.alpha() == 0);
        QVERIFY(near(renderer.paletteColor(1023), highest) || highest.alpha() == 0);
        QCOMPARE(renderer.paletteColor(0).alpha(), lowest.alpha());
        QVERIFY(qAbs(renderer.paletteColor(1023).alpha() - highest.alpha()) <= 3);

        const QImage map = renderer.render({QPoint(50, 50), QPoint(-100, -100)}, 100, 100, 1, 1);
        QCOMPARE(map.pixelColor(50, 50), renderer.paletteColor(1023));
        QVERIFY(map.pixelColor(50 + 20, 50) != renderer.paletteColor(0));
        QCOMPARE(map.pixelColor(50 + 24, 50), renderer.paletteColor(0));
        QCOMPARE(map.pixelColor(50, 50 - 25), renderer.paletteColor(0));
        // A whole run's many points are spread by several threads, to the same picture.
        QCOMPARE(renderer.render(QList<QPoint>(3000, QPoint(50, 50)), 100, 100, 1, 1), map);
        const QImage empty = renderer.render({}, 8, 8, 1, 1);
        QCOMPARE(empty.pixelColor(3, 3), renderer.paletteColor(0));
        QVERIFY(renderer.render({QPoint(1, 1)}, 0, 8, 1, 1).isNull());
        QCOMPARE(HeatMapRenderer(24, 3, 0.8).paletteColor(1023).alpha(), 204);
    }

    // The track is read in the overlay's loader, which waits while another reader holds the
    // file; meanwhile this thread reads records too. Detaching stops the loader before it returns.
    void loadingStaysOffTheWindowThread()
    {
        TrackDataFile file;
        QVERIFY(file.open(longTrack, true));
        ShadowMapOverlayWidget overlay;
        placeOverVideo(overlay);
        QVERIFY(file.claim());
        overlay.setTrackFile(&file);
        overlay.syncToPosition(2000 * recordMs, 4000 * recordMs);
        QVERIFY(overlay.isLoading());
        QCOMPARE(overlay.currentIndex(), 0);
        QVERIFY(!blank(picture(overlay))); // "Loading data"
        file.release();

        const QList<quint32> keys = file.keys();
        int wrong = 0;
        do {
            for (int record = 0; record < keys.size(); record += 7) {
                TrackFrame frame;
                if (!file.readRecord(keys.at(record), frame) || frame.center() != longRunFrame(record).centre)
                    ++wrong;
            }
            QCoreApplication::processEvents();
        } while (overlay.isLoading());
        QCOMPARE(wrong, 0);
        QCOMPARE(overlay.currentIndex(), 2000);

        overlay.setTrackFile(&file);
        QVERIFY(overlay.isLoading());
        overlay.setTrackFile(nullptr);
        QVERIFY(!file.isInUse());
        file.close();
        QCoreApplication::processEvents();
        QVERIFY(!overlay.isLoading());
        QCOMPARE(overlay.frameCount(), 0);
    }

    void playerSeeksPausesAndSteps()
    {
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file; // outlives the player it is attached to
        QVERIFY(file.open(runTrack, true));
        OverlayedVideoWidget widget;
        widget.resize(800, 700);
        widget.show();
        auto* player = widget.findChild<ZCV::VideoPlayer*>();
        auto* slider = widget.findChild<DirectJumpSlider*>();
        auto* rat = widget.findChild<RatOverlayWidget*>();
        const auto button = [&widget](const char* toolTip) {
            for (QPushButton* candidate : widget.findChildren<QPushButton*>())
                if (candidate->toolTip() == QLatin1String(toolTip))
                    return candidate;
            return static_cast<QPushButton*>(nullptr);
        };
        QSignalSpy positions(&widget, &OverlayedVideoWidget::posChanged);

        // No frame rate before a video is loaded: a step does nothing.
        widget.setFrameSteppingEnabled(true);
        QVERIFY(!button("Next frame")->isVisible());
        widget.stepFrames(1);
        QVERIFY(positions.isEmpty());

        widget.setDuration(61500);
        QVERIFY(showsLabel(widget, QStringLiteral("01:02")));
        widget.seek(61500, false);
        QVERIFY(showsLabel(widget, QStringLiteral("01:01.500")));

        widget.loadVideo(videoPath);
        widget.setTrackFile(&file);
        QTRY_VERIFY_WITH_TIMEOUT(slider->isEnabled() && slider->maximum() >= 1960, generous);
        QCOMPARE(slider->value(), 0);
        QVERIFY(button("Play")->isVisible() && !button("Pause")->isVisible());

        QTest::mouseClick(button("Play"), Qt::LeftButton);
        QVERIFY(button("Pause")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, generous);
        const QPoint click(slider->width() * 13 / 20, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, {}, click);
        const int clicked = slider->maximum() * 13 / 20;
        QVERIFY(qAbs(slider->value() - clicked) <= slider->maximum() / 100);
        QVERIFY(button("Play")->isVisible() && !button("Pause")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - clicked) <= recordMs, generous);
        QTRY_COMPARE_WITH_TIMEOUT(rat->currentIndex(), int(player->position() / recordMs), generous);
        // The blob lies over the picture, on the animal.
        const QRect shownVideo = player->videoRect();
        const QPoint animal = player->mapTo(
            &widget, shownVideo.topLeft() + onVideo(rat->currentIndex()) * shownVideo.width() / video.width());
        widget.setOverlayOption(OverlayedVideoWidget::NoOverlay);
        const QColor bare = widget.grab().toImage().pixelColor(animal);
        widget.setOverlayOption(OverlayedVideoWidget::Blob);
        const QColor halfGreen((bare.red() + blobColour.red()) / 2, (bare.green() + blobColour.green()) / 2,
                               (bare.blue() + blobColour.blue()) / 2);
        QVERIFY(near(widget.grab().toImage().pixelColor(animal), halfGreen));
        // The overlay chosen now starts at the frame on screen. The player may still take the frame
        // of the place sought in place of one it paused on, and the overlay follows it there.
        widget.setOverlayOption(OverlayedVideoWidget::Shadow);
        QTRY_COMPARE_WITH_TIMEOUT(widget.findChild<ShadowMapOverlayWidget*>()->currentIndex(),
                                  int(player->position() / recordMs), generous);

        // Dragging the handle seeks all the way and ends paused.
        const QPoint handle(slider->width() * slider->value() / slider->maximum(), slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, handle);
        QTest::mouseMove(slider, handle - QPoint(slider->width() / 5, 0));
        QVERIFY(slider->value() < clicked - slider->maximum() / 10);
        QCOMPARE(positions.last().at(0).toLongLong(), slider->value());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, handle - QPoint(slider->width() / 5, 0));
        QVERIFY(button("Play")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - slider->value()) <= recordMs, generous);

        QVERIFY(button("Next frame")->isVisible());
        const qint64 before = player->position();
        QTest::mouseClick(button("Next frame"), Qt::LeftButton);
        QCOMPARE(positions.last().at(0).toLongLong(), before + recordMs);
        QVERIFY(button("Play")->isVisible());

        // Where the metadata leave the size out, the first frame tells it.
        emit player->videoSizeChanged(QSize(320, 240));
        QTRY_COMPARE_WITH_TIMEOUT(rat->sizeHint(), QSize(320, 240), generous);

        // A second video starts over, paused at 0.
        widget.loadVideo(videoPath);
        QCOMPARE(slider->value(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(slider->isEnabled(), generous);
        QCOMPARE(slider->value(), 0);
        QVERIFY(button("Play")->isVisible() && !button("Pause")->isVisible());
        widget.setTrackFile(nullptr);
    }

    // Opens the recorded run in the player as the records page opens a run, whatever the player
    // showed before; true once the player rests at the start with the track read by the overlay
    // shown.
    bool openAsTheRecordsPage(OverlayedVideoWidget& widget, TrackDataFile& file)
    {
        const QString run = recordedRun();
        if (run.isEmpty())
            return false;
        Experiment_PlacePreference paradigm(folder.filePath(QStringLiteral("recorded")));
        const std::unique_ptr<Experiment_Stats> stats(paradigm.createStats(run + QStringLiteral("Stats.xml")));
        if (stats->getVideoStartMs() <= 0)
            return false;
        const auto* player = widget.findChild<ZCV::VideoPlayer*>();
        const auto* slider = widget.findChild<DirectJumpSlider*>();
        const QList<PlayableOverlay*> overlays = widget.findChildren<PlayableOverlay*>();
        QSignalSpy states(player, &ZCV::VideoPlayer::playbackStateChanged);
        widget.pause();
        widget.setTrackFile(nullptr);
        file.close();
        if (!file.open(run + QStringLiteral("Track.tdata"), true))
            return false;
        widget.loadVideo(run + QStringLiteral("video.mp4"));
        widget.setVideoStart(stats->getVideoStartMs());
        widget.setTrackFile(&file);
        const bool resting = QTest::qWaitFor(
            [&] {
                return slider->isEnabled() && endsPaused(states)
                       && std::none_of(overlays.cbegin(), overlays.cend(), [](const PlayableOverlay* overlay) {
                              return overlay->isVisible() && overlay->isLoading();
                          });
            },
            generous);
        return resting && slider->value() == 0;
    }

    // The recorded run in a player whose overlay was chosen before the run, resting at the start;
    // null when it does not get there.
    std::unique_ptr<OverlayedVideoWidget> openedRecordedRun(TrackDataFile& file,
                                                            OverlayedVideoWidget::OverlayOptions option)
    {
        auto widget = std::make_unique<OverlayedVideoWidget>();
        widget->resize(800, 700);
        widget->setOverlayOption(option);
        widget->show();
        return openAsTheRecordsPage(*widget, file) ? std::move(widget) : nullptr;
    }

    static void click(OverlayedVideoWidget& widget, const char* toolTip)
    {
        for (QPushButton* button : widget.findChildren<QPushButton*>())
            if (button->toolTip() == QLatin1String(toolTip))
                QTest::mouseClick(button, Qt::LeftButton);
    }

    void pausedStartShowsTheRecordOfTheFrameOnScreen_data()
    {
        QTest::addColumn<OverlayedVideoWidget::OverlayOptions>("option");
        QTest::newRow("blob") << OverlayedVideoWidget::Blob;
        QTest::newRow("track") << OverlayedVideoWidget::Track;
        QTest::newRow("heat map") << OverlayedVideoWidget::Shadow;
    }

    // A run recorded through the recorder, its animal running from the first frame on. Paused at
    // the start, the overlay shows the record of the frame on screen, the animal's blob over the
    // animal in it: once the run is chosen; once it is chosen again after it was played partway,
    // before anything is played, drawn as at first; and once playback is taken back there. A run
    // without a video chosen after it was played shows its own first record.
    void pausedStartShowsTheRecordOfTheFrameOnScreen()
    {
        QFETCH(OverlayedVideoWidget::OverlayOptions, option);
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file;
        const std::unique_ptr<OverlayedVideoWidget> widget = openedRecordedRun(file, option);
        QVERIFY(widget);
        auto* player = widget->findChild<ZCV::VideoPlayer*>();
        QTRY_COMPARE_WITH_TIMEOUT(overlayOffTheFrame(*widget), QString(), generous);
        PlayableOverlay* overlay = shownOverlay(*widget);
        const QImage drawnAtTheStart = picture(*overlay);

        click(*widget, "Play");
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 25 * recordMs, generous);
        click(*widget, "Pause");
        QTRY_VERIFY_WITH_TIMEOUT(overlay->currentIndex() > 20, generous);
        QVERIFY(openAsTheRecordsPage(*widget, file));
        QTRY_COMPARE_WITH_TIMEOUT(overlayOffTheFrame(*widget), QString(), generous);
        QCOMPARE(picture(*overlay), drawnAtTheStart);

        QSignalSpy states(player, &ZCV::VideoPlayer::playbackStateChanged);
        click(*widget, "Play");
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 10 * recordMs, generous);
        states.clear();
        widget->seek(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        QCOMPARE(widget->findChild<DirectJumpSlider*>()->value(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(overlayOffTheFrame(*widget), QString(), generous);

        // A run with a track but no video, opened after this one was played, shows its first
        // record: no position comes to take it anywhere else.
        click(*widget, "Play");
        QTRY_VERIFY_WITH_TIMEOUT(overlay->currentIndex() > 20, generous);
        click(*widget, "Pause");
        TrackDataFile withoutVideo;
        QVERIFY(withoutVideo.open(runTrack, true));
        widget->pause();
        widget->setTrackFile(nullptr);
        widget->loadVideo(QString());
        widget->setVideoStart(0);
        widget->setTrackFile(&withoutVideo);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isLoading(), generous);
        QCOMPARE(overlay->currentIndex(), 0);
        widget->setTrackFile(nullptr);
    }

    void aSeekRestsOnOneFrame_data()
    {
        QTest::addColumn<OverlayedVideoWidget::OverlayOptions>("option");
        QTest::addColumn<QString>("how");  // drag, step, key, play, "play, drag" or pause
        QTest::addColumn<qint64>("place"); // dragged to; -1: the slider's end
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("frame"); // at rest; -1: the frame paused on
        QList<std::pair<const char*, OverlayedVideoWidget::OverlayOptions>> options = {
            {"blob", OverlayedVideoWidget::Blob}};
        if (everyOverlay())
            options += {{"track", OverlayedVideoWidget::Track}, {"heat map", OverlayedVideoWidget::Shadow}};
        const int last = recordedFrames - 1;
        const qint64 inFrame20 = 20 * recordMs + 10;
        for (const auto& [name, option] : options) {
            QTest::addRow("%s, a frame's start", name) << option << "drag" << qint64(20 * recordMs) << 0 << 20;
            QTest::addRow("%s, a quarter into a frame", name) << option << "drag" << inFrame20 << 0 << 20;
            QTest::addRow("%s, three quarters into a frame", name)
                << option << "drag" << qint64(30 * recordMs + 30) << 0 << 30;
            QTest::addRow("%s, the slider's end", name) << option << "drag" << qint64(-1) << 0 << last;
            QTest::addRow("%s, a frame on from inside a frame", name) << option << "step" << inFrame20 << 0 << 21;
            QTest::addRow("%s, played to the end", name) << option << "play" << qint64(0) << 0 << last;
            QTest::addRow("%s, dragged after the end", name) << option << "play, drag" << inFrame20 << 0 << 20;
            QTest::addRow("%s, paused in play", name) << option << "pause" << qint64(0) << 0 << -1;
        }
        // The recording began with the run's second picture.
        const QList<std::tuple<const char*, Qt::Key, int>> keys = {
            {"End", Qt::Key_End, last}, {"Home", Qt::Key_Home, 1},       {"Right", Qt::Key_Right, 21},
            {"Left", Qt::Key_Left, 19}, {"Page Up", Qt::Key_PageUp, 21}, {"Page Down", Qt::Key_PageDown, 19}};
        for (const auto& [name, key, frame] : keys)
            QTest::addRow("blob, the %s key", name)
                << OverlayedVideoWidget::Blob << "key" << inFrame20 << int(key) << frame;
    }

    // The handle dragged to a place of the recorded run and let go, then a frame step or a key on
    // the slider from there; or the run played to the end, or paused while it plays: at rest, the
    // picture, the slider and the overlay are at one frame, the overlay drawing that frame's
    // record.
    void aSeekRestsOnOneFrame()
    {
        QFETCH(OverlayedVideoWidget::OverlayOptions, option);
        QFETCH(QString, how);
        QFETCH(qint64, place);
        QFETCH(int, key);
        QFETCH(int, frame);
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file;
        const std::unique_ptr<OverlayedVideoWidget> widget = openedRecordedRun(file, option);
        QVERIFY(widget);
        auto* slider = widget->findChild<DirectJumpSlider*>();
        auto* player = widget->findChild<ZCV::VideoPlayer*>();
        QSignalSpy states(player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(player, &ZCV::VideoPlayer::videoFinished);
        const bool plays = how.startsWith(QLatin1String("play")) || how == QLatin1String("pause");
        if (plays) {
            click(*widget, "Play");
            if (how == QLatin1String("pause")) {
                QTRY_VERIFY_WITH_TIMEOUT(player->position() > 20 * recordMs, generous);
                click(*widget, "Pause");
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
            }
        }
        if (!plays || how.endsWith(QLatin1String("drag"))) {
            slider->setSliderDown(true);
            slider->setSliderPosition(place < 0 ? slider->maximum() : int(place));
            slider->setSliderDown(false);
        }
        if (how == QLatin1String("step") || how == QLatin1String("key")) {
            // The place told at the start can still be on its way.
            QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states) && slider->value() == player->position(), generous);
            states.clear();
            if (key != 0)
                QTest::keyClick(slider, Qt::Key(key));
            else
                widget->stepFrames(1);
        }
        const auto atRest = [&] {
            if (!endsPaused(states))
                return QStringLiteral("not paused");
            const QString off = overlayOffTheFrame(*widget);
            if (!off.isEmpty())
                return off;
            const int shown = screenOf(*widget, *shownOverlay(*widget)).frame;
            if (slider->value() != player->position() || positionLabelText(*widget) != timeText(slider->value()))
                return QStringLiteral("frame %1 on screen, the slider at %2 ms, the player at %3 ms")
                    .arg(shown)
                    .arg(slider->value())
                    .arg(player->position());
            if (frame >= 0 && shown != frame)
                return QStringLiteral("frame %1 on screen, sought %2").arg(shown).arg(frame);
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(atRest(), QString(), generous);
        if (how.startsWith(QLatin1String("play")))
            QCOMPARE(finished.size(), 1);
        widget->setTrackFile(nullptr);
    }

    void aHeldHandleTakesThePictureAlong_data()
    {
        QTest::addColumn<OverlayedVideoWidget::OverlayOptions>("option");
        QTest::addColumn<QList<int>>("percents"); // where the pointer is held, in turn
        QTest::newRow("blob, on") << OverlayedVideoWidget::Blob << QList<int>{20, 35, 50, 60};
        QTest::newRow("blob, on and back") << OverlayedVideoWidget::Blob << QList<int>{60, 35, 20};
        if (everyOverlay())
            QTest::newRow("heat map, on") << OverlayedVideoWidget::Shadow << QList<int>{20, 50};
    }

    // The handle pressed and held at places of the recorded run in turn: the handle and the time
    // stay under the pointer, the picture goes to the frame there, and the overlay draws the
    // record of the frame on screen; let go, it rests there.
    void aHeldHandleTakesThePictureAlong()
    {
        QFETCH(OverlayedVideoWidget::OverlayOptions, option);
        QFETCH(QList<int>, percents);
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file;
        const std::unique_ptr<OverlayedVideoWidget> widget = openedRecordedRun(file, option);
        QVERIFY(widget);
        auto* slider = widget->findChild<DirectJumpSlider*>();
        QSignalSpy states(widget->findChild<ZCV::VideoPlayer*>(), &ZCV::VideoPlayer::playbackStateChanged);
        const auto pointerAt = [&](int percent) {
            return QPoint(slider->width() * percent / 100, slider->height() / 2);
        };
        QTest::mousePress(slider, Qt::LeftButton, {}, pointerAt(0));
        QPoint pointer;
        int held = 0;
        const auto follows = [&] {
            const int shown = screenOf(*widget, *shownOverlay(*widget)).frame;
            if (slider->value() != held || positionLabelText(*widget) != timeText(held))
                return QStringLiteral("the handle at %1 ms, the pointer at %2 ms").arg(slider->value()).arg(held);
            if (shown != slider->value() / recordMs)
                return QStringLiteral("frame %1 on screen, the handle at %2 ms").arg(shown).arg(slider->value());
            return overlayOffTheFrame(*widget);
        };
        for (const int percent : percents) {
            pointer = pointerAt(percent);
            QTest::mouseMove(slider, pointer);
            held = slider->value();
            QTRY_COMPARE_WITH_TIMEOUT(follows(), QString(), generous);
        }
        const int letGo = slider->value() / recordMs;
        states.clear();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, pointer);
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        QTRY_COMPARE_WITH_TIMEOUT(overlayOffTheFrame(*widget), QString(), generous);
        QCOMPARE(screenOf(*widget, *shownOverlay(*widget)).frame, letGo);
        QCOMPARE(slider->value() / recordMs, letGo);
        widget->setTrackFile(nullptr);
    }

    // The recorded run played while this thread is held up between frames, so that frames back up
    // behind it: every paint shows the frame whose place the slider, the time and the overlay show.
    void everyPaintInPlayShowsItsPlace()
    {
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file;
        const std::unique_ptr<OverlayedVideoWidget> widget = openedRecordedRun(file, OverlayedVideoWidget::Blob);
        QVERIFY(widget);
        auto* player = widget->findChild<ZCV::VideoPlayer*>();
        auto* slider = widget->findChild<DirectJumpSlider*>();
        const PlayableOverlay* overlay = shownOverlay(*widget);
        QSignalSpy finished(player, &ZCV::VideoPlayer::videoFinished);
        // The recording began with the run's second picture, in its first two frames.
        const int firstPicture = screenOf(*widget, *shownOverlay(*widget)).frame;
        QStringList apart;
        int paints = 0;
        const PaintWatch watch(*player, [&](const QImage& window) {
            const QRect shown = player->videoRect().translated(player->mapTo(player->window(), QPoint()));
            const QImage band =
                window.copy(shown.x(), shown.y(), shown.width(), bandHeight * shown.height() / video.height());
            const int frame = CodedFrames::numberIn(QImageToCvMat(band.convertToFormat(QImage::Format_RGB32)));
            ++paints;
            if (frame != std::max(firstPicture, slider->value() / recordMs) || frame != overlay->currentIndex()
                || positionLabelText(*widget) != timeText(slider->value()))
                apart << QStringLiteral("frame %1 painted, the slider at %2 ms, the time %3, the record of frame %4")
                             .arg(frame)
                             .arg(slider->value())
                             .arg(positionLabelText(*widget))
                             .arg(overlay->currentIndex());
        });
        QTimer holdUp;
        QObject::connect(&holdUp, &QTimer::timeout, [] { QThread::msleep(150); });
        holdUp.start(90);
        click(*widget, "Play");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        holdUp.stop();
        QVERIFY2(paints >= 3, qPrintable(QString::number(paints)));
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(QLatin1String("; "))));
        widget->setTrackFile(nullptr);
    }

    // The transport checks once more with GStreamer, the program's back end, which a process
    // chooses once: in a child.
    void transportWithGStreamer()
    {
        skipPlayersUnderThreadSanitizer();
        const QString log = folder.filePath(QStringLiteral("gstreamer.txt"));
        qputenv(childLogVariable, QFile::encodeName(log));
        // GStreamer's PulseAudio device monitor leaves allocations whose stacks, unwound in full,
        // reach GStreamer and its suppression.
        const ChildChecks child = runChildChecks(QStringLiteral("gstreamer"), log, ":fast_unwind_on_malloc=0",
                                                 12 * generous, "passed, 0 failed");
        if (!child.passed) // the whole story: a check's message is cut at a thousand characters
            qWarning().noquote() << child.log << "\nThe child's error output:\n" << child.errorOutput;
        QVERIFY2(!child.timedOut, "the child took longer than it was given; its log is above");
        QVERIFY2(child.passed, "the child's log is above");
    }

    // The recorded run opened while the Track overlay is chosen: paused at the start, and paused
    // halfway, the path reaches no further than the animal on screen.
    void pausedTrackShowsOnlyThePathWalked()
    {
        skipPlayersUnderThreadSanitizer();
        TrackDataFile file;
        const std::unique_ptr<OverlayedVideoWidget> widget = openedRecordedRun(file, OverlayedVideoWidget::Track);
        QVERIFY(widget);
        const auto* path = widget->findChild<ShadowMapOverlayWidget*>();
        QVERIFY(path->isVisible() && path->view() == ShadowMapOverlayWidget::Path);
        std::optional<PathAndAnimal> found = pathAgainstTheAnimal(*widget);
        QVERIFY(found);
        QCOMPARE(found->ahead, 0);

        const qint64 halfway = recordedFrames / 2 * recordMs;
        const auto* player = widget->findChild<ZCV::VideoPlayer*>();
        QSignalSpy states(player, &ZCV::VideoPlayer::playbackStateChanged);
        widget->seek(halfway, true);
        // The back end tells the place sought before the frame there is on screen.
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states) && qAbs(player->position() - halfway) <= recordMs, generous);
        QTRY_VERIFY_WITH_TIMEOUT((found = pathAgainstTheAnimal(*widget)) && found->behind > 0, generous);
        QCOMPARE(found->ahead, 0);
        widget->setTrackFile(nullptr);
    }

    // The choice stored in the settings holds from the start, and every change follows.
    void overlayOptionFollowsTheSettings_data()
    {
        QTest::addColumn<VideoOverlayOptions::OverlayOptions>("option");
        QTest::addColumn<bool>("blobShown");
        QTest::addColumn<bool>("shadowShown");
        QTest::addColumn<ShadowMapOverlayWidget::OverlayView>("view");
        QTest::newRow("none") << VideoOverlayOptions::NoOverlay << false << false << ShadowMapOverlayWidget::HeatMap;
        QTest::newRow("path") << VideoOverlayOptions::Track << false << true << ShadowMapOverlayWidget::Path;
        QTest::newRow("blob") << VideoOverlayOptions::Blob << true << false << ShadowMapOverlayWidget::HeatMap;
        QTest::newRow("heat map") << VideoOverlayOptions::Shadow << false << true << ShadowMapOverlayWidget::HeatMap;
    }

    void overlayOptionFollowsTheSettings()
    {
        QFETCH(VideoOverlayOptions::OverlayOptions, option);
        QFETCH(bool, blobShown);
        QFETCH(bool, shadowShown);
        QFETCH(ShadowMapOverlayWidget::OverlayView, view);
        skipPlayersUnderThreadSanitizer();
        KestrumSettings settings(folder.filePath(QStringLiteral("ExperimentSettings.xml")));
        const auto follows = [&](QWidget& widget) {
            return widget.findChild<RatOverlayWidget*>()->isVisible() == blobShown
                   && widget.findChild<ShadowMapOverlayWidget*>()->isVisible() == shadowShown
                   && (!shadowShown || widget.findChild<ShadowMapOverlayWidget*>()->view() == view);
        };
        settings.setOverlayOptions(option);
        OverlayedVideoWidgetForKestrum fromStart(&settings);
        fromStart.show();
        QVERIFY(follows(fromStart));
        settings.setOverlayOptions(option == VideoOverlayOptions::Blob ? VideoOverlayOptions::Shadow
                                                                       : VideoOverlayOptions::Blob);
        OverlayedVideoWidgetForKestrum changed(&settings);
        changed.show();
        settings.setOverlayOptions(option);
        QVERIFY(follows(changed));
    }
};

#ifdef __SANITIZE_ADDRESS__
// Qt 6.4's FFmpeg back end leaves each player's codec options behind, allocated where the leak
// checker's quick unwinding ends inside FFmpeg's utility library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libavutil\n";
}
#endif

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariable(ChildScenarioVariable) == QLatin1String("gstreamer")) {
        mediaBackEnd = "gstreamer";
        const QString log = qEnvironmentVariable(childLogVariable) + QStringLiteral(",txt");
        QByteArrayList arguments{argv[0], "-o", QFile::encodeName(log)};
        for (const char* check : transportChecks)
            arguments << check;
        std::vector<char*> childArgv;
        for (QByteArray& argument : arguments)
            childArgv.push_back(argument.data());
        return execThenEnd<ReplayOverlaysTest>(int(childArgv.size()), childArgv.data(), ApparatusThread::end);
    }
    return execThenEnd<ReplayOverlaysTest>(argc, argv, ApparatusThread::end);
}

#include "tst_replayoverlays.moc"
