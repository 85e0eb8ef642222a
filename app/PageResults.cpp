/*
 * Lists the stored runs of the current paradigm, one row per run folder holding a Stats.xml, and
 * shows statistics, replay and an event timeline for the rows chosen. scanExperiments rebuilds the
 * rows and the records the page owns from disk; while the page is shown, a one-second timer calls
 * followStoredRuns, which rereads any record whose file changed or whose recording has ended and
 * then refreshes the chosen runs in place. Every selection change goes through showStats: no
 * readable choice shows the empty note, one readable run also shows its editable rodent and
 * comment, its video with track overlays and its timeline, and several runs show only the
 * statistics table. Rodent and comment edits are written into a freshly reloaded record and are
 * refused while a panel still records the run. Deleting first makes the records and the player let
 * go of their files, then skips any folder that a panel is still writing.
 */
#include "PageResults.h"

#include "AbstractMetaDescriptor.h"
#include "AppHelper.h"
#include "ApparatusPanel.h"
#include "BaseExperiment.h"
#include "ConfirmDialog.h"
#include "Experiment_Stats.h"
#include "ExperimentsTable.h"
#include "FileUtilities.h"
#include "FocusHelper.h"
#include "GlobalConsole.h"
#include "KestrumExperimentTypeSelector.h"
#include "KestrumModel.h"
#include "KestrumSettings.h"
#include "LanguageContext.h"
#include "OverlayedVideoWidgetForKestrum.h"
#include "PropertyListControl.h"
#include "StyleHelper.h"
#include "TextEntry.h"
#include "TimelineViewer.h"
#include "TrackDataFile.h"
#include "VideoFileMover.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Only a file of this name marks a folder as a run: runRecordFiles lists only such files, and
// isRemovableRunFolder requires one in the folder.
const QString statsFileName = QStringLiteral("Stats.xml");
// Read only when the run folder has no file named by Experiment_Stats::trackFileName, and handed
// to the player's legacy track slot.
const QString legacyTrackFileName = QStringLiteral("Track.data");
// Semicolon-separated startle samples, read by readStartleCurve; whether this file opens decides
// whether the timeline is shown.
const QString startleFileName = QStringLiteral("Startle.csv");
// Columns of runsTable; column 0 holds only the check-mark icon, and a fifth Scenario column
// exists only for paradigms that use the startle sensor. Every item of a row holds its record path
// under Qt::UserRole, and lookups read it from the title column.
constexpr int titleColumn = 1;
constexpr int rodentColumn = 2;
constexpr int commentColumn = 3;
// How often a shown page looks whether a run's stored record or video changed.
constexpr int storedRunsCheckMs = 1000;

QLabel* subtext(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("subtext"));
    return label;
}

// Resolves links and relative parts; for a path that does not exist the result is empty, which
// isRemovableRunFolder and isWrittenHere rely on.
QString canonicalFolder(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The run's video, or, where the program died before the recording was finished, the part that
// grew, which plays up to its last moments. None for a run without a video: asking the media back
// end for a missing file costs a pipeline for nothing.
QString runVideo(const QString& runFolder)
{
    // The finished video is tried first, so once it exists it wins over a part file left beside
    // it.
    const QString video = QDir(runFolder).filePath(QStringLiteral("video.mp4"));
    for (const QString& path : {video, VideoFileMover::taggedPath(video, runFolder, QStringLiteral("part"))})
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}
} // namespace

// runsTable and the timer are made in the initializer list because createLeftPart and connectParts
// use them.
PageResults::PageResults(QWidget* parent)
    : BasePage(parent)
    , settings(KestrumModel::instance()->settings())
    , runsTable(new QTableWidget(this))
    , storedRunsTimer(new QTimer(this))
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(createLeftPart());
    splitter->addWidget(createRightPart());
    splitter->setSizes({500, 1200});
    pageLayout->addWidget(splitter, 0, 0, 1, 2);
    pageLayout->setRowStretch(0, 100);
    // Must follow both parts, since it connects widgets they create.
    connectParts();
    // The runs are listed whenever the page is shown; until then it shows the empty state.
    showStats();
}

PageResults::~PageResults()
{
    // A field that has the focus loses it as the page's children go, which finishes an entry
    // under way: nothing is written back by a page going.
    rodentEdit->disconnect(this);
    commentEdit->disconnect(this);
    // Runs while the player and statistics table still exist, so they drop their references to
    // tracks and records before the records are deleted.
    releaseRecords();
}

QWidget* PageResults::createLeftPart()
{
    auto* part = new QWidget;
    part->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new KestrumExperimentTypeSelector, 0, Qt::AlignLeft);
    layout->addWidget(runsTable, 100);
    runsTable->setMinimumWidth(400);
    // ExtendedSelection is the starting mode; onCellClicked switches between it and
    // MultiSelection.
    runsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    runsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    runsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    runsTable->horizontalHeader()->setSortIndicatorShown(true);
    runsTable->horizontalHeader()->setSectionsClickable(true);
    return part;
}

QWidget* PageResults::createRightPart()
{
    auto* part = new QWidget;
    part->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(part);
    grid->setContentsMargins(0, 0, 0, 0);
    // The note and rightSplitter share grid cell (0, 0); showStats and loadExperiment show one and
    // hide the other.
    noDataLabel = subtext(tr("No data"));
    grid->addWidget(noDataLabel, 0, 0, Qt::AlignCenter);
    rightSplitter = new QSplitter(Qt::Vertical);
    rightSplitter->setHandleWidth(8);
    rightSplitter->setChildrenCollapsible(false);
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(createToolRow());
    statsTable = new ExperimentsTable;
    // Titles in the statistics table follow the list, including the interrupted mark.
    statsTable->setRunTitles(
        [this](const Experiment_Stats* record) { return runTitle(record->getFilepath(), record); });
    topLayout->addWidget(statsTable, 1);
    rightSplitter->addWidget(top);
    rightSplitter->addWidget(createReplay());
    timelineViewer = new TimelineViewer;
    timelineViewer->setMinimumSize(200, 60);
    rightSplitter->addWidget(timelineViewer);
    // Starting heights for tools with statistics, replay and timeline; onStatisticsRebuilt resizes
    // the splitter again whenever the statistics are rebuilt.
    rightSplitter->setSizes({100, 600, 500});
    grid->addWidget(rightSplitter, 0, 0);
    return part;
}

QWidget* PageResults::createReplay()
{
    replay = new QWidget;
    auto* layout = new QGridLayout(replay);
    layout->setContentsMargins(0, 0, 0, 0);
    player = new OverlayedVideoWidgetForKestrum(settings);
    player->setMinimumSize(200, 200);
    layout->addWidget(player, 0, 0);
    // Shares the player's cell; showVideoUnplayable swaps the two.
    unplayableLabel = subtext(tr("The run's video cannot be played."));
    unplayableLabel->hide();
    layout->addWidget(unplayableLabel, 0, 0, Qt::AlignCenter);
    return replay;
}

QLayout* PageResults::createToolRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    rodentLabel = subtext(generic(QT_TRANSLATE_NOOP("Generic", "Rodent")));
    rodentEdit = new QLineEdit;
    rodentEdit->setObjectName(QStringLiteral("rodentEdit"));
    TextEntry::require(rodentEdit);
    commentLabel = subtext(generic(QT_TRANSLATE_NOOP("Generic", "Comment")));
    commentEdit = new QLineEdit;
    commentEdit->setObjectName(QStringLiteral("commentEdit"));
    TextEntry::require(commentEdit);
    overlayControl =
        new PropertyListControl(settings, QStringLiteral("OverlayOptions"), PropertyListControl::ViewSingleProperty);
    overlayControl->showDefaultButtons(false);
    overlayControl->showHeader(QStringLiteral("OverlayOptions"), false);
    // Shown as a run is chosen, it leaves the keys in the list of runs.
    overlayControl->setAutoFocus(false);
    exportButton = new QPushButton(tr("Export"));
    StyleHelper::SetButtonIcon(exportButton, QStringLiteral(":/icons/excel.svg"), QStringLiteral("#FFF"));
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setMinimumHeight(32);
    // Stays disabled until showStats or showChosenRunsAgain finds at least one readable chosen
    // run.
    exportButton->setEnabled(false);
    FocusHelper::opensAnotherWindow(exportButton);
    row->addWidget(rodentLabel);
    row->addWidget(rodentEdit);
    row->addSpacing(8);
    row->addWidget(commentLabel);
    row->addWidget(commentEdit);
    row->addStretch();
    // The cycles box and overlay control are shown and hidden with the rodent and comment fields
    // by setSingleRunWidgetsVisible.
    row->addWidget(createCyclesBox());
    row->addWidget(overlayControl);
    row->addWidget(exportButton);
    return row;
}

QWidget* PageResults::createCyclesBox()
{
    cyclesBox = new QWidget;
    cyclesBox->setContentsMargins(0, 0, 8, 0);
    auto* layout = new QHBoxLayout(cyclesBox);
    // Builds a single-property control for the named setting, puts a text label in the next free
    // column of the control's own grid and adds it to the cycles box.
    const auto flagControl = [this, layout](const QString& name, const QString& label) {
        auto* control = new PropertyListControl(settings, name, PropertyListControl::ViewSingleProperty);
        control->showHeader(name, false);
        control->setAutoFocus(false);
        control->addWidgetToLayout(new QLabel(label), -1, control->getLayout()->columnCount(), 1, 1, Qt::AlignVCenter);
        layout->addWidget(control);
        return control;
    };
    // Only the verbose control is kept, because followShowCycles hides it while cycles are off.
    verboseControl = flagControl(QStringLiteral("ShowCyclesVerbose"), generic(QT_TRANSLATE_NOOP("Generic", "Verbose")));
    flagControl(QStringLiteral("ShowCycles"), generic(QT_TRANSLATE_NOOP("Generic", "Cycles")));
    return cyclesBox;
}

void PageResults::connectParts()
{
    // New icons re-mark the rows through remakeIcons, so the check marks follow a change of style.
    StyleHelper::Link(this, [this] { remakeIcons(); });
    connect(exportButton, &QPushButton::clicked, this, &PageResults::onExport);
    // editingFinished comes on Enter and on focus loss; the property name lets writeBack compare
    // with the stored value, and the column tells which cell of the list to update.
    connect(rodentEdit, &QLineEdit::editingFinished, this, [this] {
        writeBack(rodentEdit, QStringLiteral("Rodent"), rodentColumn,
                  [](Experiment_Stats* record, const QString& text) { record->setRodent(text); });
    });
    connect(commentEdit, &QLineEdit::editingFinished, this, [this] {
        writeBack(commentEdit, QStringLiteral("Comment"), commentColumn,
                  [](Experiment_Stats* record, const QString& text) { record->setComment(text); });
    });
    connect(runsTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &PageResults::onSortIndicatorChanged);
    // The statistics table asks for the format through a reference argument, which is filled from
    // the settings; a picked format is stored back.
    connect(statsTable, &ExperimentsTable::pickExportFormat, this,
            [this](QString& format) { format = settings->getSpreadsheetExportFormat(); });
    connect(statsTable, &ExperimentsTable::exportFormatPicked, settings, &KestrumSettings::setSpreadsheetExportFormat);
    connect(statsTable, &ExperimentsTable::rebuilt, this, &PageResults::onStatisticsRebuilt);
    connect(settings, &KestrumSettings::changedShowCycles, this, &PageResults::followShowCycles);
    connect(settings, &KestrumSettings::changedShowCyclesVerbose, this, &PageResults::followShowCycles);
    // Called once so the table matches the settings before any change arrives.
    followShowCycles();
    // A change of paradigm lists that paradigm's runs.
    connect(KestrumModel::instance(), &KestrumModel::currentScriptChanged, this, &PageResults::scanExperiments);
    connect(runsTable, &QTableWidget::cellClicked, this, &PageResults::onCellClicked);
    // Every selection change rebuilds the right part from scratch.
    connect(runsTable, &QTableWidget::itemSelectionChanged, this, &PageResults::showStats);
    connect(runsTable, &QTableWidget::itemPressed, this, &PageResults::onItemPressed);
    connect(player, &OverlayedVideoWidget::videoUnplayable, this, [this] {
        // An emptied player has no video to fail.
        if (!shownVideo.isEmpty())
            showVideoUnplayable(true);
    });
    // The timer runs only while the page is shown; showEvent starts it and hideEvent stops it.
    storedRunsTimer->setInterval(storedRunsCheckMs);
    connect(storedRunsTimer, &QTimer::timeout, this, &PageResults::followStoredRuns);
}

void PageResults::remakeIcons()
{
    checkedIcon = StyleHelper::ColoredIcon(QStringLiteral(":/Images/icons/checkbox-marked.svg"), QStringLiteral("#FFF"),
                                           QStringLiteral("#303030"));
    uncheckedIcon = StyleHelper::ColoredIcon(QStringLiteral(":/Images/icons/checkbox-blank-outline.svg"),
                                             QStringLiteral("#FFF"), QStringLiteral("#303030"));
    markSelectedRows();
}

void PageResults::followShowCycles()
{
    statsTable->setShowCycles(settings->getShowCycles());
    statsTable->setShowCyclesVerbose(settings->getShowCyclesVerbose());
    // The verbose switch only makes sense while cycles are shown.
    verboseControl->setVisible(settings->getShowCycles());
}

void PageResults::setSingleRunWidgetsVisible(bool visible)
{
    // The casts give the braced list one element type, since the fields are pointers of different
    // classes.
    for (QWidget* widget :
         {static_cast<QWidget*>(commentLabel), static_cast<QWidget*>(rodentLabel), static_cast<QWidget*>(commentEdit),
          static_cast<QWidget*>(rodentEdit), cyclesBox, static_cast<QWidget*>(overlayControl)})
        widget->setVisible(visible);
}

void PageResults::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing reads the disk again, so runs recorded while the page was hidden appear; the
    // timer then follows later changes.
    scanExperiments();
    storedRunsTimer->start();
}

void PageResults::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    storedRunsTimer->stop();
}

QString PageResults::paradigmFolder() const
{
    BaseExperiment* paradigm = KestrumModel::instance()->currentExperiment();
    // With no paradigm the folder is empty, and isRemovableRunFolder then rejects every file, so
    // no runs are listed.
    return paradigm ? FileUtilities::FolderSlash(paradigm->name()) : QString();
}

QStringList PageResults::runRecordFiles() const
{
    // Only the records of run folders: the paradigm's own settings, the settings copy a run folder
    // keeps and any other XML file are no runs.
    QStringList files;
    const QString folder = paradigmFolder();
    for (const QString& path : FileUtilities::getFilesOfType(folder, QStringLiteral("xml"), true, true)) {
        if (QFileInfo(path).fileName() == statsFileName && isRemovableRunFolder(QFileInfo(path).absolutePath()))
            files << path;
    }
    return files;
}

// Both paths are compared in canonical form, and the trailing slash keeps siblings apart: with
// paradigm /data/Open, the folder /data/OpenField/run1 fails because it does not start with
// "/data/Open/". The paradigm folder itself fails for lack of that slash, and a missing folder
// fails because its canonical path is empty.
bool PageResults::isRemovableRunFolder(const QString& folder) const
{
    const QString paradigm = canonicalFolder(paradigmFolder());
    const QString run = canonicalFolder(folder);
    return !paradigm.isEmpty() && run.startsWith(paradigm + QLatin1Char('/'))
           && QFileInfo(QDir(run).filePath(statsFileName)).isFile();
}

void PageResults::scanExperiments()
{
    // The player, statistics table and current record drop their pointers before the old records
    // are deleted.
    releaseRecords();
    {
        // Without the blocker, clearing and filling the table would call showStats through
        // itemSelectionChanged midway through the build.
        const QSignalBlocker blocker(runsTable);
        runsTable->clear();
        runsTable->setRowCount(0);
        if (BaseExperiment* paradigm = KestrumModel::instance()->currentExperiment()) {
            // Kept for every later fillStatistics call.
            columns = paradigm->resultColumns();
            const bool withScenario = paradigm->usesStartleSensor();
            QStringList recordPaths = runRecordFiles();
            setHeaders(withScenario);
            // The row count is set first so addRunRow can place items in each row.
            runsTable->setRowCount(int(recordPaths.size()));
            // The found order is reversed before rows are filled; applyStoredSort then reorders
            // them if a valid sort column is stored.
            std::reverse(recordPaths.begin(), recordPaths.end());
            for (int row = 0; row < recordPaths.size(); ++row) {
                Experiment_Stats* record = loadRecord(paradigm, recordPaths.at(row));
                // An unreadable file still gets a row but no record, so row indexes and record
                // indexes differ; lookups between them go by path.
                if (record)
                    records.append(record);
                addRunRow(row, recordPaths.at(row), record);
            }
            applyStoredSort();
        }
    }
    // Called after the blocker ends, so the now empty selection builds the empty state.
    showStats();
}

// The stamp is taken before the read: a file written during the load ends up newer than its stamp,
// and the next check reads it again.
Experiment_Stats* PageResults::loadRecord(BaseExperiment* paradigm, const QString& path)
{
    // A file that did not load is left alone until it changes: loading it again at every listing
    // would only name it on the console once more each time.
    if (unreadableFiles.contains(path) && !fileChangedSince(path, unreadableFiles.value(path)))
        return nullptr;
    const ReadStamp stamp = stampOf(path);
    // The page owns the new record and checks its load through lastLoadError.
    Experiment_Stats* record = paradigm->createStats(path);
    if (record->metaDescriptor()->lastLoadError().isEmpty()) {
        unreadableFiles.remove(path);
        readStamps.insert(path, stamp);
        // An edit saved here changes the file to what the record holds.
        connect(record, &ZTSettings::saved, this, [this, path] { readStamps.insert(path, stampOf(path)); });
        return record;
    }
    // Nothing may save defaults over the file it failed to read.
    record->setAutoSave(false);
    delete record;
    // The stamp kept for a failed file lets rereadMendedRecords try it again only after its
    // modification time or size changes.
    unreadableFiles.insert(path, stamp);
    return nullptr;
}

void PageResults::setHeaders(bool withScenario)
{
    QStringList headers = {QString(), generic(QT_TRANSLATE_NOOP("Generic", "Title")),
                           generic(QT_TRANSLATE_NOOP("Generic", "Rodent")),
                           generic(QT_TRANSLATE_NOOP("Generic", "Comment"))};
    if (withScenario)
        headers << generic(QT_TRANSLATE_NOOP("Generic", "Scenario"));
    runsTable->verticalHeader()->hide();
    runsTable->setColumnCount(int(headers.size()));
    runsTable->setHorizontalHeaderLabels(headers);
    // Once headers exist, column widths follow their contents, replacing the Interactive mode set
    // in createLeftPart.
    runsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    runsTable->horizontalHeader()->setStretchLastSection(true);
}

void PageResults::addRunRow(int row, const QString& path, Experiment_Stats* record)
{
    for (int column = 0; column < runsTable->columnCount(); ++column) {
        auto* item = new QTableWidgetItem;
        // List cells are read-only; rodent and comment are edited in the fields above the
        // statistics.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Each cell carries the path, so sorting never separates a row from its run.
        item->setData(Qt::UserRole, path);
        if (column == 0)
            item->setIcon(uncheckedIcon);
        runsTable->setItem(row, column, item);
    }
    showRunInRow(row, path, record);
}

void PageResults::showRunInRow(int row, const QString& path, Experiment_Stats* record)
{
    // Five defaults cover the optional Scenario column; the loop reads only as many as there are
    // columns. An unreadable run shows its folder name with a mark.
    QStringList texts = {QString(), tr("%1 (unreadable)").arg(QFileInfo(path).dir().dirName()), QString(), QString(),
                         QString()};
    if (record)
        texts = {QString(), runTitle(path, record), record->getRodent(), record->getComment(),
                 record->getValue(QStringLiteral("ScenarioName")).toString()};
    for (int column = 0; column < runsTable->columnCount(); ++column)
        runsTable->item(row, column)->setText(texts.at(column));
    // An empty tooltip clears one left from an earlier reading of the row.
    runsTable->item(row, titleColumn)
        ->setToolTip(wasInterrupted(path, record)
                         ? tr("The run was cut off before it was stopped (the program or the computer "
                              "stopped). Its duration is taken from its last records; values that only a stop "
                              "settles are missing (\"-\").")
                         : QString());
}

PageResults::ReadStamp PageResults::stampOf(const QString& path) const
{
    const QFileInfo file(path);
    // The recorded flag remembers whether a panel was writing the run at this read, so isStale can
    // read it again once that recording ends.
    return {file.lastModified(), file.size(), isRecordedHere(path)};
}

bool PageResults::fileChangedSince(const QString& path, const ReadStamp& read)
{
    const QFileInfo file(path);
    // A change in either modification time or size counts; equal values in both are taken as the
    // same content.
    return file.lastModified() != read.modified || file.size() != read.size;
}

// Asks the panels only for a run that was recorded: the shown page asks this of every listed run
// each second. A run still recorded is read again as its panel saves it.
bool PageResults::isStale(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        return false;
    const ReadStamp read = readStamps.value(path);
    return fileChangedSince(path, read) || (read.recorded && !isRecordedHere(path));
}

QStringList PageResults::rereadStaleRecords()
{
    QStringList reread;
    BaseExperiment* paradigm = KestrumModel::instance()->currentExperiment();
    // Without a paradigm nothing is reread, since its createStats is needed.
    for (qsizetype i = 0; paradigm && i < records.size(); ++i) {
        const QString path = records.at(i)->getFilepath();
        if (!isStale(path))
            continue;
        // deleteLater keeps the old record alive until control returns to the event loop, because
        // current and the statistics table may still point to it until they are refreshed.
        records.at(i)->deleteLater();
        Experiment_Stats* stored = loadRecord(paradigm, path);
        if (stored)
            records[i] = stored;
        else
            records.removeAt(i--);
        const int row = rowOf(path);
        if (row >= 0)
            showRunInRow(row, path, stored);
        reread << path;
    }
    // Rows whose file had failed are tried again, but only if that file has changed since.
    reread << rereadMendedRecords(paradigm);
    // Changed texts may change the order of the sorted column.
    if (!reread.isEmpty())
        applyStoredSort();
    return reread;
}

QStringList PageResults::rereadMendedRecords(BaseExperiment* paradigm)
{
    QStringList mended;
    for (int row = 0; paradigm && row < runsTable->rowCount(); ++row) {
        const QString path = runsTable->item(row, titleColumn)->data(Qt::UserRole).toString();
        if (recordOf(path) || !QFileInfo(path).isFile())
            continue;
        // It reads only a file that changed since it failed.
        if (Experiment_Stats* stored = loadRecord(paradigm, path)) {
            records.append(stored);
            showRunInRow(row, path, stored);
            mended << path;
        }
    }
    return mended;
}

void PageResults::followStoredRuns()
{
    const QStringList reread = rereadStaleRecords();
    const QStringList chosen = selectedPaths();
    const bool chosenChanged =
        std::any_of(reread.cbegin(), reread.cend(), [&chosen](const QString& path) { return chosen.contains(path); });
    // The shown run is also redisplayed when its video file switched, for example when a finished
    // video.mp4 now exists beside the part that was playing.
    if (chosenChanged || (current && runVideo(QFileInfo(current->getFilepath()).absolutePath()) != shownVideo))
        showChosenRunsAgain();
    // An entry given up shows what the page showed before it, which a reading may have changed.
    if (current) {
        keepOrShowEntry(rodentEdit, current->getRodent());
        keepOrShowEntry(commentEdit, current->getComment());
    }
}

// The chosen runs as now stored, shown where they are: the focus, an entry under way and the
// replay stay, and the player loads again only a video file that is not the one it shows.
void PageResults::showChosenRunsAgain()
{
    // The view is updated in place only if it still shows the same single run or the statistics of
    // several; anything else goes through showStats. Example: two runs chosen and one becomes
    // unreadable gives one record and no current run, so sameRunShown is false and showStats
    // rebuilds.
    const QList<Experiment_Stats*> selected = selectedRecords();
    Experiment_Stats* shown = selected.size() == 1 ? selected.constFirst() : nullptr;
    const bool sameRunShown = shown && current && shown->getFilepath() == current->getFilepath();
    const bool statisticsShown = !shown && !current && !selected.isEmpty() && noDataLabel->isHidden();
    if (!sameRunShown && !statisticsShown) {
        showStats();
        return;
    }
    if (shown) {
        showRecord(shown);
        // Without reload, the player keeps playing when the video path is unchanged.
        showRunVideo(shown, false);
        showRunEvents(shown);
    }
    exportButton->setVisible(!selected.isEmpty());
    exportButton->setEnabled(!selected.isEmpty());
    statsTable->fillStatistics(selected, columns);
}

// Setting the text again would move the cursor and lose a selection.
void PageResults::keepOrShowEntry(QLineEdit* edit, const QString& stored)
{
    // isModified stays true while the user has typed since the last setText, so their entry is
    // left as it is.
    if (!edit->isModified() && edit->text() != stored)
        edit->setText(stored);
}

bool PageResults::wasInterrupted(const QString& path, const Experiment_Stats* record) const
{
    // A record still marked unfinished that no panel is writing means the run was cut off.
    return record && record->isUnfinished() && !isRecordedHere(path);
}

QString PageResults::runTitle(const QString& path, const Experiment_Stats* record) const
{
    return wasInterrupted(path, record) ? tr("%1 (interrupted)").arg(record->title()) : record->title();
}

bool PageResults::isRecordedHere(const QString& path)
{
    return isWrittenHere(path, false);
}

// Compares the run folder with each panel's open record folder and, when asked, with the folders
// of its unfinished videos.
bool PageResults::isWrittenHere(const QString& path, bool withVideos)
{
    const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
    // A folder that is gone is written by nobody: it would match the empty folder of a panel that
    // records nothing.
    if (folder.isEmpty())
        return false;
    const QList<ApparatusPanel*> panels = KestrumModel::instance()->metaDevices();
    return std::any_of(panels.cbegin(), panels.cend(), [&folder, withVideos](const ApparatusPanel* panel) {
        const BaseExperiment* experiment = panel->experiment();
        // A panel without an experiment contributes an empty entry, which is why an empty folder
        // is rejected above.
        QStringList written{experiment ? canonicalFolder(experiment->openRecordFolder()) : QString()};
        for (const QString& video : withVideos ? panel->unfinishedVideos() : QStringList())
            written << canonicalFolder(QFileInfo(video).absolutePath());
        return written.contains(folder);
    });
}

void PageResults::applyStoredSort()
{
    // A stored column that the current table lacks is ignored: column 4 stored for a paradigm with
    // Scenario is out of range for one with four columns, which keeps the listed order.
    const int column = settings->getSortIndexFileTable();
    if (column < 0 || column >= runsTable->columnCount())
        return;
    // The blocked header does not call onSortIndicatorChanged, which would store the same settings
    // again and sort twice.
    const QSignalBlocker blocker(runsTable->horizontalHeader());
    runsTable->horizontalHeader()->setSortIndicator(column, settings->getSortOrderFileTable());
    runsTable->sortItems(column, settings->getSortOrderFileTable());
}

QStringList PageResults::selectedPaths() const
{
    // selectedItems returns one item per selected cell, so a row of four columns appears four
    // times; rows are deduplicated and sorted so paths follow table order.
    QList<int> rows;
    for (const QTableWidgetItem* item : runsTable->selectedItems()) {
        if (!rows.contains(item->row()))
            rows << item->row();
    }
    std::sort(rows.begin(), rows.end());
    QStringList paths;
    for (int row : rows) {
        const QTableWidgetItem* item = runsTable->item(row, titleColumn);
        const QString path = item ? item->data(Qt::UserRole).toString() : QString();
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

Experiment_Stats* PageResults::recordOf(const QString& path) const
{
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [&path](Experiment_Stats* record) { return record->getFilepath() == path; });
    // Linear search by path; null for an unreadable run or one not loaded.
    return found == records.cend() ? nullptr : *found;
}

QList<Experiment_Stats*> PageResults::selectedRecords() const
{
    // An unreadable run has no record, so nothing shows made-up values for it.
    QList<Experiment_Stats*> selected;
    for (const QString& path : selectedPaths()) {
        if (Experiment_Stats* record = recordOf(path))
            selected << record;
    }
    return selected;
}

// Returns -1 when no row carries the path.
int PageResults::rowOf(const QString& path) const
{
    for (int row = 0; row < runsTable->rowCount(); ++row) {
        const QTableWidgetItem* item = runsTable->item(row, titleColumn);
        if (item && item->data(Qt::UserRole).toString() == path)
            return row;
    }
    return -1;
}

void PageResults::markSelectedRows()
{
    for (int row = 0; row < runsTable->rowCount(); ++row) {
        if (QTableWidgetItem* item = runsTable->item(row, 0))
            item->setIcon(item->isSelected() ? checkedIcon : uncheckedIcon);
    }
}

void PageResults::showStats()
{
    // Everything single-run is reset first, so every branch below starts from the empty state.
    recordConnection.clear();
    current = nullptr;
    exportButton->hide();
    rodentEdit->clear();
    commentEdit->clear();
    setSingleRunWidgetsVisible(false);
    const int selectedItems = int(runsTable->selectedItems().size());
    // The player is emptied and its tracks released before any record is shown or reread.
    replayVideo(QString());
    // Changed files are read first, so the chosen runs show what is stored now.
    rereadStaleRecords();
    if (selectedItems == 0) {
        statsTable->fillStatistics({}, columns);
        loadExperiment(nullptr);
        return;
    }
    markSelectedRows();
    const QList<Experiment_Stats*> selected = selectedRecords();
    exportButton->setVisible(!selected.isEmpty());
    exportButton->setEnabled(!selected.isEmpty());
    if (selected.size() == 1) {
        loadExperiment(selected.constFirst());
    } else {
        loadExperiment(nullptr);
    }
    statsTable->fillStatistics(selected, columns);
    // One chosen row gives as many selected items as there are columns, and loadExperiment has
    // already laid it out. Otherwise only statistics are shown: two rows of four columns give 8
    // items, which differs from 4, so replay and timeline are hidden.
    if (!selected.isEmpty() && selectedItems != runsTable->columnCount()) {
        rightSplitter->show();
        replay->hide();
        timelineViewer->hide();
        noDataLabel->hide();
    }
}

// With no record the whole right side gives way to the empty note.
void PageResults::loadExperiment(Experiment_Stats* record)
{
    showRecord(record);
    timelineViewer->hide();
    if (!record) {
        rightSplitter->hide();
        noDataLabel->show();
        setSingleRunWidgetsVisible(false);
        return;
    }
    replay->show();
    // reload forces a fresh video load, so the replay starts over when a run is chosen.
    showRunVideo(record, true);
    showRunEvents(record);
    // setText also resets the modified flag, which keepOrShowEntry reads.
    rodentEdit->setText(record->getRodent());
    commentEdit->setText(record->getComment());
    noDataLabel->hide();
    rightSplitter->show();
    setSingleRunWidgetsVisible(true);
}

void PageResults::showRecord(Experiment_Stats* record)
{
    // The page listens to reactionsRecalced of only the shown record; a recalculation lays out
    // that record again through loadExperiment.
    recordConnection.clear();
    current = record;
    if (record)
        recordConnection.append(
            connect(record, &Experiment_Stats::reactionsRecalced, this, [this, record] { loadExperiment(record); }),
            record, this);
}

// A run still recorded saves its record while its video grows: the replay goes on over that.
void PageResults::showRunVideo(const Experiment_Stats* record, bool reload)
{
    const QString runFolder = QFileInfo(record->getFilepath()).absolutePath();
    const QString video = runVideo(runFolder);
    // Same video without reload: only the start offset is updated and playback goes on.
    if (!reload && video == shownVideo) {
        player->setVideoStart(record->getVideoStartMs());
        return;
    }
    replayVideo(video);
    player->setVideoStart(record->getVideoStartMs());
    // Tracks come after the load; replayVideo has released the previous ones.
    openTracks(runFolder);
}

void PageResults::replayVideo(const QString& video)
{
    // Paused and tracks released before the load, so overlays never read from a reader that is
    // about to go.
    player->pause();
    releaseTracks();
    showVideoUnplayable(false);
    // Set before the load: the player may tell at once that the video cannot be played.
    shownVideo = video;
    player->loadVideo(video);
}

// The player shows nothing of a video it cannot play: the note takes its place, as the note
// that there is no data takes the place of the statistics.
void PageResults::showVideoUnplayable(bool unplayable)
{
    player->setVisible(!unplayable);
    unplayableLabel->setVisible(unplayable);
}

void PageResults::showRunEvents(const Experiment_Stats* record)
{
    timelineViewer->parseEvents(record->getLog());
    QMap<qint64, float> curve;
    const QString runFolder = QFileInfo(record->getFilepath()).absolutePath();
    // The timeline is shown whenever the startle file opens, even with no usable line in it.
    timelineViewer->setVisible(readStartleCurve(QDir(runFolder).filePath(startleFileName), curve));
    timelineViewer->setStartleCurve(curve);
    timelineViewer->setReactions(record->reactions());
}

void PageResults::openTracks(const QString& runFolder)
{
    // Opened only for reading: a missing or damaged track is never created, changed or removed.
    const QDir folder(runFolder);
    auto reader = std::make_unique<TrackDataFile>();
    // The current track name wins, and the legacy file is read only when that file is absent; a
    // current file that fails to open leaves the replay without tracks.
    if (QFileInfo::exists(folder.filePath(QLatin1String(Experiment_Stats::trackFileName)))) {
        if (reader->open(folder.filePath(QLatin1String(Experiment_Stats::trackFileName)), true)) {
            trackReader = std::move(reader);
            player->setTrackFile(trackReader.get());
        }
    } else if (QFileInfo::exists(folder.filePath(legacyTrackFileName))) {
        if (reader->open(folder.filePath(legacyTrackFileName), true)) {
            legacyReader = std::move(reader);
            player->setLegacyTrackFile(legacyReader.get());
        }
    }
}

// Each line needs four fields: a time in ms, then three integers summed and divided by 100.
// Example: "1500;10;-4;20" gives the point (1500, 0.26). Extra fields are ignored, a later line
// with the same time replaces the earlier point, and the result is true whenever the file opened.
bool PageResults::readStartleCurve(const QString& path, QMap<qint64, float>& curve)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char(';'));
        if (fields.size() < 4)
            continue;
        bool timeRead = false;
        const qint64 timeMs = fields.at(0).toLongLong(&timeRead);
        qint64 axes = 0;
        bool axesRead = timeRead;
        for (int axis = 1; axis <= 3 && axesRead; ++axis)
            axes += fields.at(axis).toInt(&axesRead);
        // A damaged line gives no point rather than a point at a made-up place.
        if (axesRead)
            curve.insert(timeMs, float(axes) / 100.0f);
    }
    return true;
}

void PageResults::releaseTracks()
{
    // The overlays read the files in a loader thread: detaching waits for it, then they may go.
    player->setTrackFile(nullptr);
    player->setLegacyTrackFile(nullptr);
    // The readers go only after the player has dropped them.
    trackReader.reset();
    legacyReader.reset();
}

QString PageResults::replayedTrackPath() const
{
    // The current-format reader is preferred; empty when no track is open.
    const TrackDataFile* reader = trackReader ? trackReader.get() : legacyReader.get();
    return reader ? reader->path() : QString();
}

void PageResults::releaseRecords()
{
    // The statistics table and player let go before the records are deleted, so neither keeps a
    // pointer to a freed record. unreadableFiles is kept, so failed files are not read again until
    // they change.
    recordConnection.clear();
    current = nullptr;
    statsTable->fillStatistics({}, columns);
    replayVideo(QString());
    qDeleteAll(records);
    records.clear();
    readStamps.clear();
}

// A click in column 0 switches to MultiSelection, where clicks add or remove single rows, selects
// the row remembered from the last click elsewhere and forgets it. A click in any other column
// returns to ExtendedSelection and remembers its row, selecting it explicitly when none was
// remembered.
void PageResults::onCellClicked(int row, int column)
{
    if (column == 0) {
        // The check-mark column adds and removes single rows.
        runsTable->setSelectionMode(QAbstractItemView::MultiSelection);
        if (rememberedRow >= 0)
            runsTable->selectRow(rememberedRow);
        rememberedRow = -1;
        return;
    }
    runsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (rememberedRow == -1)
        runsTable->selectRow(row);
    rememberedRow = row;
}

void PageResults::onItemPressed(QTableWidgetItem*)
{
    // Only a right button press opens the menu; the menu acts on the whole current selection, not
    // only the pressed item.
    if (QApplication::mouseButtons() != Qt::RightButton)
        return;
    QMenu* menu = createContextMenu(selectedPaths());
    // popup does not block, and the menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

QMenu* PageResults::createContextMenu(const QStringList& paths)
{
    auto* menu = new QMenu(this);
    const auto icon = [](const char* path) {
        return StyleHelper::ColoredIcon(QLatin1String(path), QStringLiteral("#FFF"), QStringLiteral("#303030"));
    };
    // Showing in a folder needs exactly one run; recalculation also needs current, which is set
    // only when one readable run is shown.
    if (paths.size() == 1) {
        menu->addAction(icon(":/icons/folder.svg"), tr("Показать в папке"), this,
                        [this, paths] { onShowInFolder(paths.constFirst()); });
        menu->addSeparator();
    }
    menu->addAction(icon(":/icons/delete.svg"),
                    paths.size() == 1 ? tr("Удалить эксперимент") : tr("Удалить эксперименты"), this,
                    [this, paths] { onDeleteExperiments(paths); });
    menu->addSeparator();
    menu->addAction(icon(":/icons/refresh.svg"), tr("Обновить таблицу экспериментов"), this, &PageResults::onRefresh);
    if (paths.size() == 1 && current && current->hasReactionsToRecalculate()) {
        menu->addSeparator();
        menu->addAction(icon(":/icons/refresh.svg"), tr("Перерасчёт эксперимента"), this, &PageResults::onRecalculate);
    }
    StyleHelper::ShowIconsInMenu(menu);
    return menu;
}

void PageResults::onShowInFolder(const QString& path)
{
    AppHelper::showInFolder(path);
}

void PageResults::onDeleteExperiments(const QStringList& paths)
{
    // The flag picks the singular or plural wording of the confirmation.
    deleteExperiments(paths, paths.size() == 1);
}

void PageResults::onRefresh()
{
    scanExperiments();
}

void PageResults::onRecalculate()
{
    // When the record emits reactionsRecalced, the connection made in showRecord shows it again.
    if (current)
        current->recalculate(true);
}

void PageResults::deleteExperiments(const QStringList& paths, bool single)
{
    const QString message = (single ? tr("Все файлы этого эксперимента будут удалены безвозвратно.")
                                    : tr("Все файлы этих экспериментов будут удалены безвозвратно."))
                            + QLatin1Char('\n') + tr("Вы уверены, что хотите продолжить?");
    const QString caption = single ? tr("Удаление эксперимента") : tr("Удаление экспериментов");
    // Nothing is removed unless the dialog is confirmed.
    if (!ConfirmDialog::Ask(message, {{QStringLiteral("caption"), caption}}))
        return;
    // The player and the records let go of the runs' files before any of them goes.
    releaseRecords();
    QStringList beingRecorded;
    for (const QString& path : paths) {
        // A panel writes into the folder of the run it records until its stop, and its video
        // until that is finished after the stop; the run would fail for want of its files.
        if (isWrittenHere(path, true))
            beingRecorded << QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        else
            removeRunFolder(QFileInfo(path).absolutePath());
    }
    // Rescans after removal; a folder that could not be removed stays listed.
    scanExperiments();
    if (!beingRecorded.isEmpty())
        AppHelper::warningMessage(tr("A run that is still being recorded, or whose video is still being saved, is "
                                     "not removed: stop the run and wait until its video is saved.\n%1")
                                      .arg(beingRecorded.join(QLatin1Char('\n'))),
                                  caption);
}

void PageResults::removeRunFolder(const QString& folder)
{
    // Removed meanwhile by other means: gone, as asked.
    if (!QFileInfo::exists(folder))
        return;
    // Checked again at removal, so only a folder inside the paradigm that holds a Stats.xml is
    // cleared; the folder text is escaped for the console message.
    if (!isRemovableRunFolder(folder))
        GlobalConsole::writeItem(
            QStringLiteral("%1 is not a run folder of this paradigm; it was not removed").arg(folder.toHtmlEscaped()),
            QStringLiteral("Error"));
    else if (!FileUtilities::clearFolder(folder, true))
        GlobalConsole::writeItem(
            QStringLiteral("The run folder %1 could not be removed completely").arg(folder.toHtmlEscaped()),
            QStringLiteral("Error"));
}

void PageResults::onSortIndicatorChanged(int column, Qt::SortOrder order)
{
    // Stored so applyStoredSort restores the order after every rescan.
    settings->setSortIndexFileTable(column);
    settings->setSortOrderFileTable(order);
    runsTable->sortItems(column, order);
}

void PageResults::writeBack(QLineEdit* edit, const QString& property, int column,
                            const std::function<void(Experiment_Stats*, const QString&)>& setter)
{
    // No current run or unchanged text writes nothing, so a focus loss without an edit does not
    // reload the file.
    if (!current || edit->text() == current->getValue(property).toString())
        return;
    const QString text = edit->text();
    const QString path = current->getFilepath();
    // The stop of a run writes the panel's animal and comment into its final record, which
    // would take the place of an edit made now.
    if (isRecordedHere(path)) {
        edit->setText(current->getValue(property).toString());
        AppHelper::warningMessage(tr("Этот эксперимент ещё идёт: грызуна и комментарий можно исправить после "
                                     "его остановки."));
        return;
    }
    // The file may be newer than what the page read (a run that went on then has written its
    // final record since): the edit goes into what the file holds now, never the page's copy
    // over it.
    if (!QFileInfo(path).isFile() || !current->reload()) {
        edit->setText(current->getValue(property).toString());
        AppHelper::warningMessage(
            tr("Запись %1 не читается; изменение не сохранено.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Both fields are refreshed afterwards, since reload may also have changed the field that was
    // not edited.
    setter(current, text);
    rodentEdit->setText(current->getRodent());
    commentEdit->setText(current->getComment());
    const int row = rowOf(path);
    // Only the edited column's cell in the list is updated; the row may have moved by sorting, so
    // it is found by path.
    if (QTableWidgetItem* item = row < 0 ? nullptr : runsTable->item(row, column))
        item->setText(text);
    // Statistics are refilled, since they may show rodent or comment.
    statsTable->fillStatistics(selectedRecords(), columns);
}

void PageResults::onExport()
{
    // Changed files are read first so the export holds what is stored.
    followStoredRuns();
    const QString path = statsTable->exportSpreadsheet();
    if (path.isEmpty())
        return;
    switch (settings->getExportBehavior()) {
    case KestrumSettings::OnExport_OpenFile:
        AppHelper::openWithDesktop(path);
        break;
    case KestrumSettings::OnExport_OpenFolder:
        AppHelper::showInFolder(path);
        break;
    case KestrumSettings::OnExport_DoNothing:
        break;
    }
}

void PageResults::onStatisticsRebuilt()
{
    const int height = rightSplitter->height();
    const int rows = statsTable->rowCountForExport();
    // The statistics take room for their rows plus a header, at most half the height. Example:
    // height 800 with 6 rows gives min(400, 229) = 229; with 20 rows, 670 is capped at 400.
    const int top = std::min(height / 2, int(rows * 31.5 + 40.0));
    rightSplitter->setSizes({top, height - top});
}
