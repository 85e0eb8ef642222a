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
class QVideoFrame;
class QVideoSink;

namespace ZCV {

// Plays a local video file inside the widget, painted aspect-fitted on a dark background, and
// tells where on screen the video lies (resized) so that overlays can be drawn over it in
// video coordinates. Loading a file or seeking shows the frame there and stays paused until
// play() is asked for; so does a pause, on the frame on screen, and the end of the video, on the
// last frame shown. At rest, the position it tells is the place of the frame on screen: the
// first whole millisecond of that frame's time. A seek shows the frame whose time holds the
// place asked for, the last frame at or past its start; a seek asked for while another waits
// for its frame replaces any other one waiting, so that the latest place wins. A seek, play or
// pause asked for before the video is loaded is carried out once it is.
//
// The stream's size and rate come from the media's metadata when the back end gives them at
// loading (FFmpeg does, GStreamer not always), else from the first decoded frame. Until the
// rate is known, places are taken as they are, not as frames.
class VideoPlayer : public QWidget
{
    Q_OBJECT

public:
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
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    void onBackEndPosition(qint64 ms);
    void onVideoFrame(const QVideoFrame& frame);
    void showFrame(const QVideoFrame& frame);
    void land(int index, qint64 place);
    void startSeek(qint64 place);
    bool isSeeking() const;
    void holdFrameOnScreen();
    void rest(int index, qint64 place);
    qint64 landingPlace(const QVideoFrame& videoFrame, int index) const;
    bool isOfTheFrameHeld(const QVideoFrame& videoFrame, int index) const;
    bool renewSeekCutOffByTheEnd();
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
    QSize streamSize;
    QImage frame;
    QColor background{0x33, 0x33, 0x33};
    mutable QMutex frameMutex;
    bool grayscale = false;
    double streamRate = 0;
    bool pauseOnNextFrame = true;
    qint64 soughtMs = -1;      // while a seek waits for its frame
    qint64 nextSoughtMs = -1;  // a seek asked for meanwhile, made once that frame is shown
    bool holdingFrame = false; // paused on the frame on screen of its own accord
    int shownFrame = -1;       // the index of the frame on screen; -1 when not known
    qint64 shownFrameMs = -1;  // and its place
    bool seekRenewed = false;
    bool controlEnabled = true;
    bool loadAnnounced = false;
    QRect fitted;
    ConnectionHelper connections;
};

} // namespace ZCV
