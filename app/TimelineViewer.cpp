/*
 * Draws an experiment's stimulation along time, in one of two modes. While a scenario is set, its
 * steps are laid out as labelled bars per channel and the log data is not drawn. Otherwise the
 * stimulus events parsed from a run's log are drawn as bars, with a fourth row for the startle
 * curve and reactions when a curve was given. Each paint derives a Geometry from the widget size
 * and total duration, draws the second grid, then draws the bars of the active mode. Setters only
 * store their data and call update(), so they may come in any order.
 */
#include "TimelineViewer.h"

#include "DashedPens.h"
#include "ExperimentScenario.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Log times beyond this (about 285 000 years in ms) are not times of a run; refusing them keeps
// the duration's arithmetic exact and the grid's loop finite.
constexpr qint64 MaxLogTimeMs = qint64(1) << 53;

// Ties a channel to the line prefixes that open and close its stimulus in the event log;
// parseEvents matches a line's second field against them with startsWith.
struct ChannelName
{
    KestrumBaseDevice::KestrumAction channel;
    QLatin1String startName;
    QLatin1String endName;
};

// parseEvents keeps one pending event per entry here, at the same index.
constexpr std::array<ChannelName, 3> channelNames{{
    {KestrumBaseDevice::Light, QLatin1String("Start_Light"), QLatin1String("End_Light")},
    {KestrumBaseDevice::Sound, QLatin1String("Start_Sound"), QLatin1String("End_Sound")},
    {KestrumBaseDevice::Circuit, QLatin1String("Start_Circuit"), QLatin1String("End_Circuit")},
}};

// Sets only the drawing order in paintScenario; a bar's row still comes from the channel's integer
// value.
constexpr std::array<KestrumBaseDevice::KestrumAction, 3> rowChannels{
    KestrumBaseDevice::Light, KestrumBaseDevice::Circuit, KestrumBaseDevice::Sound};

// Indexes by the channel's integer value, clamped to 0..2, so a value outside the three channels
// reuses the first or last brush instead of reading past the array.
const QBrush& channelBrush(KestrumBaseDevice::KestrumAction channel)
{
    static const std::array<QBrush, 3> brushes{QBrush(QColor(0xFF, 0xCC, 0x33)), QBrush(QColor(0x33, 0x99, 0xFF)),
                                               QBrush(QColor(0x33, 0x99, 0x33))};
    return brushes[std::clamp(int(channel), 0, 2)];
}

const QBrush& latencyBrush()
{
    static const QBrush brush(QColor(0xA7, 0xC3, 0xDE));
    return brush;
}

const QBrush& reactionBrush()
{
    static const QBrush brush(QColor(0xF5, 0xC2, 0xC1));
    return brush;
}

const QPen& curvePen()
{
    static const QPen pen(QColor(0xFF, 0x99, 0x00), 2);
    return pen;
}

// Left-aligned, vertically centred and unwrapped, so a step label stays on one line within its
// bar's row.
const QTextOption& barTextOption()
{
    static const QTextOption option = [] {
        QTextOption made(Qt::AlignLeft | Qt::AlignVCenter);
        made.setWrapMode(QTextOption::NoWrap);
        return made;
    }();
    return option;
}

// Each unit is translated once, on first use, in the "Generic" context; QT_TRANSLATE_NOOP only
// marks the literal for extraction.
QString unitText(const char* unit)
{
    return QCoreApplication::translate("Generic", unit);
}

const QString& millisecondsUnit()
{
    static const QString text = unitText(QT_TRANSLATE_NOOP("Generic", "ms"));
    return text;
}

const QString& milliamperesUnit()
{
    static const QString text = unitText(QT_TRANSLATE_NOOP("Generic", "mA"));
    return text;
}

const QString& kilohertzUnit()
{
    static const QString text = unitText(QT_TRANSLATE_NOOP("Generic", "kHz"));
    return text;
}

} // namespace

// Light is rounded to a whole percent with QString::number, so it is not localized. The other
// channels get one decimal in the current locale, and Sound is divided by 1000, e.g. 2500 gives
// "2.5 kHz". Any other channel gives an empty string.
QString TimelineViewer::stepLabel(KestrumBaseDevice::KestrumAction channel, double value)
{
    switch (channel) {
    case KestrumBaseDevice::Light:
        return QString::number(qRound64(value)) + QLatin1Char('%');
    case KestrumBaseDevice::Circuit:
        return QLocale().toString(value, 'f', 1) + QLatin1Char(' ') + milliamperesUnit();
    case KestrumBaseDevice::Sound:
        return QLocale().toString(value / 1000.0, 'f', 1) + QLatin1Char(' ') + kilohertzUnit();
    }
    return QString();
}

TimelineViewer::TimelineViewer(QWidget* parent)
    : QWidget(parent)
    , m_scenarioConnections(QStringLiteral("TimelineViewer scenario"))
{
    setMinimumHeight(60);
    // Hands StyleHelper applyTheme as the callback that sets the background, text and grid
    // colours.
    StyleHelper::Link(this, [this] { applyTheme(); });
}

// Rebuilds the three drawing colours from the theme and repaints. Until it runs, the members hold
// default-constructed brush and pens.
void TimelineViewer::applyTheme()
{
    m_background = QBrush(StyleHelper::ThemeColor(QStringLiteral("--z-bg"), Qt::white));
    m_textPen = QPen(StyleHelper::ThemeColor(QStringLiteral("--z-text"), Qt::black));
    m_gridPen = QPen(StyleHelper::ThemeColor(QStringLiteral("--z-grid-line"), QColor(0xCC, 0xCC, 0xCC)));
    update();
}

void TimelineViewer::setScenario(ExperimentScenario* scenario)
{
    // Drops the connection to the previous scenario first, so saving a scenario that is no longer
    // shown does not repaint this widget.
    m_scenarioConnections.clear();
    m_scenario = scenario;
    if (m_scenario)
        m_scenarioConnections << connect(m_scenario, &ExperimentScenario::saved, this, qOverload<>(&QWidget::update));
    update();
}

// An end without its start keeps the start at 0. Lines whose time is no time of a run are
// skipped, so a damaged log shows what it still holds.
void TimelineViewer::parseEvents(const QString& text)
{
    // Any call marks the events valid, even for empty text. That case yields no events and a
    // duration of 0 (-1 minus -1).
    m_eventsValid = true;
    m_events.clear();
    // One open event per channel, at the index of channelNames. Its start stays 0 until a start
    // line sets it.
    std::array<StimulusEvent, channelNames.size()> pending;
    for (size_t i = 0; i < channelNames.size(); ++i)
        pending[i].channel = channelNames[i].channel;
    qint64 firstMs = -1;
    qint64 lastMs = -1;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char('|'));
        bool isNumber = false;
        // A line needs at least two '|' fields and a numeric first field; blank lines and headers
        // fail here.
        const qint64 timeMs = fields.size() < 2 ? -1 : fields[0].toLongLong(&isNumber);
        if (!isNumber || timeMs < 0 || timeMs > MaxLogTimeMs)
            continue;
        // The duration spans the first to the last accepted line in text order, not the smallest
        // to the largest time.
        lastMs = timeMs;
        if (firstMs < 0)
            firstMs = timeMs;
        // A start line overwrites an earlier unmatched start, and an end appends the event and
        // resets the pending one. E.g. "1000|Start_Light" then "3500|End_Light" gives {1000, 3500,
        // Light}.
        for (size_t i = 0; i < channelNames.size(); ++i) {
            if (fields[1].startsWith(channelNames[i].startName)) {
                pending[i].startMs = timeMs;
            } else if (fields[1].startsWith(channelNames[i].endName)) {
                pending[i].endMs = timeMs;
                m_events.append(pending[i]);
                pending[i] = StimulusEvent{0, 0, channelNames[i].channel};
            }
        }
    }
    m_durationMs = lastMs - firstMs;
    update();
}

void TimelineViewer::setStartleCurve(const QMap<qint64, float>& curve)
{
    m_curve = curve;
    update();
}

void TimelineViewer::setReactions(const QList<StartleReaction>& reactions)
{
    m_reactions = reactions;
    update();
}

// Thin wrappers over DashedPens, so the overlays can take their pens from here.
QPen TimelineViewer::dashPen1()
{
    return DashedPens::blue();
}

QPen TimelineViewer::dashPen2()
{
    return DashedPens::green();
}

QPen TimelineViewer::dashPen3()
{
    return DashedPens::red();
}

QPen TimelineViewer::dashPen4()
{
    return DashedPens::yellow();
}

// The button has no parent, so the caller must give it one or delete it.
QPushButton* TimelineViewer::createFlatIconButton(const QString& iconPath, const QString& toolTip, QSize size)
{
    auto* button = new QPushButton();
    button->setFlat(true);
    button->setToolTip(toolTip);
    // The icon is 2 pixels smaller than the unpadded button so it fits inside: a 24×24 button
    // shows a 22×22 icon.
    button->setIconSize(size - QSize(2, 2));
    button->setStyleSheet(QStringLiteral("padding: 0"));
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    return button;
}

// Zero when there is nothing to draw.
double TimelineViewer::totalSeconds() const
{
    // A scenario shows at least one second even when its cycle is shorter; a log uses its measured
    // span.
    if (m_scenario)
        return std::max(1.0, m_scenario->cycleDurationMs / 1000.0);
    return m_eventsValid ? double(m_durationMs) / 1000.0 : 0.0;
}

void TimelineViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const double total = totalSeconds();
    // Below one second only the background is drawn; e.g. a log spanning 800 ms gives 0.8.
    if (total < 1.0)
        return;
    // geometryFor leaves a 12 px font on the painter for the grid labels; bars and reaction texts
    // then use 10 px.
    const Geometry geometry = geometryFor(painter, total);
    paintGrid(painter, geometry);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // A scenario hides the log's events, curve and reactions. The row count still follows m_curve,
    // so a stored curve leaves an empty fourth row in the preview.
    if (m_scenario) {
        paintScenario(painter, geometry);
        return;
    }
    paintEvents(painter, geometry);
    if (!m_curve.isEmpty())
        paintStartleRow(painter, geometry);
}

TimelineViewer::Geometry TimelineViewer::geometryFor(QPainter& painter, double total) const
{
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    Geometry geometry;
    geometry.totalSeconds = total;
    // The label width fits two digits; paintGrid skips labels closer than this to the previous
    // one.
    geometry.labelWidth = metrics.horizontalAdvance(QStringLiteral("99"));
    geometry.labelHeight = metrics.height() + 1;
    geometry.rows = m_curve.isEmpty() ? 3 : 4;
    // The rows share the height left above the second labels, and rowStep adds one pixel for the
    // separator line. E.g. height 60, labelHeight 15 and three rows give rowHeight 15 and rowStep
    // 16, so the labels start at y 48.
    geometry.rowHeight = std::max(0, (height() - geometry.labelHeight) / geometry.rows);
    geometry.rowStep = geometry.rowHeight + 1;
    geometry.pixelsPerSecond = width() / total;
    geometry.pixelsPerMs = geometry.pixelsPerSecond / 1000.0;
    return geometry;
}

// Over a long run the seconds lie closer than a pixel; one line per pixel draws the same grid.
void TimelineViewer::paintGrid(QPainter& painter, const Geometry& geometry) const
{
    const int bottom = geometry.rowStep * geometry.rows;
    painter.setPen(m_textPen);
    for (int k = 1; k <= geometry.rows; ++k)
        painter.drawLine(0, geometry.rowStep * k, width(), geometry.rowStep * k);
    // Whole seconds per grid line, keeping lines at least one pixel apart: width 600 over 3000 s
    // gives 0.2 px/s and a step of 5 s.
    const qint64 stepSeconds = std::max<qint64>(1, qint64(std::ceil(1.0 / geometry.pixelsPerSecond)));
    double lastLabelX = 0.0;
    for (qint64 second = 0; second <= geometry.totalSeconds; second += stepSeconds) {
        const double x = double(second) * geometry.pixelsPerSecond;
        painter.setPen(m_gridPen);
        painter.drawLine(QPointF(x, 0), QPointF(x, bottom));
        // Second 0 is always labelled. Later lines get a tick and a label only when they lie at
        // least labelWidth from the last label.
        if (second != 0 && x - lastLabelX < geometry.labelWidth)
            continue;
        lastLabelX = x;
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + 1));
        painter.setPen(m_textPen);
        painter.drawText(QRectF(x, bottom, geometry.labelWidth, geometry.labelHeight), QString::number(second));
    }
}

void TimelineViewer::paintScenario(QPainter& painter, const Geometry& geometry) const
{
    for (const KestrumBaseDevice::KestrumAction channel : rowChannels) {
        const QList<ScenarioStep*>* steps = m_scenario->stepsFor(channel);
        if (!steps)
            continue;
        double x = 0.0;
        for (const ScenarioStep* step : *steps) {
            // Each step's delay counts from the end of the previous bar as drawn, so a short
            // step's 2-pixel minimum shifts later steps right. E.g. at 0.1 px/ms, delay 500 ms and
            // duration 1000 ms give a bar from x 50 to 150, and the next delay starts at 150.
            x += step->delayBeforeMs * geometry.pixelsPerMs;
            const double barWidth = std::max(2.0, step->durationMs * geometry.pixelsPerMs);
            // The row is the channel's integer value, as in paintEvents.
            const QRectF bar(x, int(channel) * geometry.rowStep, barWidth, geometry.rowHeight);
            paintScenarioStep(painter, bar, channel, step->value);
            x += barWidth;
        }
    }
}

void TimelineViewer::paintScenarioStep(QPainter& painter, const QRectF& bar, KestrumBaseDevice::KestrumAction channel,
                                       double value) const
{
    painter.fillRect(bar, channelBrush(channel));
    painter.setPen(m_textPen);
    painter.drawText(bar, stepLabel(channel, value), barTextOption());
}

void TimelineViewer::paintEvents(QPainter& painter, const Geometry& geometry) const
{
    for (const StimulusEvent& event : m_events) {
        // Times are placed as read from the log, measured from x 0, and the bar spans end minus
        // start.
        const QRectF bar(double(event.startMs) * geometry.pixelsPerMs, int(event.channel) * geometry.rowStep,
                         double(event.endMs - event.startMs) * geometry.pixelsPerMs, geometry.rowHeight);
        painter.fillRect(bar, channelBrush(event.channel));
    }
}

void TimelineViewer::paintStartleRow(QPainter& painter, const Geometry& geometry) const
{
    painter.save();
    // Moves the origin to the fourth row's top; save/restore keeps the shift from reaching later
    // painting.
    painter.translate(0, 3 * geometry.rowStep);
    // Reaction bands are drawn first so the curve lies on top of them.
    for (const StartleReaction& reaction : m_reactions)
        paintReaction(painter, geometry, reaction);
    paintCurve(painter, geometry);
    painter.restore();
}

void TimelineViewer::paintReaction(QPainter& painter, const Geometry& geometry, const StartleReaction& reaction) const
{
    const double stimulusX = double(reaction.stimulusStartMs) * geometry.pixelsPerMs;
    const double startX = double(reaction.startMs) * geometry.pixelsPerMs;
    const double endX = double(reaction.endMs) * geometry.pixelsPerMs;
    painter.fillRect(QRectF(stimulusX, 0, startX - stimulusX, geometry.rowHeight), latencyBrush());
    painter.fillRect(QRectF(startX, 0, endX - startX, geometry.rowHeight), reactionBrush());
    painter.setPen(m_textPen);
    // QPointF text positions are baselines. The latency label sits one label height down at the
    // stimulus, and the duration label sits two down at the reaction start, so the two do not
    // overlap.
    painter.drawText(QPointF(stimulusX, geometry.labelHeight),
                     QString::number(reaction.latency()) + QLatin1Char(' ') + millisecondsUnit());
    painter.drawText(QPointF(startX, 2 * geometry.labelHeight),
                     QString::number(reaction.reactionDuration()) + QLatin1Char(' ') + millisecondsUnit());
}

void TimelineViewer::paintCurve(QPainter& painter, const Geometry& geometry) const
{
    // Needs a non-empty curve, which holds because paintStartleRow runs only when m_curve has
    // points. Keys are shifted so the first sample lies at x 0.
    const qint64 firstKey = m_curve.firstKey();
    QPainterPath path(QPointF(0, geometry.rowStep));
    for (auto point = m_curve.cbegin(); point != m_curve.cend(); ++point) {
        const double x = double(point.key() - firstKey) * geometry.pixelsPerMs;
        // Value 0 lies on the row's bottom line (rowStep) and 0.5 at the top, while higher values
        // are held at 0. E.g. rowStep 16 and value 0.25 give y 8.
        const double y = geometry.rowStep - 2.0 * geometry.rowStep * point.value();
        path.lineTo(x, std::max(0.0, y));
    }
    painter.setPen(curvePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}
