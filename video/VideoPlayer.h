#pragma once

#include "ConnectionHelper.h"

#include <QColor>
#include <QImage>
#include <QMediaPlayer>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <QWidget>

#include <mutex>
#include <vector>

class QAudioOutput;
class QTimer;
class QVideoSink;

namespace ZCV {

// Plays a local video file inside the widget, painted aspect-fitted on a dark background, and
// tells where on screen the video lies (resized) so that overlays can be drawn over it in
// video coordinates. Loading a file or seeking shows the frame there and stays paused until
// play() is asked for; so does a pause, on the frame on screen, and the end of the video, on the
// last frame. Places go by frame: the place of a frame is the first whole millisecond of its
// time, counted from the video's first frame, and it is what the player tells, at rest and in
// play alike, so that the picture and the place told never part: in play the place of each frame
// painted is told before it is painted, and of a backlog of frames only the newest is painted. A
// seek shows the frame whose time holds the place asked for, the last frame at or past its start;
// a seek asked for while another waits for its frame replaces any other one waiting, so that the
// latest place wins. A seek, play or pause asked for before the video is loaded is carried out
// once it is. A video is announced loaded with its first frame on screen, and plays to the length
// known then, however long a recording still being written has grown since. Play on the last
// frame plays from the start.
//
// Every wait has a way out, play's too. A wait goes on while the back end shows frames on the way
// to the one awaited; a frame the back end may have dropped (it drops those this thread did not
// take in time) is asked for again a few times; once the back end shows nothing more, the player
// rests on the frame on screen and tells its place. A video the back end cannot open, or that has
// no length, is told as unplayable.
//
// The stream's size and rate come from the media's metadata when the back end gives them at
// loading (FFmpeg does, GStreamer not always), else from the first decoded frame. Until the
// rate is known, places are taken as they are, not as frames.
class VideoPlayer : public QWidget
{
    Q_OBJECT

public:
    // How the multimedia back end shows the frame of a place; taken from the back end Qt loaded.
    struct BackEndWays
    {
        // A seek made while paused shows the frame there (GStreamer). Qt 6.4's FFmpeg back end
        // does only now and then, so the player plays until the frame comes and pauses there.
        bool seeksWhilePaused = true;
        // FFmpeg takes a place as a frame's own time stamp and shows the first frame that starts
        // at or after it; GStreamer places frames on a time line of its own, starting where the
        // video does, and shows the frame whose time holds the place.
        bool placesAreStamps = false;
    };

    explicit VideoPlayer(QWidget* parent = nullptr);
    ~VideoPlayer() override;

    void setSource(const QString& path);
    void unload();
    void play();
    void pause();
    void setPosition(qint64 ms);

    qint64 duration() const;
    qint64 position() const;
    double frameRate() const;
    QSize videoSize() const;
    QString source() const;
    QRect videoRect() const;
    // The place of the frame `frames` on from the one shown, or from the one a seek is on its
    // way to, kept inside the video; the position while the rate is not known.
    qint64 placeFramesAway(int frames) const;
    // Paints the frames in grey levels.
    void setGrayscale(bool on);
    // Drives the back end in these ways from the next load on, whichever back end Qt loaded.
    void setBackEndWays(BackEndWays ways);
    // How long the back end may show nothing before a frame it may have dropped is asked for
    // again; a decode slower than that is waited for all the same.
    void setFramePatience(int ms);

signals:
    void positionChanged(qlonglong posMs);
    void durationChanged(qlonglong durationMs);
    void videoFrameRateChanged(double frameRate);
    void videoSizeChanged(QSize videoSize);
    void videoLoaded();
    void videoFinished();
    // The source cannot be played: the back end cannot open it, or finds no length in it. Told
    // once per load, within a bounded time, instead of videoLoaded.
    void videoUnplayable();
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void resized(QRect rect, double whRatio, double visRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Phase { Empty, Loading, Playing, Seeking, Resting };

    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    struct HandedOverFrame
    {
        QVideoFrame frame;
        qint64 shownAtMs; // when the back end showed it, on the monotonic clock
    };

    void takeFramesHandedOver();
    // `newerQueued`: a later frame was handed over already.
    void onVideoFrame(const QVideoFrame& frame, qint64 shownAtMs, bool newerQueued);
    void onPlayedFrame(const QVideoFrame& videoFrame, int index);
    void onFrameWaitOver();
    void beginWait();
    void armWait();
    void endWait();
    bool wasHeldUp();
    bool hasFallenSilent() const;
    void askAgainOrGiveUp(bool mayHaveDropped);
    void giveUpTheFrame();
    void startLoad();
    void askForTheFirstFrame();
    void takeFirstFrame(const QVideoFrame& videoFrame);
    void announceLoad();
    void tellUnplayable();
    void playOn();
    void startPlaying();
    void sendPausedTo(qint64 target);
    // False when the frame cannot be read: the frame on screen stays.
    bool showFrame(const QVideoFrame& frame);
    void startSeek(qint64 place);
    void askForTheFrameSought();
    void land(int index, qint64 place);
    void rest(int index, qint64 place);
    void forgetSeek();
    void tellRestLater();
    void finishPlay();
    void restAfterPlay(bool atTheEnd);
    bool isOnTheLastFrame() const;
    bool isTheFrameSought(const QVideoFrame& videoFrame, int index, qint64 shownAtMs) const;
    bool isOfTheFrameHeld(const QVideoFrame& videoFrame, int index) const;
    bool isPastTheKnownEnd(int index) const;
    void takeMetaData();
    void setStreamSize(QSize size);
    void setStreamRate(double rate);
    void placeVideo();

    int frameIndexOf(const QVideoFrame& videoFrame) const;
    qint64 placeOf(const QVideoFrame& videoFrame, int index) const;
    int frameIndexAt(qint64 ms) const;
    qint64 placeOfFrame(int index) const;
    qint64 backEndPlace(qint64 place) const;
    int lastFrameIndex() const;
    qint64 restingPlace(qint64 ms) const;

    QMediaPlayer* player;
    QVideoSink* sink;
    QAudioOutput* audioOutput = nullptr;
    QTimer* frameWait;
    QTimer* pulse; // beats while a wait is on: a late beat tells this thread was held up
    QSize streamSize;
    QImage frame;
    QColor background{0x33, 0x33, 0x33};
    mutable QMutex frameMutex;
    bool grayscale = false;
    double streamRate = 0;
    Phase phase = Phase::Empty;
    BackEndWays ways;
    bool waysSet = false;
    bool mediaLoaded = false; // the back end has the media; its first frame is on its way
    qint64 pendingPlace = -1; // a seek asked for before the first frame
    bool pendingPlay = false; // and play
    qint64 soughtMs = -1;     // while a seek waits for its frame
    int soughtFrame = -1;     // the index of that frame; -1 while the rate is not known
    qint64 nextSoughtMs = -1; // a seek asked for meanwhile, made once that frame is shown
    int framesAsked = 0;      // how often the back end was asked for the frame awaited
    qint64 askedAtMs = 0;     // when the back end was last asked for it, on the monotonic clock
    int patienceMs;           // how long the back end may show nothing before it is asked again
    quint64 waits = 0;        // counts the waits armed: a wait-over queued for an earlier one is stale
    qint64 waitBeganMs = 0;   // when the wait under way began
    qint64 signOfLifeMs = 0;  // the last ask or frame of that wait
    qint64 lastBeatMs = 0;    // the pulse's last beat
    bool heldUp = false;      // this thread was held up since the last ask or frame
    std::mutex handOverMutex; // guards the frames handed over by the back end's thread
    std::vector<HandedOverFrame> framesHandedOver;
    bool finishOnRest = false; // the seek awaited ends the play: the video is finished once there
    bool playOnRest = false;   // the seek awaited starts play again from the start once there
    bool atEnd = false;        // resting at the end of play: play starts again from the start
    int shownFrame = -1;       // the index of the frame on screen; -1 when not known
    qint64 shownFrameMs = -1;  // and its place
    qint64 firstStampUs = 0;   // the first frame's time stamp, where the frames' places count from
    qint64 originUs = 0;       // where the back end places the first frame
    qint64 startUs = 0;        // where the back end's time line stood at the load, before any play
    quint64 rests = 0;         // counts the rests, so that a rest told later is told only while it holds
    bool controlEnabled = true;
    QRect fitted;
    ConnectionHelper connections;
};

} // namespace ZCV
