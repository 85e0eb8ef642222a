#include "ApparatusTestMain.h"
#include "BaseExperiment.h"
#include "ChamberRunFixture.h"
#include "CodedFrames.h"
#include "CvConversions.h"
#include "DialogSeam.h"
#include "ExperimentResultTableWidget.h"
#include "Experiment_ActiveAvoidance_Stats.h"
#include "Experiment_LightBox_Stats.h"
#include "Experiment_StartleReflex_Stats.h"
#include "Experiment_Stats.h"
#include "ExperimentsTable.h"
#include "FileUtilities.h"
#include "FinishGate.h"
#include "GlobalConsole.h"
#include "KestrumModel.h"
#include "KestrumSettings.h"
#include "MetaKestrumDevice.h"
#include "PageResults.h"
#include "Patience.h"
#include "QTableWidgetWithCopyPaste.h"
#include "SerialPortEnumerator.h"
#include "SpreadsheetReader.h"
#include "TestFiles.h"
#include "TextHelper.h"
#include "TimelineViewer.h"
#include "TrackDataFile.h"
#include "TrackFrame.h"
#include "TypedKeys.h"
#include "VideoPlayer.h"
#include "VideoRecorder.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// The page's wording in the language the test runs in.
QString shown(const char* source)
{
    return QCoreApplication::translate("PageResults", source);
}

QString generic(const char* source)
{
    return QCoreApplication::translate("Generic", source);
}
const QString first = QStringLiteral("2024.01.10-10.00.00.000/Stats.xml");
const QString second = QStringLiteral("2024.01.10-11.00.00.000/Stats.xml");
const QString groupA = QStringLiteral("group-a/2024.01.10-12.00.00.000/Stats.xml");
const QString groupB = QStringLiteral("group-b/2024.01.10-12.00.00.000/Stats.xml");
const QString broken = QStringLiteral("2024.01.10-13.00.00.000/Stats.xml");

void writeTrack(const QString& path, int records)
{
    TrackDataFile file;
    QVERIFY(file.open(path, false));
    for (int key = 0; key < records; ++key) {
        TrackFrame frame;
        frame.detected = true;
        frame.timeMs = key * 40;
        frame.setCenter(QPoint(100 + key % 200, 120));
        frame.setRect(QRect(90 + key % 200, 110, 20, 20));
        frame.area = 300;
        QVERIFY(file.writeRecord(quint32(key), frame, false));
    }
}

QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

QString decimal(double value)
{
    return TextHelper::numToStr(value, 2, false);
}

int columnOf(const QList<ResultColumn>& columns, const QString& key)
{
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column).key == key)
            return column;
    }
    return -1;
}

QJsonArray valueAndType(const QJsonValue& value)
{
    return QJsonArray{value, value.isString() ? "s" : "n"};
}

} // namespace

class TestPageResults : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> base;
    // Read by the recorders of the model's panels until it goes.
    FinishGate gate;
    std::unique_ptr<KestrumModel> model;
    // Read by the panels of the model until it goes.
    ManualClock clock;
    QString paradigm;
    QList<DialogSeam::Request> asked;
    QList<DialogSeam::Answer> answers;

    QString run(const QString& record) const { return paradigm + record; }

    int rowOf(PageResults& page, const QString& record) const
    {
        for (int row = 0; row < page.folderTable()->rowCount(); ++row) {
            if (page.folderTable()->item(row, 1)->data(Qt::UserRole).toString() == run(record))
                return row;
        }
        return -1;
    }

    void select(PageResults& page, const QStringList& records) const
    {
        page.folderTable()->clearSelection();
        for (const QString& record : records) {
            const int row = rowOf(page, record);
            page.folderTable()->selectionModel()->select(page.folderTable()->model()->index(row, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QStringList column(PageResults& page, int column) const
    {
        QStringList texts;
        for (int row = 0; row < page.folderTable()->rowCount(); ++row)
            texts << page.folderTable()->item(row, column)->text();
        return texts;
    }

    // A chamber registered with the model, recording nothing yet, its panel's video written
    // through a scripted camera whose finish `gate` holds, the background calibrated; null when
    // it does not get there.
    MetaKestrumDevice* recordingChamber(ScriptedCameraView*& camera)
    {
        KestrumModel::setPanelFactory([&camera, this](KestrumBaseDevice* device) {
            camera = new ScriptedCameraView(&clock, ChamberRunFixture::videoFramesPerSecond);
            camera->recorder.setSpaceReader(gate.reader());
            return new MetaKestrumDevice(device, camera);
        });
        for (BaseExperiment* experiment : model->experiments())
            experiment->setClock(&clock);
        model->registerDevice(adoptedChamber(QStringLiteral("SN-LIVE")));
        if (model->metaDevices().size() != 1)
            return nullptr;
        auto* panel = static_cast<MetaKestrumDevice*>(model->metaDevices().constFirst());
        camera->deliver(arenaFrame(std::nullopt));
        return ChamberRunFixture::backgroundCalibrated(*panel) ? panel : nullptr;
    }

    // The panel's run goes on for `frames` frames with the animal on the lit side; false when a
    // frame is not analysed or the run is not going.
    bool animalOnTheLitSide(MetaKestrumDevice& panel, ScriptedCameraView& camera, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            clock.advance(ChamberRunFixture::frameMs);
            if (!camera.deliverAnalysed(arenaFrame(160)))
                return false;
        }
        return panel.experiment()->isRunning();
    }

    static QPushButton* exportButtonOf(PageResults& page)
    {
        for (QPushButton* button : page.findChildren<QPushButton*>())
            if (button->text() == shown("Export"))
                return button;
        return nullptr;
    }

    // The texts of one column of the statistics table.
    static QStringList statisticsColumn(PageResults& page, int column)
    {
        QStringList texts;
        const QTableWidget* table = page.statisticsTable()->table();
        for (int row = 0; table && row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        SerialPortEnumerator::setSystemPortsIncluded(false);
        // GStreamer's PulseAudio device monitor keeps allocations the leak checker cannot place.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void init()
    {
        base = std::make_unique<QTemporaryDir>();
        QVERIFY(FileUtilities::CopyFolderStructure(QFINDTESTDATA("fixtures/results"), base->path(), true));
        KestrumModel::setPanelFactory(nullptr);
        model = std::make_unique<KestrumModel>(base->path());
        model->init();
        model->settings()->setExportBehavior(KestrumSettings::OnExport_DoNothing);
        paradigm = base->path() + "/LightBox/";
        asked.clear();
        answers.clear();
        DialogSeam::setHandler([this](const DialogSeam::Request& request) {
            asked << request;
            return answers.isEmpty() ? DialogSeam::Answer{0, false, {}} : answers.takeFirst();
        });
    }

    void cleanup()
    {
        DialogSeam::setHandler({});
        model.reset();
    }

    // Only the runs' records are listed, the unreadable one marked; rows match records by their
    // path (two runs share a title); one whole row replays its run with the track, several show
    // the statistics, a missing value left out of them; reading changes no file of a run.
    void listsRunsAndShowsTheSelected()
    {
        writeTrack(QFileInfo(run(groupB)).absolutePath() + "/Track.tdata", 50);
        writeTrack(QFileInfo(run(groupB)).absolutePath() + "/Track.data", 5);
        const auto before = filesUnder(paradigm);
        PageResults page;
        page.resize(1200, 800);
        page.show();
        QCOMPARE(page.folderTable()->rowCount(), 5);
        QCOMPARE(page.folderTable()->columnCount(), 4);
        QStringList rodents = column(page, 2);
        rodents.sort();
        QCOMPARE(rodents, QStringList({"", "Крыса 1", "Крыса 2", "Мышь А", "Мышь Б"}));
        QCOMPARE(page.folderTable()->item(rowOf(page, broken), 1)->text(),
                 shown("%1 (unreadable)").arg("2024.01.10-13.00.00.000"));

        select(page, {groupB});
        QCOMPARE(page.currentRecord()->getFilepath(), run(groupB));
        QCOMPARE(page.replayedTrackPath(), QFileInfo(run(groupB)).absolutePath() + "/Track.tdata");
        QCOMPARE(page.findChild<QLineEdit*>("rodentEdit")->text(), "Мышь Б");
        QCOMPARE(statisticsColumn(page, 2).constFirst(), decimal(6));
        QVERIFY(page.timeline()->isHidden());

        select(page, {first, second, groupA});
        QCOMPARE(page.currentRecord(), nullptr);
        QCOMPARE(page.replayedTrackPath(), QString());
        const QStringList latent = statisticsColumn(page, 2);
        QStringList runs = latent.mid(0, 3);
        runs.sort();
        QCOMPARE(runs, QStringList({"-", decimal(2), decimal(4)}));
        QCOMPARE(latent.mid(4),
                 QStringList({"2", decimal(3), decimal(2), decimal(1.41), decimal(2), decimal(4), decimal(6)}));
        QCOMPARE(statisticsColumn(page, 5).at(5), decimal(1.0 / 3));

        select(page, {broken});
        QCOMPARE(page.currentRecord(), nullptr);
        QVERIFY(!page.statisticsTable()->table());
        page.scanExperiments();
        QCOMPARE(filesUnder(paradigm), before);
        QCOMPARE(QDir(QFileInfo(run(broken)).absolutePath()).entryList(QDir::Files), QStringList({"Stats.xml"}));

        // A record rewritten in place by another program, read while half written: once whole, it
        // is read again when chosen, when exported and, the page shown, when its file changes.
        const QByteArray whole = readFileBytes(run(second));
        const QString secondTitle = QFileInfo(run(second)).dir().dirName();
        const auto listedTitle = [&] { return page.folderTable()->item(rowOf(page, second), 1)->text(); };
        QVERIFY(writeFileBytes(run(second), whole.left(whole.size() / 2)));
        select(page, {second});
        QCOMPARE(page.currentRecord(), nullptr);
        QCOMPARE(listedTitle(), shown("%1 (unreadable)").arg(secondTitle));
        QVERIFY(writeFileBytes(run(second), whole));
        select(page, {first});
        select(page, {second});
        QVERIFY(page.currentRecord());
        QCOMPARE(page.currentRecord()->getRodent(), "Крыса 2");
        QCOMPARE(listedTitle(), secondTitle);
        QVERIFY(writeFileBytes(run(second), whole.left(whole.size() / 2)));
        QTRY_COMPARE_WITH_TIMEOUT(listedTitle(), shown("%1 (unreadable)").arg(secondTitle), generous);
        select(page, {first, second, groupA, groupB, broken});
        page.hide();
        QVERIFY(writeFileBytes(run(second), whole));
        const QString csv = base->filePath("mended.csv");
        answers << DialogSeam::Answer{0, false, {csv}};
        exportButtonOf(page)->click();
        QStringList exportedRuns;
        for (const QJsonValue& line : readCsvWithPython(csv))
            exportedRuns << line.toArray().first().toString();
        QVERIFY2(exportedRuns.contains(secondTitle), qPrintable(exportedRuns.join(" | ")));
        QCOMPARE(listedTitle(), secondTitle);
        page.show();
        QVERIFY(writeFileBytes(run(second), whole.left(whole.size() / 2)));
        QTRY_COMPARE_WITH_TIMEOUT(listedTitle(), shown("%1 (unreadable)").arg(secondTitle), generous);
        QVERIFY(writeFileBytes(run(second), whole));
        QTRY_COMPARE_WITH_TIMEOUT(listedTitle(), secondTitle, generous);

        model->selectExperimentType("StartleReflex");
        QCOMPARE(page.folderTable()->columnCount(), 5);
        QCOMPARE(column(page, 4), QStringList({"Свет и звук"}));
        page.folderTable()->selectRow(0);
        QVERIFY(!page.timeline()->isHidden());

        // Without runs the list has no row, not even a blank one to select.
        QVERIFY(QDir(base->path() + "/StartleReflex/2024.01.11-10.00.00.000").removeRecursively());
        page.scanExperiments();
        QCOMPARE(page.folderTable()->rowCount(), 0);
        page.folderTable()->selectAll();
        QVERIFY(page.folderTable()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(page.currentRecord(), nullptr);
    }

    // A run whose program died while it recorded has only the part of its video that grew: the
    // player plays that, until a finished video is there; reviewing changes no file. A video cut
    // before its index is said to be unplayable where it would play, its run shown as any other,
    // until another run is chosen.
    void runWithOnlyThePartOfItsVideoPlaysIt()
    {
        const QString folder = QFileInfo(run(first)).absolutePath();
        const auto numbered = [](int first) {
            QList<cv::Mat> frames;
            for (int n = first; n < first + 5; ++n)
                frames << CodedFrames::frame(n);
            return frames;
        };
        QList<cv::Mat> frames = numbered(7);
        QVERIFY(VideoRecorder::createVideoFromImages(folder + "/video.part.mp4", frames, 25, QSize()));
        const QMap<QString, QByteArray> before = filesUnder(paradigm);
        PageResults page;
        page.resize(1200, 800);
        page.show();
        auto* player = page.findChild<ZCV::VideoPlayer*>();
        const auto shownNumber = [player] {
            const QImage shown =
                player->grab().toImage().copy(player->videoRect()).convertToFormat(QImage::Format_RGB32);
            return CodedFrames::numberIn(QImageToCvMat(shown));
        };
        select(page, {first});
        QCOMPARE(player->source(), QUrl::fromLocalFile(folder + "/video.part.mp4").toString());
        QTRY_COMPARE_WITH_TIMEOUT(shownNumber(), 7, generous);
        QCOMPARE(filesUnder(paradigm), before);

        frames = numbered(20);
        QVERIFY(VideoRecorder::createVideoFromImages(folder + "/video.mp4", frames, 25, QSize()));
        select(page, {second});
        select(page, {first});
        QCOMPARE(player->source(), QUrl::fromLocalFile(folder + "/video.mp4").toString());
        QTRY_COMPARE_WITH_TIMEOUT(shownNumber(), 20, generous);

        const QString cut = QFileInfo(run(second)).absolutePath() + "/video.mp4";
        QVERIFY(VideoRecorder::createVideoFromImages(cut, frames, 25, QSize()));
        const QByteArray whole = readFileBytes(cut);
        QVERIFY(writeFileBytes(cut, whole.left(whole.size() / 3)));
        QVERIFY(!readFileBytes(cut).contains("moov"));
        const char* unplayable = "The run's video cannot be played.";
        QVERIFY(translatedInBothLanguages(unplayable));
        const auto noteShown = [&page, unplayable] {
            const QList<QLabel*> labels = page.findChildren<QLabel*>();
            return std::any_of(labels.cbegin(), labels.cend(), [unplayable](const QLabel* label) {
                return label->isVisible() && label->text() == shown(unplayable);
            });
        };
        QVERIFY(!noteShown());
        select(page, {second});
        QTRY_VERIFY_WITH_TIMEOUT(noteShown(), generous);
        QCOMPARE(page.findChild<QLineEdit*>("rodentEdit")->text(), "Крыса 2");
        QCOMPARE(statisticsColumn(page, 0).constFirst(), QFileInfo(run(second)).dir().dirName());
        for (const QStringList& chosen : {QStringList{first}, QStringList{groupA}, QStringList{}}) {
            select(page, {second});
            QTRY_VERIFY_WITH_TIMEOUT(noteShown(), generous);
            select(page, chosen);
            QVERIFY2(!noteShown(), qPrintable(chosen.join("")));
        }
    }

    // A recalculated startle run keeps saving the edits made after it; selected with an
    // unreadable run, it shows neither its video nor its time line.
    void startleRunRecalculatedThenEdited()
    {
        const QString startle = base->path() + "/StartleReflex/";
        QVERIFY(QDir().mkpath(startle + "damaged"));
        QVERIFY(QFile::copy(run(broken), startle + "damaged/Stats.xml"));
        model->selectExperimentType("StartleReflex");
        PageResults page;
        page.show();
        const int readable = page.folderTable()->item(0, 2)->text().isEmpty() ? 1 : 0;
        page.folderTable()->selectRow(readable);
        std::unique_ptr<QMenu> menu(page.createContextMenu(page.selectedPaths()));
        QCOMPARE(menu->actions().constLast()->text(), shown("Перерасчёт эксперимента"));
        menu->actions().constLast()->trigger();
        auto* rodent = page.findChild<QLineEdit*>("rodentEdit");
        QCOMPARE(rodent->text(), "Крыса 3");
        rodent->setText("Крыса 4");
        emit rodent->editingFinished();
        page.scanExperiments();
        QVERIFY(column(page, 2).contains("Крыса 4"));

        page.folderTable()->selectAll();
        QVERIFY(page.timeline()->isHidden());
    }

    // Edits reach the record's file only when they change it; the sort is kept for the next
    // listing; the menu offers no recalculation for a paradigm that has nothing to recalculate
    // (the startle run's is above); deleting the replayed run while its overlays read the track
    // removes that run folder only, and nothing outside the run folders is ever removed.
    void annotatesSortsAndDeletes()
    {
        writeTrack(QFileInfo(run(groupB)).absolutePath() + "/Track.tdata", 2000);
        model->settings()->setOverlayOptions(VideoOverlayOptions::Shadow);
        PageResults page;
        page.show();
        select(page, {first});
        auto* comment = page.findChild<QLineEdit*>("commentEdit");
        comment->setText("после; \"правки\"");
        emit comment->editingFinished();
        QCOMPARE(page.folderTable()->item(rowOf(page, first), 3)->text(), "после; \"правки\"");
        Experiment_Stats* reread = model->currentExperiment()->createStats(run(first));
        QCOMPARE(reread->getComment(), "после; \"правки\"");
        delete reread;
        const QByteArray saved = readFileBytes(run(first));
        QVERIFY(QFile::remove(run(first)));
        emit comment->editingFinished();
        QVERIFY(!QFile::exists(run(first)));
        QVERIFY(writeFileBytes(run(first), saved));

        // A comment half-typed is not written while another window has the focus, and Escape on
        // return gives it up.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        comment->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(comment, Qt::Key_End);
        QTest::keyClicks(comment, " more");
        {
            const auto other = anotherWindowActive();
            QVERIFY(other);
            QCOMPARE(readFileBytes(run(first)), saved);
        }
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTest::keyClick(comment, Qt::Key_Escape);
        QCOMPARE(comment->text(), "после; \"правки\"");
        // A run chosen by a click keeps the keys in the list of runs: the next key goes to the
        // next run, not to a setting shown as the run is chosen.
        select(page, {first, second});
        QTableWidget* runs = page.folderTable();
        const int row = rowOf(page, first);
        QTest::mouseClick(runs->viewport(), Qt::LeftButton, Qt::NoModifier,
                          runs->visualItemRect(runs->item(row, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), row + 1 < runs->rowCount() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(model->settings()->getOverlayOptions(), VideoOverlayOptions::Shadow);
        QCOMPARE(page.selectedPaths().size(), 1);
        QVERIFY(page.selectedPaths().constFirst() != run(first));
        QCOMPARE(readFileBytes(run(first)), saved);

        page.folderTable()->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
        QCOMPARE(model->settings()->getSortIndexFileTable(), 2);
        PageResults again;
        again.scanExperiments();
        QCOMPARE(column(again, 2), QStringList({"", "Крыса 1", "Крыса 2", "Мышь А", "Мышь Б"}));

        select(page, {first});
        std::unique_ptr<QMenu> menu(page.createContextMenu(page.selectedPaths()));
        QCOMPARE(actionTexts(menu.get()), QStringList({shown("Показать в папке"), shown("Удалить эксперимент"),
                                                       shown("Обновить таблицу экспериментов")}));

        select(page, {groupB});
        QVERIFY(!page.replayedTrackPath().isEmpty());
        answers << DialogSeam::Answer{1, false, {}};
        page.deleteExperiments({run(groupB)}, true);
        QVERIFY(QFile::exists(run(groupB)));
        page.deleteExperiments({run(groupB), paradigm + "notes.xml"}, false);
        QCOMPARE(asked.constLast().title, shown("Удаление экспериментов"));
        QVERIFY(!QFileInfo::exists(QFileInfo(run(groupB)).absolutePath()));
        QVERIFY(QFileInfo::exists(paradigm + "group-b"));
        QVERIFY(QFileInfo::exists(paradigm + "notes.xml"));
        QCOMPARE(page.folderTable()->rowCount(), 4);

        std::unique_ptr<QMenu> none(page.createContextMenu({}));
        QCOMPARE(actionTexts(none.get()).at(0), shown("Удалить эксперименты"));
    }

    void aRunBeingRecordedIsNotRemoved_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("while it runs") << false;
        QTest::newRow("stopped, while its video is finished") << true;
    }

    // "Remove experiments", answered Yes, on a run the chamber is recording and a finished one:
    // the finished one goes; the one being recorded, until its video is finished, keeps every
    // file, is named with the word to let it end first, and ends with its video and no failure.
    void aRunBeingRecordedIsNotRemoved()
    {
        QFETCH(bool, stopped);
        ScriptedCameraView* camera = nullptr;
        MetaKestrumDevice* panel = recordingChamber(camera);
        QVERIFY(panel);
        BaseExperiment* copy = panel->experiment();
        QSignalSpy stopVideo(copy, &BaseExperiment::stopVideoRecord);
        QSignalSpy failed(copy, &BaseExperiment::runFailed);
        panel->startExperiment(true);
        QVERIFY(animalOnTheLitSide(*panel, *camera, 10));
        QTRY_VERIFY(!camera->recorder.getTempFilePath().isEmpty());
        const QString liveFolder = QDir::cleanPath(copy->runFolder());
        const QString live = QDir(paradigm).relativeFilePath(liveFolder + "/Stats.xml");
        if (stopped) {
            gate.close();
            panel->startExperiment(false);
            QTRY_VERIFY_WITH_TIMEOUT(gate.holds(), generous);
            QVERIFY(copy->openRecordFolder().isEmpty());
        }
        const QStringList liveFiles = QDir(liveFolder).entryList(QDir::Files);
        QVERIFY(liveFiles.contains("Track.tdata"));
        {
            PageResults page;
            page.show();
            select(page, {live, first});
            std::unique_ptr<QMenu> menu(page.createContextMenu(page.selectedPaths()));
            QAction* remove = menu->actions().constFirst();
            QCOMPARE(remove->text(), shown("Удалить эксперименты"));
            remove->trigger();
            QVERIFY(!QFileInfo::exists(QFileInfo(run(first)).absolutePath()));
            for (const QString& file : liveFiles)
                QVERIFY2(QFileInfo::exists(liveFolder + "/" + file), qPrintable(file));
            const char* refusal = "A run that is still being recorded, or whose video is still being saved, is not "
                                  "removed: stop the run and wait until its video is saved.\n%1";
            QCOMPARE(asked.constLast().text, shown(refusal).arg(QDir::toNativeSeparators(liveFolder)));
            QVERIFY(translatedInBothLanguages(refusal));
            QVERIFY(rowOf(page, live) >= 0);
            QCOMPARE(page.folderTable()->rowCount(), 5);
        }
        const qsizetype questions = asked.size();
        if (stopped) {
            gate.open();
        } else {
            QVERIFY(animalOnTheLitSide(*panel, *camera, 10));
            panel->startExperiment(false);
        }
        QTRY_COMPARE(stopVideo.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(camera->videoEnded(), 30000);
        QVERIFY(!gate.timedOut());
        QCOMPARE(camera->videosFinished, 1);
        QVERIFY(QFileInfo::exists(liveFolder + "/video.mp4"));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 0);
        QCOMPARE(asked.size(), questions);
    }

    void aRunReadWhileRecordedIsShownAsStored_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("chosen again after its end") << "chosen again";
        QTest::newRow("left chosen while it ends") << "left chosen";
        QTest::newRow("exported after its end, the page hidden") << "exported";
        QTest::newRow("alone, a comment typed and not finished, exported after its end") << "typed";
        QTest::newRow("alone, the focus in the comment while it ends") << "focused";
        QTest::newRow("alone, followed as its panel saves it") << "followed";
    }

    // A run the page read while a panel recorded it, chosen with another or alone, ends by its
    // stop, its video saved. Chosen again alone, left chosen (the page reads it again by itself)
    // or only exported, it is the run as stored: finished, its whole duration in the list, the
    // statistics and the export, its video, nowhere "interrupted"; the chosen rows and the sort
    // stay. Alone, it is shown as its panel saves it while it runs, its replay left alone; the
    // focus and a comment typed but not finished stay through every reading, the comment neither
    // stored nor cleared, nor written back as the page goes.
    void aRunReadWhileRecordedIsShownAsStored()
    {
        QFETCH(QString, after);
        const bool alone = after == "typed" || after == "focused" || after == "followed";
        ScriptedCameraView* camera = nullptr;
        MetaKestrumDevice* panel = recordingChamber(camera);
        QVERIFY(panel);
        // Qt 6.4's FFmpeg back end, which the tests use, floods the interface thread with its
        // decoder's calls when it opens an MP4 file still being written (the program plays with
        // GStreamer). Where the run is shown alone while recorded, the part of its video that the
        // page finds is a whole one made here, and the recorder writes its own beside it.
        if (alone)
            connect(
                panel->experiment(), &BaseExperiment::recordStarted, this,
                [](const QString& folder) {
                    QList<cv::Mat> frames = {CodedFrames::frame(1), CodedFrames::frame(2)};
                    VideoRecorder::createVideoFromImages(QDir(folder).filePath("video.part.mp4"), frames, 25, QSize());
                },
                Qt::DirectConnection);
        panel->startExperiment(true);
        QVERIFY(animalOnTheLitSide(*panel, *camera, 10));
        const QString live =
            QDir(paradigm).relativeFilePath(QDir::cleanPath(panel->experiment()->runFolder()) + "/Stats.xml");
        PageResults page;
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.folderTable()->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        select(page, alone ? QStringList{live} : QStringList{live, first});
        auto* comment = page.findChild<QLineEdit*>("commentEdit");
        const QString typed = QStringLiteral("typed, not finished");
        if (alone) {
            comment->setFocus();
            QCOMPARE(QApplication::focusWidget(), comment);
        }
        for (const QChar key : after == "typed" ? typed : QString())
            pressKey(comment, key);
        const QList<ResultColumn> columns = model->currentExperiment()->resultColumns();
        const int duration = columnOf(columns, "DurationMs");
        const auto statisticsOf = [&](const QString& title) {
            const QStringList titles = statisticsColumn(page, 0);
            for (int row = 0; row < titles.size(); ++row)
                if (titles.at(row).startsWith(title))
                    return QStringList{titles.at(row), statisticsColumn(page, duration).at(row)};
            return QStringList();
        };
        const QStringList whileRecorded = statisticsOf(QFileInfo(run(live)).dir().dirName());
        QVERIFY(!whileRecorded.isEmpty());
        if (after == "exported")
            page.hide();
        if (after == "followed") {
            auto* media = page.findChild<QMediaPlayer*>();
            QSignalSpy reloaded(media, &QMediaPlayer::sourceChanged);
            const QString replayed = media->source().toString();
            // The panel saves the record every ten seconds of the run.
            clock.advance(10000);
            QVERIFY(animalOnTheLitSide(*panel, *camera, 1));
            std::unique_ptr<Experiment_Stats> saved;
            QTRY_VERIFY_WITH_TIMEOUT(
                (saved.reset(model->currentExperiment()->createStats(run(live))), saved->getDurationMs() >= 10000),
                generous);
            const QStringList savedFigures = {saved->title(), decimal(saved->getDurationMs() / 1000.0)};
            QTRY_COMPARE_WITH_TIMEOUT(statisticsOf(saved->title()), savedFigures, generous);
            QCOMPARE(page.currentRecord()->getDurationMs(), saved->getDurationMs());
            QCOMPARE(media->source().toString(), replayed);
            QCOMPARE(reloaded.count(), 0);
        }

        QVERIFY(animalOnTheLitSide(*panel, *camera, 20));
        panel->startExperiment(false);
        QTRY_VERIFY_WITH_TIMEOUT(camera->videoEnded(), 30000);
        const std::unique_ptr<Experiment_Stats> stored(model->currentExperiment()->createStats(run(live)));
        QVERIFY(!stored->isUnfinished());
        const QString title = stored->title();
        const QStringList storedFigures = {title, decimal(stored->getDurationMs() / 1000.0)};
        QVERIFY(whileRecorded != storedFigures);
        QStringList chosen = alone ? QStringList{run(live)} : QStringList{run(live), run(first)};
        if (after == "chosen again") {
            select(page, {first});
            select(page, {live});
            chosen = QStringList{run(live)};
            QVERIFY(page.currentRecord() && !page.currentRecord()->isUnfinished());
            QCOMPARE(page.currentRecord()->getDurationMs(), stored->getDurationMs());
            QVERIFY(page.findChild<ZCV::VideoPlayer*>()->source().endsWith("/video.mp4"));
        } else if (after == "left chosen" || after == "focused" || after == "followed") {
            QTRY_COMPARE_WITH_TIMEOUT(statisticsOf(title), storedFigures, generous);
        }
        if (alone) {
            QTRY_VERIFY_WITH_TIMEOUT(page.findChild<ZCV::VideoPlayer*>()->source().endsWith("/video.mp4"), generous);
            QCOMPARE(QApplication::focusWidget(), comment);
        }

        const QString csv = base->filePath("live.csv");
        answers << DialogSeam::Answer{0, false, {csv}};
        QPushButton* exportButton = exportButtonOf(page);
        QVERIFY(exportButton);
        exportButton->click();
        QStringList exported;
        for (const QJsonValue& line : readCsvWithPython(csv))
            if (line.toArray().first().toString().startsWith(title))
                exported = line.toVariant().toStringList();
        QVERIFY(!exported.isEmpty());
        QCOMPARE(exported.at(0), title);
        QCOMPARE(exported.at(duration),
                 QString::number(stored->getDurationMs() / 1000.0).replace(".", TextHelper::numDecimalSeparator()));

        QCOMPARE(statisticsOf(title), storedFigures);
        QCOMPARE(page.folderTable()->item(rowOf(page, live), 1)->text(), title);
        QStringList selected = page.selectedPaths();
        selected.sort();
        chosen.sort();
        QCOMPARE(selected, chosen);
        QStringList titles = column(page, 1);
        std::sort(titles.begin(), titles.end(), std::greater<>());
        QCOMPARE(column(page, 1), titles);
        if (alone) {
            QVERIFY(page.currentRecord() && !page.currentRecord()->isUnfinished());
            QCOMPARE(QApplication::focusWidget(), comment);
            QCOMPARE(comment->text(), after == "typed" ? typed : stored->getComment());
            const std::unique_ptr<Experiment_Stats> kept(model->currentExperiment()->createStats(run(live)));
            QCOMPARE(kept->getComment(), stored->getComment());
            QTest::keyClick(comment, Qt::Key_Escape);
            QCOMPARE(comment->text(), stored->getComment());
            // The page goes with an entry under way, the focus in it: nothing is written back.
            for (const QChar key : typed)
                pressKey(comment, key);
        }
    }

    // A run folder removed behind the page while a panel records nothing is not taken for the
    // panel's: an edit of its comment says that its record cannot be read, and its removal is
    // neither refused nor reported as a failure.
    void aVanishedRunIsNoRunBeingRecorded()
    {
        ScriptedCameraView* camera = nullptr;
        QVERIFY(recordingChamber(camera));
        PageResults page;
        page.show();
        select(page, {first});
        QVERIFY(QDir(QFileInfo(run(first)).absolutePath()).removeRecursively());
        auto* comment = page.findChild<QLineEdit*>("commentEdit");
        comment->setText("после удаления");
        emit comment->editingFinished();
        QCOMPARE(asked.constLast().text,
                 shown("Запись %1 не читается; изменение не сохранено.").arg(QDir::toNativeSeparators(run(first))));
        const qsizetype questions = asked.size();
        GlobalConsole::ClearText();
        answers << DialogSeam::Answer{0, false, {}};
        page.deleteExperiments({run(first)}, true);
        QCOMPARE(asked.size(), questions + 1);
        QCOMPARE(asked.constLast().title, shown("Удаление эксперимента"));
        QCOMPARE(rowOf(page, first), -1);
        QCOMPARE(GlobalConsole::currentText(), QString());
    }

    // A passive avoidance run's record edited on the records page, whether a run wrote it or an
    // earlier edit renamed its root after the page's record type: it loads, and the edit keeps
    // every value and stores the record under the name the runs write.
    void anEditKeepsTheRecordsRootElement_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<QByteArray>("storedRoot");
        for (const char* typeKey : {"ConflictTest", "StepDown"}) {
            QTest::addRow("%s, as its run wrote it", typeKey) << typeKey << QByteArray("Experiment_LightBox_Stats");
            QTest::addRow("%s, as an edit renamed it", typeKey)
                << typeKey << QByteArray("Experiment_") + typeKey + "_Stats";
        }
    }

    void anEditKeepsTheRecordsRootElement()
    {
        QFETCH(QString, typeKey);
        QFETCH(QByteArray, storedRoot);
        const QString path = base->filePath(typeKey + "/2024.01.12-10.00.00.000/Stats.xml");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            Experiment_LightBox_Stats written(path, false);
            written.setRodent("Крыса 5");
            written.setDurationMs(45886);
            written.setSafeZoneTimes("45886;\r\n");
            QVERIFY(written.save());
        }
        // The start and end tags.
        const QByteArray runRoot = "Experiment_LightBox_Stats>";
        QVERIFY(writeFileBytes(path, readFileBytes(path).replace(runRoot, storedRoot + ">")));
        model->selectExperimentType(typeKey);
        PageResults page;
        page.show();
        page.folderTable()->selectRow(0);
        QVERIFY(page.currentRecord());
        QVariantMap expected = page.currentRecord()->getQVariantMap();
        QCOMPARE(expected.value("DurationMs").toInt(), 45886);
        auto* rodent = page.findChild<QLineEdit*>("rodentEdit");
        rodent->setText("Крыса 6");
        emit rodent->editingFinished();
        QCOMPARE(readFileBytes(path).count(runRoot), 2);
        expected.insert("Rodent", "Крыса 6");
        std::unique_ptr<Experiment_Stats> reread(model->currentExperiment()->createStats(path));
        QCOMPARE(reread->getQVariantMap(), expected);
    }

    // The export of three runs: the overall sheet, one per run and the value descriptions, read
    // by another program; a CSV with its byte-order mark; a failed save reported, not returned.
    void exportsTheStatistics()
    {
        PageResults page;
        page.show();
        select(page, {first, second, groupA});
        const QString xlsx = base->filePath("three.xlsx");
        answers << DialogSeam::Answer{0, false, {xlsx}};
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), xlsx);
        QCOMPARE(asked.constLast().kind, DialogSeam::Kind::SaveFile);
        QVERIFY(asked.constLast().folder.startsWith(paradigm));
        QVERIFY(asked.constLast().folder.endsWith(".xlsx"));
        const QJsonObject book = readWorkbookWithPython(xlsx);
        QStringList names;
        for (const QJsonValue& name : book["names"].toArray())
            names << name.toString();
        QCOMPARE(names.takeFirst(), generic("Overall"));
        QCOMPARE(names.takeLast(), generic("Value descriptions"));
        names.sort();
        QCOMPARE(names, QStringList({"2024.01.10-10.00.00.000", "2024.01.10-11.00.00.000", "2024.01.10-12.00.00.000"}));
        QCOMPARE(book["active"].toString(), generic("Overall"));
        const QJsonArray overall = book["sheets"][generic("Overall")].toArray();
        QJsonArray latent;
        for (int row = 1; row <= 3; ++row)
            latent << overall[row].toArray()[2];
        for (const QJsonArray& cell : {QJsonArray({2, "n"}), QJsonArray({4, "n"}), QJsonArray({"-", "s"})})
            QVERIFY(latent.contains(cell));

        const QString csv = base->filePath("three.csv");
        answers << DialogSeam::Answer{0, false, {csv}};
        QSignalSpy picked(page.statisticsTable(), &ExperimentsTable::exportFormatPicked);
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), csv);
        QVERIFY(readFileBytes(csv).startsWith("\xEF\xBB\xBF" + generic("Overall").toUtf8() + "\r\n"));
        QCOMPARE(model->settings()->getSpreadsheetExportFormat(), "csv");

        // A name with neither suffix gets the chosen filter's, as a save dialog gives it, and is
        // written in that format (dots ending a name end it, as on Windows); replacing a file
        // under the name so made is asked about first.
        const QString csvFilter = generic("Comma-Separated Values (CSV)") + " (*.csv)";
        const QString xlsxFilter = generic("XLSX file") + " (*.xlsx)";
        for (const auto& [name, filter, written, format] :
             {std::tuple("sheet", csvFilter, "sheet.csv", "csv"), std::tuple("four", xlsxFilter, "four.xlsx", "xlsx"),
              std::tuple("three.2024", xlsxFilter, "three.2024.xlsx", "xlsx"),
              std::tuple("five.", xlsxFilter, "five.xlsx", "xlsx"),
              std::tuple("six.xlsx.", csvFilter, "six.xlsx", "xlsx"),
              std::tuple("seven..", csvFilter, "seven.csv", "csv"),
              std::tuple("three.CSV", xlsxFilter, "three.CSV", "csv")}) {
            answers << DialogSeam::Answer{0, false, {base->filePath(name)}, filter};
            QCOMPARE(page.statisticsTable()->exportSpreadsheet(), base->filePath(written));
            QVERIFY(asked.constLast().filter.split(";;").contains(csvFilter));
            QCOMPARE(picked.constLast().at(0).toString(), format);
            QCOMPARE(readFileBytes(base->filePath(written)).startsWith("PK"), format == QLatin1String("xlsx"));
            QVERIFY(!QFileInfo::exists(base->filePath(name)) || QString(name) == written);
        }
        const QByteArray kept = readFileBytes(xlsx);
        answers << DialogSeam::Answer{0, false, {base->filePath("three")}, xlsxFilter} << DialogSeam::Answer{1};
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), QString());
        QCOMPARE(asked.constLast().kind, DialogSeam::Kind::Message);
        QCOMPARE(readFileBytes(xlsx), kept);
        answers << DialogSeam::Answer{0, false, {base->filePath("three")}, csvFilter} << DialogSeam::Answer{0};
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), csv);
        // Nor did it ask about the name a trailing dot ended.
        const QByteArray six = readFileBytes(base->filePath("six.xlsx"));
        answers << DialogSeam::Answer{0, false, {base->filePath("six.xlsx.")}, xlsxFilter} << DialogSeam::Answer{1};
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), QString());
        QCOMPARE(asked.constLast().kind, DialogSeam::Kind::Message);
        QCOMPARE(readFileBytes(base->filePath("six.xlsx")), six);

        answers << DialogSeam::Answer{0, false, {base->filePath("missing/three.xlsx")}};
        QCOMPARE(page.statisticsTable()->exportSpreadsheet(), QString());
        QCOMPARE(asked.constLast().kind, DialogSeam::Kind::Message);

        // Offscreen the desktop has no program to open anything with: the console says so.
        QPushButton* exportButton = exportButtonOf(page);
        QVERIFY(exportButton && exportButton->isEnabled());
        for (const auto& [behaviour, opened] : {std::pair(KestrumSettings::OnExport_OpenFile, csv),
                                                std::pair(KestrumSettings::OnExport_OpenFolder, base->path())}) {
            model->settings()->setExportBehavior(behaviour);
            answers << DialogSeam::Answer{0, false, {csv}};
            GlobalConsole::ClearText();
            exportButton->click();
            QVERIFY2(
                GlobalConsole::currentText().contains(generic("No program could be started to open %1").arg(opened)),
                qPrintable(GlobalConsole::currentText()));
        }
    }

    // One run with its cycles listed under it and the statistics over the cycles. Each phase was
    // entered a frame after its scheduled onset, from which the run measured the times it stored:
    // the cycles show those times, so their mean is the run's own (not 2.02, 6.42, 3.64 and 4.03
    // from the log's onsets).
    void listsTheCyclesOfOneRun()
    {
        model->selectExperimentType("ActiveAvoidance");
        BaseExperiment* avoidance = model->currentExperiment();
        QVERIFY(QDir().mkpath(base->filePath("ActiveAvoidance/run")));
        std::unique_ptr<Experiment_Stats> record(
            avoidance->createStats(base->filePath("ActiveAvoidance/run/Stats.xml")));
        record->setLog("0|PhaseStart\r\n1020|PhaseLight\r\n3040|Reaction\r\n"
                       "10000|PhaseStart\r\n11030|PhaseLight\r\n13000|PhaseBreak\r\n14020|PhaseElectro\r\n"
                       "17450|Reaction\r\n20000|PhaseStart\r\n21025|PhaseLight\r\n24665|Reaction\r\n"
                       "30000|Finished\r\n");
        auto* stored = static_cast<Experiment_ActiveAvoidance_Stats*>(record.get());
        stored->setReactionTimes("2021;6436;3662;");
        stored->setReactionTime(12119);
        stored->setLightTimes("2021;2000;3662;");
        stored->setLightTime(7683);
        stored->setElectrocutionTimes("3436;");
        stored->setElectrocutionTime(3436);
        stored->setDurationMs(30000);
        stored->setCyclesCount(3);
        stored->updateAverages();
        ExperimentsTable table;
        table.setShowCyclesVerbose(true);
        table.fillStatistics({record.get()}, avoidance->resultColumns());
        const QTableWidget* shown = table.table();
        QCOMPARE(shown->rowCount(), 13);
        QCOMPARE(shown->item(0, 0)->text(), "run");
        QCOMPARE(shown->item(1, 0)->text(), "");
        for (int row = 2; row <= 4; ++row) {
            QVERIFY(!shown->item(row, 0)->text().startsWith("~"));
            QVERIFY(shown->item(row, 0)->textAlignment() & Qt::AlignRight);
        }
        QCOMPARE(shown->item(5, 0)->text(), "");
        QCOMPARE(shown->item(6, 0)->text(), generic("Amount") + " (N)");
        QCOMPARE(shown->item(6, 1)->text(), "3");
        QCOMPARE(shown->item(12, 0)->text(), generic("Sum"));
        // Reaction, light and electrocution times.
        for (const auto& [column, cycles] : QList<std::pair<int, QList<double>>>{
                 {1, {2.021, 6.436, 3.662}}, {5, {2.021, 2.0, 3.662}}, {6, {0, 3.436, 0}}}) {
            for (int cycle = 0; cycle < 3; ++cycle)
                QCOMPARE(shown->item(2 + cycle, column)->text(), decimal(cycles.at(cycle)));
            QCOMPARE(shown->item(7, column)->text(), shown->item(0, column)->text());
        }
        QCOMPARE(shown->item(7, 1)->text(), decimal(4.04));
        // The mean's letter is a Latin one in English and a Russian one in Russian.
        QCOMPARE(shown->item(7, 0)->text(), generic("Average (M)"));
        for (const auto& [language, label] :
             QList<std::pair<QString, QString>>{{"en_US", "Average (M)"}, {"ru_RU", "Среднее (М)"}}) {
            QTranslator file;
            QVERIFY(file.load(":/translations/Kestrum_" + language + ".qm"));
            QCOMPARE(file.translate("Generic", "Average (M)"), label);
        }

        // A run stopped before its first light has nothing to average: its row shows "-" and the
        // statistics over the runs leave it out.
        QVERIFY(QDir().mkpath(base->filePath("ActiveAvoidance/none")));
        std::unique_ptr<Experiment_Stats> noTrial(
            avoidance->createStats(base->filePath("ActiveAvoidance/none/Stats.xml")));
        noTrial->setLog("0|PhaseStart\r\n1500|Finished\r\n");
        noTrial->setDurationMs(1500);
        noTrial->setCyclesCount(0);
        noTrial->setFinished(true);
        table.fillStatistics({record.get(), noTrial.get()}, avoidance->resultColumns());
        for (const int column : {1, 5, 6}) {
            QCOMPARE(table.table()->item(1, column)->text(), "-");
            QCOMPARE(table.table()->item(3, column)->text(), "1");
            QCOMPARE(table.table()->item(4, column)->text(), table.table()->item(0, column)->text());
        }

        // A stay has no denial of its own: only the run has one.
        model->selectExperimentType("LightBox");
        const QList<ResultColumn> zoneColumns = model->currentExperiment()->resultColumns();
        Experiment_LightBox_Stats rejected(QString(), false);
        rejected.setDurationMs(60000);
        rejected.setSafeZoneTimeMs(60000);
        rejected.setSafeZoneTimes("60000;\r\n");
        rejected.setRejected(true);
        table.fillStatistics({&rejected}, zoneColumns);
        const int denial = columnOf(zoneColumns, "Rejected");
        QCOMPARE(table.table()->rowCount(), 3);
        QCOMPARE(table.table()->item(0, denial)->text(), generic("Yes"));
        QCOMPARE(table.table()->item(2, 0)->text(), generic("Bright side"));
        QCOMPARE(table.table()->item(2, denial)->text(), "-");
    }

    // Three startle runs whose animals are named like numbers, the last without any reaction: the
    // screen rounds the figures, and a mean over no reaction is no value, left out of the
    // statistics; the export, as other programs read it, gives the names as typed and the figures
    // at the record's resolution, the statistics included.
    void exportKeepsTheRecordsOwnFigures()
    {
        model->selectExperimentType("StartleReflex");
        const QList<ResultColumn> columns = model->currentExperiment()->resultColumns();
        struct Run
        {
            QString rodent;
            QString comment;
            int durationMs;
            int latencyMs;
            double amplitude;
        };
        const QList<Run> runs = {
            {"007", "1.5", 12345, 14, 7.5}, {"+7", "1e3", 1000000, 16, 5}, {"1000000", "опыт", 600, 0, 0}};
        std::vector<std::unique_ptr<Experiment_StartleReflex_Stats>> records;
        QList<Experiment_Stats*> listed;
        for (int i = 0; i < runs.size(); ++i) {
            const Run& run = runs.at(i);
            const int reacted = run.latencyMs > 0 ? 1 : 0;
            records.push_back(std::make_unique<Experiment_StartleReflex_Stats>(
                base->filePath(QString("StartleReflex/run %1/Stats.xml").arg(i + 1)), false));
            Experiment_StartleReflex_Stats& record = *records.back();
            record.setRodent(run.rodent);
            record.setComment(run.comment);
            record.setDurationMs(run.durationMs);
            record.setStimulusCount(2);
            record.setReactedStimulusCount(reacted);
            record.setAverageReactionToAllStims(run.latencyMs);
            record.setLightStimulusCount(1);
            record.setLightReactedStimulusCount(reacted);
            record.setReactionToLight(run.latencyMs);
            record.setAmplitudeToLight(run.amplitude);
            record.setSoundStimulusCount(1);
            record.setReactionsCalced(true);
            listed << &record;
        }
        ExperimentsTable table;
        table.fillStatistics(listed, columns);
        const QTableWidget* shown = table.table();
        const int light = columnOf(columns, "ReactionToLight");
        const int sound = columnOf(columns, "ReactionToSound");
        const int overall = columnOf(columns, "AverageReactionToAllStims");
        const int rodent = columnOf(columns, "Rodent");
        QCOMPARE(shown->item(0, rodent)->text(), "007");
        for (int column : {light, overall}) {
            QCOMPARE(shown->item(0, column)->text(), decimal(0.014));
            QCOMPARE(shown->item(2, column)->text(), "-");
            QCOMPARE(shown->item(4, column)->text(), "2");
            QCOMPARE(shown->item(5, column)->text(), decimal(0.015));
        }
        QCOMPARE(shown->item(2, sound)->text(), "-");
        QCOMPARE(shown->item(4, sound)->text(), "");

        const QString decimalPoint = TextHelper::numDecimalSeparator();
        const QString xlsx = base->filePath("startle.xlsx");
        const QString csv = base->filePath("startle.csv");
        QVERIFY(table.writeSpreadsheet(xlsx, "xlsx"));
        QVERIFY(table.writeSpreadsheet(csv, "csv"));
        const QJsonArray sheet = readWorkbookWithPython(xlsx)["sheets"][generic("Overall")].toArray();
        QList<QStringList> lines;
        for (const QJsonValue& line : readCsvWithPython(csv))
            lines << line.toVariant().toStringList();
        QCOMPARE(lines.at(0).at(0), generic("Overall"));
        // Each cell as the workbook holds it and as the CSV gives it, by row of the table.
        const auto expect = [&](int row, int column, const QJsonValue& value, const QString& text) {
            const QString where = QString("row %1, column %2").arg(row).arg(column);
            QVERIFY2(sheet[row + 1].toArray()[column].toArray() == valueAndType(value), qPrintable(where));
            QCOMPARE(lines.at(row + 3).at(column), text);
        };
        const auto figure = [&](const QJsonValue& value, QString text) {
            return std::pair(value, text.replace(".", decimalPoint));
        };
        for (int row = 0; row < runs.size(); ++row) {
            expect(row, rodent, runs.at(row).rodent, runs.at(row).rodent);
            expect(row, rodent + 1, runs.at(row).comment, runs.at(row).comment);
        }
        const int duration = columnOf(columns, "DurationMs");
        const int amplitude = columnOf(columns, "AmplitudeToLight");
        const int stimuli = columnOf(columns, "StimulusCount");
        const QList<std::tuple<int, int, std::pair<QJsonValue, QString>>> figures = {
            {0, duration, figure(12.345, "12.345")},
            {1, duration, figure(1000, "1000")},
            {2, duration, figure(0.6, "0.6")},
            {0, light, figure(0.014, "0.014")},
            {1, light, figure(0.016, "0.016")},
            {2, light, figure("-", "-")},
            {2, overall, figure("-", "-")},
            {0, amplitude, figure(7.5, "7.5")},
            {1, amplitude, figure(5, "5")},
            {0, stimuli, figure(2, "2")},
            // The statistics: N, mean, dispersion, deviation, minimum, maximum and sum.
            {4, light, figure(2, "2")},
            {5, light, figure(0.015, "0.015")},
            {6, light, figure(0.000002, "2e-06")},
            {7, light, figure(0.001, "0.001")},
            {8, light, figure(0.014, "0.014")},
            {9, light, figure(0.016, "0.016")},
            {10, light, figure(0.03, "0.03")},
            {4, duration, figure(3, "3")},
            {10, duration, figure(1012.945, "1012.945")},
            {5, amplitude, figure(6.25, "6.25")},
            {5, stimuli, figure(2, "2")},
        };
        for (const auto& [row, column, value] : figures)
            expect(row, column, value.first, value.second);
    }

    // In the result table only the animal and the comment are written back, each row to its own
    // record even when the text is the one just typed into another row; the sort is kept.
    void resultTableWritesEditsBack()
    {
        BaseExperiment* lightBox = model->currentExperiment();
        std::unique_ptr<Experiment_Stats> a(lightBox->createStats(run(first)));
        std::unique_ptr<Experiment_Stats> b(lightBox->createStats(run(second)));
        ExperimentResultTableWidget widget;
        widget.setRecords({a.get(), b.get()}, lightBox->resultColumns());
        QSignalSpy changed(&widget, &ExperimentResultTableWidget::itemChanged);
        QTableWidget* table = widget.mainTable();
        const int rodent = table->columnCount() - 2;
        table->item(0, 0)->setText("другое имя");
        table->item(0, rodent)->setText("Одна крыса");
        table->item(1, rodent)->setText("Одна крыса");
        table->item(1, rodent + 1)->setText("вторая");
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(1), QVariantList({"2024.01.10-11.00.00.000", 2, "Одна крыса"}));
        for (const QString& record : {first, second}) {
            std::unique_ptr<Experiment_Stats> reread(lightBox->createStats(run(record)));
            QCOMPARE(reread->getRodent(), "Одна крыса");
            QCOMPARE(reread->title(), QFileInfo(run(record)).dir().dirName());
        }
        QCOMPARE(b->getComment(), "вторая");
        table->horizontalHeader()->setSortIndicator(rodent + 1, Qt::AscendingOrder);
        QCOMPARE(model->settings()->getSortIndexResultTable(), rodent + 1);
        QCOMPARE(table->item(0, rodent + 1)->text(), "");
    }
};

#ifdef __SANITIZE_ADDRESS__
// The media back end's PulseAudio device monitor leaves allocations behind in libraries built
// without frame pointers; unwound in full, their stacks reach the suppressions by library.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

KESTRUM_APPARATUS_TEST_MAIN(TestPageResults, QApplication)
#include "tst_pageresults.moc"
