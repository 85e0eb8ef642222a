#include "ChildScenario.h"
#include "Clock.h"
#include "CodedFrames.h"
#include "CvConversions.h"
#include "FragmentedVideoWriter.h"
#include "MediaBackEnd.h"
#include "Patience.h"
#include "VideoPlayer.h"
#include "VideoRecorder.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <bit>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {
constexpr char videoFolderVariable[] = "KESTRUM_TEST_VIDEO_FOLDER";
constexpr int framesPerInput = 5;
constexpr int inputMs = 200; // five frames at 25 frames/s
constexpr int inputs = 10;

// A 2 s video of 640 × 480 at 25 frames/s, written by the recorder: input n fills the frames
// from n × 200 ms on. Before the recording stops, its ".part" is copied to `killedCopy`: what
// a recording killed then leaves.
bool recordVideo(const QString& path, const QString& killedCopy)
{
    ManualClock clock;
    VideoRecorder recorder(path, 25);
    recorder.setClock(&clock);
    bool finished = false;
    QObject::connect(&recorder, &VideoRecorder::recordFinished, &recorder, [&] { finished = true; });
    recorder.startRecord();
    const auto reaches = [&](int frames) {
        return QTest::qWaitFor([&] { return recorder.getFrameCount() == frames; }, generous);
    };
    // Each input is handed in just before its first slot, and the clock then moves to the slot:
    // a recorder thread that comes round in between finds nothing due.
    for (int n = 0; n < inputs; ++n) {
        recorder.setFrame(CodedFrames::frame(n, cv::Size(640, 480)));
        if (n > 0)
            clock.advance(1);
        if (!reaches(n * framesPerInput + 1))
            return false;
        clock.advance(inputMs - 1); // the input's last slot is due, the next input's first not yet
        if (!reaches((n + 1) * framesPerInput))
            return false;
    }
    if (!QFile::copy(recorder.getTempFilePath(), killedCopy))
        return false;
    recorder.stopRecord();
    return QTest::qWaitFor([&] { return finished; }, generous);
}

// The number of the frame input the widget shows inside its video rectangle.
bool endsPaused(const QSignalSpy& states)
{
    return !states.isEmpty() && states.last()[0].value<QMediaPlayer::PlaybackState>() == QMediaPlayer::PausedState;
}

// The child's log without the back end's probing of hardware decoders, which fills it.
QByteArray withoutDecoderProbes(const QByteArray& log)
{
    QByteArrayList kept;
    for (const QByteArray& line : log.split('\n'))
        if (!line.contains("HW acceleration") && !line.contains("HW context") && !line.contains("hw context"))
            kept << line;
    return kept.join('\n');
}

int shownInput(ZCV::VideoPlayer& player)
{
    const QImage shown = player.grab().toImage().copy(player.videoRect()).convertToFormat(QImage::Format_RGB32);
    return CodedFrames::numberIn(QImageToCvMat(shown));
}

// Videos whose frames carry their own number, none starting on a whole millisecond but every
// third (30 frames/s) or thirtieth (29.97 frames/s).
constexpr int numberedFrames = 30;
const QList<std::pair<const char*, double>> numberedVideos = {{"thirty.mp4", 30.0}, {"ntsc.mp4", 30000.0 / 1001}};

// A video whose only key frame is its first, and a frame far from it.
constexpr int farRate = 30;
constexpr int farFrame = 80;

QString videoIn(const QString& file)
{
    return QDir(qEnvironmentVariable(videoFolderVariable)).filePath(file);
}

// Rewrites the duration the movie header of an MP4 claims, as `frames` at `rate`.
bool claimFrames(const QString& path, int frames, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = file.read(4096);
    const qsizetype box = head.indexOf("mvhd") - 4;
    if (box < 0)
        return false;
    const bool wide = head.at(box + 8) == 1;
    const int width = wide ? 8 : 4;
    const qint64 scaleAt = box + 12 + 2 * width;
    const quint32 scale = qFromBigEndian<quint32>(head.constData() + scaleAt);
    const quint64 duration = quint64(frames) * scale / rate;
    QByteArray field(width, Qt::Uninitialized);
    if (wide)
        qToBigEndian<quint64>(duration, field.data());
    else
        qToBigEndian<quint32>(quint32(duration), field.data());
    return file.seek(scaleAt + 4) && file.write(field) == width;
}

// A copy of a one-stream video whose frames are stamped `laterUs` on: its first frame is not
// stamped 0, as in a video cut out of a longer one.
bool copyStampedLater(const QString& source, const QString& destination, qint64 laterUs)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(source).constData(), nullptr, nullptr) < 0)
        return false;
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, nullptr, QFile::encodeName(destination).constData());
    AVPacket* packet = av_packet_alloc();
    bool copied = avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1 && output && packet;
    AVStream* from = copied ? input->streams[0] : nullptr;
    AVStream* to = copied ? avformat_new_stream(output, nullptr) : nullptr;
    copied = to && avcodec_parameters_copy(to->codecpar, from->codecpar) >= 0;
    if (copied) {
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        copied = avio_open(&output->pb, QFile::encodeName(destination).constData(), AVIO_FLAG_WRITE) >= 0
                 && avformat_write_header(output, nullptr) >= 0;
    }
    const qint64 later = copied ? av_rescale_q(laterUs, AVRational{1, 1000000}, to->time_base) : 0;
    while (copied && av_read_frame(input, packet) >= 0) {
        av_packet_rescale_ts(packet, from->time_base, to->time_base);
        packet->pts += later;
        packet->dts += later;
        packet->stream_index = to->index;
        packet->pos = -1;
        copied = av_interleaved_write_frame(output, packet) >= 0;
        av_packet_unref(packet);
    }
    copied = copied && av_write_trailer(output) >= 0;
    if (output && output->pb)
        avio_closep(&output->pb);
    av_packet_free(&packet);
    avformat_free_context(output);
    avformat_close_input(&input);
    return copied;
}

// A video of `frames` numbered frames with a key frame only at its start, every later frame
// decoded from there; noise above and below the number makes each frame costly to decode.
bool writeOneKeyFrame(const QString& path, int frames, int rate, cv::Size size)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, nullptr, name.constData());
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    AVStream* stream = output && encoder && picture && packet ? avformat_new_stream(output, nullptr) : nullptr;
    bool written = stream != nullptr;
    if (written) {
        encoder->width = size.width;
        encoder->height = size.height;
        encoder->time_base = AVRational{1, rate};
        encoder->framerate = AVRational{rate, 1};
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->gop_size = frames;
        encoder->bit_rate = 20'000'000;
        // No key frame where the picture changes.
        av_opt_set_int(encoder, "sc_threshold", 1'000'000'000, AV_OPT_SEARCH_CHILDREN);
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        written = avcodec_open2(encoder, codec, nullptr) >= 0
                  && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = encoder->framerate;
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = size.width;
        picture->height = size.height;
        written = written && av_frame_get_buffer(picture, 0) >= 0
                  && avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE) >= 0
                  && avformat_write_header(output, nullptr) >= 0;
    }
    const auto drained = [&] {
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                return false;
        }
        return true;
    };
    for (int n = 0; written && n <= frames; ++n) {
        if (n < frames) {
            cv::Mat numbered = CodedFrames::frame(n, size);
            for (const cv::Range rows : {cv::Range(0, size.height / 5), cv::Range(size.height * 4 / 5, size.height)}) {
                cv::Mat noise = numbered.rowRange(rows);
                cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
            }
            cv::Mat planes;
            cv::cvtColor(numbered, planes, cv::COLOR_BGR2YUV_I420);
            const int chroma = size.area() / 4;
            const uchar* from[] = {planes.data, planes.data + size.area(), planes.data + size.area() + chroma};
            written = av_frame_make_writable(picture) >= 0;
            for (int plane = 0; plane < 3; ++plane) {
                const int width = plane == 0 ? size.width : size.width / 2;
                for (int row = 0; row < (plane == 0 ? size.height : size.height / 2); ++row)
                    std::memcpy(picture->data[plane] + row * picture->linesize[plane], from[plane] + row * width,
                                width);
            }
            picture->pts = n;
        }
        written = written && avcodec_send_frame(encoder, n < frames ? picture : nullptr) >= 0 && drained();
    }
    written = written && av_write_trailer(output) >= 0;
    if (output && output->pb)
        avio_closep(&output->pb);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&encoder);
    avformat_free_context(output);
    return written;
}

// A copy of a file's first third: an MP4 whose index is written at its end loses it.
bool copyFirstThird(const QString& source, const QString& destination)
{
    QFile from(source);
    QFile to(destination);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = from.read(from.size() / 3);
    return !head.contains("moov") && to.write(head) == head.size();
}

// Holds this thread up for `ms` each time the back end tells `value` through `signal`, once the
// player has taken it.
template <typename Value>
QMetaObject::Connection holdUpOn(QMediaPlayer* backEnd, void (QMediaPlayer::*signal)(Value), Value value, int ms)
{
    return QObject::connect(
        backEnd, signal, backEnd,
        [value, ms](Value told) {
            if (told == value)
                QThread::msleep(ms);
        },
        Qt::QueuedConnection);
}

// What is wrong with the player resting on a numbered video's frame; empty when it rests there
// paused, the place it tells inside that frame's time.
QString restingOffFrame(ZCV::VideoPlayer& player, const QSignalSpy& states, int frame)
{
    const int shown = shownInput(player);
    const double frameOfPlace = player.position() * player.frameRate() / 1000.0;
    if (!endsPaused(states) || shown != frame || frameOfPlace < frame - 1e-6 || frameOfPlace >= frame + 1)
        return QStringLiteral("%1: frame %2 shown, told at %3 ms; frame %4 wanted")
            .arg(endsPaused(states) ? "paused" : "not paused")
            .arg(shown)
            .arg(player.position())
            .arg(frame);
    return {};
}
} // namespace

// Run in a child process per back end, which is chosen once per process.
class PlayerChecks : public QObject
{
    Q_OBJECT

    ZCV::VideoPlayer player;

private slots:
    // The player drives the back end as the one Qt loaded, which this process chose.
    void initTestCase()
    {
        player.resize(1000, 500);
        player.show();
        const bool gstreamer = qgetenv("QT_MEDIA_BACKEND") == "gstreamer";
        QCOMPARE(loadedMediaBackEnd(), gstreamer ? MediaBackEnd::GStreamer : MediaBackEnd::FFmpeg);
    }

    // The stream's size and rate, whether from the metadata or (GStreamer, Motion JPEG in AVI)
    // from the first frame, come once each; the duration is that of the frames OpenCV reads.
    void loadingShowsTheFirstFrameAndPauses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Motion JPEG in AVI") << "video.avi";
        QTest::newRow("a killed recording's part") << "killed.part.mp4";
        QTest::newRow("MPEG-4 in MP4") << "video.mp4";
    }

    void loadingShowsTheFirstFrameAndPauses()
    {
        QFETCH(QString, file);
        const QString path = QDir(qEnvironmentVariable(videoFolderVariable)).filePath(file);
        const qlonglong durationMs = CodedFrames::numbersInVideo(path).size() * inputMs / framesPerInput;
        QSignalSpy loaded(&player, &ZCV::VideoPlayer::videoLoaded);
        QSignalSpy durations(&player, &ZCV::VideoPlayer::durationChanged);
        QSignalSpy sizes(&player, &ZCV::VideoPlayer::videoSizeChanged);
        QSignalSpy rates(&player, &ZCV::VideoPlayer::videoFrameRateChanged);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy placed(&player, &ZCV::VideoPlayer::resized);
        player.setSource(path);
        QTRY_VERIFY_WITH_TIMEOUT(sizes.size() == 1 && rates.size() == 1 && loaded.size() == 1, generous);
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        QCOMPARE(durations.size(), 1);
        QVERIFY2(qAbs(durations[0][0].toLongLong() - durationMs) <= 40,
                 qPrintable(QString::number(durations[0][0].toLongLong())));
        QCOMPARE(sizes[0][0].toSize(), QSize(640, 480));
        QCOMPARE(rates[0][0].toDouble(), 25.0);
        QCOMPARE(placed.last()[0].toRect(), QRect(167, 0, 666, 500));
        QCOMPARE(placed.last()[1].toDouble(), 640.0 / 480.0);
        QCOMPARE(placed.last()[2].toDouble(), 666.0 / 640.0);
        QCOMPARE(shownInput(player), 0);
    }

    // While this thread is held up, frames decoded before the seek wait in its queue and come
    // after it (none of them is the frame to pause on), and so does the end of the video when
    // the back end reaches it meanwhile: the seek is made all the same, and that end is not told,
    // neither of that file nor of the next one set while it waits (the row after "the end queued").
    void seekingShowsTheFrameThereAndPauses_data()
    {
        QTest::addColumn<int>("heldUpMs");
        QTest::addColumn<QString>("file");
        QTest::newRow("frames of before queued") << 300 << "video.mp4";
        QTest::newRow("the end queued") << 2500 << "video.mp4";
        QTest::newRow("a killed recording's part") << 300 << "killed.part.mp4";
    }

    void seekingShowsTheFrameThereAndPauses()
    {
        QFETCH(int, heldUpMs);
        QFETCH(QString, file);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        const QString path = QDir(qEnvironmentVariable(videoFolderVariable)).filePath(file);
        if (player.source() != path) {
            player.setSource(path);
            QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        }
        player.setPosition(0);
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, generous);
        QThread::msleep(heldUpMs);
        states.clear();
        player.setPosition(1300); // input 6 fills 1200 to 1399 ms
        QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
        // On the frame sought, or, where the back end fell behind and dropped the frames there, on
        // one it played after them; either way the position the overlays follow is the frame's.
        QTRY_VERIFY2_WITH_TIMEOUT(
            shownInput(player) >= 6 && shownInput(player) == player.position() / inputMs,
            qPrintable(QStringLiteral("input %1 at %2 ms").arg(shownInput(player)).arg(player.position())), generous);
        QVERIFY(finished.isEmpty());
        QVERIFY(endsPaused(states));
    }

    // A seek asked for before the video is loaded, then a frame step from the frame shown, each
    // way, and its told place sought again: the back ends show different frames for a place inside
    // a frame's time, and neither for a place past the last frame's start; the player shows the
    // frame sought on both, and at the end the last.
    void framesStartingBetweenMilliseconds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frameAt100ms");
        QTest::newRow("30 frames/s") << numberedVideos[0].first << 3;
        QTest::newRow("29.97 frames/s") << numberedVideos[1].first << 2;
    }

    void framesStartingBetweenMilliseconds()
    {
        QFETCH(QString, file);
        QFETCH(int, frameAt100ms);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        const auto restsOn = [&](int frame) {
            QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frame), QString(), generous);
        };
        QSignalSpy loaded(&player, &ZCV::VideoPlayer::videoLoaded);
        player.setSource(videoIn(file));
        player.setPosition(100);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, generous);
        restsOn(frameAt100ms);
        const auto seeksTo = [&](qint64 place, int frame) {
            states.clear();
            player.setPosition(place);
            restsOn(frame);
        };
        for (int frame = frameAt100ms + 1; frame <= frameAt100ms + 4; ++frame) {
            seeksTo(player.placeFramesAway(1), frame);
            seeksTo(player.position(), frame);
        }
        for (int frame = frameAt100ms + 3; frame >= 0; --frame)
            seeksTo(player.placeFramesAway(-1), frame);
        seeksTo(player.duration(), numberedFrames - 1);
        seeksTo(player.placeFramesAway(1), numberedFrames - 1);
        seeksTo(player.placeFramesAway(-1), numberedFrames - 2);
        seeksTo(player.position() + 1, numberedFrames - 2);
    }

    // Played to the end, the player rests on the last frame, as paused; paused in play, on the
    // frame on screen, which the frames decoded before the pause do not replace; played again
    // from the end, it plays from the start.
    void pauseAndEndRestOnTheFrameOnScreen()
    {
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        QSignalSpy positions(&player, &ZCV::VideoPlayer::positionChanged);
        const auto restsOnTheFrameShown = [&] {
            const int frame = int(player.position() * player.frameRate() / 1000.0 + 1e-6);
            return restingOffFrame(player, states, frame);
        };
        // Asked to play before the video is loaded, it plays it through once it is.
        player.setSource(videoIn(numberedVideos[0].first));
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, numberedFrames - 1), QString(), generous);

        states.clear();
        player.setPosition(0);
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, 0), QString(), generous);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 300, generous);
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(restsOnTheFrameShown(), QString(), generous);
        QTest::qWait(300);
        QCOMPARE(restsOnTheFrameShown(), QString());
        QCOMPARE(finished.size(), 1);

        for (int played = 2; played <= 3; ++played) {
            positions.clear();
            player.play();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), played, generous);
            QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, numberedFrames - 1), QString(), generous);
            QCOMPARE(positions.last().at(0).toLongLong(), player.position());
        }
        // From the start: through frames before the last, however many of the first ones a back end
        // behind on a busy machine drops.
        const qint64 lastPlace = player.position();
        QVERIFY(std::any_of(positions.cbegin(), positions.cend(),
                            [&](const QVariantList& told) { return told.at(0).toLongLong() < lastPlace; }));
    }

    // This thread held up right after each of these: GStreamer waits a while for this thread to
    // take each frame it shows and then drops it, and the frames after it, late by then; FFmpeg
    // queues them. Either way the player comes to rest on the frame asked for, and at the end of
    // play on the last one.
    void restsWhileThisThreadIsHeldUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("frame");
        QTest::newRow("a seek to the end") << "seek to the end" << numberedFrames - 1;
        QTest::newRow("played to the end") << "play to the end" << numberedFrames - 1;
        QTest::newRow("a seek to 0 in play") << "seek to 0 in play" << 0;
        QTest::newRow("a step back from the last frame") << "step back from the end" << numberedFrames - 2;
    }

    void restsWhileThisThreadIsHeldUp()
    {
        QFETCH(QString, how);
        QFETCH(int, frame);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        player.setSource(videoIn(numberedVideos[0].first));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, 0), QString(), generous);
        const auto heldUp = [] { QThread::msleep(1200); };
        if (how == QLatin1String("seek to the end")) {
            player.setPosition(player.duration());
            heldUp();
        } else if (how == QLatin1String("play to the end")) {
            player.play();
            heldUp();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        } else if (how == QLatin1String("seek to 0 in play")) {
            player.play();
            QTRY_VERIFY_WITH_TIMEOUT(player.position() > 300, generous);
            player.setPosition(0);
            heldUp();
        } else {
            player.setPosition(player.duration());
            QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, numberedFrames - 1), QString(), generous);
            states.clear();
            player.setPosition(player.placeFramesAway(-1));
            heldUp();
        }
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frame), QString(), generous);
        QCOMPARE(finished.size(), how == QLatin1String("play to the end") ? 1 : 0);
    }

    // Driven in the other back end's ways, the back end shows another frame than the one sought,
    // or none: each frame step still comes to rest, in a bounded time, on the frame on screen,
    // and tells that frame's place.
    void aFrameThatNeverComesGivesWay()
    {
        ZCV::VideoPlayer other;
        other.resize(640, 480);
        other.show();
        const bool gstreamer = qgetenv("QT_MEDIA_BACKEND") == "gstreamer";
        other.setBackEndWays({.seeksWhilePaused = !gstreamer, .placesAreStamps = gstreamer});
        QSignalSpy states(&other, &ZCV::VideoPlayer::playbackStateChanged);
        other.setSource(videoIn(numberedVideos[1].first));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(other, states, 0), QString(), generous);
        for (int step = 0; step < 3; ++step) {
            states.clear();
            other.setPosition(other.placeFramesAway(1));
            QTRY_VERIFY_WITH_TIMEOUT(endsPaused(states), generous);
            const int shown = shownInput(other);
            QCOMPARE(restingOffFrame(other, states, shown), QString());
            QVERIFY2(shown <= step + 1, qPrintable(QString::number(shown)));
        }
    }

    // A video whose first frame is stamped half a second on: its frames and places count from
    // that frame, and it steps, seeks and plays to its end as any other.
    void framesCountFromTheFirstStamp()
    {
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        const auto restsOn = [&](int frame) {
            QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frame), QString(), generous);
        };
        player.setSource(videoIn(QStringLiteral("late.mp4")));
        restsOn(0);
        QVERIFY2(qAbs(player.duration() - 1000) <= 40, qPrintable(QString::number(player.duration())));
        for (int frame = 1; frame <= 3; ++frame) {
            states.clear();
            player.setPosition(player.placeFramesAway(1));
            restsOn(frame);
        }
        states.clear();
        player.setPosition(player.placeFramesAway(-1));
        restsOn(2);
        states.clear();
        player.setPosition(500);
        restsOn(15);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        restsOn(numberedFrames - 1);
    }

    // This thread held up once the back end has the media, as on a busy machine, where GStreamer
    // drops the first frame it shows paused, and while it plays: where the back end places the
    // first frame is learnt all the same, and a seek, steps back, play to the end and the
    // slider's end rest on the frame asked for.
    void aLateFirstFrameShiftsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("rate");
        QTest::newRow("25 frames/s") << "twentyfive.mp4" << 25.0;
        QTest::newRow("60 frames/s") << "sixty.mp4" << 60.0;
    }

    void aLateFirstFrameShiftsNothing()
    {
        QFETCH(QString, file);
        QFETCH(double, rate);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        const auto restsOn = [&](int frame) {
            QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frame), QString(), generous);
        };
        const auto seeksTo = [&](qint64 place, int frame) {
            states.clear();
            player.setPosition(place);
            restsOn(frame);
        };
        // Held up once the back end has the media, and once it plays, so that a frame played to
        // comes late too.
        auto* backEnd = player.findChild<QMediaPlayer*>();
        const QMetaObject::Connection heldAtTheLoad =
            holdUpOn(backEnd, &QMediaPlayer::mediaStatusChanged, QMediaPlayer::LoadedMedia, 500);
        const QMetaObject::Connection heldInPlay =
            holdUpOn(backEnd, &QMediaPlayer::playbackStateChanged, QMediaPlayer::PlayingState, 200);
        player.setSource(videoIn(file));
        restsOn(0);
        disconnect(heldAtTheLoad);
        disconnect(heldInPlay);
        seeksTo(qint64(std::ceil(20 * 1000.0 / rate)), 20);
        for (int frame = 19; frame >= 17; --frame)
            seeksTo(player.placeFramesAway(-1), frame);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        restsOn(numberedFrames - 1);
        seeksTo(0, 0);
        seeksTo(player.duration(), numberedFrames - 1);
    }

    // Play from the end, whether play ended there or a seek went there, plays from the start,
    // and comes to rest at the end again.
    void playFromTheEndPlaysFromTheStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("playedToTheEnd");
        QTest::newRow("after the end of a one-frame video") << "one.mp4" << 1 << true;
        QTest::newRow("on the last frame sought") << numberedVideos[0].first << numberedFrames << false;
    }

    void playFromTheEndPlaysFromTheStart()
    {
        QFETCH(QString, file);
        QFETCH(int, frames);
        QFETCH(bool, playedToTheEnd);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        QSignalSpy positions(&player, &ZCV::VideoPlayer::positionChanged);
        player.setSource(videoIn(file));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, 0), QString(), generous);
        if (playedToTheEnd) {
            player.play();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        } else {
            player.setPosition(player.duration());
        }
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frames - 1), QString(), generous);
        const qsizetype played = finished.size();
        positions.clear();
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), played + 1, generous);
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, frames - 1), QString(), generous);
        const qint64 lastPlace = player.position();
        QVERIFY(frames == 1 || std::any_of(positions.cbegin(), positions.cend(), [&](const QVariantList& told) {
                    return told.at(0).toLongLong() < lastPlace;
                }));
    }

    // A frame decoded from a key frame far before it takes longer than the player's patience,
    // shortened here: the player waits for it rather than ask again, which would start the
    // decode over.
    void aFrameFarFromItsKeyFrameIsWaitedFor()
    {
        ZCV::VideoPlayer slow;
        slow.resize(640, 360);
        slow.show();
        slow.setFramePatience(2);
        QSignalSpy states(&slow, &ZCV::VideoPlayer::playbackStateChanged);
        slow.setSource(videoIn(QStringLiteral("far.mp4")));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(slow, states, 0), QString(), generous);
        states.clear();
        slow.setPosition(qint64(std::ceil(farFrame * 1000.0 / farRate)));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(slow, states, farFrame), QString(), generous);
    }

    // An MP4 cut before its index is told as unplayable, in a bounded time, and is not announced;
    // the next video loads as any other.
    void aVideoThatCannotBeOpenedIsTold()
    {
        QSignalSpy unplayable(&player, &ZCV::VideoPlayer::videoUnplayable);
        QSignalSpy loaded(&player, &ZCV::VideoPlayer::videoLoaded);
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        player.setSource(videoIn(QStringLiteral("cut.mp4")));
        QTRY_COMPARE_WITH_TIMEOUT(unplayable.size(), 1, generous);
        QCOMPARE(loaded.size(), 0);
        player.setSource(videoIn(numberedVideos[0].first));
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, 0), QString(), generous);
        QCOMPARE(unplayable.size(), 1);
    }

    // A recording in fragments whose header claims fewer frames than its fragments hold, as a
    // recording still being written does when it is loaded: GStreamer counts only some of the
    // fragments at the load and plays into the others, FFmpeg counts them all. Play ends at the
    // length known at the load, on the last frame of then.
    void aGrowingVideoEndsAtTheLengthKnown()
    {
        const QString path = videoIn(QStringLiteral("growing.mp4"));
        FragmentedVideoWriter writer;
        QVERIFY(writer.open(path, 25, cv::Size(640, 480), QStringLiteral("mp4v")));
        for (int written = 0; written < 60; ++written)
            QVERIFY(writer.write(CodedFrames::frame(written, cv::Size(640, 480))));
        QVERIFY(writer.release());
        QVERIFY(claimFrames(path, 24, 25));
        QSignalSpy states(&player, &ZCV::VideoPlayer::playbackStateChanged);
        QSignalSpy finished(&player, &ZCV::VideoPlayer::videoFinished);
        QSignalSpy loaded(&player, &ZCV::VideoPlayer::videoLoaded);
        player.setSource(path);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, generous);
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, 0), QString(), generous);
        const int lastKnown = int(std::lround(player.duration() * 25 / 1000.0)) - 1;
        QVERIFY2(lastKnown >= 23 && lastKnown < 60, qPrintable(QString::number(lastKnown)));
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, generous);
        QTRY_COMPARE_WITH_TIMEOUT(restingOffFrame(player, states, lastKnown), QString(), generous);
    }

    void greyLevels()
    {
        const int shown = shownInput(player);
        QVERIFY(shown > 0);
        player.setGrayscale(true);
        const QImage grey = player.grab().toImage();
        const QRect video = player.videoRect();
        const int litBit = std::countr_zero(unsigned(shown));
        const QRgb lit = grey.pixel(video.left() + video.width() * (2 * litBit + 1) / 16, video.center().y());
        QVERIFY(qGray(lit) > 120 && qRed(lit) == qGreen(lit) && qGreen(lit) == qBlue(lit));
        player.setGrayscale(false);
    }

    void emptySourceLeavesADarkWidget()
    {
        QSignalSpy placed(&player, &ZCV::VideoPlayer::resized);
        player.setSource(QString());
        player.resize(800, 400);
        QTRY_VERIFY(!placed.isEmpty());
        QCOMPARE(placed.last()[0].toRect(), QRect());
        const QImage shown = player.grab().toImage();
        QCOMPARE(shown.pixel(400, 200), qRgb(0x33, 0x33, 0x33));
        QCOMPARE(shown.pixel(10, 10), qRgb(0x33, 0x33, 0x33));
    }
};

class TestVideoPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(recordVideo(folder.filePath("video.mp4"), folder.filePath("killed.part.mp4")));
        QList<int> inputsInPlace;
        for (int n = 0; n < inputs * framesPerInput; ++n)
            inputsInPlace << n / framesPerInput;
        QCOMPARE(CodedFrames::numbersInVideo(folder.filePath("video.mp4")), inputsInPlace);
        // The fragments up to the last key frame written, and key frames come every twelve frames
        // at the latest.
        const QList<int> killed = CodedFrames::numbersInVideo(folder.filePath("killed.part.mp4"));
        QVERIFY2(killed.size() > inputsInPlace.size() - 12, qPrintable(QString::number(killed.size())));
        QCOMPARE(killed, inputsInPlace.mid(0, killed.size()));
        QCOMPARE(VideoRecorder::cutVideo(folder.filePath("video.mp4"), folder.filePath("video.avi"), {{0, 49}}),
                 size_t(1));
        QList<cv::Mat> numbered;
        for (int n = 0; n < numberedFrames; ++n)
            numbered << CodedFrames::frame(n, cv::Size(640, 480));
        for (const auto& [file, rate] :
             numberedVideos + QList<std::pair<const char*, double>>{{"twentyfive.mp4", 25.0}, {"sixty.mp4", 60.0}})
            QVERIFY(VideoRecorder::createVideoFromImages(folder.filePath(file), numbered, rate, QSize(640, 480)));
        QList<cv::Mat> one{numbered.constFirst()};
        QVERIFY(VideoRecorder::createVideoFromImages(folder.filePath("one.mp4"), one, 25, QSize(640, 480)));
        QVERIFY(copyFirstThird(folder.filePath(numberedVideos[0].first), folder.filePath("cut.mp4")));
        QVERIFY(writeOneKeyFrame(folder.filePath("far.mp4"), farFrame + 10, farRate, cv::Size(1280, 720)));
        QVERIFY(copyStampedLater(folder.filePath(numberedVideos[0].first), folder.filePath("late.mp4"), 500000));
    }

    void playsWithEveryBackEnd_data()
    {
        QTest::addColumn<QByteArray>("backEnd");
        QTest::addColumn<QByteArray>("sanitizerOptions");
        // Both back ends leave allocations behind in libraries built without frame pointers:
        // GStreamer's PulseAudio device monitor, whose stacks, unwound in full, reach GStreamer
        // and its suppression; Qt 6.4's FFmpeg plugin, a codec option dictionary per player,
        // which no suppression covers, so that child is not checked for leaks.
        QTest::newRow("GStreamer") << QByteArray("gstreamer") << QByteArray(":fast_unwind_on_malloc=0");
        QTest::newRow("FFmpeg") << QByteArray("ffmpeg") << QByteArray(":detect_leaks=0");
    }

    void playsWithEveryBackEnd()
    {
        QFETCH(QByteArray, backEnd);
        QFETCH(QByteArray, sanitizerOptions);
        const QString log = folder.filePath("player-" + backEnd + ".txt");
        qputenv("QT_MEDIA_BACKEND", backEnd);
        qputenv(videoFolderVariable, QFile::encodeName(folder.path()));
        qputenv("KESTRUM_TEST_PLAYER_LOG", QFile::encodeName(log));
        const ChildChecks child = runChildChecks(QStringLiteral("player"), log, sanitizerOptions, 8 * generous,
                                                 "Totals: 26 passed, 0 failed");
        if (!child.passed) // the whole story: a check's message is cut at a thousand characters
            qWarning().noquote() << withoutDecoderProbes(child.log) << "\nThe child's error output:\n"
                                 << child.errorOutput;
        QVERIFY2(!child.timedOut, "the child took longer than it was given; its log is above");
        QVERIFY2(child.passed, "the child's log is above");
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariable(ChildScenarioVariable) == QLatin1String("player")) {
        PlayerChecks checks;
        const QByteArray log = qgetenv("KESTRUM_TEST_PLAYER_LOG") + ",txt";
        return QTest::qExec(&checks, QStringList{"player", "-o", QString::fromLocal8Bit(log)});
    }
    TestVideoPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videoplayer.moc"
