/*
 * Plays a run's video with a transport bar and draws one overlay over it in step with the frame
 * shown. The player and the overlay container share the top cell of a grid, with the container
 * raised above it; the slider and the button bar sit below. Buttons, slider and keys all lead to
 * seek, which clamps the position, moves the slider, can pause and move the player, and emits
 * posChanged. The player's position reports come back through onPositionChanged, which keeps the
 * slider, the time and the current overlay together. The flags playing, userWantsPlayback and
 * wasPlaying decide when playback resumes, and setDuration puts every new length back to paused at
 * 0.
 */
#include "OverlayedVideoWidget.h"

#include "DirectJumpSlider.h"
#include "RatOverlayWidget.h"
#include "ShadowMapOverlayWidget.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "UIHelper.h"
#include "VideoPlayer.h"
#include "WidgetWithOverlays.h"
#include "ZPushButton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The size overlays assume until the player knows the video's own.
const QSize assumedVideoSize(640, 480);

// QSlider holds an int, so milliseconds are clamped into its range: -5 becomes 0, and anything
// past INT_MAX (about 24.8 days) becomes INT_MAX.
int sliderValue(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, INT_MAX));
}

} // namespace

OverlayedVideoWidget::OverlayedVideoWidget(QWidget* parent)
    : QWidget(parent)
    , overlayContainer(new WidgetWithOverlays(this))
    , player(new ZCV::VideoPlayer(this))
    , playButton(createButton(QStringLiteral(":/icons/play.svg"), QCoreApplication::translate("Generic", "Play")))
    , pauseButton(createButton(QStringLiteral(":/icons/pause.svg"), QCoreApplication::translate("Generic", "Pause")))
    , previousFrameButton(createButton(QStringLiteral(":/icons/chevron-left.svg"),
                                       QCoreApplication::translate("Generic", "Previous frame")))
    , nextFrameButton(createButton(QStringLiteral(":/icons/chevron-right.svg"),
                                   QCoreApplication::translate("Generic", "Next frame")))
    , positionLabel(new QLabel(QStringLiteral("00:00.000")))
    , durationLabel(new QLabel(QStringLiteral("00:00")))
    , slider(new DirectJumpSlider)
{
    // Both stacked layers let mouse events through, so clicks on the picture are not taken by the
    // player or the overlays.
    overlayContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    player->setAttribute(Qt::WA_TransparentForMouseEvents);
    durationLabel->setObjectName(QStringLiteral("subtext"));
    connectTransport();
    connectPlayer();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The player and the overlay container share cell (0, 0); raise() puts the container on top,
    // so the overlays draw over the picture.
    layout->addWidget(player, 0, 0);
    layout->addWidget(overlayContainer, 0, 0);
    overlayContainer->raise();
    layout->addWidget(slider, 1, 0);
    layout->addLayout(createBar(), 2, 0);
    // The picture row takes the spare height, while the slider and the bar keep their own.
    layout->setRowStretch(0, 100);

    // This must come before makeCurrent, because ratOverlay is null until the overlays exist; the
    // Blob overlay is shown first.
    createOverlays();
    StyleHelper::Instance()->setStyledBackground(this, QStringLiteral("--z-bg"), Qt::white);
    makeCurrent(ratOverlay);
    // With duration still 0, both the play and the pause button stay hidden.
    updateButtons();
    updateFrameButtons();
}

OverlayedVideoWidget::~OverlayedVideoWidget()
{
    // This runs before QWidget's destructor deletes the children, so the connections are cleared
    // while the player and the slider still exist.
    connections.clear();
}

QPushButton* OverlayedVideoWidget::createButton(const QString& iconPath, const QString& toolTip)
{
    // The 24-pixel icon sits in a fixed 28-pixel button with no padding and a white tint. The
    // function is static because the constructor's initializer list calls it.
    QPushButton* button = UIHelper::btn(iconPath, QString(), toolTip, QSize(24, 24));
    button->setFixedSize(28, 28);
    StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0 }"));
    return button;
}

void OverlayedVideoWidget::createOverlays()
{
    ratOverlay = new RatOverlayWidget;
    shadowOverlay = new ShadowMapOverlayWidget;
    // Both overlays start hidden, and only makeCurrent shows one. Every setter applies its change
    // to every overlay in overlays, so the overlay shown later already has it.
    for (PlayableOverlay* overlay : std::initializer_list<PlayableOverlay*>{ratOverlay, shadowOverlay}) {
        overlay->hide();
        overlays.append(overlay);
        overlayContainer->addOverlay(overlay);
    }
}

void OverlayedVideoWidget::connectTransport()
{
    connect(playButton, &QPushButton::clicked, this, &OverlayedVideoWidget::onPlayClicked);
    connect(pauseButton, &QPushButton::clicked, this, &OverlayedVideoWidget::onPauseClicked);
    connect(nextFrameButton, &QPushButton::clicked, this, [this] { stepFrames(1); });
    connect(previousFrameButton, &QPushButton::clicked, this, [this] { stepFrames(-1); });
    // The label follows the slider's value, not the player, so it changes while the handle is
    // dragged; 65432 ms is passed as 65.432 seconds.
    connections << connect(slider, &QSlider::valueChanged, positionLabel,
                           [this](int value) { positionLabel->setText(TextHelper::TimeToText(value / 1000.0, true)); });
    connections << connect(slider, &QSlider::sliderReleased, this, &OverlayedVideoWidget::onSliderReleased);
    connections << connect(slider, &DirectJumpSlider::sliderJump, this, &OverlayedVideoWidget::onSliderJump);
    connections << connect(slider, &QSlider::sliderMoved, this, &OverlayedVideoWidget::onSliderMoved);
    connections << connect(slider, &QSlider::actionTriggered, this, &OverlayedVideoWidget::onSliderAction);
}

void OverlayedVideoWidget::connectPlayer()
{
    connections << connect(
        player, &ZCV::VideoPlayer::resized, overlayContainer,
        [this](QRect shown, double, double visibleRatio) {
            // This maps the overlays onto the part of the widget where the picture is actually
            // shown.
            overlayContainer->setVideoMapping(float(visibleRatio), shown.x(), shown.y());
        },
        Qt::QueuedConnection);
    connections << connect(player, &ZCV::VideoPlayer::videoLoaded, this, &OverlayedVideoWidget::onVideoLoaded,
                           Qt::QueuedConnection);
    // Not every back end tells the size at loading; the first frame does.
    connections << connect(player, &ZCV::VideoPlayer::videoSizeChanged, this,
                           &OverlayedVideoWidget::setOverlaysVideoSize, Qt::QueuedConnection);
    // At once, in the player's own call: the slider, the time and the overlay are set with the
    // frame the player is about to paint, so that no paint shows one without the others.
    connections << connect(player, &ZCV::VideoPlayer::positionChanged, this, &OverlayedVideoWidget::onPositionChanged,
                           Qt::DirectConnection);
    // A direct connection, so playing is cleared in the same call that ends the video.
    connections << connect(player, &ZCV::VideoPlayer::videoFinished, this, &OverlayedVideoWidget::onVideoFinished,
                           Qt::DirectConnection);
    // The player's signal is passed on as this widget's own.
    connections << connect(player, &ZCV::VideoPlayer::videoUnplayable, this, &OverlayedVideoWidget::videoUnplayable);
}

QLayout* OverlayedVideoWidget::createBar()
{
    auto* separator = new QLabel(QStringLiteral(" / "));
    separator->setObjectName(QStringLiteral("subtext"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addWidget(playButton);
    bar->addWidget(pauseButton);
    bar->addSpacing(20);
    bar->addWidget(previousFrameButton);
    bar->addWidget(nextFrameButton);
    bar->addStretch(100);
    // The times align to the top of the bar rather than being centred against the 28-pixel
    // buttons.
    for (QLabel* label : {positionLabel, separator, durationLabel})
        bar->addWidget(label, 0, Qt::AlignTop);
    return bar;
}

void OverlayedVideoWidget::loadVideo(const QString& path)
{
    // Until the new video is loaded there is nothing to play or seek.
    setDuration(0);
    player->setSource(path);
    // The overlays use 640×480 until onVideoLoaded or videoSizeChanged gives the real size.
    setOverlaysVideoSize(assumedVideoSize);
}

// A paused player tells no position, so whatever sets what is shown at a position takes the
// overlay to the frame on screen itself.
void OverlayedVideoWidget::setTrackFile(TrackDataFile* file)
{
    for (PlayableOverlay* overlay : std::as_const(overlays))
        overlay->setTrackFile(file);
    syncCurrentOverlay(slider->value());
}

void OverlayedVideoWidget::setLegacyTrackFile(TrackDataFile* file)
{
    for (PlayableOverlay* overlay : std::as_const(overlays))
        overlay->setLegacyTrackFile(file);
    syncCurrentOverlay(slider->value());
}

void OverlayedVideoWidget::setVideoStart(qint64 wallMs)
{
    for (PlayableOverlay* overlay : std::as_const(overlays))
        overlay->setVideoStart(wallMs);
    syncCurrentOverlay(slider->value());
}

void OverlayedVideoWidget::pause()
{
    // userWantsPlayback is kept, so a later setPlaying(true) can resume playback.
    playing = false;
    player->pause();
    updateButtons();
}

void OverlayedVideoWidget::setPlaying(bool play)
{
    // Before any click on play, setPlaying(true) still pauses.
    if (play && userWantsPlayback) {
        playing = true;
        player->play();
    } else {
        playing = false;
        player->pause();
    }
    updateButtons();
}

void OverlayedVideoWidget::seek(qint64 ms, bool seekPlayer)
{
    // With a duration of 10000, a request for -50 gives 0 and 10010 gives 10000.
    const qint64 position = std::clamp<qint64>(ms, 0, duration);
    slider->setValue(sliderValue(position));
    // Without seekPlayer only the slider, the time and the signal move. onPositionChanged uses
    // this form so that the player's own report does not seek the player again.
    if (seekPlayer) {
        playing = false;
        player->pause();
        player->setPosition(position);
    }
    emit posChanged(position);
    updateButtons();
}

void OverlayedVideoWidget::setDuration(qint64 ms)
{
    // Loading the same length twice does not move the position back to 0.
    if (ms == duration)
        return;
    duration = ms;
    slider->setMaximum(sliderValue(ms));
    slider->setEnabled(ms >= 1);
    // The total is rounded up to whole seconds, so 61200 ms shows as 62 s.
    durationLabel->setText(TextHelper::TimeToText(std::ceil(ms / 1000.0), false));
    pause();
    slider->setValue(0);
    // The player is only asked to seek when a video with some length is loaded.
    if (ms >= 1)
        player->setPosition(0);
    syncCurrentOverlay(0);
    emit posChanged(0);
    updateButtons();
}

// By frame number: where a frame's time is not a whole number of milliseconds, a step of
// milliseconds from the place told would skip frames or stay on one.
void OverlayedVideoWidget::stepFrames(int direction)
{
    // Stepping needs a known frame rate; at 0 the buttons do nothing.
    if (player->frameRate() > 0)
        seek(player->placeFramesAway(direction), true);
}

void OverlayedVideoWidget::setFrameSteppingEnabled(bool enabled)
{
    frameSteppingEnabled = enabled;
    updateFrameButtons();
}

void OverlayedVideoWidget::updateFrameButtons()
{
    // The frame buttons appear only when stepping is enabled and a source is set. Previous is
    // disabled at 0, and next once the position reaches the duration.
    const bool visible = frameSteppingEnabled && !player->source().isEmpty();
    previousFrameButton->setVisible(visible);
    nextFrameButton->setVisible(visible);
    if (!visible)
        return;
    previousFrameButton->setEnabled(player->position() != 0);
    nextFrameButton->setEnabled(player->position() < duration);
}

void OverlayedVideoWidget::updateButtons()
{
    // While duration is 0, neither button is visible, so an empty player offers no transport.
    playButton->setVisible(!playing && duration > 0);
    pauseButton->setVisible(playing && duration >= 1);
}

void OverlayedVideoWidget::setOverlayOption(OverlayOptions option)
{
    switch (option) {
    case NoOverlay:
        // The hidden overlay stays current, so syncs still update it and it shows up correct when
        // chosen again.
        currentOverlay->hide();
        break;
    case Track:
        // Track and Shadow share the one shadow overlay and differ only in its view.
        makeCurrent(shadowOverlay);
        shadowOverlay->setView(ShadowMapOverlayWidget::Path);
        break;
    case Blob:
        makeCurrent(ratOverlay);
        break;
    case Shadow:
        makeCurrent(shadowOverlay);
        shadowOverlay->setView(ShadowMapOverlayWidget::HeatMap);
        break;
    // An unknown option changes nothing and skips the resync.
    default:
        return;
    }
    // The overlay now shown starts at the frame on screen, not where it was last left.
    syncCurrentOverlay(slider->value());
}

void OverlayedVideoWidget::makeCurrent(PlayableOverlay* overlay)
{
    // The previous overlay is hidden first, so only one is ever visible.
    if (currentOverlay)
        currentOverlay->hide();
    currentOverlay = overlay;
    currentOverlay->show();
}

void OverlayedVideoWidget::syncCurrentOverlay(qint64 ms)
{
    // Syncing waits until a video with some length is loaded; it is measured against the player's
    // own duration.
    if (currentOverlay && duration >= 1)
        currentOverlay->syncToPosition(ms, player->duration());
}

void OverlayedVideoWidget::setOverlaysVideoSize(QSize size)
{
    // Empty sizes, such as a 0×0 report before the first frame, are ignored, so the overlays keep
    // the last size they had, or the assumed one.
    if (size.isEmpty())
        return;
    for (PlayableOverlay* overlay : std::as_const(overlays))
        overlay->setVideoSize(size);
}

void OverlayedVideoWidget::onPlayClicked()
{
    // userWantsPlayback is only set to true here, which is what lets setPlaying start playback.
    userWantsPlayback = true;
    playing = true;
    player->play();
    updateButtons();
}

void OverlayedVideoWidget::onPauseClicked()
{
    userWantsPlayback = false;
    // Clearing wasPlaying keeps a later resume from restarting playback after the user paused.
    wasPlaying = false;
    pause();
}

void OverlayedVideoWidget::onSliderJump(int position)
{
    // Playback is remembered, then seek leaves the player paused, and playback resumes only if it
    // was on before the jump.
    wasPlaying = playing;
    pause();
    seek(position, true);
    if (wasPlaying)
        setPlaying(true);
}

// The picture follows the handle while it is held, whether the press jumped it there or took it
// up; the player drops the places it has not reached yet for the latest.
void OverlayedVideoWidget::onSliderMoved(int position)
{
    // Only moves of a held handle seek here; keys and the wheel come through onSliderAction.
    if (slider->isSliderDown())
        seek(position, true);
}

// A key seeks as a click does, a step key by one frame at least: a step of the slider can be
// shorter than a frame.
void OverlayedVideoWidget::onSliderAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        // If the step lands on 1001 and the next frame is at 1040, the seek goes to 1040; a page
        // step to 2000 goes to 2000.
        seek(std::max<qint64>(slider->sliderPosition(), player->placeFramesAway(1)), true);
        break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        seek(std::min<qint64>(slider->sliderPosition(), player->placeFramesAway(-1)), true);
        break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        seek(slider->sliderPosition(), true);
        break;
    // Drags (SliderMove) are left to onSliderMoved and onSliderReleased.
    default:
        break;
    }
}

void OverlayedVideoWidget::onSliderReleased()
{
    seek(slider->value(), true);
    // A released handle leaves the video paused at the frame under it.
    pause();
}

void OverlayedVideoWidget::onVideoLoaded()
{
    // The real length resets the widget to paused at 0, then the overlays get the video's size.
    setDuration(player->duration());
    setOverlaysVideoSize(player->videoSize());
    updateFrameButtons();
}

// A held handle stays under the pointer: the frame on screen takes only the overlay along.
void OverlayedVideoWidget::onPositionChanged(qlonglong ms)
{
    if (!slider->isSliderDown())
        seek(ms, false);
    // The overlay follows the player even while the handle is held.
    syncCurrentOverlay(ms);
    updateFrameButtons();
}

void OverlayedVideoWidget::onVideoFinished()
{
    // userWantsPlayback is left alone, so setPlaying(true) can start playback again later.
    playing = false;
    player->pause();
    updateButtons();
}
