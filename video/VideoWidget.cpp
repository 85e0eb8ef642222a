/*
 * Shows the picture of one video source (a camera, a grabbed screen or a virtual player) and
 * records it. Selecting a source tears down the running chain (sink, preview widget, capture
 * session, recorder) and builds a new one. A watchdog ticking in its own thread queues checkSource
 * into this thread, which selects the source again whenever it no longer runs. Frames reach
 * showFrame from the sink through a queued connection and feed the OpenCV-based VideoRecorder
 * while it records, the label when rendering in software, and fetchFrame when asked. A recorder
 * still finishing a file when its chain goes is kept in finishingRecorders until it has told its
 * outcome; camerasInUse maps each device id to the uuid of the view that holds it.
 */
#include "VideoWidget.h"

#include "CameraFormatSelector.h"
#include "Clock.h"
#include "GlobalConsole.h"
#include "MediaPermissions.h"
#include "MyVideoSink.h"
#include "ScreenGrabber.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "UIHelper.h"
#include "VideoRecorder.h"
#include "VirtualCameraDevice.h"
#include "VirtualMediaPlayer.h"
#include "ZBackgroundThread.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// Rate handed to the recorder for screen and virtual sources, which have no camera format to read
// a rate from.
constexpr double rateWithoutCamera = 24;
// A camera rate at or below this is raised to it for the recorder: a format whose maxFrameRate is
// 5 records at 10 fps, one at 30 records at 30.
constexpr double slowestRecordingRate = 10;
// How long a stop waits at most for the platform recorder to finish its file.
constexpr int platformStopLimitMs = 10000;
// How long a recorder's finishing thread may take from its last outcome to its end: far more
// than it takes.
constexpr int outcomeToEndMs = 1000;
// A screen's source name is this prefix followed by its 1-based number in
// QGuiApplication::screens(), so the second screen is "scr2".
const QString screenPrefix = QStringLiteral("scr");

// Writes to the shared console; a type such as "Error" marks the item's kind.
void console(const QString& text, const QString& type = QString())
{
    GlobalConsole::writeItem(text, type);
}

// The last H.264 codec the platform encodes; the audio codec: AAC, else MP3, else the first.
QMediaFormat chooseMediaFormat()
{
    // Starting unspecified lets the platform report every codec it can encode; each H.264 match
    // overwrites the previous one, so the last one listed wins.
    QMediaFormat format(QMediaFormat::UnspecifiedFormat);
    for (const QMediaFormat::VideoCodec codec : format.supportedVideoCodecs(QMediaFormat::Encode)) {
        qDebug() << "Available codec" << QMediaFormat::videoCodecDescription(codec) << int(codec);
        if (QMediaFormat::videoCodecDescription(codec).contains(QLatin1String("H.264")))
            format.setVideoCodec(codec);
    }
    qDebug() << "Default codec" << format.videoCodec();
    const QList<QMediaFormat::AudioCodec> audioCodecs = format.supportedAudioCodecs(QMediaFormat::Encode);
    // AAC overwrites any earlier pick, while MP3 is taken only while nothing is chosen: with MP3
    // then AAC listed the result is AAC, and with AAC then MP3 it stays AAC.
    for (const QMediaFormat::AudioCodec codec : audioCodecs) {
        const QString description = QMediaFormat::audioCodecDescription(codec);
        if (description.contains(QLatin1String("AAC"))
            || (description.contains(QLatin1String("MP3"))
                && format.audioCodec() == QMediaFormat::AudioCodec::Unspecified))
            format.setAudioCodec(codec);
    }
    // Neither AAC nor MP3 was found: the first audio codec is used; with no audio codec at all the
    // format stays unspecified.
    if (format.audioCodec() == QMediaFormat::AudioCodec::Unspecified && !audioCodecs.isEmpty())
        format.setAudioCodec(audioCodecs.first());
    return format;
}

// Console text of a camera format, such as "1280x720 5-30 fps 13"; the last number is the pixel
// format enum printed as an integer.
QString formatText(const QCameraFormat& format)
{
    return QStringLiteral("%1x%2 %3-%4 fps %5")
        .arg(format.resolution().width())
        .arg(format.resolution().height())
        .arg(QString::number(format.minFrameRate(), 'g', 6), QString::number(format.maxFrameRate(), 'g', 6))
        .arg(int(format.pixelFormat()));
}

QString defaultRecordPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QLatin1Char('/')
           + TextHelper::DateTimeFileString(QDateTime(), true) + QStringLiteral(".mp4");
}
} // namespace

void VideoWidget::setAllowVirtual(bool allow)
{
    allowVirtual = allow;
}

bool VideoWidget::allowsVirtual()
{
    return allowVirtual;
}

// Matched by prefix, so selectCam and sourceRunning treat any name beginning with
// virtualAnimationName as a virtual source.
bool VideoWidget::isVirtualName(const QString& name)
{
    return name.startsWith(virtualAnimationName);
}

VideoWidget::VideoWidget(QWidget* parent)
    : QWidget(parent)
{
    setUp();
}

VideoWidget::VideoWidget(const QString& name, QSize resolution, bool microphone, QWidget* parent)
    : QWidget(parent)
    , wantedResolution(resolution)
    , cameraName(name)
    , useMicrophone(microphone)
{
    setUp();
}

VideoWidget::~VideoWidget()
{
    // Set first so that a watchdog check, selectCam or startRecord reached during teardown does
    // nothing.
    closing = true;
    // Stopped before its connection is cut: no tick may be on its way while it is.
    watchdog.reset();
    watchdogConnections.clear();
    // Closes the camera and stops any recording; a recorder still finishing is moved into
    // finishingRecorders by letRecorderFinish.
    teardownChain(true);
    // The videos still being finished are waited for: the program must not end before them.
    finishingRecorders.clear();
    // Deleted only here and in releaseSource; teardownChain just detaches the grabber.
    delete grabber;
}

void VideoWidget::setUp()
{
    // Marks this view as the owner of the devices it registers in camerasInUse.
    uuid = QUuid::createUuid().toString();
    UIHelper::ChangeBackground(this, QColor(0x33, 0x33, 0x33));
    pictureContainer = new QWidget(this);
    // Three labels are stacked in the container, and none takes mouse events, so a right click
    // still reaches this widget's context menu; the underlay and overlay stay hidden until given
    // an image.
    for (QLabel** label : {&pictureLabel, &underlayLabel, &overlayLabel}) {
        *label = new QLabel(pictureContainer);
        (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
        pictureStack << *label;
    }
    underlayLabel->hide();
    overlayLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureContainer);
    setContentsMargins(0, 0, 0, 0);

    // Ticks call checkSource periodically, so a camera that stops or fails is selected again
    // without user action.
    watchdog = std::make_unique<ZBackgroundThread>(watchdogIntervalMs, true);
    // Queued into this thread: the check touches the camera, the session and the widgets.
    watchdogConnections << connect(watchdog.get(), &ZBackgroundThread::doWork, this, &VideoWidget::checkSource,
                                   Qt::QueuedConnection);
    watchdog->startWorking();

    // The menu comes from customContextMenuRequested, handled by showSourceMenu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &VideoWidget::showSourceMenu);
    reportPermissions();
}

// Only reports the permission state on the console; nothing here asks for a permission.
void VideoWidget::reportPermissions()
{
    const auto report = [](MediaPermissions::Kind kind, const QString& device) {
        const MediaPermissions::Status status = MediaPermissions::check(kind);
        if (status == MediaPermissions::Status::Granted)
            console(QStringLiteral("<span style=\"color:#0CF\">%1 permission already granted</span>").arg(device));
        else
            console(QStringLiteral("<span style=\"color:#C30\">%1 permission not granted: %2</span>")
                        .arg(device, MediaPermissions::statusName(status)));
    };
    report(MediaPermissions::Kind::Camera, QStringLiteral("Camera"));
    if (useMicrophone)
        report(MediaPermissions::Kind::Microphone, QStringLiteral("Microphone"));
}

void VideoWidget::setFetchFrames(bool fetch)
{
    fetchFrames = fetch;
}

void VideoWidget::setGrayscale(bool grey)
{
    grayscale = grey;
}

void VideoWidget::setSoftwareRendering(bool software)
{
    softwareRendering = software;
}

void VideoWidget::setAllowScreenCapture(bool allow)
{
    allowScreenCapture = allow;
}

void VideoWidget::setWatchdogInterval(unsigned int ms)
{
    watchdog->setSleep(ms);
}

void VideoWidget::setClock(const Clock* newClock)
{
    clock = newClock;
}

void VideoWidget::setSpaceReader(StorageSpace::Reader reader)
{
    spaceReader = std::move(reader);
    if (openCvRecorder)
        openCvRecorder->setSpaceReader(spaceReader);
}

QCameraDevice VideoWidget::cameraDevice() const
{
    return currentDevice;
}

QSize VideoWidget::frameSize() const
{
    return shownFrameSize;
}

QString VideoWidget::getCameraName() const
{
    return cameraName;
}

bool VideoWidget::getIsRecording() const
{
    return isRecording;
}

QString VideoWidget::getRecordPath() const
{
    return recordPath;
}

// Collects the destinations from the live recorder and from every recorder still finishing a file
// from an earlier chain.
QStringList VideoWidget::unfinishedRecordings() const
{
    QStringList destinations = openCvRecorder ? openCvRecorder->unfinishedDestinations() : QStringList();
    for (const std::unique_ptr<VideoRecorder>& recorder : finishingRecorders)
        destinations << recorder->unfinishedDestinations();
    // The platform recorder writes the destination itself and is recording until it has finished.
    if (mediaRecorder && mediaRecorder->recorderState() != QMediaRecorder::StoppedState)
        destinations << recordPath;
    return destinations;
}

VirtualMediaPlayer* VideoWidget::virtualPlayer() const
{
    return virtualSource;
}

ScreenGrabber* VideoWidget::screenGrabber() const
{
    return grabber;
}

QMenu* VideoWidget::createSourceMenu()
{
    auto* menu = new QMenu(this);
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    // With no camera and no screen capture only a disabled line is shown, though the virtual
    // entries may still be added below.
    if (cameras.isEmpty() && !allowScreenCapture) {
        menu->addAction(tr("No available cameras"))->setEnabled(false);
    } else {
        // The empty entry is checked while nothing runs; picking it sets an empty name, after
        // which selectCam opens a camera only if preferredCameras lists any.
        addEntry(menu, EntryKind::None, QString(), tr("Не выбрано"), !hasSource());
        menu->addSeparator();
        addCameraEntries(menu, cameras);
        addScreenEntries(menu);
    }
    // The microphone entry only names the input the session records from: it is checked and
    // disabled.
    if (useMicrophone && captureSession && captureSession->audioInput()) {
        addSection(menu, QCoreApplication::translate("Generic", "Microphones"));
        QAction* microphone = menu->addAction(captureSession->audioInput()->device().description());
        microphone->setCheckable(true);
        microphone->setChecked(true);
        microphone->setEnabled(false);
    }
    // The animation entry counts as checked whenever a virtual player runs under any name other
    // than the clip's.
    if (allowVirtual) {
        const bool virtualRuns = virtualSource && virtualSource->isPlaying();
        addEntry(menu, EntryKind::Virtual, virtualAnimationName, QStringLiteral("Virt"),
                 virtualRuns && cameraName != virtualClipName);
        addEntry(menu, EntryKind::Virtual, virtualClipName, tr("Virtual chamber video"),
                 virtualRuns && cameraName == virtualClipName);
    }
    return menu;
}

void VideoWidget::addCameraEntries(QMenu* menu, const QList<QCameraDevice>& cameras)
{
    if (!cameras.isEmpty())
        addSection(menu, QCoreApplication::translate("Generic", "Video cameras"));
    for (const QCameraDevice& device : cameras)
        addEntry(menu, EntryKind::Camera, QString::fromUtf8(device.id()), device.description(),
                 !currentDevice.isNull() && device.id() == currentDevice.id());
}

void VideoWidget::addScreenEntries(QMenu* menu)
{
    // Screens are listed only when capture is allowed; entry ids carry the 1-based number, while
    // the checked state compares the grabber's 0-based index.
    const QList<QScreen*> screens = allowScreenCapture ? QGuiApplication::screens() : QList<QScreen*>();
    if (!screens.isEmpty())
        addSection(menu, QCoreApplication::translate("Generic", "Screen capture"));
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QSize size = screens[i]->size();
        addEntry(menu, EntryKind::Screen, screenPrefix + QString::number(i + 1),
                 QStringLiteral("%1 %2 (%3x%4)")
                     .arg(QCoreApplication::translate("Generic", "Screen"))
                     .arg(i + 1)
                     .arg(size.width())
                     .arg(size.height()),
                 grabber && grabber->screenIndex() == i);
    }
}

// An id present in camerasInUse is marked "In use" whichever view holds it; the empty entry is not
// marked while a source runs, and a camera entry also shows shownFrameSize once it is known.
void VideoWidget::addEntry(QMenu* menu, EntryKind kind, const QString& id, const QString& text, bool checked)
{
    QString shown = text;
    const bool emptyWhileRunning = kind == EntryKind::None && hasSource();
    if (camerasInUse.contains(id) && !emptyWhileRunning) {
        if (kind == EntryKind::Camera && shownFrameSize.width() > 0)
            shown += QStringLiteral(" (%1x%2)").arg(shownFrameSize.width()).arg(shownFrameSize.height());
        shown += QStringLiteral(" [") + tr("In use") + QStringLiteral("]");
    }
    QAction* action = menu->addAction(shown);
    action->setData(id);
    action->setCheckable(true);
    action->setChecked(checked);
    // The id is captured by value, since the action outlives this call and picks its source only
    // when triggered.
    connect(action, &QAction::triggered, this, [this, id] { pickSource(id); });
}

void VideoWidget::addSection(QMenu* menu, const QString& title)
{
    menu->addSeparator();
    menu->addAction(QStringLiteral("# ") + title + QLatin1Char(':'))->setEnabled(false);
}

void VideoWidget::showSourceMenu(const QPoint& position)
{
    QMenu* menu = createSourceMenu();
    StyleHelper::ShowIconsInMenu(menu);
    menu->exec(mapToGlobal(position));
    // Deleted later, after exec has returned and any triggered pick has run.
    menu->deleteLater();
}

// A pick replaces this view's own registrations only: the cameras other views run stay theirs,
// so a later automatic pick cannot open one of them a second time.
void VideoWidget::pickSource(const QString& id)
{
    // With autoPick cleared, an empty pick no longer lets selectCam open whichever camera is free.
    autoPick = false;
    cameraName = id;
    // Drops every id this view held, so that only the new pick is registered to it.
    camerasInUse.removeIf([this](const auto& entry) { return entry.value() == uuid; });
    camerasInUse.insert(id, uuid);
    selectCam();
    watchdog->restart();
    emit cameraChanged();
}

bool VideoWidget::hasSource() const
{
    return camera || (grabber && grabber->isActive()) || (virtualSource && virtualSource->isPlaying());
}

// A camera counts only while it is active and has no error, and a grabber only while active; with
// neither, a virtual name counts only if virtual sources are allowed and the player plays. A false
// result makes checkSource select again.
bool VideoWidget::sourceRunning() const
{
    if (camera)
        return camera->isActive() && camera->error() == QCamera::NoError;
    if (grabber)
        return grabber->isActive();
    return isVirtualName(cameraName) && allowVirtual && virtualSource && virtualSource->isPlaying();
}

void VideoWidget::checkSource()
{
    // A running source is left alone; otherwise selectCam releases the whole chain and builds it
    // anew.
    if (closing || sourceRunning())
        return;
    if (camera)
        qDebug() << "Existing camera error" << camera->error();
    selectCam();
}

// Releases whatever ran, then chooses by cameraName: a screen by prefix, a virtual player by name,
// or a camera by name, by id, by preferred descriptions or, with autoPick, any free one.
void VideoWidget::selectCam()
{
    if (closing)
        return;
    releaseSource();
    if (cameraName.startsWith(screenPrefix)) {
        if (chooseScreen()) {
            recreate();
            announceSelection(cameraName, cameraName);
        }
    } else if (isVirtualName(cameraName)) {
        qDebug() << "Use virtual" << cameraName;
        if (allowVirtual) {
            chooseVirtualPlayer();
            recreateVirtual();
            announceSelection(cameraName, cameraName);
        }
    } else if (!cameraName.isEmpty() || !preferredCameras.isEmpty() || autoPick) {
        qDebug() << "Camera managed" << cameraName << autoPick << preferredCameras.size();
        if (chooseCamera()) {
            // Registered before the chain is built, so another view choosing a camera skips this
            // device.
            camerasInUse.insert(QString::fromUtf8(currentDevice.id()), uuid);
            recreate();
            qDebug() << "Camera should be selected" << currentDevice.description() << currentDevice.id();
            announceSelection(currentDevice.description(), QString::fromUtf8(currentDevice.id()));
        }
    }
}

void VideoWidget::releaseSource()
{
    teardownChain(true);
    // The grabber is deleted here, so chooseScreen can create a fresh one for the new pick.
    delete grabber;
    grabber = nullptr;
    currentDevice = QCameraDevice();
    shownFrameSize = QSize();
    layoutPicture();
    drawPlaceholder();
}

bool VideoWidget::chooseScreen()
{
    qDebug() << "Use screen" << cameraName;
    if (!ScreenGrabber::isAvailable()) {
        console(QStringLiteral("Screen capture is not available on this desktop (%1).")
                    .arg(QGuiApplication::platformName()),
                QStringLiteral("Error"));
        return false;
    }
    bool numbered = false;
    // "scr2" gives 2 and grabber index 1; a name that is not a number, or a number past the
    // screens, makes the pick fail with no source.
    const int number = cameraName.mid(screenPrefix.size()).toInt(&numbered);
    if (!numbered || number < 1 || number > QGuiApplication::screens().size())
        return false;
    grabber = new ScreenGrabber(number - 1, this);
    return true;
}

void VideoWidget::chooseVirtualPlayer()
{
    const bool wantsClip = cameraName == virtualClipName;
    // The current player is kept when it is already of the wanted kind (a VirtualCameraDevice for
    // the clip, a plain player otherwise); otherwise it is replaced.
    if (virtualSource && wantsClip == bool(qobject_cast<VirtualCameraDevice*>(virtualSource)))
        return;
    delete virtualSource;
    if (wantsClip) {
        auto* device = new VirtualCameraDevice(this);
        device->open(VirtualCameraDevice::defaultClipPath());
        virtualSource = device;
    } else {
        virtualSource = new VirtualMediaPlayer(this);
    }
}

// With a name, a device matches by description or id; without one, by a case-insensitive
// description in preferredCameras, or any device when there are none. The first free match in
// QMediaDevices order wins.
bool VideoWidget::chooseCamera()
{
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        const bool wanted =
            cameraName.isEmpty()
                ? preferredCameras.isEmpty() || preferredCameras.contains(device.description(), Qt::CaseInsensitive)
                : device.description() == cameraName || QString::fromUtf8(device.id()) == cameraName;
        if (wanted && isFree(device)) {
            currentDevice = device;
            // Only a pick of any camera fixes the name to the device's id, so later rebuilds
            // reopen that device; a preference pick keeps matching by description.
            if (cameraName.isEmpty() && preferredCameras.isEmpty())
                cameraName = QString::fromUtf8(device.id());
            return true;
        }
    }
    return false;
}

bool VideoWidget::isFree(const QCameraDevice& device) const
{
    const QString id = QString::fromUtf8(device.id());
    // Free when no view holds the id, or when this view holds it itself.
    return !camerasInUse.contains(id) || camerasInUse.value(id) == uuid;
}

void VideoWidget::announceSelection(const QString& name, const QString& id)
{
    emit cameraSelected(name, id);
    emit cameraChanged();
}

// Builds the chain for currentDevice or, without one, for the grabber, which records through the
// OpenCV recorder at rateWithoutCamera.
void VideoWidget::recreate()
{
    teardownChain(false);
    if (currentDevice.isNull() && !grabber)
        return;
    buildSink();
    if (!currentDevice.isNull()) {
        buildCameraChain();
        return;
    }
    grabber->setVideoSink(sink);
    buildOpenCvRecorder(rateWithoutCamera);
    grabber->setActive(true);
}

void VideoWidget::recreateVirtual()
{
    qDebug() << "RECREATE VIRTUAL";
    // The previous chain goes first; the virtual player itself is kept and only attached to the
    // new sink.
    teardownChain(false);
    if (!virtualSource)
        return;
    buildSink();
    buildOpenCvRecorder(rateWithoutCamera);
    virtualSource->setVideoSink(sink);
    virtualSource->pushNextFrame();
    virtualSource->play();
}

void VideoWidget::stopCamera(bool close)
{
    teardownChain(close);
    emit cameraChanged();
}

void VideoWidget::stopCamera()
{
    stopCamera(false);
}

// Everything built for the running source goes; the recording in progress is finished first.
void VideoWidget::teardownChain(bool close)
{
    // Stopped first, while the recorder and session still exist, so the file is finished from the
    // frames already taken.
    stopRecord();
    // Cuts the old chain's queued connections; showFrame also checks the sender, for frames
    // already in the queue.
    sessionConnections.clear();
    detachSources(close);
    if (sink) {
        if (captureSession)
            captureSession->setVideoSink(nullptr);
        sink->setPreviewSink(nullptr);
        // Removed from the session and the preview before it goes; the camera and platform
        // recorder are its children and go with it.
        sink->deleteLater();
        sink = nullptr;
    }
    if (qtVideoWidget) {
        pictureStack.removeAll(qtVideoWidget);
        qtVideoWidget->hide();
        qtVideoWidget->deleteLater();
        qtVideoWidget = nullptr;
    }
    if (captureSession) {
        captureSession->deleteLater();
        captureSession = nullptr;
    }
    // Last, because stopRecord above has already asked the recorder to stop; all that remains is
    // its finishing.
    letRecorderFinish();
    // Cleared so a start on the next chain waits for that chain's first frame.
    deliveredFrameSize = QSize();
}

// A recorder whose video is still being finished goes on in its own threads, its outcome still
// told, and goes once it has told it; waiting for it here would hold the interface.
void VideoWidget::letRecorderFinish()
{
    // waitUntilFinished(0) checks without waiting: a recorder with nothing left to finish is
    // destroyed at once.
    if (!openCvRecorder || openCvRecorder->waitUntilFinished(0)) {
        openCvRecorder.reset();
        return;
    }
    VideoRecorder* recorder = openCvRecorder.get();
    finishingRecorders.push_back(std::move(openCvRecorder));
    const auto dropOnceDone = [this, recorder] { dropFinishedRecorder(recorder); };
    connect(recorder, &VideoRecorder::recordFinished, this, dropOnceDone, Qt::QueuedConnection);
    connect(recorder, &VideoRecorder::recordFailed, this, dropOnceDone, Qt::QueuedConnection);
    // Its last outcome may have come before the connections.
    dropFinishedRecorder(recorder);
}

// Its thread ends right after its last outcome; one with another recording to finish stays.
void VideoWidget::dropFinishedRecorder(const VideoRecorder* recorder)
{
    // Only this recorder is erased, and only if its finishing ends within outcomeToEndMs; one with
    // another recording still to finish stays until its next outcome calls this again.
    std::erase_if(finishingRecorders, [recorder](const std::unique_ptr<VideoRecorder>& held) {
        return held.get() == recorder && held->waitUntilFinished(outcomeToEndMs);
    });
}

// The sources stay for the next chain; they only stop delivering.
void VideoWidget::detachSources(bool close)
{
    if (virtualSource) {
        virtualSource->stop();
        virtualSource->setVideoSink(nullptr);
    }
    if (grabber) {
        grabber->setActive(false);
        grabber->setVideoSink(nullptr);
    }
    if (camera) {
        // The registration goes even when the device stays active for the next chain.
        camerasInUse.remove(QString::fromUtf8(currentDevice.id()));
        if (close)
            camera->setActive(false);
    }
    // Both are children of the sink and go with it.
    camera = nullptr;
    mediaRecorder = nullptr;
}

void VideoWidget::buildSink()
{
    // Without software rendering the frames are shown by a QVideoWidget fed through the sink's
    // preview; with it, showFrame paints them into the label.
    sink = new MyVideoSink(this);
    if (!softwareRendering) {
        qtVideoWidget = new QVideoWidget(pictureContainer);
        sink->setPreviewSink(qtVideoWidget->videoSink());
        pictureStack << qtVideoWidget;
        qtVideoWidget->show();
        layoutPicture();
    }
    // Queued into this thread, where showFrame touches the widgets and the recorder.
    sessionConnections << connect(sink, &MyVideoSink::newImage, this, &VideoWidget::showFrame, Qt::QueuedConnection);
}

void VideoWidget::buildCameraChain()
{
    // Parented to the sink, so the sink's deletion in teardownChain takes the camera with it.
    camera = new QCamera(currentDevice, sink);
    sessionConnections << connect(camera, &QCamera::errorChanged, this, &VideoWidget::onCameraError,
                                  Qt::QueuedConnection);
    const QList<QCameraFormat> formats = currentDevice.videoFormats();
    qDebug() << "ALL FORMATS FOR" << currentDevice.description();
    QList<CameraFormatOffer> offers;
    for (const QCameraFormat& format : formats) {
        qDebug() << "AVAILABLE CAM res" << formatText(format);
        offers << CameraFormatOffer::of(format);
    }
    // The selector returns an index into formats; a negative result keeps the camera's own format.
    const int chosen = CameraFormatSelector::choose(offers, wantedResolution);
    if (chosen >= 0)
        camera->setCameraFormat(formats[chosen]);
    else
        qDebug() << "SEL!" << formatText(camera->cameraFormat());
    const QCameraFormat format = camera->cameraFormat();
    console(QStringLiteral("SELECTED CAMERA RESOLUTION: %1x%2")
                .arg(format.resolution().width())
                .arg(format.resolution().height()));
    console(QStringLiteral("SELECTED CAMERA FPS: %1-%2")
                .arg(QString::number(format.minFrameRate(), 'g', 6), QString::number(format.maxFrameRate(), 'g', 6)));

    captureSession = new QMediaCaptureSession(this);
    captureSession->setCamera(camera);
    captureSession->setVideoSink(sink);
    // One recorder per chain: the OpenCV one at the camera's highest rate, raised to at least
    // slowestRecordingRate, or the platform one.
    if (useOpenCvRecorder)
        buildOpenCvRecorder(format.maxFrameRate());
    else
        buildMediaRecorder();
    attachMicrophone();
    camera->setActive(true);
}

void VideoWidget::buildMediaRecorder()
{
    mediaRecorder = new QMediaRecorder(sink);
    captureSession->setRecorder(mediaRecorder);
    sessionConnections << connect(mediaRecorder, &QMediaRecorder::durationChanged, this,
                                  &VideoWidget::recordDurationChanged, Qt::QueuedConnection);
    sessionConnections << connect(
        mediaRecorder, &QMediaRecorder::recorderStateChanged, this,
        [this, recorder = mediaRecorder](QMediaRecorder::RecorderState state) {
            // A stop reports the file only when no error came during this recording; the captured
            // pointer is this chain's recorder.
            if (state == QMediaRecorder::StoppedState && recorder && !platformRecordingFailed)
                emit recordStopped(recorder->actualLocation().toLocalFile());
        },
        Qt::QueuedConnection);
    // The platform recorder says no more precisely when its first frame is taken.
    sessionConnections << connect(mediaRecorder, &QMediaRecorder::recorderStateChanged, this,
                                  [this](QMediaRecorder::RecorderState state) {
                                      if (state == QMediaRecorder::RecordingState)
                                          announceRecordingBegan();
                                  });
    sessionConnections << connect(
        mediaRecorder, &QMediaRecorder::errorOccurred, this,
        [this](QMediaRecorder::Error error, const QString& text) {
            qDebug() << "MEDIA ERROR" << text << error;
            // The file it leaves is not the run's video: the stop that follows is no success.
            platformRecordingFailed = true;
            reportRecordFailure(recordPath, text);
        },
        Qt::QueuedConnection);
    // Set once per chain, before any recording starts.
    mediaRecorder->setMediaFormat(chooseMediaFormat());
}

void VideoWidget::buildOpenCvRecorder(double frameRate)
{
    // A 5 fps source gives a 10 fps recorder; a 30 fps one stays at 30.
    openCvRecorder =
        std::make_unique<VideoRecorder>(QString(), frameRate > slowestRecordingRate ? frameRate : slowestRecordingRate);
    // Set before any start, since the recorder reads its clock and space reader for the recordings
    // to come.
    if (clock)
        openCvRecorder->setClock(clock);
    if (spaceReader)
        openCvRecorder->setSpaceReader(spaceReader);
    VideoRecorder* recorder = openCvRecorder.get();
    sessionConnections << connect(recorder, &VideoRecorder::durationMsChanged, this,
                                  &VideoWidget::recordDurationChanged, Qt::QueuedConnection);
    sessionConnections << connect(recorder, &VideoRecorder::recordStarted, this, &VideoWidget::recordingFileOpened,
                                  Qt::QueuedConnection);
    // Kept while it finishes a video after its chain went, and cut when it goes.
    connect(
        recorder, &VideoRecorder::recordFinished, this, [this](const QString& file) { emit recordStopped(file); },
        Qt::QueuedConnection);
    // The recorder has named the failure on the console already.
    connect(recorder, &VideoRecorder::recordFailed, this, &VideoWidget::recordFailed, Qt::QueuedConnection);
}

void VideoWidget::announceRecordingBegan()
{
    // The wall time of the injected clock, or of the system clock when none is set.
    emit recordingBegan((clock ? clock : Clock::system())->wallMs());
}

void VideoWidget::attachMicrophone()
{
    if (!useMicrophone)
        return;
    // With no audio input nothing is attached; otherwise the default input is used, or the first
    // one when there is no default.
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty())
        return;
    const QAudioDevice preferred = QMediaDevices::defaultAudioInput();
    captureSession->setAudioInput(new QAudioInput(preferred.isNull() ? inputs.first() : preferred, captureSession));
}

// The chain is taken down without switching the camera off; the watchdog builds it again.
void VideoWidget::onCameraError()
{
    // An error arriving after the chain went is ignored.
    if (!camera)
        return;
    qDebug() << "Error" << camera->error();
    console(QStringLiteral("Camera \"%1\": %2")
                .arg(currentDevice.description().toHtmlEscaped(), camera->errorString().toHtmlEscaped()),
            QStringLiteral("Error"));
    // The device stays active while the chain goes; the next watchdog tick finds no running source
    // and selects again.
    stopCamera(false);
}

void VideoWidget::startRecord(const QString& path, QMediaRecorder::Quality quality)
{
    // A second start while recording, or any start while closing, is ignored.
    if (isRecording || closing)
        return;
    recordPath = path.isEmpty() ? defaultRecordPath() : path;
    // A hidden view shows no frame but is still delivered them: their size is what counts.
    if (!deliveredFrameSize.isValid()) {
        // Told as a failure, without touching a recorder, so the caller hears about it through
        // recordFailed.
        reportRecordFailure(recordPath, QStringLiteral("no picture has arrived from the camera yet"));
        return;
    }
    if (openCvRecorder) {
        qDebug() << "START OPENCV RECORD";
        // Its first frame is due the moment it is asked for, however late its writer opens on a
        // busy machine: the video begins now.
        announceRecordingBegan();
        openCvRecorder->startRecord(recordPath);
    } else if (!startPlatformRecording(recordPath, quality)) {
        return;
    }
    // Counts as recording once a recorder was asked to start; a platform recording may still fail
    // later and report through errorOccurred.
    isRecording = true;
    emit recordStarted(recordPath);
}

void VideoWidget::startRecord(const QString& path)
{
    startRecord(path, QMediaRecorder::LowQuality);
}

void VideoWidget::startRecord()
{
    startRecord(QString(), QMediaRecorder::LowQuality);
}

bool VideoWidget::startPlatformRecording(const QString& path, QMediaRecorder::Quality quality)
{
    if (!mediaRecorder) {
        reportRecordFailure(path, QStringLiteral("the camera has no recorder"));
        return false;
    }
    // Cleared for each recording, so a stop reports the file unless this recording itself failed.
    platformRecordingFailed = false;
    mediaRecorder->setOutputLocation(QUrl::fromLocalFile(path));
    mediaRecorder->setQuality(quality);
    mediaRecorder->setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
    qDebug() << "START REC" << mediaRecorder->videoFrameRate();
    mediaRecorder->record();
    return true;
}

void VideoWidget::stopRecord()
{
    if (!isRecording)
        return;
    // Cleared before anything else, so a stop reached again from the event loop in
    // waitForPlatformRecorder returns at once.
    isRecording = false;
    if (openCvRecorder) {
        // Finished in the recorder's threads; the file arrives through recordStopped.
        openCvRecorder->stopRecord(false);
        return;
    }
    // A platform recorder that is not in the recording state is not waited for.
    if (mediaRecorder && mediaRecorder->recorderState() == QMediaRecorder::RecordingState)
        waitForPlatformRecorder();
}

// Events are handled while the recorder finishes its file, so the chain may be taken down
// meanwhile: the recorder is followed through a guarded pointer, and a second stop does
// nothing because the recording already counts as stopped.
void VideoWidget::waitForPlatformRecorder()
{
    QElapsedTimer timer;
    timer.start();
    const QPointer<QMediaRecorder> recorder = mediaRecorder;
    QEventLoop loop;
    // The loop ends on a state change away from recording, on the recorder's destruction or after
    // platformStopLimitMs, whichever comes first.
    QTimer::singleShot(platformStopLimitMs, &loop, &QEventLoop::quit);
    connect(recorder, &QMediaRecorder::recorderStateChanged, &loop, [&loop](QMediaRecorder::RecorderState state) {
        if (state != QMediaRecorder::RecordingState)
            loop.quit();
    });
    connect(recorder, &QObject::destroyed, &loop, &QEventLoop::quit);
    recorder->stop();
    // A recorder that left the recording state inside stop() is not waited for.
    if (recorder && recorder->recorderState() == QMediaRecorder::RecordingState)
        loop.exec();
    qDebug() << "Waited to stop for" << timer.elapsed() << "ms";
    // Still recording after the limit counts as a failure; nothing more is done to stop it.
    if (recorder && recorder->recorderState() == QMediaRecorder::RecordingState)
        reportRecordFailure(recordPath, QStringLiteral("the camera's recorder did not finish the file in time"));
    else if (recorder)
        qDebug() << "Recorded" << recorder->actualLocation();
}

void VideoWidget::reportRecordFailure(const QString& path, const QString& reason)
{
    console(QStringLiteral("Video recording to \"%1\" failed: %2.").arg(path.toHtmlEscaped(), reason.toHtmlEscaped()),
            QStringLiteral("Error"));
    emit recordFailed(path, reason);
}

void VideoWidget::showFrame(const QImage& frame)
{
    // Frames still queued from a chain taken down meanwhile are dropped.
    if (frame.isNull() || sender() != sink)
        return;
    // Kept even while hidden, because startRecord needs it to know a picture has arrived.
    deliveredFrameSize = frame.size();
    // Fed to the recorder before anything else, whether or not the view is shown.
    if (openCvRecorder && openCvRecorder->getIsRecording())
        recordFrame(frame);
    // Hidden and not fetching: nothing else uses this frame.
    if (!shown && !fetchFrames)
        return;
    // Grey only for showing and fetching; the recorder has already received the colour frame.
    const QImage image = grayscale ? frame.convertToFormat(QImage::Format_Grayscale8) : frame;
    if (shown) {
        if (softwareRendering)
            pictureLabel->setPixmap(QPixmap::fromImage(
                image.scaled(pictureContainer->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
        // A new frame size lays the layers out again, so the overlays stay aligned with the
        // picture.
        if (image.size() != shownFrameSize) {
            shownFrameSize = image.size();
            layoutPicture();
        }
    }
    if (fetchFrames)
        emit fetchFrame(image);
}

// Handed over in the writer's own layout (8-bit BGR), so that the recorder's thread only writes.
void VideoWidget::recordFrame(const QImage& frame)
{
    // Converted to packed 24-bit BGR; the Mat's step is bytesPerLine because QImage rows may be
    // padded.
    const QImage bgr = frame.convertToFormat(QImage::Format_BGR888);
    openCvRecorder->setFrame(
        cv::Mat(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()), size_t(bgr.bytesPerLine())));
}

void VideoWidget::drawOverlay(const QImage& image)
{
    setLayerImage(overlayLabel, image);
}

void VideoWidget::drawUnderlay(const QImage& image)
{
    setLayerImage(underlayLabel, image);
}

void VideoWidget::setLayerImage(QLabel* label, const QImage& image)
{
    // Layers are drawn only with software rendering; a null image hides the layer, and any other
    // is scaled to the container keeping its proportions.
    if (!softwareRendering)
        return;
    if (!image.isNull())
        label->setPixmap(
            QPixmap::fromImage(image.scaled(pictureContainer->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    label->setVisible(!image.isNull());
}

// The layers cover the container; the picture is centred across when the container is wider
// than the frame's proportions.
void VideoWidget::layoutPicture()
{
    // A 640x480 frame (ratio 1.333) in an 800x480 container: 800/480 = 1.667 is wider, so the
    // offset is (800 - 640) / 2 = 80; the QVideoWidget stays at the origin.
    const QSize area = pictureContainer->size();
    int offset = 0;
    if (shownFrameSize.width() > 0 && shownFrameSize.height() > 0 && area.height() > 0) {
        const double ratio = double(shownFrameSize.width()) / shownFrameSize.height();
        // Only a container wider than the frame's proportions moves the layers; a taller one
        // leaves the offset at 0.
        if (double(area.width()) / area.height() > ratio)
            offset = int((area.width() - ratio * area.height()) / 2);
    }
    for (QWidget* layer : std::as_const(pictureStack)) {
        layer->resize(area);
        layer->move(layer == qtVideoWidget ? QPoint(0, 0) : QPoint(offset, 0));
    }
}

void VideoWidget::drawPlaceholder()
{
    static const QBrush hatch(QColor(0x55, 0x55, 0x55), Qt::BDiagPattern);
    // At least 1x1, so a label not yet laid out still gives an image that can be painted.
    QImage image(pictureLabel->size().expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    const QRect area(0, 0, image.width() + 1, image.height() + 1);
    QPainter painter(&image);
    // Shifted one pixel up and left; the rectangle, one pixel larger, still covers every pixel of
    // the image.
    painter.translate(-1, -1);
    painter.fillRect(area, QColor(0x66, 0x66, 0x66));
    painter.fillRect(area, hatch);
    painter.resetTransform();
    painter.setPen(QColor(0xCC, 0xCC, 0xCC));
    QFont font = painter.font();
    font.setPixelSize(placeholderPixelSize);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QString text = tr("Для выбора камеры\nнажмите правой кнопкой мыши\n по этой области");
    // With a source name to wait for, a waiting line is put above the instructions.
    if (!cameraName.isEmpty())
        text = tr("Ожидание камеры") + QStringLiteral("\n\n") + text;
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    pictureLabel->setPixmap(QPixmap::fromImage(image));
}

void VideoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPicture();
    // The placeholder is redrawn at the new size only while no source runs.
    if (!hasSource())
        drawPlaceholder();
}

void VideoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lets showFrame paint and lay out frames; it stops doing so once the widget is hidden.
    shown = true;
}

void VideoWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shown = false;
}
