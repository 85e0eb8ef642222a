/*
 * Shows a named camera through a 640×480 widget drawn in software and in grey, and re-emits the
 * widget's frame and recording signals as the view's own. Every other method forwards to that
 * widget while it still exists; since the pointer turns null once the widget is destroyed, they
 * then do nothing or return an empty value.
 */
#include "VideoCameraView.h"

VideoCameraView::VideoCameraView(const QString& cameraName, QObject* parent)
    : PanelCameraView(parent)
    , m_widget(new VideoWidget(cameraName, QSize(640, 480), false))
{
    m_widget->setSoftwareRendering(true);
    m_widget->setGrayscale(true);
    connect(m_widget, &VideoWidget::fetchFrame, this, &PanelCameraView::fetchFrame);
    connect(m_widget, &VideoWidget::recordingBegan, this, &PanelCameraView::recordingStarted, Qt::DirectConnection);
    connect(m_widget, &VideoWidget::recordFailed, this, &PanelCameraView::recordingFailed);
    connect(m_widget, &VideoWidget::recordingFileOpened, this, &PanelCameraView::recordingFileOpened);
    // Frames are fetched only after the connections exist, so none is emitted unforwarded.
    m_widget->setFetchFrames(true);
}

// The recording is finished first; the widget goes once its events are through.
VideoCameraView::~VideoCameraView()
{
    // Null when something else has already destroyed the widget.
    if (!m_widget)
        return;
    m_widget->stopRecord();
    m_widget->hide();
    // Taken off its parent, so a parent deleting its children cannot destroy it before the
    // deferred delete.
    m_widget->setParent(nullptr);
    m_widget->deleteLater();
}

QSize VideoCameraView::frameSize() const
{
    return m_widget ? m_widget->frameSize() : QSize();
}

void VideoCameraView::startRecord(const QString& path, QMediaRecorder::Quality quality)
{
    if (m_widget)
        m_widget->startRecord(path, quality);
}

void VideoCameraView::stopRecord()
{
    if (m_widget)
        m_widget->stopRecord();
}

QStringList VideoCameraView::unfinishedRecordings() const
{
    return m_widget ? m_widget->unfinishedRecordings() : QStringList();
}

void VideoCameraView::drawUnderlay(const QImage& image)
{
    if (m_widget)
        m_widget->drawUnderlay(image);
}

void VideoCameraView::drawOverlay(const QImage& image)
{
    if (m_widget)
        m_widget->drawOverlay(image);
}
