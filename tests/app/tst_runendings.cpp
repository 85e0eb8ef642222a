#include "ApparatusTestMain.h"
#include "BasePropertyView.h"
#include "ChildScenario.h"
#include "ExperimentController.h"
#include "Experiment_ActiveAvoidance.h"
#include "Experiment_ActiveAvoidance_Stats.h"
#include "Experiment_LightBox_Stats.h"
#include "KestrumExperimentTypeSelector.h"
#include "KestrumSettings.h"
#include "KestrumStartup.h"
#include "MainWindowFixture.h"
#include "PageExperiment.h"
#include "PropertyListControl.h"
#include "RunChecks.h"
#include "RunLogLine.h"
#include "TypedKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstdio>

// Runs the main window ends: by its closing, by a termination signal, and otherwise than by
// their stop.
class TestRunEndings : public QObject, public MainWindowFixture
{
    Q_OBJECT

public:
    static constexpr char signalScenario[] = "signal";
    static constexpr char runningMark[] = "RUNNING";

    // The child of aSignalEndsTheProgramAsClosingItsWindowDoes: a run on a scripted chamber in
    // the main window, ended by the signal the parent sends once the child says it runs. What
    // the chamber received comes last, on a line of its own.
    int runUntilSignalled(const QString& base)
    {
        setUpTestCase();
        auto* fresh = new KestrumModel(base);
        fresh->init();
        window = std::make_unique<KestrumMainWindow>();
        KestrumStartup::endOnTerminationSignals(window.get());
        ScriptedBoard board(QStringLiteral("Chamber"));
        BaseExperiment* run = startLightBoxRun(board);
        if (!run)
            return 2;
        std::fputs(qPrintable(QStringLiteral("RUN %1\n%2").arg(run->runFolder(), QLatin1String(runningMark))), stderr);
        std::fflush(stderr);
        const int exitCode = QApplication::exec();
        const bool switchedOff = QTest::qWaitFor([&] { return gridOffAtTheEnd(board.receivedMessages()); }, generous);
        std::fputs(qPrintable(QStringLiteral("\nBOARD %1\n").arg(board.receivedMessages().join(' '))), stderr);
        return switchedOff ? exitCode : 4;
    }

private:
    // The model's own, which the runs of the paradigm copy.
    static Experiment_ActiveAvoidance* activeAvoidance()
    {
        for (BaseExperiment* experiment : model()->experiments())
            if (auto* avoidance = qobject_cast<Experiment_ActiveAvoidance*>(experiment))
                return avoidance;
        return nullptr;
    }

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { setUpTest(); }
    void cleanup() { tearDownTest(); }
    void cleanupTestCase() { tearDownTestCase(); }

    // Closing in the middle of a run asks first; once agreed, the run is stopped before anything
    // is torn down: its record and video are complete and the grid is off.
    void closingDuringARunFinishesTheRunFirst()
    {
        ScriptedBoard board(QStringLiteral("Chamber"));
        BaseExperiment* run = startLightBoxRun(board);
        QVERIFY(run);
        const QString runFolder = run->runFolder();

        asked.clear();
        answers << 1;
        QVERIFY(!window->close());
        QVERIFY(run->isTriggered());
        QCOMPARE(asked.size(), 1);

        answers << 0;
        QVERIFY(quitsTheApplication([this] { QVERIFY(window->close()); }));
        QCOMPARE(model(), nullptr);
        Experiment_LightBox_Stats stats(runFolder + QStringLiteral("Stats.xml"), false);
        QVERIFY(stats.reload());
        QVERIFY2(stats.getDurationMs() >= 1000, qPrintable(QString::number(stats.getDurationMs())));
        const int videoFrames = videoFrameCount(runFolder + QStringLiteral("video.mp4"));
        QVERIFY2(videoFrames >= 15, qPrintable(QString::number(videoFrames)));
        QTRY_VERIFY(board.receivedMessages().contains(QStringLiteral("off")));
        QVERIFY(gridOffAtTheEnd(board.receivedMessages()));
    }

    // A run that ends neither by its Stop nor by its own end names the cause in its log at that
    // moment; manual control in the middle of it is logged when it takes the device and when it
    // gives it back. Choosing another paradigm and opening the service dialog ask first, and a
    // refusal leaves the run going; after the service dialog the virtual chamber is back.
    void anAbnormalEndIsNamedInTheRunsLog_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("cause");
        QTest::newRow("apparatus lost") << "apparatus lost"
                                        << "StoppedBy_ApparatusLost";
        QTest::newRow("service dialog") << "service dialog"
                                        << "StoppedBy_ServiceDialog";
        QTest::newRow("another paradigm") << "another paradigm"
                                          << "StoppedBy_ParadigmChange";
        QTest::newRow("write failure") << "write failure"
                                       << "StoppedBy_WriteFailure";
    }

    void anAbnormalEndIsNamedInTheRunsLog()
    {
        QFETCH(QString, ending);
        QFETCH(QString, cause);
        const bool asksFirst = ending == "service dialog" || ending == "another paradigm";
        model()->settings()->setDebugKestrumDevice(true);
        QTRY_COMPARE(model()->metaDevices().size(), 1);
        ScriptedBoard board(QStringLiteral("Chamber"));
        BaseExperiment* run = startLightBoxRun(board);
        QVERIFY(run);
        const QString runFolder = run->runFolder();
        auto* panel = static_cast<MetaKestrumDevice*>(model()->metaDevices().constLast());
        QTimer::singleShot(0, this, [this] {
            clock.advance(500);
            QVERIFY(camera->deliverAnalysed(arenaFrame(500)));
            QApplication::activeModalWidget()->close();
        });
        panel->findChild<QPushButton*>("titleButton")->click();

        auto* selector = window->findChild<KestrumExperimentTypeSelector*>();
        const auto act = [&] {
            if (ending == "apparatus lost") {
                QSignalSpy removed(model(), &KestrumModel::kestrumRemoved);
                board.closeFarEnd();
                QVERIFY(removed.wait(10000));
            } else if (ending == "service dialog") {
                QTimer::singleShot(0, this, [] {
                    if (QWidget* dialog = QApplication::activeModalWidget())
                        dialog->close();
                });
                QTest::keyRelease(window.get(), Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
            } else if (ending == "another paradigm") {
                selector->comboBox()->setCurrentIndex(model()->experimentTypeKeys().indexOf("StepDown"));
            } else {
                run->failRun(runFolder + QStringLiteral("Track.tdata"), QStringLiteral("No space left on device"));
            }
        };
        if (asksFirst) {
            asked.clear();
            answers << 1;
            act();
            QCOMPARE(asked.size(), 1);
            QVERIFY(run->isRunning());
            QCOMPARE(model()->currentScriptType(), QStringLiteral("LightBox"));
            QCOMPARE(selector->comboBox()->currentData().toString(), QStringLiteral("LightBox"));
            answers << 0;
        }
        act();
        Experiment_LightBox_Stats stats(runFolder + QStringLiteral("Stats.xml"), false);
        QTRY_VERIFY(stats.reload() && stats.getFinished());
        QStringList log;
        for (const RunLogLine& line : RunLogLine::parse(stats.getLog()))
            log << line.text;
        QCOMPARE(log.filter(QRegularExpression("^(ManualControl|StoppedBy)_")),
                 (QStringList{"ManualControl_Taken", "ManualControl_Returned", cause}));
        if (ending == "service dialog")
            QTRY_VERIFY(std::any_of(model()->metaDevices().cbegin(), model()->metaDevices().cend(),
                                    [](const ApparatusPanel* each) {
                                        return each->device()->serialNumber() == QStringLiteral("VirtualKestrum");
                                    }));
        model()->settings()->setDebugKestrumDevice(false);
    }

    // Manual control taken in the planned last trial ends the run there. The video is finished
    // with the interface's events going, as the camera's own recorder finishes one; meanwhile the
    // detector goes on taking frames, so that no other end arriving then (another paradigm, a
    // lost apparatus, closing) can find the two threads waiting on each other.
    void manualControlInTheLastTrialEndsTheRun()
    {
        Experiment_ActiveAvoidance* avoidance = activeAvoidance();
        avoidance->setCyclesCount(1);
        avoidance->setStartPhase(0);
        avoidance->setBreakPhase(0);
        ScriptedBoard board(QStringLiteral("Chamber"));
        BaseExperiment* run = startRun(board, QStringLiteral("ActiveAvoidance"));
        QVERIFY(run);
        const QString runFolder = run->runFolder();
        bool analysedMeanwhile = false;
        camera->whileStopping = [this, &analysedMeanwhile] {
            clock.advance(frameMs);
            analysedMeanwhile = camera->deliverAnalysed(arenaFrame(400));
        };
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        closer.start(50);
        auto* panel = static_cast<MetaKestrumDevice*>(model()->metaDevices().constLast());
        panel->findChild<QPushButton*>("titleButton")->click();
        camera->whileStopping = nullptr;

        QVERIFY(analysedMeanwhile);
        QVERIFY(!run->isTriggered());
        Experiment_ActiveAvoidance_Stats stats(runFolder + QStringLiteral("Stats.xml"), false);
        QTRY_VERIFY(stats.reload() && stats.getFinished());
        QCOMPARE(stats.getCyclesCount(), 1);
        QStringList log;
        for (const RunLogLine& line : RunLogLine::parse(stats.getLog()))
            log << line.text;
        QCOMPARE(log.mid(log.indexOf(QStringLiteral("ManualControl_Taken"))),
                 QStringList({"ManualControl_Taken", "Finished"}));
        QTRY_VERIFY_WITH_TIMEOUT(camera->videoEnded(), generous);
        QVERIFY(videoFrameCount(runFolder + QStringLiteral("video.mp4")) > 0);
        QTRY_VERIFY(gridOffAtTheEnd(board.receivedMessages()));
    }

    // A shock of 1.5 mA under way, and its current on the experiment page half-typed: the field,
    // given the focus by a click, has its decimal sign deleted and reads 15 mA. Nothing the
    // experimenter did not finish takes it: not the question that closing the window asks (a real
    // one, answered Cancel), another window, manual control or a menu opened with the mouse, nor
    // the wheel. Meanwhile the current stays 1.5 mA and the chamber is given nothing else; on
    // return the entry waits as typed, and Escape gives it up.
    void aHalfTypedCurrentIsFinishedOnlyByTheExperimenter_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way :
             {"closing the window, answered Cancel", "another window", "manual control opened with the mouse",
              "the field's right-click menu", "the hidden menu's button right-clicked", "a notch of the wheel"})
            QTest::newRow(way) << QString(way);
    }

    void aHalfTypedCurrentIsFinishedOnlyByTheExperimenter()
    {
        QFETCH(QString, way);
        // Lit at 1 s on the right, where the animal stays, and under current from 2 s.
        Experiment_ActiveAvoidance* avoidance = activeAvoidance();
        avoidance->setStartPhase(1);
        avoidance->setLightPhase(1);
        avoidance->setBreakPhase(0);
        avoidance->setCircuit(1.5);
        ScriptedBoard board(QStringLiteral("Chamber"));
        BaseExperiment* run = startRun(board, QStringLiteral("ActiveAvoidance"));
        QVERIFY(run);
        for (int frame = 0; frame < 22; ++frame) {
            clock.advance(frameMs);
            QVERIFY(camera->deliverAnalysed(arenaFrame(390)));
        }
        QTRY_VERIFY(board.receivedMessages().contains(QStringLiteral("grid=1.5")));
        const auto onlyTheCurrentSet = [&board] {
            for (const QString& grid : board.receivedMessages().filter(QStringLiteral("grid=")))
                QVERIFY2(grid == QLatin1String("grid=1.5") || grid == QLatin1String("grid=0.0"), qPrintable(grid));
        };

        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* page = qobject_cast<PageExperiment*>(window->pages().constFirst());
        auto* field = qobject_cast<QAbstractSpinBox*>(
            page->experimentPanel()->mainSettings()->getWidgetInfo("Circuit").view->getEditor());
        QVERIFY(field);
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        const QString sign = QLocale().decimalPoint();
        const QString unit = field->text().mid(field->text().indexOf(u' '));
        const QString halfTyped = QStringLiteral("15") + unit;
        field->selectAll();
        for (const QChar key : QStringLiteral("1") + sign + QStringLiteral("5←⌫"))
            pressKey(field, key);
        QCOMPARE(field->text(), halfTyped);

        // What another window, a question or a menu finds while it is up.
        bool lookedMeanwhile = false;
        const auto meanwhile = [&] {
            lookedMeanwhile = true;
            QCOMPARE(model()->currentExperiment()->getValue("Circuit").toDouble(), 1.5);
            QCOMPARE(field->text(), halfTyped);
            onlyTheCurrentSet();
        };
        // Looks once the window or menu the action opens is up, then closes it at the first turn
        // of its loop: a menu then goes before the window system has made it active, as it may on
        // a busy machine.
        QTimer closer;
        const auto closeWhenUp = [&](const std::function<QWidget*()>& opened) {
            connect(&closer, &QTimer::timeout, this, [&, opened] {
                QWidget* up = opened();
                // A window is up once it has taken the focus away, a menu once it is shown.
                if (!up || (up != QApplication::activeWindow() && up != QApplication::activePopupWidget()))
                    return;
                closer.stop();
                meanwhile();
                up->close();
            });
            closer.start(0);
        };
        const auto activeModal = [] { return QApplication::activeModalWidget(); };
        const auto activePopup = [] { return QApplication::activePopupWidget(); };
        if (way == "closing the window, answered Cancel") {
            DialogSeam::setHandler({});
            closeWhenUp(activeModal);
            QVERIFY(!window->close());
            answerFromTheList();
            QVERIFY(run->isRunning());
        } else if (way == "another window") {
            const auto other = anotherWindowActive();
            QVERIFY(other);
            meanwhile();
        } else if (way == "manual control opened with the mouse") {
            closeWhenUp(activeModal);
            QTest::mouseClick(model()->metaDevices().constLast()->findChild<QPushButton*>("titleButton"),
                              Qt::LeftButton);
        } else if (way == "the field's right-click menu") {
            closeWhenUp(activePopup);
            rightClick(field->findChild<QLineEdit*>());
        } else if (way == "the hidden menu's button right-clicked") {
            closeWhenUp(activePopup);
            rightClick(window->pageButtons().at(2));
        } else {
            turnWheelDown(field, Qt::NoModifier);
            meanwhile();
        }
        QVERIFY(lookedMeanwhile);
        QVERIFY(activeAgain(window.get()));
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), halfTyped);
        pressKey(field, u'⎋');
        QCOMPARE(field->text(), QStringLiteral("1") + sign + QStringLiteral("5") + unit);
        QCOMPARE(model()->currentExperiment()->getValue("Circuit").toDouble(), 1.5);
        onlyTheCurrentSet();
    }

    // A termination signal ends the program as closing its window does, without the question:
    // the run going on is stopped, its record finished, and the chamber is switched off.
    void aSignalEndsTheProgramAsClosingItsWindowDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void aSignalEndsTheProgramAsClosingItsWindowDoes()
    {
        QFETCH(int, signalNumber);
        const QString base = dataFolder.filePath(QStringLiteral("signalled-%1").arg(signalNumber));
        const StartedChild child = startChildScenario(QStringLiteral("%1|%2").arg(signalScenario, base));
        QVERIFY(child.pid > 0);
        // The child gives up by itself when one of its own waits runs out: the parent waits for
        // its mark or its end, and its time limits only end a child that hangs.
        constexpr int hungChildMs = 4 * generous;
        bool closed = false;
        const QString running =
            QString::fromLocal8Bit(readUntilClosed(child.errorOutput, hungChildMs, closed, runningMark));
        const qsizetype markAt = running.indexOf(QString::fromLatin1(runningMark));
        ::kill(child.pid, markAt >= 0 ? signalNumber : SIGKILL);
        const ChildOutcome outcome = awaitChild(child, hungChildMs);
        QVERIFY2(markAt >= 0, qPrintable(running.right(3000)));
        QVERIFY2(!outcome.crashed && outcome.exitCode == 0, qPrintable(outcome.errorOutput.right(3000)));

        const QString runFolder = running.left(markAt).section(QStringLiteral("RUN "), -1).trimmed();
        Experiment_LightBox_Stats stats(runFolder + QStringLiteral("Stats.xml"), false);
        QVERIFY2(stats.reload(), qPrintable(runFolder));
        QVERIFY(stats.getFinished());
        QVERIFY2(stats.getDurationMs() >= 1000, qPrintable(QString::number(stats.getDurationMs())));
        const QStringList received =
            outcome.errorOutput.section(QStringLiteral("BOARD "), -1).section(QLatin1Char('\n'), 0, 0).split(' ');
        QVERIFY2(received.contains(QStringLiteral("off")) && gridOffAtTheEnd(received), qPrintable(received.join(' ')));
    }
};

int runChild(const QString& scenario)
{
    const QStringList parts = scenario.split(QLatin1Char('|'));
    if (parts.size() != 2 || parts.constFirst() != QLatin1String(TestRunEndings::signalScenario))
        return 3;
    const int exitCode = TestRunEndings().runUntilSignalled(parts.constLast());
    // As the program's own main does once its event loop has returned.
    ApparatusThread::end();
    return exitCode;
}

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return testMainWithChildScenarios<TestRunEndings, QApplication>(argc, argv, runChild, ApparatusThread::end);
}
#include "tst_runendings.moc"
