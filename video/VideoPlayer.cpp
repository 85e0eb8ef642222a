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
#include <utility>

namespace ZCV {

namespace {

// GStreamer drops a frame this thread has not taken within 300 ms (as on a busy machine): a frame
// awaited that has not come a while after this thread was held up that long is asked for again,
// a few times at most. Without such a hold the back end is still decoding (a frame far from its
// key frame can take seconds), and asking again would only start that decode over: the player
// waits until the back end has shown nothing for a while, and then rests on the frame on screen.
// Play that shows nothing for that long rests too. However frames keep coming, no wait for one
// frame goes on past a ceiling, and no load past its own.
constexpr int framePatienceMs = 1000;
constexpr int framesAskedAtMost = 4;
constexpr int heldUpMs = 250;
constexpr int pulseMs = 100;
constexpr int givingUpMs = 4000;
constexpr int waitCeilingMs = 20000;
constexpr int loadingAtMostMs = 10000;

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
    , pulse(new QTimer(this))
    , patienceMs(framePatienceMs)
{
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (!speaker.isNull()) {
        audioOutput = new QAudioOutput(speaker, this);
        player->setAudioOutput(audioOutput);
    }
    player->setVideoSink(sink);
    frameWait->setSingleShot(true);
    // Frames already queued when the wait is over are looked at first: one may be the frame awaited.
    // A wait-over queued for a wait that has since been armed again, or ended, is stale.
    connections << connect(frameWait, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this, wait = waits] {
                if (wait == waits)
                    onFrameWaitOver();
            },
            Qt::QueuedConnection);
    });
    pulse->setInterval(pulseMs);
    connections << connect(pulse, &QTimer::timeout, this, [this] { heldUp = wasHeldUp() || heldUp; });
    connections << connect(player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayer::onMediaStatusChanged,
                           Qt::QueuedConnection);
    connections << connect(player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::onPlaybackStateChanged,
                           Qt::QueuedConnection);
    // Each frame is timed as the back end shows it, in the back end's thread, and handed over to
    // this one; what has piled up by the time this thread comes to it is handled at once.
    connections << connect(
        sink, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& videoFrame) {
            const HandedOverFrame handedOver{videoFrame, Clock::system()->monotonicMs()};
            bool firstOfAPile = false;
            {
                const std::lock_guard lock(handOverMutex);
                firstOfAPile = framesHandedOver.empty();
                framesHandedOver.push_back(handedOver);
            }
            if (firstOfAPile)
                QMetaObject::invokeMethod(this, &VideoPlayer::takeFramesHandedOver, Qt::QueuedConnection);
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
    if (path.isEmpty())
        return;
    phase = Phase::Loading;
    beginWait();
}

void VideoPlayer::unload()
{
    endWait();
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
    startUs = 0;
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

// Played from the frame on screen, or, after the end or from the last frame, from the start; a
// seek on its way plays on from the place sought. Asked for before the video is loaded, playback
// starts once it is.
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
        startPlaying();
        return;
    case Phase::Resting:
        // The first frame is sought as any other: a back end at its end does not always take a
        // place given with the play (FFmpeg plays nothing then).
        if (atEnd || isOnTheLastFrame()) {
            startSeek(0);
            playOnRest = true;
            return;
        }
        playOn();
        return;
    }
}

// From the frame held. The back end is paused before it is sent there: Qt 6.4's FFmpeg back end,
// sent to a place while it plays, can stall there and show nothing.
void VideoPlayer::playOn()
{
    if (controlEnabled && player->playbackState() != QMediaPlayer::StoppedState) {
        player->pause();
        player->setPosition(backEndPlace(shownFrameMs));
    }
    startPlaying();
}

void VideoPlayer::startPlaying()
{
    phase = Phase::Playing;
    atEnd = false;
    forgetSeek();
    beginWait();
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
    beginWait();
    askForTheFrameSought();
}

// A seek made while paused shows its frame without playing, so without dropping it. A back end
// that does not is played from the place, which it is sent to paused.
void VideoPlayer::askForTheFrameSought()
{
    ++framesAsked;
    askedAtMs = Clock::system()->monotonicMs();
    armWait();
    if (!controlEnabled)
        return;
    sendPausedTo(backEndPlace(soughtMs));
    if (!ways.seeksWhilePaused)
        player->play();
}

// A seek to where the back end already is shows nothing, so one asked again goes a millisecond
// on, to the same frame.
void VideoPlayer::sendPausedTo(qint64 target)
{
    player->pause();
    if (ways.seeksWhilePaused && player->position() == target)
        ++target;
    player->setPosition(target);
}

// A back end played to the frame can drop it, late on a busy machine (FFmpeg does), and play on:
// a later frame is taken then, one it can have played to from the frame sought by the time it
// showed it, counted from the last ask. The frames it had on their way before it was asked
// (FFmpeg shows some after a seek too) were shown sooner after the ask than their distance from
// the frame sought takes to play.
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

void VideoPlayer::setFramePatience(int ms)
{
    patienceMs = std::max(1, ms);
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
    } else if (status == QMediaPlayer::InvalidMedia && player->mediaStatus() == QMediaPlayer::InvalidMedia
               && phase == Phase::Loading) {
        tellUnplayable();
    } else if (status == QMediaPlayer::EndOfMedia && player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        // An end the back end has left since (a seek played to the last frame reaches it just
        // after that frame, and play may have started again meanwhile) is no end of this play.
        // An end while a seek waits is of the play before it, or the back end went past the frame
        // sought to the end: the frame is asked for again. An end coming while the player rests
        // is of the play before it too, and changes nothing.
        if (phase == Phase::Playing)
            finishPlay();
        else if (phase == Phase::Seeking)
            askAgainOrGiveUp(true);
    }
}

// The back end's own pauses and stops are the player's business: it tells the rests itself.
void VideoPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    if (phase == Phase::Playing && state == QMediaPlayer::PlayingState)
        emit playbackStateChanged(state);
}

void VideoPlayer::takeFramesHandedOver()
{
    std::vector<HandedOverFrame> pile;
    {
        const std::lock_guard lock(handOverMutex);
        pile.swap(framesHandedOver);
    }
    for (std::size_t taken = 0; taken < pile.size(); ++taken)
        onVideoFrame(pile[taken].frame, pile[taken].shownAtMs, taken + 1 < pile.size());
}

// Frames of the file before can come after the next was set, and so can frames decoded before a
// seek or a pause. While a seek waits, only its own frame is shown; while a frame is held, only
// that frame, which the back end can show again.
void VideoPlayer::onVideoFrame(const QVideoFrame& videoFrame, qint64 shownAtMs, bool newerQueued)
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
        armWait();
        // Behind in play, this thread shows only the newest frame of those waiting for it.
        if (!newerQueued)
            onPlayedFrame(videoFrame, index);
        return;
    case Phase::Seeking:
        if (isTheFrameSought(videoFrame, index, shownAtMs) && showFrame(videoFrame))
            land(index, index >= 0 ? placeOfFrame(index) : soughtMs);
        else
            armWait(); // on the way to the frame sought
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

void VideoPlayer::onPlayedFrame(const QVideoFrame& videoFrame, int index)
{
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
}

// The first frame is asked for paused, which both back ends show. Where the back end's time line
// stands is read now, before anything plays: GStreamer's starts where the video does, which can
// be before its first frame.
void VideoPlayer::startLoad()
{
    mediaLoaded = true;
    if (!waysSet)
        ways = waysOf(loadedMediaBackEnd());
    startUs = std::max<qint64>(0, player->position()) * 1000;
    originUs = ways.placesAreStamps ? 0 : startUs;
    takeMetaData();
    framesAsked = 1;
    armWait();
    player->pause();
}

// Asked again, the first frame is shown paused from the start once more, so that the frame that
// comes is the first one, stamped as it is, whatever was dropped: a seek there would show
// nothing where the back end already is, and a seek a millisecond on shows the frame stamped
// with that millisecond (GStreamer). A back end that does not seek paused is played to it.
void VideoPlayer::askForTheFirstFrame()
{
    ++framesAsked;
    armWait();
    if (ways.seeksWhilePaused) {
        player->stop();
        player->pause();
    } else {
        player->play();
    }
}

// The video is announced with its first frame on screen, once where the frames' places count
// from is known: a video's stamps need not start at 0.
void VideoPlayer::takeFirstFrame(const QVideoFrame& videoFrame)
{
    if (!showFrame(videoFrame))
        return;
    player->pause();
    firstStampUs = std::max<qint64>(0, videoFrame.startTime());
    if (ways.placesAreStamps)
        originUs = firstStampUs;
    shownFrame = streamRate > 0 ? 0 : -1;
    announceLoad();
}

// A video without a length is not announced: it cannot be played.
void VideoPlayer::announceLoad()
{
    if (duration() <= 0) {
        tellUnplayable();
        return;
    }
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

// The player is left as empty: nothing is played or sought until another video is set.
void VideoPlayer::tellUnplayable()
{
    endWait();
    phase = Phase::Empty;
    pendingPlace = -1;
    pendingPlay = false;
    if (controlEnabled)
        player->stop();
    emit videoUnplayable();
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
        playOn();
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

void VideoPlayer::onFrameWaitOver()
{
    const bool heldUpLast = wasHeldUp();
    const bool mayHaveDropped = std::exchange(heldUp, false) || heldUpLast;
    switch (phase) {
    case Phase::Loading:
        if (mediaLoaded)
            askAgainOrGiveUp(mayHaveDropped);
        else if (Clock::system()->monotonicMs() - waitBeganMs >= loadingAtMostMs)
            tellUnplayable();
        else
            frameWait->start(patienceMs);
        return;
    case Phase::Seeking:
        askAgainOrGiveUp(mayHaveDropped);
        return;
    case Phase::Playing:
        if (mayHaveDropped || !hasFallenSilent()) {
            frameWait->start(patienceMs);
            return;
        }
        if (controlEnabled)
            player->pause();
        restAfterPlay(isOnTheLastFrame());
        return;
    case Phase::Empty:
    case Phase::Resting:
        return;
    }
}

// A frame that may have been dropped is asked for again; one still on its way is waited for.
void VideoPlayer::askAgainOrGiveUp(bool mayHaveDropped)
{
    const bool overTheCeiling = Clock::system()->monotonicMs() - waitBeganMs >= waitCeilingMs;
    if (mayHaveDropped && framesAsked < framesAskedAtMost && !overTheCeiling) {
        if (phase == Phase::Loading)
            askForTheFirstFrame();
        else
            askForTheFrameSought();
        return;
    }
    if (!mayHaveDropped && !hasFallenSilent() && !overTheCeiling) {
        frameWait->start(patienceMs);
        return;
    }
    giveUpTheFrame();
}

// A load without its first frame is announced all the same (no picture, place 0), so that the
// video can be left. A seek rests on the frame on screen, or makes at once the seek asked for
// meanwhile, without telling the place it leaves.
void VideoPlayer::giveUpTheFrame()
{
    if (controlEnabled)
        player->pause();
    if (phase == Phase::Loading) {
        announceLoad();
        return;
    }
    if (nextSoughtMs >= 0 && nextSoughtMs != shownFrameMs) {
        startSeek(nextSoughtMs);
        return;
    }
    land(shownFrame, shownFrameMs);
}

// A wait begins with a load, a seek or play, and is armed again at each ask and at each frame
// that comes meanwhile.
void VideoPlayer::beginWait()
{
    waitBeganMs = Clock::system()->monotonicMs();
    lastBeatMs = waitBeganMs;
    heldUp = false;
    pulse->start();
    armWait();
}

void VideoPlayer::armWait()
{
    ++waits;
    signOfLifeMs = Clock::system()->monotonicMs();
    frameWait->start(patienceMs);
}

void VideoPlayer::endWait()
{
    ++waits;
    frameWait->stop();
    pulse->stop();
}

// The back end has shown nothing for long enough to be taken as showing nothing more.
bool VideoPlayer::hasFallenSilent() const
{
    return Clock::system()->monotonicMs() - signOfLifeMs >= givingUpMs;
}

// Whether this thread was held up since the pulse last beat; the pulse beats again now.
bool VideoPlayer::wasHeldUp()
{
    const qint64 now = Clock::system()->monotonicMs();
    const bool held = now - lastBeatMs > heldUpMs;
    lastBeatMs = now;
    return held;
}

// Every way out of a load, a seek or play comes here: the player holds the frame `index`, at
// `place`, until it is asked for another.
void VideoPlayer::rest(int index, qint64 place)
{
    endWait();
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
    restAfterPlay(true);
}

// Play is over, at the end of the video or where the back end stopped showing frames: the
// player rests on the frame on screen. Play after the end starts from the start.
void VideoPlayer::restAfterPlay(bool atTheEnd)
{
    rest(shownFrame, shownFrameMs);
    atEnd = atTheEnd;
    emit positionChanged(shownFrameMs);
    emit playbackStateChanged(QMediaPlayer::PausedState);
    emit videoFinished();
}

bool VideoPlayer::isOnTheLastFrame() const
{
    return streamRate > 0 && duration() > 0 && shownFrame >= lastFrameIndex();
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
