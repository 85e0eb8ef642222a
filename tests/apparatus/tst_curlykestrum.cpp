/*
 * Tests CurlyKestrum, the chamber driver that turns light, sound, grid and door calls into
 * CurlyDevice text messages and ends timed stimuli by a manual clock. init() scripts the board to
 * answer "sn" and "version"; createChamber() hands the chamber the board's port and the clock, and
 * createIdentifiedChamber() waits for both answers and clears the board's record. A timed stimulus
 * ends only when stimulusTimerStep runs, which advance() calls after moving the clock. flushed()
 * runs one exchange step, returns what the board received and clears it. Other tests cover
 * clamping and number format, door deduplication, invalid serial numbers, the stop paths, port
 * loss, and calls made from another thread.
 */
#include "ApparatusTestMain.h"
#include "Clock.h"
#include "CurlyKestrum.h"
#include "CurlyKestrumDevice.h"
#include "ScriptedBoard.h"
#include "SerialPortEnumerator.h"
#include "SerialPortManager.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

namespace {

// The last command that set the grid: "off" switches it off as well as "grid=0.0".
QString lastGridCommand(const QStringList& messages)
{
    // Walks back from the end, so the most recent grid-setting command wins; the result is empty
    // if there is none.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (*it == QLatin1String("off") || it->startsWith(QLatin1String("grid=")))
            return *it;
    }
    return QString();
}

bool switchesGridOff(const QString& command)
{
    // The two forms a grid stop takes on the wire.
    return command == QLatin1String("off") || command == QLatin1String("grid=0.0");
}

} // namespace

class TestCurlyKestrum : public QObject
{
    Q_OBJECT

    ScriptedBoard* board = nullptr;
    CurlyKestrum* kestrum = nullptr;
    // Recreated in each init(), so every test starts from the same time.
    std::unique_ptr<ManualClock> clock;

    void createChamber()
    {
        QSerialPort* port = board->takePort("KestrumV4");
        QVERIFY(port);
        kestrum = new CurlyKestrum(port);
        // The clock is set before any stimulus, so every off time is measured on it.
        kestrum->setClock(clock.get());
    }

    // A chamber that has identified itself, with its identification traffic cleared.
    void createIdentifiedChamber()
    {
        createChamber();
        // QTRY because the replies arrive through the event loop.
        QTRY_COMPARE(kestrum->serialNumber(), QString("S42612537"));
        QTRY_COMPARE(kestrum->version(), QString("4.2"));
        board->clearReceived();
    }

    // Sends what is queued and returns the messages that reached the board since the last call.
    QStringList flushed()
    {
        // The chamber has no CurlyDevice after dispose(), so there is then nothing to exchange.
        if (kestrum->curlyDevice())
            kestrum->curlyDevice()->exchangeTimerHandler();
        // Lets pending events run, so the writes are read by the board before its record is taken.
        QTest::qWait(0);
        QStringList messages = board->receivedMessages();
        board->clearReceived();
        return messages;
    }

    void advance(qint64 ms)
    {
        clock->advance(ms);
        // The clock moves first, so the step sees the new time.
        kestrum->stimulusTimerStep();
    }

private slots:
    void initTestCase() { SerialPortEnumerator::setSystemPortsIncluded(false); }

    void init()
    {
        clock = std::make_unique<ManualClock>(0, 1000);
        board = new ScriptedBoard();
        board->replyToFrame("sn", "{sn=S42612537}\r\n");
        // The board answers these automatically; tests that need other answers call clearRules()
        // first.
        board->replyToFrame("version", "{version=4.2}\r\n");
    }

    void cleanup()
    {
        delete kestrum;
        kestrum = nullptr;
        delete board;
        board = nullptr;
        // Lets pending events, such as deferred deletions, run before the next test.
        QTest::qWait(0);
    }

    void identifiesItselfAndKeepsTheLineAlive()
    {
        createChamber();
        QSignalSpy connectedSpy(kestrum, &BaseDevice::connected);
        QSignalSpy serialSpy(kestrum, &BaseDevice::serialNumberFetched);
        QSignalSpy versionSpy(kestrum, &BaseDevice::versionFetched);
        // "sn" goes out twice (identification and connection), so each answer comes twice.
        QTRY_COMPARE(versionSpy.count(), 2);
        QCOMPARE(connectedSpy.count(), 1);
        QCOMPARE(kestrum->statusConnect(), BaseDevice::Connected);
        // Each answer arrives twice, but connected fires only once.
        QCOMPARE(serialSpy.count(), 2);
        QCOMPARE(serialSpy.at(0).at(0).toString(), QString("S42612537"));
        QCOMPARE(versionSpy.at(0).at(0).toString(), QString("4.2"));
        QCOMPARE(kestrum->portName(), board->portName());
        QCOMPARE(board->receivedMessages().mid(0, 2), (QStringList{"sn", "sn"}));
        QVERIFY(board->receivedMessages().contains("version"));

        // Silence is filled with a bare "p" about once a second.
        board->clearReceived();
        // A bare p within 5 s, with no braces around it.
        QTRY_VERIFY_WITH_TIMEOUT(board->received().contains('p'), 5000);
        QVERIFY(!board->received().contains("{p}"));
    }

    void everyCommandHasItsBytes()
    {
        createIdentifiedChamber();
        // A duration of 0 keeps each stimulus until it is changed.
        kestrum->setCircuit(1.5, 0);
        kestrum->setLightLevels(30, 0, 0);
        kestrum->setSound(KestrumBaseDevice::Both, 1000, 0);
        kestrum->setSound(KestrumBaseDevice::Left, 1000, 0);
        kestrum->setSound(KestrumBaseDevice::Right, 2000, 0);
        // A door asked for on every frame is sent only when it changes; all-off opens it, since a
        // close may be on its way, and a close asked for after it goes out again.
        kestrum->setDoorOpen(true);
        kestrum->setDoorOpen(true);
        kestrum->setDoorOpen(false);
        kestrum->setDoorOpen(false);
        kestrum->writeSerialNumber("S42612999");
        // allOff writes "off" and then "openDoor"; the close after it differs from that open, so
        // it is sent again.
        kestrum->allOff();
        kestrum->setDoorOpen(false);
        // One exchange step writes the whole queue in call order.
        kestrum->curlyDevice()->exchangeTimerHandler();
        const QByteArray expected = "{grid=1.5}{lightSide=30,0}{sound=B,1000}{sound=L,1000}{sound=R,2000}"
                                    "{openDoor}{closeDoor}{writesn=S42612999}{off}{openDoor}{closeDoor}";
        QVERIFY(board->waitForReceived(expected));
        QCOMPARE(board->received(), expected);
    }

    void valuesAreClampedAndWrittenInTheCLocale()
    {
        createIdentifiedChamber();
        QSignalSpy onSpy(kestrum, &KestrumBaseDevice::onCircuitOn);
        QSignalSpy offSpy(kestrum, &KestrumBaseDevice::onCircuitOff);
        kestrum->setCircuit(22.0, 0);
        kestrum->setCircuit(0.26, 0);
        kestrum->setCircuit(-1.0, 0);
        kestrum->setLight(KestrumBaseDevice::Right, 150, 0);
        kestrum->setLight(KestrumBaseDevice::Both, -5, 0);
        kestrum->setSound(KestrumBaseDevice::Both, 5000, 0);
        kestrum->setSound(KestrumBaseDevice::Both, -3, 0);
        // 22.0 clamps to 15.0, 0.26 is written with one decimal as 0.3, and -1.0 becomes 0.0.
        // Light 150 clamps to 100 and -5 to 0; sound 5000 clamps to 4000 and -3 to 0. A dot is
        // used as the decimal point.
        QCOMPARE(flushed(), (QStringList{"grid=15.0", "grid=0.3", "grid=0.0", "lightSide=0,100", "lightSide=0,0",
                                         "sound=B,4000", "sound=B,0"}));
        QCOMPARE(onSpy.count(), 2);
        // 15.0 and 0.3 each count as on, and 0.0 as off.
        QCOMPARE(offSpy.count(), 1);
    }

    void repeatedStimuliSendOnceAndReArm()
    {
        createIdentifiedChamber();
        kestrum->setLightLevels(30, 0, 1000);
        advance(500);
        kestrum->setLightLevels(30, 0, 1000);
        // The repeat at 500 ms sends nothing new but moves the off time from 1000 to 1500 ms.
        QCOMPARE(flushed(), QStringList{"lightSide=30,0"});
        advance(900);
        // At 1400 ms the light is still on.
        QCOMPARE(flushed(), QStringList());
        advance(100);
        // At 1500 ms it goes off.
        QCOMPARE(flushed(), QStringList{"lightSide=0,0"});
    }

    void timedSoundEndsAfterItsDuration()
    {
        createIdentifiedChamber();
        QSignalSpy offSpy(kestrum, &KestrumBaseDevice::onSoundOff);
        kestrum->setSound(KestrumBaseDevice::Both, 5000, 200);
        // 5000 is clamped to 4000 as above.
        QCOMPARE(flushed(), QStringList{"sound=B,4000"});
        advance(150);
        QCOMPARE(flushed(), QStringList());
        advance(50);
        // At 200 ms the sound ends, and onSoundOff fires once and not again on later steps.
        QCOMPARE(flushed(), QStringList{"sound=B,0"});
        QCOMPARE(offSpy.count(), 1);
        advance(1000);
        QCOMPARE(offSpy.count(), 1);
    }

    void timedGridEndsWithGridOff()
    {
        createIdentifiedChamber();
        kestrum->setCircuit(1.5, 300);
        advance(350);
        // The step that ended the grid wrote it out, rather than leaving it for the next
        // exchange step.
        QCOMPARE(kestrum->curlyDevice()->pendingSendCount(), 0);
        const QStringList messages = flushed();
        QCOMPARE(messages, (QStringList{"grid=1.5", "grid=0.0"}));
    }

    void untilChangedDisarmsAnEarlierOffTime()
    {
        createIdentifiedChamber();
        kestrum->setCircuit(1.5, 300);
        kestrum->setCircuit(1.5, 0);
        kestrum->setLightLevels(20, 20, 300);
        kestrum->setLightLevels(20, 20, -1);
        kestrum->setSound(KestrumBaseDevice::Left, 800, 300);
        kestrum->setSound(KestrumBaseDevice::Left, 800, 0);
        advance(10000);
        // A repeat with 0 or -1 cancels the earlier 300 ms end, and an identical value is not sent
        // again, so nothing ends even 10 s later.
        QCOMPARE(flushed(), (QStringList{"grid=1.5", "lightSide=20,20", "sound=L,800"}));
    }

    void anInvalidSerialNumberIsReplaced()
    {
        // Drops the default replies from init().
        board->clearRules();
        board->replyToFrame("sn", "{sn=000000}\r\n");
        createChamber();
        QSignalSpy serialSpy(kestrum, &BaseDevice::serialNumberFetched);
        QVERIFY(board->waitForReceived("writesn="));
        // Leaves time for any further traffic, checked below.
        QTest::qWait(200);
        const QStringList writes = board->receivedMessages().filter("writesn=");
        QVERIFY(!writes.isEmpty());
        const QRegularExpression scheme(
            QStringLiteral("^writesn=S4%1(\\d{3})$").arg(QDate::currentDate().toString(QStringLiteral("yyMM"))));
        const auto match = scheme.match(writes.first());
        QVERIFY2(match.hasMatch(), qPrintable(writes.first()));
        // The last three digits must lie between 101 and 998.
        QVERIFY(match.captured(1).toInt() >= 101 && match.captured(1).toInt() <= 998);
        QCOMPARE(serialSpy.count(), 0);
        QVERIFY(!board->receivedMessages().contains("version"));
        // The rejected number is never accepted: no signal, no version request and no stored
        // number.
        QVERIFY(kestrum->serialNumber().isEmpty());
    }

    void invalidSerialNumberReplies()
    {
        QVERIFY(CurlyKestrumDevice::isInvalidSerialNumberReply("sn=000000"));
        QVERIFY(CurlyKestrumDevice::isInvalidSerialNumberReply("sn="));
        QVERIFY(CurlyKestrumDevice::isInvalidSerialNumberReply("sn=yy12"));
        QVERIFY(!CurlyKestrumDevice::isInvalidSerialNumberReply("sn=S42612537"));
        // Seven zeros are accepted where six are not.
        QVERIFY(!CurlyKestrumDevice::isInvalidSerialNumberReply("sn=0000000"));
    }

    void shortVersionRepliesAndNoiseAreHandled()
    {
        board->clearRules();
        // A noise line arrives before the real reply and is ignored.
        board->replyToFrame("sn", "S,1,2\r\n{sn=S42612537}\r\n");
        // A reply under the short key "v" is still taken as the version.
        board->replyToFrame("version", "{v=5.1}\r\n");
        createChamber();
        QTRY_COMPARE(kestrum->version(), QString("5.1"));
        QCOMPARE(kestrum->serialNumber(), QString("S42612537"));
    }

    void allOffLeavesTheGridOff()
    {
        createIdentifiedChamber();
        kestrum->setCircuit(3.0, 0);
        kestrum->allOff();
        QCOMPARE(lastGridCommand(flushed()), QString("off"));
        // Everything was forgotten, so the same stimulus is sent again.
        kestrum->setCircuit(3.0, 0);
        // allOff forgot the grid, so the same value is sent again.
        QCOMPARE(flushed(), QStringList{"grid=3.0"});
    }

    void shutdownSwitchesOffBeforeClosing()
    {
        createIdentifiedChamber();
        QPointer<QSerialPort> port = kestrum->curlyDevice()->port();
        QSignalSpy disconnectedSpy(kestrum, &BaseDevice::disconnected);
        kestrum->setCircuit(2.5, 0);
        kestrum->setLight(KestrumBaseDevice::Left, 50, 0);
        kestrum->shutdown();
        const QStringList messages = board->receivedMessages();
        // shutdown writes the queued messages and then "off" before it returns.
        QCOMPARE(messages.last(), QString("off"));
        QVERIFY(messages.contains("grid=2.5"));
        QVERIFY(messages.contains("lightSide=50,0"));
        QTRY_VERIFY(port.isNull());
        QTRY_COMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(kestrum->statusConnect(), BaseDevice::NotConnected);
        // Stimuli after the shutdown go nowhere.
        kestrum->setCircuit(5.0, 0);
        // The record since identification still ends its grid commands with "off": the stimulus
        // after shutdown sent nothing.
        QCOMPARE(lastGridCommand(flushed()), QString("off"));
    }

    void disposeSwitchesOffBeforeReleasing()
    {
        createIdentifiedChamber();
        kestrum->setCircuit(2.5, 5000);
        kestrum->dispose();
        QCOMPARE(lastGridCommand(board->receivedMessages()), QString("off"));
        QCOMPARE(board->receivedMessages().last(), QString("off"));
        // dispose drops the CurlyDevice, resets the port name and leaves the manager holding no
        // ports.
        QVERIFY(!kestrum->curlyDevice());
        QCOMPARE(kestrum->portName(), QString("COM?"));
        QVERIFY(SerialPortManager::instance()->ports().isEmpty());
    }

    void droppingTheChamberSwitchesItOff()
    {
        createIdentifiedChamber();
        kestrum->setCircuit(2.5, 0);
        // Deleting the chamber writes "off" before the delete returns.
        delete kestrum;
        kestrum = nullptr;
        QCOMPARE(board->receivedMessages().last(), QString("off"));
        QVERIFY(board->receivedMessages().contains("grid=2.5"));
        // Lets the port's release run before the manager is checked.
        QTest::qWait(0);
        QVERIFY(SerialPortManager::instance()->ports().isEmpty());
    }

    void losingThePortDisconnectsOnce()
    {
        createIdentifiedChamber();
        QSignalSpy disconnectedSpy(kestrum, &BaseDevice::disconnected);
        kestrum->setCircuit(2.5, 0);
        board->closeFarEnd();
        QTRY_COMPARE(disconnectedSpy.count(), 1);
        // Further errors from the lost port have 200 ms to arrive; they still give only one
        // disconnect.
        QTest::qWait(200);
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(kestrum->statusConnect(), BaseDevice::NotConnected);
        // The CurlyDevice stays, but without a port.
        QTRY_VERIFY(!kestrum->curlyDevice()->port());
        QVERIFY(SerialPortManager::instance()->ports().isEmpty());
        // The queue is emptied on the loss.
        QCOMPARE(kestrum->curlyDevice()->pendingSendCount(), 0);
    }

    void detectorThreadCallsKeepTheirOrder()
    {
        createIdentifiedChamber();
        // The calls come from a plain std::thread rather than the Qt thread.
        std::thread detector([this] {
            for (int level = 1; level <= 40; ++level)
                kestrum->setLightLevels(level, 0, 0);
            kestrum->setCircuit(1.5, 0);
            kestrum->setSound(KestrumBaseDevice::Left, 700, 0);
        });
        detector.join();
        // Each poll adds one flushed() batch to collected, because flushed() clears the board
        // every time.
        QTRY_VERIFY(flushedUntil("sound=L,700"));
        QStringList expected;
        for (int level = 1; level <= 40; ++level)
            expected.append(QStringLiteral("lightSide=%1,0").arg(level));
        expected << "grid=1.5"
                 << "sound=L,700";
        // All 42 calls arrive in the order the thread made them.
        QCOMPARE(collected, expected);
    }

    void aStopFromTheUserInterfaceComesAfterDetectorCalls()
    {
        createIdentifiedChamber();
        std::thread detector([this] {
            // Grid values from 1.0 up to 10.5 in steps of 0.5.
            for (int i = 0; i < 20; ++i)
                kestrum->setCircuit(1.0 + i * 0.5, 0);
        });
        detector.join();
        // The detector's calls are still queued when the stop comes; they must not follow it.
        kestrum->shutdown();
        const QStringList messages = board->receivedMessages();
        QCOMPARE(messages.last(), QString("off"));
        // 10.5, the thread's last value, goes out before "off".
        QVERIFY(messages.contains("grid=10.5"));
        QTest::qWait(100);
        // 100 ms later nothing has followed the stop.
        QCOMPARE(board->receivedMessages(), messages);
    }

    void lastGridCommandHelperReadsStopPaths()
    {
        QVERIFY(switchesGridOff(lastGridCommand({"grid=1.5", "lightSide=0,0", "grid=0.0"})));
        QVERIFY(!switchesGridOff(lastGridCommand({"off", "grid=1.5"})));
    }

private:
    // A member, so it keeps what earlier polls collected between QTRY_VERIFY's calls to
    // flushedUntil.
    QStringList collected;

    bool flushedUntil(const QString& message)
    {
        collected += flushed();
        return collected.contains(message);
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestCurlyKestrum, QCoreApplication)
#include "tst_curlykestrum.moc"
