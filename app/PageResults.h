#pragma once

#include "BasePage.h"
#include "ConnectionHelper.h"
#include "ResultColumn.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class BaseExperiment;
class Experiment_Stats;
class ExperimentsTable;
class KestrumSettings;
class OverlayedVideoWidgetForKestrum;
class PropertyListControl;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class TimelineViewer;
class TrackDataFile;

// The records page: the finished runs of the current paradigm (the Stats.xml files in the run
// folders under the paradigm's folder), the statistics of the selected runs, and for a single
// run its video with overlays and its animal and comment, which can be corrected. From the
// runs' context menu they can be shown in their folder, deleted, listed again and recalculated;
// the statistics can be exported.
//
// Opening a run only reads it: nothing of the run is written unless the user edits its animal
// or comment, and a record whose Stats.xml does not load is listed as unreadable and never
// written. A run is shown, listed and exported as its record is stored: one read while a panel
// recorded it, or whose file changed since (an unreadable one too), is read again when it is
// chosen, when it is exported and, while the page is shown, once a second, so that a run that
// ended shows its whole duration, figures and video, and a run still recorded its figures as
// last saved. Reading a run again leaves the focus, the chosen rows, the sort, the replay and an
// animal or comment being typed where they are. It works on the process's model
// (KestrumModel::instance), which must exist.
// User-interface thread only.
class PageResults : public BasePage
{
    Q_OBJECT

public:
    explicit PageResults(QWidget* parent = nullptr);
    ~PageResults() override;

    void scanExperiments();
    void showStats();
    void loadExperiment(Experiment_Stats* record);
    // Asks first; removes only run folders of the paradigm that hold a Stats.xml, and none that
    // a panel is recording or still finishing the video of: those are named, with the word to
    // stop the run and wait for its video.
    void deleteExperiments(const QStringList& paths, bool single);
    // The context menu for the runs of these record files; the caller shows and deletes it.
    QMenu* createContextMenu(const QStringList& paths);

    QTableWidget* folderTable() const { return runsTable; }
    ExperimentsTable* statisticsTable() const { return statsTable; }
    Experiment_Stats* currentRecord() const { return current; }
    // The track file the player replays for the shown run; empty when none is open.
    QString replayedTrackPath() const;
    TimelineViewer* timeline() const { return timelineViewer; }
    // The distinct record files of the selected rows, in row order.
    QStringList selectedPaths() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a record file was when the page read it.
    struct ReadStamp
    {
        QDateTime modified;
        qint64 size = -1;
        bool recorded = false; // a panel recorded the run
        bool operator==(const ReadStamp&) const = default;
    };

    QWidget* createLeftPart();
    QWidget* createRightPart();
    QWidget* createReplay();
    QLayout* createToolRow();
    QWidget* createCyclesBox();
    void connectParts();
    void remakeIcons();
    void setSingleRunWidgetsVisible(bool visible);
    void followShowCycles();

    QString paradigmFolder() const;
    QStringList runRecordFiles() const;
    bool isRemovableRunFolder(const QString& folder) const;
    void removeRunFolder(const QString& folder);
    void setHeaders(bool withScenario);
    // The run's record, or null when its file does not load (the run is listed as unreadable).
    Experiment_Stats* loadRecord(BaseExperiment* paradigm, const QString& path);
    void addRunRow(int row, const QString& path, Experiment_Stats* record);
    void showRunInRow(int row, const QString& path, Experiment_Stats* record);
    // What the record file is now, to tell later whether it changed.
    ReadStamp stampOf(const QString& path) const;
    // Whether the stored record differs from what the page read: its file changed, or the panel
    // that recorded it no longer does. A record file gone is not.
    bool isStale(const QString& path) const;
    // Reads the stale records again in place, in the list and their rows (a record that no
    // longer loads is listed as unreadable, one that loads again is listed as read); the paths of
    // those read again. The records replaced are deleted later: whoever shows one of them shows
    // the statistics again.
    QStringList rereadStaleRecords();
    // Reads the listed records that did not load again when their files changed since; the paths
    // of those that load now.
    QStringList rereadMendedRecords(BaseExperiment* paradigm);
    static bool fileChangedSince(const QString& path, const ReadStamp& read);
    // Reads again what changed and shows the chosen runs again when any of them, or the video of
    // the run shown, did. An animal or comment being typed stays as typed, neither stored nor
    // cleared, until its entry is finished or given up.
    void followStoredRuns();
    void showChosenRunsAgain();
    // Shows the stored text unless the experimenter is typing in the field.
    static void keepOrShowEntry(QLineEdit* edit, const QString& stored);
    // Whether no stop will come to the run any more: its record is unfinished and no panel of
    // this program is recording it.
    bool wasInterrupted(const QString& path, const Experiment_Stats* record) const;
    // The run's title, marked when the run was interrupted; the list and the statistics show it.
    QString runTitle(const QString& path, const Experiment_Stats* record) const;
    // Whether a panel of this program still has the record open: its stop will write it.
    static bool isRecordedHere(const QString& path);
    // Whether a panel of this program still writes into the run's folder: the record it has open
    // and, with `withVideos`, a video it still records or finishes there.
    static bool isWrittenHere(const QString& path, bool withVideos);
    void applyStoredSort();
    QList<Experiment_Stats*> selectedRecords() const;
    Experiment_Stats* recordOf(const QString& path) const;
    int rowOf(const QString& path) const;
    void markSelectedRows();

    // The run that the single-run widgets show; reads of its reactions again show it again.
    void showRecord(Experiment_Stats* record);
    // The run's video and track; with `reload`, or for a video file the player does not show,
    // loaded from the start.
    void showRunVideo(const Experiment_Stats* record, bool reload);
    // Loads the video into the player, its tracks released; an empty path empties the player.
    void replayVideo(const QString& video);
    void showVideoUnplayable(bool unplayable);
    void showRunEvents(const Experiment_Stats* record);
    void releaseTracks();
    void openTracks(const QString& runFolder);
    // The sensor curve of a startle run's Startle.csv (time in ms, then the three axes in
    // hundredths); false when the run has no such file.
    static bool readStartleCurve(const QString& path, QMap<qint64, float>& curve);
    void releaseRecords();

    void onCellClicked(int row, int column);
    void onItemPressed(QTableWidgetItem* item);
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void writeBack(QLineEdit* edit, const QString& property, int column,
                   const std::function<void(Experiment_Stats*, const QString&)>& setter);
    void onExport();
    void onStatisticsRebuilt();
    void onShowInFolder(const QString& path);
    void onDeleteExperiments(const QStringList& paths);
    void onRefresh();
    void onRecalculate();

    KestrumSettings* settings;
    QTableWidget* runsTable;
    QLabel* noDataLabel = nullptr;
    QSplitter* rightSplitter = nullptr;
    ExperimentsTable* statsTable = nullptr;
    // The player or, in its place, the note that the run's video cannot be played.
    QWidget* replay = nullptr;
    OverlayedVideoWidgetForKestrum* player = nullptr;
    QLabel* unplayableLabel = nullptr;
    TimelineViewer* timelineViewer = nullptr;
    QLabel* rodentLabel = nullptr;
    QLineEdit* rodentEdit = nullptr;
    QLabel* commentLabel = nullptr;
    QLineEdit* commentEdit = nullptr;
    QWidget* cyclesBox = nullptr;
    PropertyListControl* verboseControl = nullptr;
    PropertyListControl* overlayControl = nullptr;
    QPushButton* exportButton = nullptr;

    QList<Experiment_Stats*> records;
    // What each loaded record file was when it was read, or last saved here.
    QHash<QString, ReadStamp> readStamps;
    // Record files that did not load, as they were when they failed.
    QHash<QString, ReadStamp> unreadableFiles;
    // The video the player shows for the current record; empty for none.
    QString shownVideo;
    QTimer* storedRunsTimer = nullptr;
    QList<ResultColumn> columns;
    Experiment_Stats* current = nullptr;
    std::unique_ptr<TrackDataFile> trackReader;
    std::unique_ptr<TrackDataFile> legacyReader;
    int rememberedRow = -1;
    QIcon checkedIcon;
    QIcon uncheckedIcon;
    ConnectionHelper recordConnection;
};
