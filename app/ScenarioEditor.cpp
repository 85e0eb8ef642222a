/*
 * Edits the stimulus scenarios stored as .scn files in one folder: a combo box picks the current
 * scenario, a timeline previews it, one tab per stimulus kind lists its steps as rows of value,
 * delay and duration boxes, and two boxes set the cycle duration and count. Every edit goes
 * straight into the current scenario and saves it to its file. Creating, renaming and deleting act
 * on the files and then reload the whole folder, selecting the scenario by its base name. The
 * handlers of the cycle boxes and of the rows are kept in two connection lists, cleared before the
 * scenario or its rows are replaced, since they write through pointers to that scenario and its
 * steps.
 */
#include "ScenarioEditor.h"

#include "AppHelper.h"
#include "ChoiceBox.h"
#include "ConfirmDialog.h"
#include "ExperimentScenario.h"
#include "FileUtilities.h"
#include "FocusHelper.h"
#include "GlobalConsole.h"
#include "LanguageContext.h"
#include "ScenarioStep.h"
#include "StyleHelper.h"
#include "TimelineViewer.h"
#include "TypedNumberSpinBox.h"
#include "ZScrollViewer.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

namespace {

using Action = KestrumBaseDevice::KestrumAction;

// What a step of each stimulus kind may hold, in the order of the kinds.
struct StepKind
{
    // Tab order, stepKinds and m_stepLayouts are all indexed by this value (buildRow,
    // rebuildSteps, currentKind, addStep), so entry i must hold the action whose value is i.
    Action action;
    const char* name;
    // Range of a step's value box; for sound, 10 to 10000 Hz in steps of 1.
    double minimum;
    double maximum;
    double singleStep;
    int decimals;
    // Translated in "Generic"; none for percent.
    const char* unit;
    const char* icon;
    // The value a step added with the plus button starts with.
    double newStepValue;
};

// A new grid-current step starts at the current of the default scenario: a step added by
// mistake must not give the animal the chamber's highest shocks.
constexpr StepKind stepKinds[] = {
    {KestrumBaseDevice::Light, QT_TRANSLATE_NOOP("KestrumAction", "Light"), 0, 100, 1, 0, nullptr,
     ":/Images/icons/light.svg", 100},
    {KestrumBaseDevice::Circuit, QT_TRANSLATE_NOOP("KestrumAction", "Circuit"), 0, 15, 0.1, 1,
     QT_TRANSLATE_NOOP("Generic", "mA"), ":/Images/icons/bolt.svg", 1.0},
    {KestrumBaseDevice::Sound, QT_TRANSLATE_NOOP("KestrumAction", "Sound"), 10, 10000, 1, 0,
     QT_TRANSLATE_NOOP("Generic", "Hz"), ":/Images/icons/sound.svg", 1000},
};

const QString suffix = QStringLiteral(".scn");

QIcon scriptIcon()
{
    return StyleHelper::ColoredIcon(QStringLiteral(":/Images/icons/script.svg"), QStringLiteral("#FFF"),
                                    QStringLiteral("#303030"));
}

QString unitSuffix(const StepKind& kind)
{
    // A percent kind gets "%" directly after the number; a kind with a unit gets a space and the
    // translated unit, e.g. " mA".
    return kind.unit ? QLatin1Char(' ') + generic(kind.unit) : QStringLiteral("%");
}

// The seconds of a box as the whole milliseconds they show: 32.3 × 1000 is 32299.999… in
// binary floating point.
int toMilliseconds(double seconds)
{
    // Rounding, not truncation: 32.3 s gives 32300 ms, where int() would give 32299.
    return int(std::lround(seconds * 1000.0));
}

QLabel* timeLabel(const QString& text, const QString& toolTip)
{
    auto* label = new QLabel(text);
    label->setContentsMargins(0, 4, 0, 0);
    label->setToolTip(toolTip);
    return label;
}

} // namespace

ScenarioEditor::ScenarioEditor(QWidget* parent)
    : QWidget(parent)
    , m_combo(new ChoiceBox)
    , m_cycleDuration(new DecimalSpinBox)
    , m_cycleCount(new WholeNumberSpinBox)
    , m_tabs(new QTabWidget)
    , m_preview(new TimelineViewer)
{
    setMinimumSize(300, 280);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setSpacing(2);
    grid->addLayout(buildScenarioRow(), 0, 0);
    grid->addWidget(m_preview, 1, 0);
    grid->addWidget(buildStepTabs(), 2, 0);
    grid->addLayout(buildStepRow(), 3, 0);
    // The cycle boxes share the grid cell of the step buttons, aligned right, so both sit on one
    // line: step buttons on the left (their row ends in a stretch), T and N on the right.
    grid->addLayout(buildCycleRow(), 3, 0, Qt::AlignRight | Qt::AlignTop);

    // The combo's index is also the scenario's place in m_scenarios, since loadFolder adds both in
    // the same order; -1 (no item) is ignored.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_scenarios.size())
            setCurrentScenario(m_scenarios.at(index));
    });
    // A step selected in one tab is not in the list of another, and removeStep and moveStep look
    // it up in the current tab's list, so a tab change drops the selection.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { selectStep(nullptr); });
    StyleHelper::Link(
        this,
        [this] {
            // Every combo item gets a fresh script icon each time StyleHelper calls this back.
            for (int i = 0; i < m_combo->count(); ++i)
                m_combo->setItemIcon(i, scriptIcon());
        },
        false);
    // With no folder there are no scenarios: the current one is null and the cycle boxes are
    // disabled.
    reload(QString(), QString());
}

ScenarioEditor::~ScenarioEditor()
{
    // The boxes' handlers write into the scenarios deleted next, so they are disconnected first.
    m_scenarioConnections.clear();
    m_rowConnections.clear();
    qDeleteAll(m_scenarios);
}

QLayout* ScenarioEditor::buildScenarioRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 8);
    m_combo->setMinimumWidth(100);
    m_combo->setIconSize(QSize(24, 24));
    row->addWidget(m_combo);
    // Each asks a question or for a name in a window of its own.
    for (QPushButton* button :
         {addToolButton(row, ":/icons/plus.svg", tr("Создать сценарий"), [this] { createScenario(); }),
          addToolButton(row, ":/icons/edit.svg", tr("Переименовать сценарий"), [this] { renameScenario(); }),
          addToolButton(row, ":/icons/delete.svg", tr("Удалить сценарий"), [this] { deleteScenario(); })})
        FocusHelper::opensAnotherWindow(button);
    row->addStretch();
    return row;
}

QPushButton* ScenarioEditor::addToolButton(QHBoxLayout* row, const char* icon, const QString& toolTip,
                                           const std::function<void()>& action)
{
    // 26 × 26 px flat icon buttons; the handler is connected with this editor as context.
    QPushButton* button = TimelineViewer::createFlatIconButton(QString::fromLatin1(icon), toolTip, QSize(26, 26));
    button->setContentsMargins(0, 0, 0, 0);
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
    return button;
}

QWidget* ScenarioEditor::buildStepTabs()
{
    // One tab per kind in stepKinds order, so a tab's index is its kind's index and its layout's
    // index in m_stepLayouts. The trailing stretch keeps the rows at the top; rebuildSteps inserts
    // rows before it.
    for (const StepKind& kind : stepKinds) {
        auto* steps = new QWidget;
        steps->setContentsMargins(0, 0, 0, 0);
        auto* layout = new QVBoxLayout(steps);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        layout->addStretch(100);
        m_stepLayouts << layout;
        auto* scroller = new ZScrollViewer(Qt::Vertical);
        scroller->setTransparentBackground();
        scroller->addWidget(steps);
        m_tabs->addTab(scroller, QCoreApplication::translate("KestrumAction", kind.name));
    }
    return m_tabs;
}

QLayout* ScenarioEditor::buildStepRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    addToolButton(row, ":/icons/plus.svg", tr("Add scenario step"), [this] { addStep(); });
    // Remove, up and down need a selected step; selectStep enables them only while one is
    // selected.
    m_stepButtons = {
        addToolButton(row, ":/icons/delete.svg", tr("Remove scenario step"), [this] { removeStep(); }),
        addToolButton(row, ":/icons/chevron-up.svg", tr("Move scenario step upwards"), [this] { moveStep(-1); }),
        addToolButton(row, ":/icons/chevron-down.svg", tr("Move scenario step downwards"), [this] { moveStep(1); })};
    row->addStretch(100);
    return row;
}

QLayout* ScenarioEditor::buildCycleRow()
{
    auto* row = new QHBoxLayout;
    // A cycle lasts 1 s to 1 hour, in tenths of a second; 1 to 100 cycles.
    m_cycleDuration->setRange(1.0, 3600.0);
    m_cycleDuration->setSingleStep(0.1);
    m_cycleDuration->setDecimals(1);
    m_cycleDuration->setSuffix(QLatin1Char(' ') + generic(QT_TRANSLATE_NOOP("Generic", "s")));
    m_cycleCount->setRange(1, 100);
    row->addWidget(new QLabel(QStringLiteral("T=")));
    row->addWidget(m_cycleDuration);
    row->addWidget(new QLabel(QStringLiteral("N=")));
    row->addWidget(m_cycleCount);
    return row;
}

void ScenarioEditor::reload(const QString& folder, const QString& name)
{
    // The old scenarios are deleted only after control returns to the event loop: m_current and
    // the row handlers still point at them until setCurrentScenario below replaces them.
    for (ExperimentScenario* scenario : std::as_const(m_scenarios))
        scenario->deleteLater();
    m_scenarios.clear();
    {
        // Clearing the combo must not reach the index handler while m_scenarios and the combo
        // disagree.
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        m_folder = folder;
    }
    ExperimentScenario* named = nullptr;
    if (!folder.isEmpty()) {
        loadFolder(name, named);
        // An empty folder gets a default "1.scn" and is read once more. The recursion stops: if
        // the written file still does not load, the next writeDefaultScenario finds it there and
        // returns false.
        if (m_scenarios.isEmpty() && writeDefaultScenario()) {
            reload(folder, QString());
            return;
        }
    }
    // The scenario asked for by name, else the first one, else null (value(0) of an empty list).
    setCurrentScenario(named ? named : m_scenarios.value(0));
    selectStep(nullptr);
}

// Unreadable files are named on the console by the loader and left out.
void ScenarioEditor::loadFolder(const QString& name, ExperimentScenario*& named)
{
    const QSignalBlocker blocker(m_combo);
    const QIcon icon = scriptIcon();
    for (const QString& path : FileUtilities::getFilesOfType(m_folder, QStringLiteral("scn"), false, true)) {
        ExperimentScenario* scenario = ExperimentScenario::load(path);
        if (!scenario)
            continue;
        // baseName stops at the first dot, so "a.b.scn" is listed and matched as "a".
        const QString baseName = QFileInfo(path).baseName();
        if (baseName == name)
            named = scenario;
        m_combo->addItem(icon, baseName, int(m_scenarios.size()));
        m_scenarios << scenario;
    }
}

// Only where it cannot take the place of a file that is there, readable or not.
bool ScenarioEditor::writeDefaultScenario()
{
    const QString path = FileUtilities::FolderSlash(m_folder) + QStringLiteral("1.scn");
    if (QFileInfo::exists(path))
        return false;
    ExperimentScenario scenario;
    scenario.setName(path);
    // Two cycles of 10 s; the third argument of each step is its value (100 %, 1.0 mA, 1000 Hz),
    // as for the new steps in stepKinds.
    scenario.cyclesAmount = 2;
    scenario.cycleDurationMs = 10000;
    scenario.addStep(KestrumBaseDevice::Light, new ScenarioStep(2000, 1000, 100));
    scenario.addStep(KestrumBaseDevice::Circuit, new ScenarioStep(1000, 4000, 1.0));
    scenario.addStep(KestrumBaseDevice::Sound, new ScenarioStep(2000, 6000, 1000));
    return scenario.save();
}

void ScenarioEditor::setCurrentScenario(ExperimentScenario* scenario)
{
    m_scenarioConnections.clear();
    m_current = scenario;
    // With no scenario both cycle boxes are disabled and keep their old values.
    m_cycleDuration->setEnabled(scenario);
    m_cycleCount->setEnabled(scenario);
    if (scenario) {
        // The values are set while the scenario's connections are cleared, so showing a scenario
        // does not save it; 10000 ms shows as 10.0 s.
        m_cycleCount->setValue(scenario->cyclesAmount);
        m_cycleDuration->setValue(scenario->cycleDurationMs / 1000.0);
        connectCycleBoxes();
    }
    rebuildSteps();
    {
        const QSignalBlocker blocker(m_combo);
        // indexOf(null) is -1, which leaves no combo item selected; blocking keeps the index
        // handler from calling back into this method.
        m_combo->setCurrentIndex(int(m_scenarios.indexOf(scenario)));
    }
    m_preview->setScenario(scenario);
    emit scenarioChanged();
}

void ScenarioEditor::connectCycleBoxes()
{
    // Kept in m_scenarioConnections so that the next setCurrentScenario disconnects them before
    // m_current changes.
    m_scenarioConnections << connect(m_cycleCount, &QSpinBox::valueChanged, this, [this](int count) {
        m_current->cyclesAmount = count;
        saveCurrent();
    });
    m_scenarioConnections << connect(m_cycleDuration, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        m_current->cycleDurationMs = toMilliseconds(seconds);
        saveCurrent();
    });
}

void ScenarioEditor::saveCurrent()
{
    if (m_current)
        m_current->save();
}

void ScenarioEditor::rebuildSteps()
{
    m_rowConnections.clear();
    // Taken out of their layouts at once so that old and new rows are never shown together;
    // deleted later, when no handler of theirs is running.
    for (QPushButton* row : std::as_const(m_rows)) {
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    if (!m_current) {
        selectStep(nullptr);
        return;
    }
    for (const StepKind& kind : stepKinds) {
        // The kind's action value picks its tab's layout, as set up in buildStepTabs.
        QVBoxLayout* layout = m_stepLayouts.at(kind.action);
        // Each row goes just before the layout's trailing stretch, so the rows keep the order of
        // the scenario's list.
        for (ScenarioStep* step : *m_current->stepsFor(kind.action))
            layout->insertWidget(layout->count() - 1, buildRow(step));
    }
}

QPushButton* ScenarioEditor::buildRow(ScenarioStep* step)
{
    const StepKind& kind = stepKinds[step->type];
    auto* row = new QPushButton;
    row->setFlat(true);
    row->setCheckable(true);
    row->setContentsMargins(5, 5, 5, 5);
    // The rows are checkable; selectStep then sets the checked state of every row so that only the
    // selected one stays checked.
    m_rowConnections << connect(row, &QPushButton::clicked, this, [this, step] { selectStep(step); });
    m_rows.insert(step, row);

    auto* icon = new QPushButton;
    StyleHelper::SetButtonIcon(icon, QString::fromLatin1(kind.icon), QStringLiteral("#FFF"));
    icon->setFlat(true);
    icon->setFixedSize(24, 24);
    icon->setIconSize(QSize(24, 24));
    icon->setStyleSheet(QStringLiteral("padding: 0"));
    // Clicks on the icon go through to the row, so they select the step.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* value = new DecimalSpinBox;
    value->setMinimumWidth(70);
    value->setRange(kind.minimum, kind.maximum);
    value->setSingleStep(kind.singleStep);
    value->setDecimals(kind.decimals);
    value->setSuffix(unitSuffix(kind));
    value->setValue(step->value);
    m_rowConnections << connect(value, &QDoubleSpinBox::valueChanged, this, [this, step](double changed) {
        step->value = changed;
        saveCurrent();
    });

    const QString delayTip = generic(QT_TRANSLATE_NOOP("Generic", "Time before stimulation"));
    const QString durationTip = generic(QT_TRANSLATE_NOOP("Generic", "Stimulation duration"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (QWidget* widget : {static_cast<QWidget*>(icon), static_cast<QWidget*>(value)})
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(timeLabel(QStringLiteral("→t="), delayTip), 0, Qt::AlignVCenter);
    // Each box writes its whole milliseconds straight into the step's field: the delay may be 0,
    // the duration at least 0.2 s, both at most 100 s.
    layout->addWidget(buildTimeBox(&step->delayBeforeMs, 0.0, delayTip), 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(timeLabel(QStringLiteral("t="), durationTip), 0, Qt::AlignVCenter);
    layout->addWidget(buildTimeBox(&step->durationMs, 0.2, durationTip), 0, Qt::AlignVCenter);
    layout->addStretch(100);
    // A button is only as high as a text would be; the row takes the height its boxes want.
    row->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: transparent; min-height: %1px } QPushButton::checked { background: #7BF }")
            .arg(std::max(32, layout->totalSizeHint().height())));
    return row;
}

QDoubleSpinBox* ScenarioEditor::buildTimeBox(int* milliseconds, double minimumSeconds, const QString& toolTip)
{
    auto* box = new DecimalSpinBox;
    box->setRange(minimumSeconds, 100.0);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QLatin1Char(' ') + generic(QT_TRANSLATE_NOOP("Generic", "s")));
    box->setToolTip(toolTip);
    box->setValue(*milliseconds / 1000.0);
    m_rowConnections << connect(box, &QDoubleSpinBox::valueChanged, this, [this, milliseconds](double seconds) {
        *milliseconds = toMilliseconds(seconds);
        saveCurrent();
    });
    return box;
}

void ScenarioEditor::selectStep(ScenarioStep* step)
{
    m_selectedStep = step;
    for (QPushButton* button : std::as_const(m_stepButtons))
        button->setEnabled(step);
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row)
        row.value()->setChecked(row.key() == step);
}

KestrumBaseDevice::KestrumAction ScenarioEditor::currentKind() const
{
    // The tab index is the index in stepKinds, so this is the kind of the tab shown.
    return stepKinds[m_tabs->currentIndex()].action;
}

void ScenarioEditor::addStep()
{
    if (!m_current)
        return;
    const StepKind& kind = stepKinds[currentKind()];
    // A new step waits 1 s and lasts 1 s, with its kind's starting value.
    auto* step = new ScenarioStep(1000, 1000, kind.newStepValue);
    m_current->addStep(kind.action, step);
    saveCurrent();
    rebuildSteps();
    // Selected after the rebuild, so that its new row is the one checked.
    selectStep(step);
}

void ScenarioEditor::removeStep()
{
    if (!m_current || !m_selectedStep)
        return;
    QList<ScenarioStep*>* steps = m_current->stepsFor(currentKind());
    // Nothing happens when the selected step is not in the current tab's list.
    if (!steps->removeOne(m_selectedStep))
        return;
    // Deleted later: its row and handlers are replaced by rebuildSteps next.
    m_selectedStep->deleteLater();
    saveCurrent();
    rebuildSteps();
    selectStep(nullptr);
}

void ScenarioEditor::moveStep(int offset)
{
    if (!m_current || !m_selectedStep)
        return;
    QList<ScenarioStep*>* steps = m_current->stepsFor(currentKind());
    const qsizetype from = steps->indexOf(m_selectedStep);
    // Moving the first step up gives to = -1, and the last one down gives to = size; both leave
    // the list as it is.
    const qsizetype to = from + offset;
    if (from < 0 || to < 0 || to >= steps->size())
        return;
    steps->move(from, to);
    saveCurrent();
    ScenarioStep* moved = m_selectedStep;
    rebuildSteps();
    selectStep(moved);
}

QString ScenarioEditor::fileFilter() const
{
    return generic(QT_TRANSLATE_NOOP("Generic", "Scenario")) + QStringLiteral(" (*.scn)");
}

// The save dialog on Linux adds no suffix, and a file without it would not be listed.
QString ScenarioEditor::scenarioPath(const QString& chosenPath) const
{
    // "trial" becomes "trial.scn", while "trial.SCN" is kept as chosen, since the comparison
    // ignores case.
    if (QFileInfo(chosenPath).suffix().compare(suffix.mid(1), Qt::CaseInsensitive) == 0)
        return chosenPath;
    return chosenPath + suffix;
}

// A name typed without the suffix gets it after the dialog's overwrite question, so an existing
// scenario is never replaced by an empty one here.
void ScenarioEditor::createScenario()
{
    const QString chosen = AppHelper::getSaveFileName(this, tr("Создание сценария"), m_folder, fileFilter());
    if (chosen.isEmpty())
        return;
    const QString path = scenarioPath(chosen);
    // An existing file is left untouched, but the reload below still selects it by its name.
    if (QFileInfo::exists(path)) {
        GlobalConsole::writeItem(QStringLiteral("The scenario %1 already exists").arg(path.toHtmlEscaped()),
                                 QStringLiteral("Error"));
    } else {
        ExperimentScenario scenario;
        scenario.setName(path);
        scenario.save();
    }
    reload(m_folder, QFileInfo(path).baseName());
}

void ScenarioEditor::renameScenario()
{
    if (!m_current)
        return;
    const QString from = m_current->filePath;
    const QString chosen = AppHelper::getSaveFileName(this, tr("Переименование сценария"), from, fileFilter());
    if (chosen.isEmpty())
        return;
    const QString path = scenarioPath(chosen);
    // QFile::rename does not overwrite, so renaming onto an existing scenario fails, is reported,
    // and the old name stays selected.
    const bool renamed = QFile::rename(from, path);
    if (!renamed)
        GlobalConsole::writeItem(QStringLiteral("The scenario %1 could not be renamed to %2")
                                     .arg(from.toHtmlEscaped(), path.toHtmlEscaped()),
                                 QStringLiteral("Error"));
    reload(m_folder, QFileInfo(renamed ? path : from).baseName());
}

void ScenarioEditor::deleteScenario()
{
    if (!m_current)
        return;
    const QString path = m_current->filePath;
    if (!ConfirmDialog::Ask(tr("Удалить сценарий") + QStringLiteral(" \"") + QFileInfo(path).baseName()
                            + QStringLiteral("\"?")))
        return;
    if (!QFile::remove(path))
        GlobalConsole::writeItem(QStringLiteral("The scenario %1 could not be removed").arg(path.toHtmlEscaped()),
                                 QStringLiteral("Error"));
    // Reloading with no name selects the first scenario left, or writes the default one if none
    // is.
    reload(m_folder, QString());
}
