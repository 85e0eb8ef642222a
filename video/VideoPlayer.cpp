#include "VideoPlayer.h"

#include "Clock.h"
#include "MediaBackEnd.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMutexLocker>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace ZCV {

namespace {

// How long the player waits for the frame of a load or a seek before it asks the back end again,
// and how often it asks before it rests on the frame on screen: a back end can drop that frame
// or show another for the place (GStreamer drops a frame this thread has not taken within 300 ms,
// as on a busy machine), and the player must never wait for good.
constexpr int framePatienceMs = 1000;
constexpr int framesAskedAtMost = 4;

// Until the rate is known, a frame this near the place sought is taken as that place's.
constexpr qint64 placeToleranceMs = 100;

VideoPlayer::BackEndWays waysOf(MediaBackEnd backEnd)
{
    if (backEnd == MediaBackEnd::FFmpeg)
        return {.seeksWhilePaused = false, .placesAreStamps = true};
    if (backEnd == MediaBackEnd::GStreamer)
        return {.seeksWhilePaused = true, .placesAreStamps = false};
    // Playing to the frame shows it on any back end.
    return {.seeksWhilePaused = false, .placesAreStamps = false};
}

} // namespace

VideoPlayer::VideoPlayer(QWidget* parent)
    : QWidget(parent)
    , player(new QMediaPlayer(this))
    , sink(new QVideoSink(this))
    , frameWait(new QTimer(this))
{
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (!speaker.isNull()) {
        audioOutput = new QAudioOutput(speaker, this);
        player->setAudioOutput(audioOutput);
    }
    player->setVideoSink(sink);
    frameWait->setSingleShot(true);
    // Frames already queued when the wait is over are looked at first: one may be the frame awaited.
    connections << connect(frameWait, &QTimer::timeout, this, &VideoPlayer::onFrameWaitOver, Qt::QueuedConnection);
    connections << connect(player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayer::onMediaStatusChanged,
                           Qt::QueuedConnection);
    connections << connect(player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::onPlaybackStateChanged,
                           Qt::QueuedConnection);
    // Each frame is timed as the back end shows it, in the back end's thread, and handled here.
    connections << connect(
        sink, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& videoFrame) {
            QMetaObject::invokeMethod(
                this,
                [this, videoFrame, shownAtMs = Clock::system()->monotonicMs()] { onVideoFrame(videoFrame, shownAtMs); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    unload();
}

// The back end is stopped first, so that no frame of its threads reaches a player being destroyed.
VideoPlayer::~VideoPlayer()
{
    player->stop();
    connections.clear();
}

void VideoPlayer::setSource(const QString& path)
{
    if (controlEnabled)
        player->pause();
    unload();
    player->setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    phase = path.isEmpty() ? Phase::Empty : Phase::Loading;
}

void VideoPlayer::unload()
{
    frameWait->stop();
    phase = Phase::Empty;
    mediaLoaded = false;
    pendingPlace = -1;
    pendingPlay = false;
    forgetSeek();
    framesAsked = 0;
    atEnd = false;
    shownFrame = -1;
    shownFrameMs = -1;
    firstStampUs = 0;
    originUs = 0;
    ++rests;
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

// Played from the frame on screen, or, after the end, from the start; a seek on its way plays
// on from the place sought. Asked for before the video is loaded, playback starts once it is.
void VideoPlayer::play()
{
    switch (phase) {
    case Phase::Empty:
    case Phase::Playing:
        return;
    case Phase::Loading:
        pendingPlay = true;
        pendingPlace = -1;
        return;
    case Phase::Seeking:
        frameWait->stop();
        break;
    case Phase::Resting:
        // After the end, play starts from the first frame, sought as any other: a back end at
        // its end does not always take a place given with the play (FFmpeg plays nothing then).
        if (atEnd) {
            startSeek(0);
            playOnRest = true;
            return;
        }
        if (controlEnabled && player->playbackState() != QMediaPlayer::StoppedState)
            player->setPosition(backEndPlace(shownFrameMs));
        break;
    }
    phase = Phase::Playing;
    atEnd = false;
    forgetSeek();
    if (controlEnabled)
        player->play();
}

// Frames the back end decoded before it paused still come after it: the player rests on the
// frame on screen. A seek or a load on its way rests on its own frame.
void VideoPlayer::pause()
{
    if (phase == Phase::Loading) {
        pendingPlay = false;
        return;
    }
    if (phase != Phase::Playing)
        return;
    if (controlEnabled)
        player->pause();
    rest(shownFrame, shownFrameMs);
    tellRestLater();
}

void VideoPlayer::setPosition(qint64 ms)
{
    const qint64 place = restingPlace(ms);
    switch (phase) {
    case Phase::Empty:
        return;
    case Phase::Loading:
        pendingPlace = place;
        pendingPlay = false;
        return;
    case Phase::Seeking:
        nextSoughtMs = place;
        return;
    case Phase::Resting:
        // The back end takes a seek to where it is for none: the frame held is told again.
        if (place == shownFrameMs) {
            emit positionChanged(shownFrameMs);
            emit playbackStateChanged(QMediaPlayer::PausedState);
            return;
        }
        break;
    case Phase::Playing:
        break;
    }
    startSeek(place);
}

void VideoPlayer::startSeek(qint64 place)
{
    phase = Phase::Seeking;
    soughtMs = place;
    soughtFrame = streamRate > 0 ? frameIndexAt(place) : -1;
    nextSoughtMs = -1;
    framesAsked = 0;
    finishOnRest = false;
    playOnRest = false;
    atEnd = false;
    askForTheFrameSought();
}

// A seek made while paused shows its frame without playing, so without dropping it; a seek to
// where the back end already is shows nothing, so one asked again goes a millisecond on, to
// the same frame.
void VideoPlayer::askForTheFrameSought()
{
    ++framesAsked;
    frameWait->start(framePatienceMs);
    if (!controlEnabled)
        return;
    // Qt 6.4's FFmpeg back end, sent to a place while it plays, can stall there on a busy
    // machine: the back end is paused first, and played from the place where it is played to it.
    qint64 target = backEndPlace(soughtMs);
    player->pause();
    if (ways.seeksWhilePaused && player->position() == target)
        ++target;
    player->setPosition(target);
    if (!ways.seeksWhilePaused)
        player->play();
    if (framesAsked == 1)
        askedAtMs = Clock::system()->monotonicMs();
}

// A back end played to the frame can drop it, late on a busy machine (FFmpeg does), and play on:
// a later frame is taken then, one it can have played to from the frame sought by the time it
// showed it. The frames it had on their way before it was asked (FFmpeg shows some after a seek
// too) were shown sooner after the ask than their distance from the frame sought takes to play.
bool VideoPlayer::isTheFrameSought(const QVideoFrame& videoFrame, int index, qint64 shownAtMs) const
{
    if (videoFrame.startTime() < 0) // a frame without a time is taken as it comes
        return true;
    if (soughtFrame >= 0) {
        if (index == soughtFrame)
            return true;
        const double framesPlayable = double(shownAtMs - askedAtMs) * streamRate / 1000.0;
        return !ways.seeksWhilePaused && index > soughtFrame && index - soughtFrame <= framesPlayable;
    }
    return std::abs(placeOf(videoFrame, index) - soughtMs) <= placeToleranceMs;
}

qint64 VideoPlayer::placeFramesAway(int frames) const
{
    if (!(streamRate > 0))
        return position();
    int from = shownFrame;
    if (nextSoughtMs >= 0)
        from = frameIndexAt(nextSoughtMs);
    else if (phase == Phase::Seeking)
        from = frameIndexAt(soughtMs);
    else if (from < 0)
        from = frameIndexAt(position());
    return placeOfFrame(std::clamp(from + frames, 0, lastFrameIndex()));
}

// The back end's length, less where it places the first frame when its time line starts before.
qint64 VideoPlayer::duration() const
{
    const qint64 whole = player->duration();
    if (ways.placesAreStamps || whole <= 0)
        return whole;
    return std::max<qint64>(0, whole - originUs / 1000);
}

qint64 VideoPlayer::position() const
{
    switch (phase) {
    case Phase::Empty:
        return 0;
    case Phase::Loading:
        return std::max<qint64>(0, pendingPlace);
    case Phase::Seeking:
        return soughtMs;
    case Phase::Playing:
    case Phase::Resting:
        break;
    }
    return std::max<qint64>(0, shownFrameMs);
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

void VideoPlayer::setBackEndWays(BackEndWays backEndWays)
{
    ways = backEndWays;
    waysSet = true;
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
    if (!controlEnabled || phase == Phase::Empty)
        return;
    // Statuses arrive queued: a LoadedMedia left from the file before (its stop), or its end,
    // may come after the next file was set. The load starts once the player has it loaded, and
    // no end counts before the first frame.
    if (status == QMediaPlayer::LoadedMedia && player->mediaStatus() == QMediaPlayer::LoadedMedia
        && phase == Phase::Loading && !mediaLoaded && !player->source().isEmpty()) {
        startLoad();
    } else if (status == QMediaPlayer::EndOfMedia && player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        // An end the back end has left since (a seek played to the last frame reaches it just
        // after that frame, and play may have started again meanwhile) is no end of this play.
        // An end while a seek waits is of the play before it, or the back end went past the frame
        // sought to the end: the frame is asked for again. An end coming while the player rests
        // is of the play before it too; the picture stays, and where it is the last frame, play
        // starts again from the start, as after the end.
        if (phase == Phase::Playing)
            finishPlay();
        else if (phase == Phase::Seeking)
            onFrameWaitOver();
        else if (phase == Phase::Resting && shownFrame >= lastFrameIndex())
            atEnd = true;
    }
}

// The back end's own pauses and stops are the player's business: it tells the rests itself.
void VideoPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    if (phase == Phase::Playing && state == QMediaPlayer::PlayingState)
        emit playbackStateChanged(state);
}

// Frames of the file before can come after the next was set, and so can frames decoded before a
// seek or a pause. While a seek waits, only its own frame is shown; while a frame is held, only
// that frame, which the back end can show again.
void VideoPlayer::onVideoFrame(const QVideoFrame& videoFrame, qint64 shownAtMs)
{
    if (!videoFrame.isValid() || !mediaLoaded)
        return;
    setStreamRate(videoFrame.surfaceFormat().frameRate());
    if (phase == Phase::Loading) {
        takeFirstFrame(videoFrame);
        return;
    }
    const int index = frameIndexOf(videoFrame);
    switch (phase) {
    case Phase::Playing:
        // A video still being written plays on past the length known at its load: it ends there.
        if (isPastTheKnownEnd(index)) {
            if (controlEnabled)
                player->pause();
            finishPlay();
            return;
        }
        // A frame that cannot be read is not on screen, and its place is not told.
        if (!showFrame(videoFrame))
            return;
        shownFrame = index;
        shownFrameMs = placeOf(videoFrame, index);
        emit positionChanged(shownFrameMs);
        return;
    case Phase::Seeking:
        if (isTheFrameSought(videoFrame, index, shownAtMs) && showFrame(videoFrame))
            land(index, index >= 0 ? placeOfFrame(index) : soughtMs);
        return;
    case Phase::Resting:
        if (isOfTheFrameHeld(videoFrame, index))
            showFrame(videoFrame);
        return;
    case Phase::Empty:
    case Phase::Loading:
        return;
    }
}

// The first frame is asked for paused, which both back ends show; a back end that does not is
// played to it.
void VideoPlayer::startLoad()
{
    mediaLoaded = true;
    if (!waysSet)
        ways = waysOf(loadedMediaBackEnd());
    takeMetaData();
    framesAsked = 1;
    frameWait->start(framePatienceMs);
    player->pause();
}

// The video is announced with its first frame on screen, once where the frames' places count
// from is known: a video's stamps need not start at 0.
void VideoPlayer::takeFirstFrame(const QVideoFrame& videoFrame)
{
    if (!showFrame(videoFrame))
        return;
    player->pause();
    firstStampUs = std::max<qint64>(0, videoFrame.startTime());
    originUs = ways.placesAreStamps ? firstStampUs : std::max<qint64>(0, player->position()) * 1000;
    shownFrame = streamRate > 0 ? 0 : -1;
    announceLoad();
}

void VideoPlayer::announceLoad()
{
    rest(shownFrame, 0);
    emit videoLoaded();
    emit durationChanged(duration());
    if (pendingPlace >= 0)
        startSeek(restingPlace(pendingPlace));
    else if (pendingPlay)
        play();
    else
        tellRestLater();
    pendingPlace = -1;
    pendingPlay = false;
}

bool VideoPlayer::showFrame(const QVideoFrame& videoFrame)
{
    QVideoFrame copy = videoFrame;
    if (!copy.map(QVideoFrame::ReadOnly))
        return false;
    const QImage image = copy.toImage();
    copy.unmap();
    if (image.isNull())
        return false;
    {
        QMutexLocker lock(&frameMutex);
        frame = image;
    }
    setStreamSize(image.size());
    update();
    return true;
}

// A seek asked for while this one waited is made now; otherwise the player rests here. A back end
// played to the frame can play on before the pause takes hold: it goes back to the frame shown.
void VideoPlayer::land(int index, qint64 place)
{
    const qint64 next = nextSoughtMs;
    const bool finishes = finishOnRest;
    const bool playsOn = playOnRest;
    rest(index, place);
    update();
    emit positionChanged(shownFrameMs);
    if (next >= 0 && next != shownFrameMs) {
        startSeek(next);
        return;
    }
    if (playsOn) {
        play();
        return;
    }
    if (controlEnabled && !ways.seeksWhilePaused) {
        player->pause();
        player->setPosition(backEndPlace(shownFrameMs));
    }
    emit playbackStateChanged(QMediaPlayer::PausedState);
    if (finishes) {
        atEnd = true;
        emit videoFinished();
    }
}

// Asked for often enough, the frame awaited is given up for the frame on screen.
void VideoPlayer::onFrameWaitOver()
{
    if (phase == Phase::Loading && mediaLoaded) {
        if (framesAsked < framesAskedAtMost) {
            ++framesAsked;
            frameWait->start(framePatienceMs);
            player->play();
            return;
        }
        // No frame: the video is announced all the same, so that it can be left.
        player->pause();
        announceLoad();
        return;
    }
    if (phase != Phase::Seeking)
        return;
    if (framesAsked < framesAskedAtMost) {
        askForTheFrameSought();
        return;
    }
    if (controlEnabled)
        player->pause();
    land(shownFrame, shownFrameMs);
}

// Every way out of a load, a seek or play comes here: the player holds the frame `index`, at
// `place`, until it is asked for another.
void VideoPlayer::rest(int index, qint64 place)
{
    frameWait->stop();
    phase = Phase::Resting;
    forgetSeek();
    shownFrame = index;
    shownFrameMs = std::max<qint64>(0, place);
    ++rests;
}

void VideoPlayer::forgetSeek()
{
    soughtMs = -1;
    soughtFrame = -1;
    nextSoughtMs = -1;
    finishOnRest = false;
    playOnRest = false;
}

// A pause is told once the caller is done: a seek asked for right after it (as the transport
// does) rests on its own frame, and the place paused on is never told as where it rests. A load
// is told so too, after what its announcement set off in those who follow the player.
void VideoPlayer::tellRestLater()
{
    QMetaObject::invokeMethod(
        this,
        [this, rest = rests] {
            if (phase != Phase::Resting || rests != rest)
                return;
            emit positionChanged(shownFrameMs);
            emit playbackStateChanged(QMediaPlayer::PausedState);
        },
        Qt::QueuedConnection);
}

// The end of play rests on the last frame, whatever the back end dropped on its way.
void VideoPlayer::finishPlay()
{
    const int last = lastFrameIndex();
    if (streamRate > 0 && duration() > 0 && shownFrame >= 0 && shownFrame < last) {
        startSeek(placeOfFrame(last));
        finishOnRest = true;
        return;
    }
    restAtTheEnd();
}

void VideoPlayer::restAtTheEnd()
{
    rest(shownFrame, shownFrameMs);
    atEnd = true;
    emit positionChanged(shownFrameMs);
    emit playbackStateChanged(QMediaPlayer::PausedState);
    emit videoFinished();
}

bool VideoPlayer::isOfTheFrameHeld(const QVideoFrame& videoFrame, int index) const
{
    if (shownFrame >= 0)
        return index == shownFrame;
    return videoFrame.startTime() >= 0 && placeOf(videoFrame, index) == shownFrameMs;
}

bool VideoPlayer::isPastTheKnownEnd(int index) const
{
    return index >= 0 && duration() > 0 && index > lastFrameIndex();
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
// start a microsecond or two on, counted from the first frame's.
int VideoPlayer::frameIndexOf(const QVideoFrame& videoFrame) const
{
    if (!(streamRate > 0) || videoFrame.startTime() < 0)
        return -1;
    const qint64 sinceFirst = std::max<qint64>(0, videoFrame.startTime() - firstStampUs);
    return int(std::floor(double(sinceFirst + 2) * streamRate / 1e6));
}

// The place of a frame whose index is not known is its time rounded up to the millisecond; -1
// for a frame without a time.
qint64 VideoPlayer::placeOf(const QVideoFrame& videoFrame, int index) const
{
    if (index >= 0)
        return placeOfFrame(index);
    if (videoFrame.startTime() < 0)
        return -1;
    return (std::max<qint64>(0, videoFrame.startTime() - firstStampUs) + 999) / 1000;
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
// holds the place sought; FFmpeg the first frame that starts at or after it, so, where a frame
// does not start on a whole millisecond, it is sent to the whole millisecond before its start.
qint64 VideoPlayer::backEndPlace(qint64 place) const
{
    if (!(streamRate > 0))
        return place + originUs / 1000;
    const int index = frameIndexAt(place);
    if (ways.placesAreStamps)
        return qint64(std::floor((double(originUs) + index * 1e6 / streamRate) / 1000.0 + 1e-6));
    return originUs / 1000 + placeOfFrame(index);
}

// The video's frames fill its duration, give or take a tenth of a frame the container rounds.
int VideoPlayer::lastFrameIndex() const
{
    return std::max(0, int(std::ceil(double(duration()) * streamRate / 1000.0 - 0.1)) - 1);
}

// The place of the frame shown at `ms`, the last frame at or past its start; `ms` itself until
// the rate and duration are known.
qint64 VideoPlayer::restingPlace(qint64 ms) const
{
    if (!(streamRate > 0) || duration() <= 0)
        return std::max<qint64>(ms, 0);
    return placeOfFrame(std::min(frameIndexAt(ms), lastFrameIndex()));
}

} // namespace ZCV
