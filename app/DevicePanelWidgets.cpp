/*
 * Builds and updates the controls of one device panel: a title row with a hidden door logo and a
 * clickable title, a row of run buttons with status, cycle and hint labels, and a grid with two
 * text fields. The constructor creates the three rows as children of the given panel, which owns
 * them. After that, the show methods push device state into those widgets. showTitle formats the
 * name and serial number, and showRunState swaps the start and stop buttons and shows the text
 * that the static readiness method builds from the experiment's unmet conditions.
 */
#include "DevicePanelWidgets.h"

#include "BaseScenarioExperiment.h"
#include "ExperimentScenario.h"
#include "Experiment_StartleReflex.h"
#include "FocusHelper.h"
#include "TextEntry.h"
#include "TimelineViewer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The panel's texts belong to the panel.
QString panelText(const char* text)
{
    // The context matches the one given to every QT_TRANSLATE_NOOP in this file, so strings marked
    // there for extraction are found again at run time.
    return QCoreApplication::translate("MetaKestrumDevice", text);
}

QPushButton* runButton(const QString& name, const QString& iconPath, const QString& toolTip)
{
    // Every run button is a 34 by 34 flat icon button; the object name lets style sheets and
    // lookups by name find it.
    QPushButton* button = TimelineViewer::createFlatIconButton(iconPath, toolTip, QSize(34, 34));
    button->setObjectName(name);
    return button;
}

QHBoxLayout* rowLayout(QWidget* row)
{
    // Zero margins keep nested rows flush with the edges of their parent.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

DevicePanelWidgets::DevicePanelWidgets(QWidget* panel)
{
    buildTitleRow(panel);
    buildButtonRow(panel);
    buildFields(panel);
}

void DevicePanelWidgets::buildTitleRow(QWidget* panel)
{
    m_titleRow = new QWidget(panel);
    QHBoxLayout* row = rowLayout(m_titleRow);
    // Created without a parent; adding it to the row below reparents it into the title row, where
    // it stays hidden until other code shows it.
    doorLogo =
        TimelineViewer::createFlatIconButton(QStringLiteral(":/Images/kestrum-door-logo.png"),
                                             panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Дверь")), QSize(16, 16));
    doorLogo->setObjectName(QStringLiteral("doorLogo"));
    doorLogo->hide();
    // The label inside the flat button carries the text, so the whole title area stays one click
    // target that opens another window.
    titleButton = new QPushButton(m_titleRow);
    titleButton->setObjectName(QStringLiteral("titleButton"));
    titleButton->setFlat(true);
    titleButton->setContentsMargins(0, 0, 0, 0);
    titleButton->setStyleSheet(QStringLiteral("text-align: left"));
    titleButton->setCursor(Qt::PointingHandCursor);
    FocusHelper::opensAnotherWindow(titleButton);
    titleLabel = new QLabel(titleButton);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // A name makes the title rich text, whose label would take the click for its own text
    // handling: every click belongs to the button, named or not.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    rowLayout(titleButton)->addWidget(titleLabel);
    row->addWidget(doorLogo);
    // A stretch of 100 lets the title take all the width left after the logo.
    row->addWidget(titleButton, 100);
}

void DevicePanelWidgets::buildButtonRow(QWidget* panel)
{
    m_buttonRow = new QWidget(panel);
    QHBoxLayout* row = rowLayout(m_buttonRow);
    row->setSpacing(4);
    backgroundButton = runButton(QStringLiteral("backgroundButton"), QStringLiteral(":/Images/icons/star-circle.svg"),
                                 panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Инициализировать фон")));
    // Calibration asks its question first.
    FocusHelper::opensAnotherWindow(backgroundButton);
    startButton = runButton(QStringLiteral("startButton"), QStringLiteral(":/Images/icons/play-circle.svg"),
                            panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Начать эксперимент")));
    stopButton = runButton(QStringLiteral("stopButton"), QStringLiteral(":/Images/icons/stop-circle.svg"),
                           panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Остановить эксперимент")));
    // The status starts with the prompt to initialise the background, the state before any run is
    // possible.
    statusLabel = new QLabel(panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Проинициализируйте фон")), m_buttonRow);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    cyclesLabel = new QLabel(m_buttonRow);
    cyclesLabel->setObjectName(QStringLiteral("cyclesLabel"));
    hintLabel = new QLabel(m_buttonRow);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    // The hint is shown only while readiness reports something missing; see showRunState.
    hintLabel->setStyleSheet(QStringLiteral("color: #C30; font-weight: bold; text-align: right"));
    hintLabel->hide();
    row->addWidget(backgroundButton);
    row->addWidget(new QLabel(QStringLiteral(" | "), m_buttonRow));
    row->addWidget(startButton);
    row->addWidget(stopButton);
    // Equal stretch splits the free space between the status on the left and the cycles on the
    // right, which pushes the hint to the far end.
    row->addWidget(statusLabel, 1, Qt::AlignLeft);
    row->addWidget(cyclesLabel, 1, Qt::AlignRight);
    row->addWidget(hintLabel, 0, Qt::AlignRight);
}

void DevicePanelWidgets::buildFields(QWidget* panel)
{
    m_fields = new QWidget(panel);
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Column 1 holds the fields and takes the spare width, while each field keeps within its own
    // 200 to 300 pixel range, aligned left.
    grid->setColumnStretch(1, 100);
    rodentEdit = makeField(m_fields, QStringLiteral("rodentEdit"));
    commentEdit = makeField(m_fields, QStringLiteral("commentEdit"));
    grid->addWidget(new QLabel(panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Грызун")), m_fields), 0, 0);
    grid->addWidget(rodentEdit, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Коммент")), m_fields), 1, 0);
    grid->addWidget(commentEdit, 1, 1, Qt::AlignLeft);
}

QLineEdit* DevicePanelWidgets::makeField(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    TextEntry::require(edit);
    edit->setMinimumWidth(200);
    edit->setMaximumWidth(300);
    return edit;
}

QString DevicePanelWidgets::titleText(const QString& title, const QString& serialNumber)
{
    const QString trimmed = title.trimmed();
    const QString serial = QLatin1Char('[') + serialNumber + QLatin1Char(']');
    // An empty or blank title leaves only the bracketed serial, e.g. "[123]". Otherwise the
    // trimmed title is HTML-escaped and bolded, so " Box <1> " gives "<b>Box &lt;1&gt;</b> [123]",
    // and a name's own angle brackets are not read as markup.
    return trimmed.isEmpty() ? serial : QStringLiteral("<b>%1</b> %2").arg(trimmed.toHtmlEscaped(), serial);
}

void DevicePanelWidgets::showTitle(const QString& title, const QString& serialNumber)
{
    titleLabel->setText(titleText(title, serialNumber));
}

// A run button hidden with the focus would hand it down the focus chain to the rodent field,
// its text selected, where the next Space meant for the panel replaces the name: the button
// shown in its place takes the focus first.
void DevicePanelWidgets::showRunState(bool initialised, bool triggered, const QString& readiness)
{
    // Taken before any visibility change, since hiding a focused button moves the focus at once.
    const bool runButtonFocused = startButton->hasFocus() || stopButton->hasFocus();
    backgroundButton->setEnabled(!triggered);
    // Start stays clickable only when readiness reported nothing. Example: initialised, not
    // triggered, with a sensor hint gives a visible but disabled start button, a hidden stop
    // button and the hint shown.
    startButton->setEnabled(readiness.isEmpty());
    QPushButton* shown = triggered ? stopButton : startButton;
    QPushButton* hidden = triggered ? startButton : stopButton;
    // Before initialisation neither run button shows, because the other one is always hidden
    // below.
    shown->setVisible(initialised);
    if (runButtonFocused && initialised)
        shown->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
    hintLabel->setText(readiness);
    hintLabel->setVisible(!readiness.isEmpty());
}

void DevicePanelWidgets::showStatus(const QString& text)
{
    statusLabel->setText(text);
}

void DevicePanelWidgets::showCycles(const QString& text)
{
    cyclesLabel->setText(QLatin1Char(' ') + text);
}

QString DevicePanelWidgets::readiness(BaseExperiment* experiment, bool startleSensorConnected)
{
    QStringList hints;
    // Only scenario-based experiments need a scenario, and a missing one and an empty one give
    // different hints. A null experiment fails both casts and yields an empty string, which
    // showRunState reads as ready.
    if (const auto* scenarioExperiment = qobject_cast<BaseScenarioExperiment*>(experiment)) {
        const ExperimentScenario* scenario = scenarioExperiment->scenario();
        if (!scenario)
            hints << panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Choose scenario"));
        else if (scenario->isEmpty())
            hints << panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Choose not empty scenario"));
    }
    if (qobject_cast<Experiment_StartleReflex*>(experiment) && !startleSensorConnected)
        hints << panelText(QT_TRANSLATE_NOOP("MetaKestrumDevice", "Connect startle sensor"));
    // Hints are joined with <br> so that several appear as separate lines in the hint label. One
    // hint has no break, and none gives an empty string.
    return hints.join(QStringLiteral("<br>"));
}
