#pragma once

#include "ConnectionHelper.h"

#include <QColor>
#include <QImage>
#include <QMediaPlayer>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QTimer;
class QVideoFrame;
class QVideoSink;

namespace ZCV {

// Plays a local video file inside the widget, painted aspect-fitted on a dark background, and
// tells where on screen the video lies (resized) so that overlays can be drawn over it in
// video coordinates. Loading a file or seeking shows the frame there and stays paused until
// play() is asked for; so does a pause, on the frame on screen, and the end of the video, on the
// last frame. Places go by frame: the place of a frame is the first whole millisecond of its
// time, counted from the video's first frame, and it is what the player tells, at rest and in
// play alike, so that the picture and the place told never part. A seek shows the frame whose
// time holds the place asked for, the last frame at or past its start; a seek asked for while
// another waits for its frame replaces any other one waiting, so that the latest place wins. A
// seek, play or pause asked for before the video is loaded is carried out once it is. A video is
// announced loaded with its first frame on screen, and plays to the length known then, however
// long a recording still being written has grown since.
//
// Every wait for a frame is bounded: a frame that does not come is asked for again a few times,
// and then the player rests on the frame on screen and tells its place.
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

signals:
    void positionChanged(qlonglong posMs);
    void durationChanged(qlonglong durationMs);
    void videoFrameRateChanged(double frameRate);
    void videoSizeChanged(QSize videoSize);
    void videoLoaded();
    void videoFinished();
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void resized(QRect rect, double whRatio, double visRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Phase { Empty, Loading, Playing, Seeking, Resting };

    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    // `shownAtMs`: when the back end showed the frame, on the monotonic clock.
    void onVideoFrame(const QVideoFrame& frame, qint64 shownAtMs);
    void onFrameWaitOver();
    void startLoad();
    void takeFirstFrame(const QVideoFrame& videoFrame);
    void announceLoad();
    // False when the frame cannot be read: the frame on screen stays.
    bool showFrame(const QVideoFrame& frame);
    void startSeek(qint64 place);
    void askForTheFrameSought();
    void land(int index, qint64 place);
    void rest(int index, qint64 place);
    void forgetSeek();
    void tellRestLater();
    void finishPlay();
    void restAtTheEnd();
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
    QSize streamSize;
    QImage frame;
    QColor background{0x33, 0x33, 0x33};
    mutable QMutex frameMutex;
    bool grayscale = false;
    double streamRate = 0;
    Phase phase = Phase::Empty;
    BackEndWays ways;
    bool waysSet = false;
    bool mediaLoaded = false;  // the back end has the media; its first frame is on its way
    qint64 pendingPlace = -1;  // a seek asked for before the first frame
    bool pendingPlay = false;  // and play
    qint64 soughtMs = -1;      // while a seek waits for its frame
    int soughtFrame = -1;      // the index of that frame; -1 while the rate is not known
    qint64 nextSoughtMs = -1;  // a seek asked for meanwhile, made once that frame is shown
    int framesAsked = 0;       // how often the back end was asked for the frame awaited
    qint64 askedAtMs = 0;      // when the back end was first asked for it, on the monotonic clock
    bool finishOnRest = false; // the seek awaited ends the play: the video is finished once there
    bool playOnRest = false;   // the seek awaited starts play again from the start once there
    bool atEnd = false;        // resting at the end of play: play starts again from the start
    int shownFrame = -1;       // the index of the frame on screen; -1 when not known
    qint64 shownFrameMs = -1;  // and its place
    qint64 firstStampUs = 0;   // the first frame's time stamp, where the frames' places count from
    qint64 originUs = 0;       // where the back end places the first frame
    quint64 rests = 0;         // counts the rests, so that a rest told later is told only while it holds
    bool controlEnabled = true;
    QRect fitted;
    ConnectionHelper connections;
};

} // namespace ZCV
