#include "VideoPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMutexLocker>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace ZCV {

VideoPlayer::VideoPlayer(QWidget* parent)
    : QWidget(parent)
    , player(new QMediaPlayer(this))
    , sink(new QVideoSink(this))
{
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (!speaker.isNull()) {
        audioOutput = new QAudioOutput(speaker, this);
        player->setAudioOutput(audioOutput);
    }
    player->setVideoSink(sink);
    connections << connect(player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayer::onMediaStatusChanged,
                           Qt::QueuedConnection);
    connections << connect(player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::onPlaybackStateChanged,
                           Qt::QueuedConnection);
    connections << connect(player, &QMediaPlayer::positionChanged, this, &VideoPlayer::onBackEndPosition,
                           Qt::QueuedConnection);
    connections << connect(sink, &QVideoSink::videoFrameChanged, this, &VideoPlayer::onVideoFrame,
                           Qt::QueuedConnection);
    unload();
}

VideoPlayer::~VideoPlayer()
{
    connections.clear();
    player->stop();
}

void VideoPlayer::setSource(const QString& path)
{
    if (controlEnabled)
        player->pause();
    unload();
    player->setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    pauseOnNextFrame = true;
}

void VideoPlayer::unload()
{
    loadAnnounced = false;
    soughtMs = -1;
    nextSoughtMs = -1;
    holdingFrame = false;
    shownFrame = -1;
    shownFrameMs = -1;
    seekRenewed = false;
    streamSize = QSize();
    streamRate = 0;
    {
        QMutexLocker lock(&frameMutex);
        frame = QImage();
    }
    controlEnabled = false;
    player->stop();
    player->setPosition(0);
    player->setSource(QUrl());
    controlEnabled = true;
    placeVideo();
    update();
}

// After the end the back end has stopped, and plays from the start again. Asked for before the
// video is loaded, playback starts once it is.
void VideoPlayer::play()
{
    pauseOnNextFrame = false;
    soughtMs = -1;
    nextSoughtMs = -1;
    holdingFrame = false;
    if (controlEnabled && loadAnnounced)
        player->play();
}

// Frames the back end decoded before it paused still come after it: the player rests on the
// frame on screen, whose place it tells, rather than on the back end's position, which is ahead.
// A seek or a load on its way rests on its own frame.
void VideoPlayer::pause()
{
    if (!controlEnabled || holdingFrame || !loadAnnounced)
        return;
    player->pause();
    if (!pauseOnNextFrame)
        holdFrameOnScreen();
}

// Until the video is loaded, the back end is left alone, here as in play and pause: once asked
// to play or pause, it no longer tells that it has loaded it. The seek is made then.
void VideoPlayer::setPosition(qint64 ms)
{
    const qint64 place = restingPlace(ms);
    if (!loadAnnounced) {
        soughtMs = place;
        pauseOnNextFrame = true;
        return;
    }
    if (isSeeking()) {
        nextSoughtMs = place;
        return;
    }
    // The back end takes a seek to where it is for none: the frame held is told again.
    if (holdingFrame && place == shownFrameMs) {
        emit positionChanged(shownFrameMs);
        emit playbackStateChanged(QMediaPlayer::PausedState);
        return;
    }
    startSeek(place);
}

void VideoPlayer::startSeek(qint64 place)
{
    soughtMs = place;
    nextSoughtMs = -1;
    pauseOnNextFrame = true;
    holdingFrame = false;
    seekRenewed = false;
    if (controlEnabled) {
        player->setPosition(backEndPlace(place));
        player->play();
    }
}

bool VideoPlayer::isSeeking() const
{
    return pauseOnNextFrame && soughtMs >= 0;
}

qint64 VideoPlayer::placeFramesAway(int frames) const
{
    if (!(streamRate > 0))
        return position();
    int from = shownFrame;
    if (nextSoughtMs >= 0)
        from = frameIndexAt(nextSoughtMs);
    else if (isSeeking())
        from = frameIndexAt(soughtMs);
    else if (from < 0)
        from = frameIndexAt(position());
    return placeOfFrame(std::clamp(from + frames, 0, lastFrameIndex()));
}

qint64 VideoPlayer::duration() const
{
    return player->duration();
}

qint64 VideoPlayer::position() const
{
    if (holdingFrame)
        return shownFrameMs;
    return isSeeking() ? soughtMs : player->position();
}

double VideoPlayer::frameRate() const
{
    return streamRate;
}

QSize VideoPlayer::videoSize() const
{
    return streamSize;
}

QString VideoPlayer::source() const
{
    return player->source().toString();
}

QRect VideoPlayer::videoRect() const
{
    return fitted;
}

void VideoPlayer::setGrayscale(bool on)
{
    grayscale = on;
    update();
}

void VideoPlayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    QMutexLocker lock(&frameMutex);
    if (frame.isNull() || fitted.width() <= 0)
        return;
    const QImage shown = grayscale ? frame.convertToFormat(QImage::Format_Grayscale8) : frame;
    painter.drawImage(fitted.topLeft(), shown.scaled(fitted.size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void VideoPlayer::resizeEvent(QResizeEvent*)
{
    placeVideo();
}

void VideoPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (!controlEnabled)
        return;
    // Statuses arrive queued: a LoadedMedia left from the file before (its stop), or its end,
    // may come after the next file was set. A load is announced once, when the player has it
    // loaded, and no end comes before it.
    if (status == QMediaPlayer::LoadedMedia && player->mediaStatus() == QMediaPlayer::LoadedMedia && !loadAnnounced
        && !player->source().isEmpty()) {
        loadAnnounced = true;
        emit videoLoaded();
        emit durationChanged(player->duration());
        takeMetaData();
        // Plays until the first frame is shown, or the frame of a seek asked for meanwhile, then
        // pauses on it; or plays on, when asked to meanwhile. Started here: the FFmpeg back end
        // buffers nothing before it is asked to play.
        if (soughtMs >= 0)
            startSeek(restingPlace(soughtMs));
        else if (player->playbackState() != QMediaPlayer::PlayingState)
            player->play();
    } else if (status == QMediaPlayer::EndOfMedia && loadAnnounced && !renewSeekCutOffByTheEnd()) {
        // Played to the end: GStreamer would show the first frame again once paused, FFmpeg keeps
        // the last one but tells the start. Both rest on the frame on screen.
        holdFrameOnScreen();
        emit playbackStateChanged(QMediaPlayer::PausedState);
        emit videoFinished();
    }
}

void VideoPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    // Holding a frame, the back end stops only at the end, which the player does not follow.
    if (holdingFrame && state == QMediaPlayer::StoppedState)
        return;
    emit playbackStateChanged(state);
}

// While a seek or a load waits for its frame, the back end tells the place sought before that
// frame is on screen, and resting on a frame it tells where it was sent to: the frame's own
// place is told instead.
void VideoPlayer::onBackEndPosition(qint64 ms)
{
    if (!holdingFrame && !pauseOnNextFrame)
        emit positionChanged(ms);
}

// Frames of the file before can come after the next was set, and so can frames decoded before a
// seek or a pause. While a seek waits, only its own frame is shown; while a frame is held, only
// that frame, which the back end shows again once it has gone back there.
void VideoPlayer::onVideoFrame(const QVideoFrame& videoFrame)
{
    if (!videoFrame.isValid() || !loadAnnounced)
        return;
    setStreamRate(videoFrame.surfaceFormat().frameRate());
    const int index = frameIndexOf(videoFrame);
    if (holdingFrame) {
        if (isOfTheFrameHeld(videoFrame, index))
            showFrame(videoFrame);
        return;
    }
    if (!pauseOnNextFrame) {
        showFrame(videoFrame);
        shownFrame = index;
        shownFrameMs = placeOf(videoFrame, index);
        return;
    }
    const qint64 landedMs = landingPlace(videoFrame, index);
    if (landedMs < 0)
        return;
    showFrame(videoFrame);
    land(index, landedMs);
}

void VideoPlayer::showFrame(const QVideoFrame& videoFrame)
{
    QVideoFrame copy = videoFrame;
    if (!copy.map(QVideoFrame::ReadOnly))
        return;
    const QImage image = copy.toImage();
    copy.unmap();
    {
        QMutexLocker lock(&frameMutex);
        frame = image;
    }
    setStreamSize(image.size());
    update();
}

// A seek asked for while this one waited is made now; otherwise the player rests here. The
// back end can play on before the pause takes hold (GStreamer for 300 ms on a busy machine): it
// goes back to the frame shown.
void VideoPlayer::land(int index, qint64 place)
{
    const qint64 next = nextSoughtMs;
    pauseOnNextFrame = false;
    soughtMs = -1;
    nextSoughtMs = -1;
    rest(index, place);
    if (next >= 0 && next != place) {
        startSeek(next);
        return;
    }
    if (controlEnabled) {
        player->pause();
        player->setPosition(backEndPlace(place));
    }
    emit playbackStateChanged(QMediaPlayer::PausedState);
}

// The frame on screen is held where it is, or, before any frame is known, the back end's place.
void VideoPlayer::holdFrameOnScreen()
{
    pauseOnNextFrame = false;
    soughtMs = -1;
    nextSoughtMs = -1;
    if (shownFrameMs >= 0)
        rest(shownFrame, shownFrameMs);
    else
        rest(-1, player->position());
}

void VideoPlayer::rest(int index, qint64 place)
{
    holdingFrame = true;
    shownFrame = index;
    shownFrameMs = place;
    update();
    emit positionChanged(place);
}

// A back end that reached the end of the video just before a seek can take its end in after
// the seek (FFmpeg then stops at the end, GStreamer where it was sought, showing nothing): the
// seek is lost. An end that comes while a seek waits for its frame, or while the player holds
// the frame it paused on, is such a late end, and not told: the seek is made again, once, and
// once more a seek still waiting rests on the frame on screen instead. It is asked for again
// after the play or pause: at its end GStreamer takes a seek to where it already is for none,
// and then goes back to the start when asked to play or pause.
bool VideoPlayer::renewSeekCutOffByTheEnd()
{
    const bool seeking = isSeeking();
    if (!controlEnabled || (!seeking && !holdingFrame))
        return false;
    if (seekRenewed) {
        if (seeking)
            holdFrameOnScreen();
        return true;
    }
    seekRenewed = true;
    const qint64 place = backEndPlace(seeking ? soughtMs : shownFrameMs);
    player->setPosition(place);
    if (seeking)
        player->play();
    else
        player->pause();
    player->setPosition(place);
    return true;
}

bool VideoPlayer::isOfTheFrameHeld(const QVideoFrame& videoFrame, int index) const
{
    if (shownFrame >= 0)
        return index == shownFrame;
    return videoFrame.startTime() >= 0 && videoFrame.startTime() / 1000 == shownFrameMs;
}

// Where a frame that comes while the player waits to pause leaves it, or -1 to wait on. Frames
// decoded before a seek can still wait in this thread's queue when they come (several on a busy
// machine), so the pause after a seek waits for the frame of the place sought. A back end that
// falls behind can drop the frames there (GStreamer does) and play on: a later frame that the back
// end has played past since the seek is taken too, and the position follows that frame. A frame
// without a time is taken as it comes.
qint64 VideoPlayer::landingPlace(const QVideoFrame& videoFrame, int index) const
{
    const qint64 frameMs = videoFrame.startTime() / 1000;
    if (soughtMs < 0)
        return std::max<qint64>(0, placeOf(videoFrame, index));
    if (videoFrame.startTime() < 0)
        return soughtMs;
    if (index >= 0) {
        const int wanted = frameIndexAt(soughtMs);
        if (index == wanted || (index > wanted && player->position() >= frameMs && frameMs > soughtMs))
            return placeOfFrame(index);
        return -1;
    }
    // Until the rate is known, a frame near the place sought is taken as that place's.
    constexpr qint64 tolerance = 100;
    if (std::abs(frameMs - soughtMs) <= tolerance)
        return soughtMs;
    if (frameMs > soughtMs && std::abs(frameMs - player->position()) <= 2 * tolerance)
        return frameMs;
    return -1;
}

void VideoPlayer::takeMetaData()
{
    const QMediaMetaData metaData = player->metaData();
    setStreamSize(metaData.value(QMediaMetaData::Resolution).toSize());
    setStreamRate(metaData.value(QMediaMetaData::VideoFrameRate).toDouble());
}

// Known once: the first of the metadata and the first decoded frame that tells it.
void VideoPlayer::setStreamSize(QSize size)
{
    if (size.isEmpty() || !streamSize.isEmpty())
        return;
    streamSize = size;
    emit videoSizeChanged(streamSize);
    placeVideo();
}

void VideoPlayer::setStreamRate(double rate)
{
    if (!(rate > 0) || streamRate > 0)
        return;
    streamRate = rate;
    emit videoFrameRateChanged(streamRate);
}

void VideoPlayer::placeVideo()
{
    if (streamSize.isEmpty()) {
        fitted = QRect();
        emit resized(QRect(), 0, 0);
        return;
    }
    const double ratio = double(streamSize.width()) / streamSize.height();
    if (double(width()) / height() > ratio) {
        const int fittedWidth = int(height() * ratio);
        fitted = QRect((width() - fittedWidth) / 2, 0, fittedWidth, height());
    } else {
        const int fittedHeight = int(width() / ratio);
        fitted = QRect(0, (height() - fittedHeight) / 2, width(), fittedHeight);
    }
    emit resized(fitted, ratio, double(fitted.width()) / streamSize.width());
}

// Frame times are whole microseconds, rounded: a frame is known by the frame time that holds its
// start a microsecond or two on.
int VideoPlayer::frameIndexOf(const QVideoFrame& videoFrame) const
{
    if (!(streamRate > 0) || videoFrame.startTime() < 0)
        return -1;
    return int(std::floor(double(videoFrame.startTime() + 2) * streamRate / 1e6));
}

// The place of a frame whose index is not known is its time rounded up to the millisecond; -1
// for a frame without a time.
qint64 VideoPlayer::placeOf(const QVideoFrame& videoFrame, int index) const
{
    if (index >= 0)
        return placeOfFrame(index);
    return videoFrame.startTime() >= 0 ? (videoFrame.startTime() + 999) / 1000 : -1;
}

int VideoPlayer::frameIndexAt(qint64 ms) const
{
    return int(std::floor(double(std::max<qint64>(ms, 0)) * streamRate / 1000.0 + 1e-6));
}

// The first whole millisecond in the frame's time.
qint64 VideoPlayer::placeOfFrame(int index) const
{
    return qint64(std::ceil(index * 1000.0 / streamRate - 1e-6));
}

// Where the back end is sent to show the frame at `place`. GStreamer shows the frame whose time
// holds the place sought, FFmpeg the first frame that starts at or after it: where a frame does
// not start on a whole millisecond, no place shows it on both, so FFmpeg is sent to the whole
// millisecond before its start. Qt 6.4 takes GStreamer unless told to take another back end.
qint64 VideoPlayer::backEndPlace(qint64 place) const
{
    static const bool firstFrameAtOrAfter =
        qEnvironmentVariable("QT_MEDIA_BACKEND").compare(QLatin1String("ffmpeg"), Qt::CaseInsensitive) == 0;
    if (!(streamRate > 0) || !firstFrameAtOrAfter)
        return place;
    return qint64(std::floor(frameIndexAt(place) * 1000.0 / streamRate + 1e-6));
}

// The video's frames fill its duration, give or take a tenth of a frame the container rounds.
int VideoPlayer::lastFrameIndex() const
{
    return std::max(0, int(std::ceil(double(player->duration()) * streamRate / 1000.0 - 0.1)) - 1);
}

// The place of the frame shown at `ms`, the last frame at or past its start; `ms` itself until
// the rate and duration are known.
qint64 VideoPlayer::restingPlace(qint64 ms) const
{
    if (!(streamRate > 0) || player->duration() <= 0)
        return std::max<qint64>(ms, 0);
    return placeOfFrame(std::min(frameIndexAt(ms), lastFrameIndex()));
}

} // namespace ZCV
