/*
 * Records a stream of camera frames into a video file at a fixed frame rate, and offers static
 * helpers that build, cut and join videos through OpenCV's FFmpeg back end. Callers on other
 * threads start and stop sessions and hand in frames; these change state shared under `mutex` and
 * wake the worker thread. The worker's process() takes a snapshot of that state each pass, opens a
 * writer once the first frame fixes the size, repeats the newest frame to keep pace with elapsed
 * time, and finishes the session on a stop request. A finished file is queued to a separate placer
 * thread, which may cut it, checks that it reads back, and moves it and its frame-time log into
 * place. Every video is first written to a separate "part" path and only moved onto its
 * destination once it is complete.
 */
#include "VideoRecorder.h"

#include "Clock.h"
#include "CvConversions.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "TrackDataFile.h"
#include "VideoFileMover.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <opencv2/imgproc.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <unistd.h>

namespace {
// Wait used while no recording is wanted, so an end request is noticed within this time even if
// nothing wakes the worker.
constexpr int idleWaitMs = 200;
// Tried in this order by probeCodecs; createWriter falls back to the first of these that opened.
const QStringList probedCodecs{"MJPG", "H264", "X264", "XVID", "VP80", "VP90", "MP4V", "DIVX", "WMV2"};

// Reads the first four Latin-1 bytes, so the code must have at least four characters; createWriter
// checks this before any writer is built.
int fourccOf(const QString& codec)
{
    const QByteArray c = codec.toLatin1();
    return cv::VideoWriter::fourcc(c[0], c[1], c[2], c[3]);
}

// Encodes with the file-system encoding so that non-ASCII paths reach OpenCV as the operating
// system expects them.
std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Always through FFmpeg: what the codecs below were chosen for. Other back ends that OpenCV
// would try after a failure write other containers and leak what they load.
cv::VideoCapture ffmpegCapture(const QString& path)
{
    return cv::VideoCapture(nativePath(path), cv::CAP_FFMPEG);
}

cv::VideoWriter ffmpegWriter(const std::string& path, const QString& codec, double frameRate, cv::Size size)
{
    return cv::VideoWriter(path, cv::CAP_FFMPEG, fourccOf(codec), frameRate, size, true);
}

// Absolute folder of a path; the "part" files are made there, beside their destination.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// OpenCV falls back to mis-tagged streams for most codecs in MP4, which players then refuse;
// MPEG-4 Part 2 ("mp4v") is written by OpenCV on Debian and played by both Qt Multimedia back
// ends, and encodes several times faster than H.264.
QString codecFor(const QString& path, const QString& preferred)
{
    static const QStringList mp4Family{"mp4", "m4v", "mov"};
    // The suffix is compared case-insensitively: "clip.MOV" gets "mp4v", while "clip.avi" keeps
    // the preferred codec.
    return mp4Family.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive) ? QStringLiteral("mp4v") : preferred;
}

// A file whose container was never finished, or that holds no frame, fails this test.
bool isReadableVideo(const QString& path)
{
    cv::VideoCapture capture = ffmpegCapture(path);
    return capture.isOpened() && capture.get(cv::CAP_PROP_FRAME_COUNT) > 0;
}

// Opens a 640x480, 30 fps writer to an .mp4 in a temporary folder for each code; the folder and
// its test files go when `folder` leaves scope. An empty list comes back when no temporary folder
// can be made.
QList<QString> probeCodecs()
{
    QList<QString> codecs;
    const QTemporaryDir folder;
    if (!folder.isValid())
        return codecs;
    for (const QString& code : probedCodecs) {
        const QString path = folder.filePath(QStringLiteral("test_") + code + QStringLiteral(".mp4"));
        cv::VideoWriter writer = ffmpegWriter(nativePath(path), code, 30, cv::Size(640, 480));
        qDebug().noquote() << code + QStringLiteral(": ") + (writer.isOpened() ? "SUPPORTED" : "NOT supported");
        if (writer.isOpened())
            codecs.append(code);
    }
    return codecs;
}

// The frames were written to `part`; it takes the destination's place when it holds any.
bool placeWrittenVideo(const QString& part, const QString& destination, size_t written)
{
    // moveIntoPlace may replace this text with its own reason; with no frame written the move is
    // never tried and this text is reported.
    QString problem = QStringLiteral("no frame could be written");
    if (written > 0 && VideoFileMover::moveIntoPlace(part, destination, problem))
        return true;
    // Reached on either failure, so no half-written part file is left beside the destination.
    QFile::remove(part);
    GlobalConsole::writeItem(
        QStringLiteral("Video \"%1\" was not written: %2.").arg(destination.toHtmlEscaped(), problem.toHtmlEscaped()),
        QStringLiteral("Error"));
    return false;
}

// Writes the images that `next` hands out, until it has none, into a video at `path`. A size
// below 1 takes the first usable image's size; the others are fitted to it.
bool writeVideo(const QString& path, double frameRate, QSize size, const QString& codec,
                const std::function<std::optional<cv::Mat>()>& next)
{
    // Frames go to a separate path in the destination's folder, so an existing destination is
    // untouched until the new video is complete.
    const QString part = VideoFileMover::freePath(path, folderOf(path), QStringLiteral("part"));
    cv::Size target(size.width(), size.height());
    cv::VideoWriter writer;
    size_t written = 0;
    while (std::optional<cv::Mat> image = next()) {
        cv::Mat frame = *image;
        // The size is fixed once, from the first image handed out: with a size of 0x0 and a first
        // image of 800x600, every later image is resized to 800x600.
        if (target.width < 1 || target.height < 1)
            target = frame.size();
        if (!VideoRecorder::prepareFrame(frame, target))
            continue;
        // The writer is opened lazily on the first prepared frame, so no file is made when no
        // image can be used.
        if (!writer.isOpened())
            writer =
                VideoRecorder::createWriter(part, frameRate, QSize(target.width, target.height), codecFor(path, codec));
        // A writer that will not open ends the loop; if nothing was written, placeWrittenVideo
        // then reports the failure.
        if (!writer.isOpened())
            break;
        writer.write(frame);
        ++written;
    }
    // Releasing finishes the container before the part file is moved.
    writer.release();
    return placeWrittenVideo(part, path, written);
}

// Up to `count` frames; the first that does not read ends the copy, whatever frame count a
// damaged file claims.
size_t copyFrames(cv::VideoCapture& capture, cv::VideoWriter& writer, double count)
{
    size_t written = 0;
    cv::Mat frame;
    // The count is a double because capture properties are doubles; with a count of 3, frames are
    // copied until three were written or a read fails.
    while (double(written) < count && capture.read(frame)) {
        writer.write(frame);
        ++written;
    }
    return written;
}

// Why the file can take no more bytes: it is gone (its folder removed, its medium pulled) or its
// file system has no block left that this process may fill. Empty while it can grow.
QString storageProblem(const QString& file, const StorageSpace::Reader& space)
{
    // A failing stat, for example because the file or its folder was removed, gives the system's
    // reason for errno.
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return FileUtilities::systemReason(errno);
    // The space reader is asked about the file itself, so the file system holding it is the one
    // measured.
    const StorageSpace::Reading room = space(file);
    if (room.error != 0)
        return FileUtilities::systemReason(room.error);
    // Only exactly zero free bytes counts as full, reported with the reason for ENOSPC; any other
    // amount gives an empty string.
    return room.availableBytes == quint64(0) ? FileUtilities::systemReason(ENOSPC) : QString();
}

// Drops only the last suffix: "clip.tar.avi" gives "clip.tar.log" in the same folder.
QString logPathFor(const QString& video)
{
    const QFileInfo info(video);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".log"));
}
} // namespace

// The clock starts as the system clock; setClock can replace it before a session starts.
VideoRecorder::VideoRecorder(const QString& path, double frameRate, QObject* parent)
    : ZTThread(parent)
    , clock(Clock::system())
    , path(path)
    , frameRate(frameRate)
{
    // Registered so that VideoInterval values can travel through queued signal connections.
    qRegisterMetaType<VideoInterval>();
    setPauseAfterWork(false);
}

// The worker is stopped first, so no new place order can be queued; the placer then leaves only
// once its queue is empty, so the join waits for every pending move.
VideoRecorder::~VideoRecorder()
{
    stopAndWait();
    {
        std::lock_guard lock(mutex);
        placingEnds = true;
        placeOrdersChanged.notify_all();
    }
    if (placer.joinable())
        placer.join();
}

void VideoRecorder::setClock(const Clock* newClock)
{
    clock = newClock;
}

// Set under the lock because the worker and the placer both read it through space().
void VideoRecorder::setSpaceReader(StorageSpace::Reader reader)
{
    std::lock_guard lock(mutex);
    spaceReader = std::move(reader);
}

// Hands back a copy so that the caller can use it without holding the lock.
StorageSpace::Reader VideoRecorder::space() const
{
    std::lock_guard lock(mutex);
    return spaceReader;
}

void VideoRecorder::setLogEnabled(bool enabled)
{
    logEnabled = enabled;
}

// Divides by the current frameRate setting, which setFramerate may have changed since the session
// opened.
double VideoRecorder::getDurationSeconds() const
{
    return double(frameCount) / frameRate;
}

double VideoRecorder::getFrameRate() const
{
    return frameRate;
}

cv::Size VideoRecorder::getFrameSize() const
{
    std::lock_guard lock(mutex);
    return frameSize;
}

bool VideoRecorder::getFrameSizeCalculated() const
{
    std::lock_guard lock(mutex);
    return frameSizeCalculated;
}

bool VideoRecorder::getIsPaused() const
{
    return isPaused;
}

// True from startRecord until a stop request, including while the worker still waits for the first
// frame.
bool VideoRecorder::getIsRecording() const
{
    std::lock_guard lock(mutex);
    return wanted;
}

QString VideoRecorder::getPath() const
{
    std::lock_guard lock(mutex);
    return path;
}

QString VideoRecorder::getTempFilePath() const
{
    std::lock_guard lock(mutex);
    return tempFilePath;
}

// True while the worker finishes a session, while the placer moves a file, or while place orders
// wait in the queue.
bool VideoRecorder::isSavingFile() const
{
    std::lock_guard lock(mutex);
    return savingFile || placing || !placeOrders.empty();
}

// Gathers every destination still owed a file; the same path can appear more than once when it was
// recorded to again before its earlier file was placed.
QStringList VideoRecorder::unfinishedDestinations() const
{
    std::lock_guard lock(mutex);
    QStringList destinations;
    if (wanted)
        destinations << path;
    if (finishOrder)
        destinations << finishOrder->destination;
    if (placing)
        destinations << *placing;
    for (const PlaceOrder& order : placeOrders)
        destinations << order.destination;
    return destinations;
}

int VideoRecorder::getFrameCount() const
{
    return int(frameCount);
}

void VideoRecorder::setPath(const QString& newPath)
{
    std::lock_guard lock(mutex);
    path = newPath;
}

// Refuses while any session or place order could still use the temporary file, returning false
// without touching it.
bool VideoRecorder::removeTempFile()
{
    std::lock_guard lock(mutex);
    if (wanted || claimed || finishOrder || savingFile || placing || !placeOrders.empty())
        return false;
    return QFile::remove(tempFilePath);
}

// Refuses while a session is wanted or still finishing; the placer may still be running, since it
// uses none of the state reset here.
bool VideoRecorder::reset()
{
    std::lock_guard lock(mutex);
    if (wanted || finishOrder || savingFile)
        return false;
    frameSizeCalculated = false;
    currentFrame = cv::Mat();
    isPaused = false;
    return true;
}

// True once nothing is finishing, being placed or queued; false on timeout. A session that is
// still wanted does not count as unfinished. `finished` is notified by finishRecording and by the
// placer.
bool VideoRecorder::waitUntilFinished(int timeoutMs)
{
    std::unique_lock lock(mutex);
    return finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return !finishOrder && !placing && placeOrders.empty(); });
}

// Replaces any inserted frames not yet written; each is cloned so the caller may reuse its
// buffers. The worker writes them ahead of live frames on its next writing pass.
void VideoRecorder::insertFramesOverride(const QList<cv::Mat>& frames)
{
    std::lock_guard lock(mutex);
    insertedFrames.clear();
    for (const cv::Mat& frame : frames)
        insertedFrames.append(frame.clone());
}

// Probed once per process under a static mutex; when the probe finds nothing the list stays empty,
// so the next call probes again.
QList<QString> VideoRecorder::GetAvailableCodecs()
{
    static std::mutex codecMutex;
    static QList<QString> codecs;
    std::lock_guard lock(codecMutex);
    if (codecs.isEmpty())
        codecs = probeCodecs();
    return codecs;
}

cv::VideoWriter VideoRecorder::createWriter(const QString& path, double frameRate, QSize size, const QString& codec)
{
    return createWriter(nativePath(path), frameRate, cv::Size(size.width(), size.height()), codec);
}

cv::VideoWriter VideoRecorder::createWriter(const std::string& path, double frameRate, cv::Size size,
                                            const QString& codec)
{
    // `!(frameRate > 0)` also catches NaN; such a rate or an empty size gives a writer that is not
    // open.
    if (!(frameRate > 0) || size.width < 1 || size.height < 1)
        return cv::VideoWriter();
    const QList<QString> available = GetAvailableCodecs();
    // Asking for "XVID" when only {"MJPG", "H264"} opened gives "MJPG"; a match ignores case, so
    // "mp4v" matches "MP4V". When the probe found nothing, the requested codec is tried as given.
    const QString chosen =
        available.isEmpty() || available.contains(codec, Qt::CaseInsensitive) ? codec : available.first();
    // A fourcc needs four characters; a shorter code gives a writer that is not open.
    if (chosen.size() < 4)
        return cv::VideoWriter();
    qDebug() << "CREATE VID with codec" << chosen;
    return ffmpegWriter(path, chosen, frameRate, size);
}

// Changes the frame in place into 8-bit, three-channel BGR of the given size, as writers opened in
// colour expect. Grey and BGRA are converted; two-channel frames, other depths and empty frames
// are refused with false.
bool VideoRecorder::prepareFrame(cv::Mat& frame, cv::Size size)
{
    if (frame.empty() || size.width < 1 || size.height < 1 || frame.depth() != CV_8U)
        return false;
    if (frame.channels() == 1)
        cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
    else if (frame.channels() != 3)
        return false;
    if (frame.size() != size)
        cv::resize(frame, frame, size, 0, 0, cv::INTER_LINEAR);
    return true;
}

// Images are handed out one by one in list order; the destination's suffix can still switch the
// codec from XVID to mp4v.
bool VideoRecorder::createVideoFromImages(const QString& path, QList<cv::Mat>& images, double frameRate, QSize size)
{
    if (!(frameRate > 0))
        return false;
    qsizetype index = 0;
    return writeVideo(path, frameRate, size, QStringLiteral("XVID"), [&]() -> std::optional<cv::Mat> {
        if (index == images.size())
            return std::nullopt;
        return images[index++];
    });
}

// Each file is read only when its turn comes, so the images are not all held in memory at once.
bool VideoRecorder::createVideoFromImages(const QString& path, const QList<QString>& imagePaths, double frameRate,
                                          QSize size)
{
    if (!(frameRate > 0))
        return false;
    qsizetype index = 0;
    return writeVideo(path, frameRate, size, QStringLiteral("XVID"), [&]() -> std::optional<cv::Mat> {
        if (index == imagePaths.size())
            return std::nullopt;
        return imgread(imagePaths[index++]);
    });
}

// Copies the inclusive frame intervals, in the order given, into one video with the source's size
// and rate, and returns how many intervals were copied, or 0 on failure. The destination may be
// the source itself, since the output goes to a part file that is moved only at the end.
size_t VideoRecorder::cutVideo(const QString& source, const QString& destination,
                               const std::vector<VideoInterval>& intervals)
{
    cv::VideoCapture capture = ffmpegCapture(source);
    if (!capture.isOpened())
        return 0;
    const QSize size(int(capture.get(cv::CAP_PROP_FRAME_WIDTH)), int(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    const double frames = capture.get(cv::CAP_PROP_FRAME_COUNT);
    const QString part = VideoFileMover::freePath(destination, folderOf(destination), QStringLiteral("part"));
    cv::VideoWriter writer =
        createWriter(part, capture.get(cv::CAP_PROP_FPS), size, codecFor(destination, QStringLiteral("MJPG")));
    if (!writer.isOpened())
        return 0;
    size_t spans = 0;
    for (const VideoInterval& span : intervals) {
        // With 100 frames, {10, 19} is copied, while {90, 100} is skipped because frame 100 does
        // not exist.
        if (span.first > span.last || span.first >= frames || span.last >= frames)
            continue;
        capture.set(cv::CAP_PROP_POS_FRAMES, span.first);
        // Inclusive span: {10, 19} asks for 10 frames, starting after a seek to frame 10.
        copyFrames(capture, writer, double(span.last - span.first) + 1);
        // Counts the interval even if the source ran out of readable frames before its end.
        ++spans;
    }
    writer.release();
    return placeWrittenVideo(part, destination, spans) ? spans : 0;
}

// Both inputs must have the same size and frame rate, compared with qFuzzyCompare; the output
// takes the first input's rate.
bool VideoRecorder::joinVideo(const QString& first, const QString& second, const QString& destination)
{
    cv::VideoCapture a = ffmpegCapture(first);
    cv::VideoCapture b = ffmpegCapture(second);
    if (!a.isOpened() || !b.isOpened())
        return false;
    const QSize size(int(a.get(cv::CAP_PROP_FRAME_WIDTH)), int(a.get(cv::CAP_PROP_FRAME_HEIGHT)));
    const double rate = a.get(cv::CAP_PROP_FPS);
    if (size != QSize(int(b.get(cv::CAP_PROP_FRAME_WIDTH)), int(b.get(cv::CAP_PROP_FRAME_HEIGHT)))
        || !qFuzzyCompare(rate, b.get(cv::CAP_PROP_FPS)))
        return false;
    const QString part = VideoFileMover::freePath(destination, folderOf(destination), QStringLiteral("part"));
    cv::VideoWriter writer = createWriter(part, rate, size, codecFor(destination, QStringLiteral("MJPG")));
    if (!writer.isOpened())
        return false;
    // Copies all of the first video, then all of the second, each ending early at its first
    // unreadable frame.
    size_t written = copyFrames(a, writer, a.get(cv::CAP_PROP_FRAME_COUNT));
    written += copyFrames(b, writer, b.get(cv::CAP_PROP_FRAME_COUNT));
    writer.release();
    return placeWrittenVideo(part, destination, written);
}

// Refuses an invalid rate before any shared state changes.
void VideoRecorder::startRecord(const QString& newPath)
{
    const double rate = frameRate;
    if (!(rate > 0)) {
        GlobalConsole::writeItem(QStringLiteral("Video recording not started: the frame rate %1 is invalid.")
                                     .arg(QString::number(rate, 'g', 6)),
                                 QStringLiteral("Error"));
        return;
    }
    QString destination;
    bool alreadyWanted = false;
    {
        std::lock_guard lock(mutex);
        // An empty argument keeps the path set earlier; a path shorter than three characters
        // counts as no path.
        if (!newPath.isEmpty())
            path = newPath;
        destination = path;
        alreadyWanted = wanted;
        if (destination.size() >= 3 && !wanted) {
            wanted = true;
            claimed = false;
            // A new session number keeps a worker pass that read an earlier session from opening a
            // writer for this one, since openWriterOnFirstFrame checks it.
            ++session;
            // The session's time base; frame stamps and the due frame count are measured from
            // here.
            sessionStartMs = clock->monotonicMs();
            // The frame size is cleared so that the first frame of this session decides it.
            frameSizeCalculated = false;
            currentFrame = cv::Mat();
            wakeLocked();
        }
    }
    if (destination.size() < 3) {
        GlobalConsole::writeItem(QStringLiteral("Video recording not started: no file path was given."),
                                 QStringLiteral("Error"));
        return;
    }
    if (alreadyWanted) {
        qDebug() << "VIDEORECORDER: already recording to" << destination;
        return;
    }
    // Clears a pause and any earlier end request, so that the worker loop does not end before the
    // new recording.
    isPaused = false;
    endRequested = false;
    FileUtilities::createIfNotExists(folderOf(destination));
    initAndStart();
}

void VideoRecorder::startRecord()
{
    startRecord(QString());
}

void VideoRecorder::setFramerate(double rate)
{
    frameRate = rate;
}

// When nothing was recorded and removal was asked, there is nothing to keep, so no failure is
// told.
void VideoRecorder::stopRecord(bool remove)
{
    if (requestStop(FinishOrder{.remove = remove}) == StopResult::NothingRecorded && !remove)
        reportFailure(getPath(), QStringLiteral("no camera frame arrived, so nothing was recorded"));
}

void VideoRecorder::stopRecord()
{
    stopRecord(false);
}

void VideoRecorder::stopAndCut(VideoInterval interval)
{
    if (requestStop(FinishOrder{.cut = true, .interval = interval}) == StopResult::NothingRecorded)
        reportFailure(getPath(), QStringLiteral("no camera frame arrived, so nothing was recorded"));
}

// The time is read before the lock so that waiting for the lock does not make the stamp later.
void VideoRecorder::setFrame(const cv::Mat& frame)
{
    if (frame.empty())
        return;
    const qint64 now = clock->monotonicMs();
    std::lock_guard lock(mutex);
    // After the first frame, frames of another size are dropped, since the writer is sized to the
    // first.
    if (frameSizeCalculated && frame.size() != frameSize)
        return;
    // Cloned so that a caller reusing its buffer cannot change the stored frame.
    currentFrame = frame.clone();
    currentStampMs = now;
    if (!frameSizeCalculated) {
        frameSize = frame.size();
        frameSizeCalculated = true;
        // Only the first frame wakes the worker, so that it opens the writer at once.
        wakeLocked();
    }
}

void VideoRecorder::setFrame(const QImage& image)
{
    if (image.isNull())
        return;
    // Wrapped without a copy: setFrame(cv::Mat) takes its own.
    const QImage usable =
        image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_RGB32);
    setFrame(QImageToCvMat(usable, false));
}

// While paused nothing is written, but the due count still runs from the session start, so after
// resuming the paused time is filled with copies of the newest frame.
void VideoRecorder::pauseRecord()
{
    isPaused = true;
}

void VideoRecorder::resumeRecord()
{
    isPaused = false;
    std::lock_guard lock(mutex);
    wakeLocked();
}

void VideoRecorder::sync(int timestamp)
{
    std::lock_guard lock(mutex);
    // The stamp is set relative to the session's start, and it is what the frame-time log records
    // for frames written afterwards.
    currentStampMs = startMs + timestamp;
}

// One pass of the worker loop; the checks run in order: finishing a session, idling, waiting for
// the first frame, waiting while paused or without a writer, then writing.
void VideoRecorder::process()
{
    const Order order = takeOrder();
    if (order.finish) {
        // Frames arrived but the worker had not yet claimed the session: the writer is opened now,
        // with the size and start the stop request captured.
        if (!order.finish->writerOpen)
            openSessionWriter(order.session, order.finish->destination, order.finish->frameSize,
                              order.finish->sessionStartMs);
        finishRecording(*order.finish);
    } else if (openSession == 0 && !order.wanted) {
        // The loop ends only when idle and endwork asked for it, so a session being finished is
        // never cut short.
        if (endRequested)
            endLoop();
        else
            waitForRequest(idleWaitMs);
    } else if (openSession == 0) {
        if (!openWriterOnFirstFrame(order.session))
            waitForRequest(frameIntervalMs);
    } else if (!writer.isOpened() || isPaused) {
        waitForRequest(frameIntervalMs);
    } else {
        // The newest frame is taken under the lock and written outside it, so writing does not
        // block setFrame.
        writeDueFrames(elapsedMs(), newestFrame());
        checkStorage();
        waitForNextSlot();
    }
}

// Marks the end before stopping, so that once the session is finished the idle branch of process
// ends the loop.
void VideoRecorder::endwork()
{
    endRequested = true;
    stopRecord(false);
    {
        std::lock_guard lock(mutex);
        wakeLocked();
    }
    // The loop ends by itself once the file is saved; cutting it short would leave a broken video.
    startProcessing();
    // Only another thread waits here, since a thread cannot wait for itself.
    if (QThread::currentThread() != this)
        wait();
}

VideoRecorder::Order VideoRecorder::takeOrder()
{
    std::lock_guard lock(mutex);
    // A stop whose writer the worker claimed is taken only once openSession is set, so that the
    // writer finished is that session's.
    const bool finishing = finishOrder && (openSession != 0 || !finishOrder->writerOpen);
    return Order{wanted, session, finishing ? finishOrder : std::nullopt};
}

// Returns Idle when nothing is recording. Otherwise the destination, the stop time and the newest
// frame are captured now, so the worker writes up to the moment of the stop.
VideoRecorder::StopResult VideoRecorder::requestStop(FinishOrder order)
{
    std::lock_guard lock(mutex);
    if (!wanted)
        return StopResult::Idle;
    wanted = false;
    // On a busy machine frames may have come before the worker got to open the writer: the
    // recording is made all the same.
    if (!claimed && (order.remove || !frameSizeCalculated))
        return StopResult::NothingRecorded;
    order.destination = path;
    order.stopMs = clock->monotonicMs();
    order.newest = StampedFrame{currentFrame, currentStampMs};
    order.writerOpen = claimed;
    order.sessionStartMs = sessionStartMs;
    order.frameSize = frameSize;
    // Cleared so that a later session starts unclaimed.
    claimed = false;
    finishOrder = order;
    wakeLocked();
    return StopResult::Finishing;
}

// The caller must hold `mutex`. The `woken` flag keeps a wake that comes before the worker waits
// from being lost.
void VideoRecorder::wakeLocked()
{
    woken = true;
    wake.notify_all();
}

// Waits at least 1 ms, returns at once when a wake is already pending, and clears the flag either
// way.
void VideoRecorder::waitForRequest(int ms)
{
    std::unique_lock lock(mutex);
    if (!woken)
        wake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 1)));
    woken = false;
}

// Returns false while no frame has arrived or when the session has moved on. Setting `claimed`
// under the lock tells requestStop that this worker owns the writer.
bool VideoRecorder::openWriterOnFirstFrame(quint64 expectedSession)
{
    QString destination;
    cv::Size size;
    qint64 sessionStart = 0;
    {
        std::lock_guard lock(mutex);
        if (!wanted || session != expectedSession || !frameSizeCalculated)
            return false;
        claimed = true;
        destination = path;
        size = frameSize;
        sessionStart = sessionStartMs;
    }
    openSessionWriter(expectedSession, destination, size, sessionStart);
    return true;
}

void VideoRecorder::openSessionWriter(quint64 sessionNumber, const QString& destination, cv::Size size,
                                      qint64 sessionStart)
{
    openSession = sessionNumber;
    writerSize = size;
    startMs = sessionStart;
    sessionRate = frameRate;
    // The rate is captured per session, so setFramerate during a recording does not change its
    // timing. At 30 fps this gives 33 ms; at 2000 fps the 0 becomes 1.
    frameIntervalMs = std::max(1, int(1000.0 / sessionRate));
    frameCount = 0;
    insertedCount = 0;
    storageFailureTold = false;
    openWriter(destination);
}

// Beside the destination, so that the finished video is renamed into place; in the system's
// temporary folder when the destination's folder takes no files.
void VideoRecorder::openWriter(const QString& destination)
{
    QString temp;
    // The first folder whose writer opens wins; after a failed try, whatever part file it made is
    // removed.
    for (const QString& folder : {folderOf(destination), QDir::tempPath()}) {
        temp = VideoFileMover::freePath(destination, folder, QStringLiteral("part"));
        if (writer.open(temp, sessionRate, writerSize, codecFor(temp, QStringLiteral("XVID"))))
            break;
        QFile::remove(temp);
        temp.clear();
    }
    {
        std::lock_guard lock(mutex);
        // Published under the lock for getTempFilePath; it stays empty when no folder worked.
        tempFilePath = temp;
    }
    // The writer stays closed; process then only waits, and the stop reports the failure.
    if (temp.isEmpty()) {
        GlobalConsole::writeItem(
            QStringLiteral("Video recording to \"%1\" cannot start: no video writer opens there or in %2.")
                .arg(destination.toHtmlEscaped(), QDir::tempPath().toHtmlEscaped()),
            QStringLiteral("Error"));
        return;
    }
    GlobalConsole::writeLine(QStringLiteral("Start video recording to %1 (%2) @ %3 Hz, %4x%5")
                                 .arg(destination, temp, QString::number(sessionRate, 'g', 6))
                                 .arg(writerSize.width)
                                 .arg(writerSize.height));
    // Whether a log is kept is decided when the writer opens; later setLogEnabled calls affect the
    // next session.
    if (logEnabled)
        openLog(temp);
    emit recordStarted(temp);
}

// The log sits beside the temporary video; if it cannot be opened the session records without one.
void VideoRecorder::openLog(const QString& temp)
{
    tempLogPath = VideoFileMover::freePath(logPathFor(temp), folderOf(temp), QStringLiteral("part"));
    log = std::make_unique<TrackDataFile>();
    if (!log->open(tempLogPath, false))
        log.reset();
}

VideoRecorder::StampedFrame VideoRecorder::newestFrame() const
{
    std::lock_guard lock(mutex);
    return StampedFrame{currentFrame, currentStampMs};
}

// With 25 fps, 1000 ms elapsed and no inserted frames, 0 + 25 + 1 = 26 frames are due, covering
// times 0 to 1000 ms; if 20 were written, the newest frame is written six times. Frames that came
// between passes are lost, since only the newest is kept. An empty frame, before any arrived,
// writes nothing.
void VideoRecorder::writeDueFrames(qint64 elapsed, const StampedFrame& newest)
{
    const quint64 before = frameCount;
    writeInsertedFrames();
    cv::Mat frame = newest.mat;
    if (prepareFrame(frame, writerSize)) {
        // Inserted frames are added to the due count so that they do not use up live time.
        const quint64 due = insertedCount + quint64(std::floor(double(elapsed) * sessionRate / 1000.0)) + 1;
        while (frameCount < due)
            writeFrame(frame, newest.stampMs - startMs);
    }
    if (frameCount == before)
        return;
    // Signals go out only when the count changed.
    emit frameCountChanged(frameCount);
    emit durationMsChanged(qint64(double(frameCount) * 1000.0 / sessionRate));
}

void VideoRecorder::writeInsertedFrames()
{
    QList<cv::Mat> frames;
    {
        std::lock_guard lock(mutex);
        // The swap empties the shared list under the lock; the frames are then written without
        // holding it.
        frames.swap(insertedFrames);
    }
    for (cv::Mat& frame : frames) {
        if (!prepareFrame(frame, writerSize))
            continue;
        writeFrame(frame, 0);
        ++insertedCount;
    }
}

void VideoRecorder::writeFrame(const cv::Mat& frame, qint64 stampMs)
{
    // A failed frame still counts, so the due count and the timing stay in step.
    if (!writer.write(frame))
        tellStorageFailure(QStringLiteral("the video could not be written"));
    // The log records each frame's index and stamp; on its first failed write the log and its file
    // are dropped while the video goes on.
    if (log && !log->writeRecord(quint32(frameCount), stampMs, true)) {
        GlobalConsole::writeItem(
            QStringLiteral("The frame-time log %1 cannot be written; it is left out.").arg(log->path().toHtmlEscaped()),
            QStringLiteral("Error"));
        log.reset();
        QFile::remove(tempLogPath);
    }
    ++frameCount;
}

// A write that failed is told as soon as it fails; the file is watched too, since what the writer
// keeps in its buffers fails only later. A recording that can no longer grow is told while it
// runs, once, with the system's reason where the file shows one, and goes on until it is stopped.
void VideoRecorder::checkStorage()
{
    tellStorageFailure({});
}

void VideoRecorder::tellStorageFailure(const QString& fallbackReason)
{
    // Told at most once per session; openSessionWriter clears the flag.
    if (storageFailureTold)
        return;
    const QString temp = getTempFilePath();
    QString problem = storageProblem(temp, space());
    // A reason found on the file comes before the caller's; checkStorage gives none, so it tells
    // only a real storage problem.
    if (problem.isEmpty())
        problem = fallbackReason;
    if (problem.isEmpty())
        return;
    storageFailureTold = true;
    // The file that cannot grow, and that is kept, is the one written.
    reportFailure(temp, problem);
}

// At 25 fps with 26 live frames written, the next is due at 1040 ms; at 1010 ms elapsed the wait
// is 30 ms, kept between 1 ms and one frame interval. A wake, such as a stop, cuts it short.
void VideoRecorder::waitForNextSlot()
{
    const quint64 nextLiveFrame = frameCount - insertedCount;
    const qint64 dueMs = qint64(std::ceil(double(nextLiveFrame) * 1000.0 / sessionRate));
    waitForRequest(int(std::clamp<qint64>(dueMs - elapsedMs(), 1, frameIntervalMs)));
}

// Writes frames up to the stop time with the newest frame captured at the stop, releases the
// writer, then deletes, reports or queues the file.
void VideoRecorder::finishRecording(const FinishOrder& order)
{
    emit recordPrepareToFinish();
    savingFile = true;
    const bool opened = writer.isOpened();
    // Read while the writer is still open; the placer uses it to decide whether makePlain must
    // run.
    const bool fragmented = writer.isFragmented();
    if (opened && !order.remove)
        writeDueFrames(std::max<qint64>(0, order.stopMs - startMs), order.newest);
    // False means the file plays only up to where writing failed; it is kept at its temporary path
    // and reported.
    const bool complete = writer.release();
    if (log)
        log->close();
    GlobalConsole::writeLine(
        QStringLiteral("Record finished %1s").arg(QString::number(double(frameCount) / sessionRate, 'g', 6)));
    const QString temp = getTempFilePath();
    if (!opened) {
        discardFiles();
        reportFailure(order.destination, QStringLiteral("the video writer could not be opened"));
    } else if (order.remove) {
        GlobalConsole::writeLine(QStringLiteral("Record removed"));
        discardFiles();
    } else if (!complete) {
        // What it holds plays up to where writing failed; it is no complete recording.
        reportFailure(order.destination,
                      QStringLiteral("the video could not be written to its end (is the disk full?); the recording "
                                     "is kept as ")
                          + temp);
    } else {
        // Queued before finishOrder is cleared, so waitUntilFinished never sees a moment with
        // neither set.
        queuePlacing(PlaceOrder{.temp = temp,
                                .destination = order.destination,
                                .fragmented = fragmented,
                                .cut = order.cut,
                                .interval = order.interval,
                                .durationMs = qint64(double(frameCount) * 1000.0 / sessionRate),
                                .rate = sessionRate,
                                .tempLog = log ? tempLogPath : QString()});
    }
    // The log is already closed; the place order carries its path for the placer.
    log.reset();
    frameCount = 0;
    openSession = 0;
    {
        std::lock_guard lock(mutex);
        finishOrder.reset();
        savingFile = false;
        finished.notify_all();
    }
}

// The placer thread is started on the first order and lives until the destructor; orders are
// placed one at a time, in queue order.
void VideoRecorder::queuePlacing(PlaceOrder order)
{
    std::lock_guard lock(mutex);
    placeOrders.push_back(std::move(order));
    placeOrdersChanged.notify_all();
    if (!placer.joinable())
        placer = std::thread([this] { runPlacing(); });
}

// The finishing thread: leaves once told to and nothing is left to place.
void VideoRecorder::runPlacing()
{
    std::unique_lock lock(mutex);
    for (;;) {
        placeOrdersChanged.wait(lock, [this] { return placingEnds || !placeOrders.empty(); });
        if (placeOrders.empty())
            return;
        const PlaceOrder order = std::move(placeOrders.front());
        placeOrders.pop_front();
        placing = order.destination;
        lock.unlock();
        placeRecording(order);
        lock.lock();
        placing.reset();
        finished.notify_all();
    }
}

// Cuts in place when asked, checks that the file reads back, then moves it onto its destination.
// On failure the temporary file is kept and its log is not moved.
void VideoRecorder::placeRecording(const PlaceOrder& order)
{
    if (order.fragmented)
        FragmentedVideoWriter::makePlain(order.temp, space());
    qint64 durationMs = order.durationMs;
    bool cut = false;
    if (order.cut) {
        // The file is its own source and destination; 1 means the single interval was copied and
        // placed.
        cut = cutVideo(order.temp, order.temp, {order.interval}) == 1;
        if (cut) {
            // Interval 10 to 19 at 25 fps holds 10 frames, which gives 400 ms.
            durationMs = qint64(double(order.interval.last - order.interval.first + 1) * 1000.0 / order.rate);
            // The log counts the frames of the whole recording; it would mislead beside the cut.
            QFile::remove(order.tempLog);
        } else {
            GlobalConsole::writeItem(
                QStringLiteral("The recording could not be cut to frames %1 to %2; it is kept whole.")
                    .arg(order.interval.first)
                    .arg(order.interval.last),
                QStringLiteral("Warning"));
        }
    }
    QString problem = QStringLiteral("the recorded file cannot be read back (is the disk full?)");
    if (!isReadableVideo(order.temp) || !VideoFileMover::moveIntoPlace(order.temp, order.destination, problem)) {
        reportFailure(order.destination, problem + QStringLiteral("; the recording is kept as ") + order.temp);
        return;
    }
    // After a cut the log was removed, so only an uncut recording has a log to move.
    if (!cut)
        moveLogIntoPlace(order);
    GlobalConsole::writeLine(
        QStringLiteral("Video saved: %1 %2").arg(FileUtilities::filesizeNice(order.destination), order.destination));
    emit recordFinished(order.destination, durationMs);
    emit recordFinished2();
}

// Does nothing when the session kept no log; otherwise the log is named after the destination with
// a .log suffix.
void VideoRecorder::moveLogIntoPlace(const PlaceOrder& order)
{
    QString problem;
    if (order.tempLog.isEmpty() || VideoFileMover::moveIntoPlace(order.tempLog, logPathFor(order.destination), problem))
        return;
    GlobalConsole::writeItem(
        QStringLiteral("The frame-time log of %1 could not be saved: %2; it is kept as %3.")
            .arg(order.destination.toHtmlEscaped(), problem.toHtmlEscaped(), order.tempLog.toHtmlEscaped()),
        QStringLiteral("Error"));
}

// Removes the temporary video together with its log.
void VideoRecorder::discardFiles()
{
    QFile::remove(getTempFilePath());
    discardLog();
}

void VideoRecorder::discardLog()
{
    // A log already dropped after a failed write has had its file removed there.
    if (log)
        QFile::remove(tempLogPath);
    log.reset();
}

// The console text is HTML-escaped; the signal carries the raw strings.
void VideoRecorder::reportFailure(const QString& destination, const QString& reason)
{
    GlobalConsole::writeItem(QStringLiteral("Video recording to \"%1\" failed: %2.")
                                 .arg(destination.toHtmlEscaped(), reason.toHtmlEscaped()),
                             QStringLiteral("Error"));
    emit recordFailed(destination, reason);
}

// Never negative, even if the clock reads earlier than the session start.
qint64 VideoRecorder::elapsedMs() const
{
    return std::max<qint64>(0, clock->monotonicMs() - startMs);
}
