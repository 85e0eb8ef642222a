/*
 * Exercises KestrumDevice, the classic serial chamber driver, against a scripted pseudo-terminal
 * board. It covers identification by serial-number reply, the state frames sent on each work step,
 * timed outputs, one-off command frames, and the ways the device is stopped or loses its port.
 * Each test builds a ClassicRig, which borrows the board's port, hands it to a new device and
 * gives the device a manual clock. The rig's steps() runs threadWork, moves that clock on by one
 * work step after each call, and returns only the decoded state frames the board received. Until
 * identify() succeeds no state frames are sent, so most tests identify first. Port-loss tests
 * count error log lines through a temporary message handler.
 */
#include "ApparatusTestMain.h"
#include "Clock.h"
#include "GlobalConsole.h"
#include "KestrumDevice.h"
#include "ScriptedBoard.h"
#include "SerialPortManager.h"

#include <QPointer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

QByteArray hex(const char* text)
{
    // Spaces only make the hex readable; they are stripped before QByteArray::fromHex reads the
    // byte pairs.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The reply identify() sends; tests expect it to yield serial number "S4261253" and a Connected
// device.
const QByteArray serialNumberReply = hex("7B 0D 90 02 53 34 32 36 31 32 35 33 A7 7D");
// A decoded state frame (payload and checksum) with every output off.
const QByteArray allOffState = hex("0A 00 00 00 00 00 00 00 00 00 00 00 00 F6");

quint16 toneOf(const QByteArray& stateFrame)
{
    // Combines bytes 9 and 10 of a decoded state frame, low byte first. The sound tests expect the
    // set tone here while the sound lasts and 0 once it ends.
    return quint16(quint8(stateFrame.at(9)) | quint8(stateFrame.at(10)) << 8);
}

quint8 flagsOf(const QByteArray& stateFrame)
{
    // Byte 12 of a decoded state frame; the sound tests expect 0x01 while a sound plays and 0x00
    // after it.
    return quint8(stateFrame.at(12));
}

bool isStateFrame(const QByteArray& frame)
{
    // Decoded state frames are 14 bytes long and start with 0x0A; steps() uses this to drop
    // command frames such as the serial-number request.
    return frame.size() == 14 && frame.at(0) == 0x0A;
}

// Counts the port-error lines the device writes while it lives.
struct PortErrorLines
{
    // Static because the installed handler is a plain function with no object to reach; atomic
    // because the handler runs on whichever thread logs.
    static inline std::atomic<int> count{0};
    // The handler that was active before construction, put back by the destructor.
    QtMessageHandler previous;

    PortErrorLines()
        : previous(qInstallMessageHandler(&PortErrorLines::take))
    {
        // Reset on each construction, so lines counted in an earlier data row do not carry over.
        count = 0;
    }
    ~PortErrorLines() { qInstallMessageHandler(previous); }

    static void take(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Matches only on the text. Messages are never passed on to the previous handler, so
        // nothing is printed while an instance lives.
        if (message.contains(QLatin1String("SerialPort ERROR")))
            ++count;
    }
};

// A classic chamber on a real pseudo-terminal, its port borrowed from the manager the way the
// application hands it over, and the device's clock under the test's control.
struct ClassicRig
{
    // Declared first, so it is destroyed after the device and the port pointer.
    ScriptedBoard board{QStringLiteral("USB Serial"), QStringLiteral("FTDI")};
    // A QPointer turns null once the port object is deleted, which lets tests see when the device
    // has let the port go.
    QPointer<QSerialPort> port;
    std::unique_ptr<KestrumDevice> device;
    // Handed to the device through setClock, so steps() alone decides how much time passes between
    // work steps.
    ManualClock clock{0, 1000};

    ClassicRig()
    {
        // Taken at 57600 baud with even parity. On failure the device stays null, and each test's
        // QVERIFY(rig.device) stops it.
        port = board.takePort(QStringLiteral("ClassicKestrum"), 57600, QSerialPort::EvenParity);
        if (!port)
            return;
        device = std::make_unique<KestrumDevice>(port);
        // Set before any work step, so the very first threadWork already reads the manual time.
        device->setClock(&clock);
    }

    ~ClassicRig()
    {
        // Tests that reset the device themselves leave this null, so dispose() only runs on a
        // device that still exists.
        if (device)
            device->dispose();
    }

    bool identify()
    {
        // The spy exists before the reply is sent, so a signal emitted quickly is not missed.
        QSignalSpy fetched(device.get(), &BaseDevice::serialNumberFetched);
        board.send(serialNumberReply);
        // Needs both the signal within 5 s and the Connected status.
        return fetched.wait(5000) && device->statusConnect() == BaseDevice::Connected;
    }

    // Waits only while something is waiting: an idle port would sit out the whole time-out.
    void flushPort()
    {
        while (port && port->isOpen() && port->bytesToWrite() > 0 && port->waitForBytesWritten(1000)) {
        }
    }

    // Forgets what the board received so far, including writes still on their way.
    void clearSent()
    {
        // Writes still queued in the port would otherwise land in the board's record after it was
        // cleared and be counted by the next check.
        flushPort();
        board.clearReceived();
    }

    // Runs work steps 50 ms apart and returns the state frames they sent.
    QList<QByteArray> steps(int count)
    {
        clearSent();
        for (int i = 0; i < count; ++i) {
            // Each pass works at the current time and then moves the clock on. With a 50 ms step,
            // steps(4) builds frames at 0, 50, 100 and 150 ms after the start.
            device->threadWork();
            clock.advance(KestrumDevice::workStepMs);
        }
        QList<QByteArray> states = sentFrames();
        // Removes the command frames, leaving only state frames.
        states.removeIf([](const QByteArray& frame) { return !isStateFrame(frame); });
        return states;
    }

    QList<QByteArray> sentFrames()
    {
        // Queued writes are pushed out first, so the board has decoded everything written so far.
        flushPort();
        return board.receivedFrames();
    }
};

} // namespace

// Each slot builds its own rig, so no device, port or clock state passes from one test to the
// next.
class TestClassicDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectedOnlyAfterValidSerialNumber();
    void serialNumberSplitOverReads();
    void userDataAfterSerialNumber();
    void retriesThenReportsNotResponding();
    void stateFrameEveryWorkStep();
    void soundLastsItsDuration();
    void soundWithoutDurationIsNeverCarried();
    void lightWithDurationGoesOff();
    void gridGoesOffWhenRenewalsStop();
    void shortGridRenewedEveryFrameStaysOn();
    void gridWhoseTimeRanOutBeforeIdentificationNeverReachesTheChamber();
    void gridCurrentScale();
    void commandFrames();
    void invalidCommandsOnlyGiveConsoleMessage();
    void doorCommandsSentOnlyOnChange();
    void allOffOpensDoorAndClearsChannels();
    void shutdownLeavesEverythingOff();
    void disposeLeavesEverythingOffAndReleasesPort();
    void destructionLeavesEverythingOff();
    void lostPortClosesAndReportsDisconnect_data();
    void lostPortClosesAndReportsDisconnect();
    void realTimersSendStateEveryFiftyMs();
};

void TestClassicDevice::initTestCase()
{
    // Runs once before all slots, so every rig's port handling works with system ports excluded.
    SerialPortEnumerator::setSystemPortsIncluded(false);
}

void TestClassicDevice::connectedOnlyAfterValidSerialNumber()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // A new device reports Connecting and already carries the board's port name.
    QCOMPARE(rig.device->statusConnect(), BaseDevice::Connecting);
    QCOMPARE(rig.device->portName(), rig.board.portName());

    // Before the chamber has said who it is, no state reaches it and it is not connected.
    QVERIFY(rig.steps(3).isEmpty());
    QCOMPARE(rig.device->statusConnect(), BaseDevice::Connecting);

    // A six-character number is not a number.
    QSignalSpy fetched(rig.device.get(), &BaseDevice::serialNumberFetched);
    QSignalSpy connectedSpy(rig.device.get(), &BaseDevice::connected);
    QSignalSpy portRead(rig.port.data(), &QSerialPort::readyRead);
    rig.board.send(hex("7B 0D 90 02 53 34 32 36 31 32 00 00 5A 7D"));
    // Waiting on the port's readyRead rather than the device's signal proves the bytes arrived, so
    // the zero count that follows is a rejection and not a delay.
    QVERIFY(portRead.wait(5000));
    QCOMPARE(fetched.count(), 0);
    QCOMPARE(rig.device->statusConnect(), BaseDevice::Connecting);

    QVERIFY(rig.identify());
    QCOMPARE(rig.device->serialNumber(), QStringLiteral("S4261253"));
    QCOMPARE(connectedSpy.count(), 1);
    // Once connected, each work step sends one state frame: 2 steps give 2 frames.
    QCOMPARE(rig.steps(2).size(), 2);

    // The same number again is not news.
    QSignalSpy again(rig.device.get(), &BaseDevice::serialNumberFetched);
    rig.board.send(serialNumberReply);
    QVERIFY(portRead.wait(5000));
    // portRead confirmed the repeat arrived, so the missing signal means an unchanged number is
    // not reported again.
    QCOMPARE(again.count(), 0);
}

void TestClassicDevice::serialNumberSplitOverReads()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QSignalSpy fetched(rig.device.get(), &BaseDevice::serialNumberFetched);
    QSignalSpy portRead(rig.port.data(), &QSerialPort::readyRead);
    // The first 8 bytes are an incomplete reply: nothing is emitted and the number stays empty
    // until the remainder completes it. This shows the device keeps partial reads between
    // readyRead calls.
    rig.board.send(serialNumberReply.left(8));
    QVERIFY(portRead.wait(5000));
    QCOMPARE(fetched.count(), 0);
    QVERIFY(rig.device->serialNumber().isEmpty());
    rig.board.send(serialNumberReply.mid(8));
    QVERIFY(fetched.wait(5000));
    QCOMPARE(fetched.first().first().toString(), QStringLiteral("S4261253"));
}

void TestClassicDevice::userDataAfterSerialNumber()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    // After identification the device sends this further request on its own; the test waits for it
    // before answering with user data.
    QVERIFY(rig.board.waitForReceived(hex("7B 0D 00 04 00 EF 7D")));

    QSignalSpy userData(rig.device.get(), &KestrumDevice::userDataFetched);
    rig.board.send(hex("7B 0D 90 04 01 02 03 04 55 7D"));
    QVERIFY(userData.wait(5000));
    QVERIFY(rig.device->hasUserData());
    // The four payload bytes of the board's reply come back unchanged.
    QCOMPARE(rig.device->userData(), hex("01 02 03 04"));
}

void TestClassicDevice::retriesThenReportsNotResponding()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QSignalSpy notResponding(rig.device.get(), &KestrumDevice::notResponding);
    for (int tick = 0; tick < 5; ++tick)
        rig.device->onSerialNumberTimer();
    QCOMPARE(rig.sentFrames(), QList<QByteArray>(3, hex("0D 00 02 F1")));
    QCOMPARE(notResponding.count(), 2);
    QCOMPARE(rig.device->statusConnect(), BaseDevice::Connecting);
}

void TestClassicDevice::stateFrameEveryWorkStep()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    rig.device->setLight(KestrumBaseDevice::Left, 30, -1);
    rig.device->setSound(KestrumBaseDevice::Left, 1000, 60000);
    // The light and grid have no duration and the tone lasts 60000 ms, so every step below carries
    // all three.
    rig.device->setCircuit(1.5, -1);
    rig.clearSent();
    rig.device->threadWork();
    rig.flushPort();
    QVERIFY(rig.board.waitForReceived(hex("7B 0A 00 00 1E 1E 1E 00 00 00 E8 03 19 05 93 7D")));
    // received() holds the raw bytes on the wire, including the leading 7B and trailing 7D that
    // the decoded frames from steps() lack. The exact match shows one work step wrote exactly one
    // frame.
    QCOMPARE(rig.board.received(), hex("7B 0A 00 00 1E 1E 1E 00 00 00 E8 03 19 05 93 7D"));

    const QList<QByteArray> frames = rig.steps(4);
    // Four steps span 150 ms of the 60000 ms tone, so all four frames are identical.
    QCOMPARE(frames, QList<QByteArray>(4, hex("0A 00 00 1E 1E 1E 00 00 00 E8 03 19 05 93")));
}

void TestClassicDevice::soundLastsItsDuration()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    QSignalSpy stim(rig.device.get(), &KestrumDevice::stimAction);
    // With a 200 ms duration, frames are built at 0, 50, 100, 150 and 200 ms. The first four carry
    // the tone and the fifth finds it ended.
    rig.device->setSound(KestrumBaseDevice::Left, 2000, 200);
    const QList<QByteArray> frames = rig.steps(5);
    QCOMPARE(frames.size(), 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(toneOf(frames.at(i)), quint16(2000));
        QCOMPARE(flagsOf(frames.at(i)), quint8(0x01));
    }
    QCOMPARE(toneOf(frames.at(4)), quint16(0));
    QCOMPARE(flagsOf(frames.at(4)), quint8(0x00));
    // One stimAction when the sound starts, naming Left, and one when it ends, naming Both.
    QCOMPARE(stim.count(), 2);
    QCOMPARE(stim.at(0), (QList<QVariant>{true, QVariant::fromValue(KestrumBaseDevice::Sound),
                                          QVariant::fromValue(KestrumBaseDevice::Left)}));
    QCOMPARE(stim.at(1), (QList<QVariant>{false, QVariant::fromValue(KestrumBaseDevice::Sound),
                                          QVariant::fromValue(KestrumBaseDevice::Both)}));
}

void TestClassicDevice::soundWithoutDurationIsNeverCarried()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    QSignalSpy stim(rig.device.get(), &KestrumDevice::stimAction);
    // A zero duration ends the sound before the first frame is built. Both frames are all off, yet
    // stimAction still reports the start and the end.
    rig.device->setSound(KestrumBaseDevice::Left, 2000, 0);
    const QList<QByteArray> frames = rig.steps(2);
    QCOMPARE(frames.size(), 2);
    for (const QByteArray& frame : frames)
        QCOMPARE(frame, allOffState);
    QCOMPARE(stim.count(), 2);
    QCOMPARE(stim.at(1).at(0).toBool(), false);
}

void TestClassicDevice::lightWithDurationGoesOff()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    // A 100 ms light: the frames at 0 and 50 ms are lit, and the frame at 100 ms is off.
    rig.device->setLightLevels(40, 150, 100);
    QList<QByteArray> frames = rig.steps(3);
    QCOMPARE(frames.at(0), hex("0A 00 00 28 28 28 64 64 64 00 00 00 00 52"));
    QCOMPARE(frames.at(1), frames.at(0));
    QCOMPARE(frames.at(2), allOffState);

    // A light without a duration stays until it is changed.
    rig.device->setLightLevels(40, 0, -1);
    // Ten steps span 500 ms, and the light with duration -1 is still on at the last one.
    frames = rig.steps(10);
    QCOMPARE(frames.last(), hex("0A 00 00 28 28 28 00 00 00 00 00 00 00 7E"));
    rig.device->lightOff();
    QCOMPARE(rig.steps(1), QList<QByteArray>{allOffState});
}

void TestClassicDevice::gridGoesOffWhenRenewalsStop()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    rig.device->setCircuit(15.0, 120);
    // A 120 ms grid: frames at 0, 50 and 100 ms carry it, the frame at 150 ms does not, and
    // outputs() shows gridOn false afterwards.
    const QList<QByteArray> frames = rig.steps(4);
    QCOMPARE(frames.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(frames.at(i), hex("0A 00 00 00 00 00 00 00 00 00 00 FF 04 F3"));
    QCOMPARE(frames.at(3), allOffState);
    QVERIFY(!rig.device->outputs().gridOn);

    // Without a duration the grid stays until it is changed.
    rig.device->setCircuit(15.0, -1);
    // Forty steps span 2 s with the grid still on.
    QVERIFY(rig.steps(40).last() != allOffState);
    rig.device->circuitOff();
    QCOMPARE(rig.steps(1), QList<QByteArray>{allOffState});
}

void TestClassicDevice::shortGridRenewedEveryFrameStaysOn()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    // A camera frame every 33 ms renews a 1 ms grid pulse: every state frame carries it.
    QList<QByteArray> frames;
    for (int i = 0; i < 6; ++i) {
        rig.device->setCircuit(3.0, 1);
        // The 33 ms move happens after each renewal and before the frame, so each 1 ms pulse is
        // already past its end when the frame is built.
        rig.clock.advance(33);
        frames += rig.steps(1);
    }
    for (const QByteArray& frame : frames)
        QCOMPARE(quint8(frame.at(11)), quint8(51));
    // The renewals stop: the next frame switches it off.
    QCOMPARE(rig.steps(1), QList<QByteArray>{allOffState});
}

void TestClassicDevice::gridWhoseTimeRanOutBeforeIdentificationNeverReachesTheChamber()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // Set while still connecting: the four steps below pass 200 ms and send no frames. By the time
    // identification ends the 100 ms grid is over, so the first frame is all off.
    rig.device->setCircuit(3.0, 100);
    QVERIFY(rig.steps(4).isEmpty());
    QVERIFY(rig.identify());
    QCOMPARE(rig.steps(1), QList<QByteArray>{allOffState});
}

void TestClassicDevice::gridCurrentScale()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // The level scales 15.0 to 255 and truncates: 1.5 gives 25.5, so 25, and 7.5 gives 127.5, so
    // 127. Above 15.0 and infinity clamp to 255, while zero, negative and NaN give 0.
    const QList<QPair<double, int>> cases = {{1.5, 25}, {15.0, 255}, {22.0, 255},   {0.0, 0},
                                             {-1.0, 0}, {7.5, 127},  {qInf(), 255}, {qQNaN(), 0}};
    for (const auto& [current, level] : cases) {
        // Read back through outputs() rather than frames, so no identification is needed; duration
        // -1 keeps each level from expiring.
        rig.device->setCircuit(current, -1);
        QCOMPARE(int(rig.device->outputs().gridLevel), level);
        QCOMPARE(rig.device->outputs().gridOn, level > 0);
    }
}

void TestClassicDevice::commandFrames()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // Command frames go out without identification.
    rig.device->writeSerialNumber(QStringLiteral("S426125399"));
    QVERIFY(rig.device->sendCommand(hex("7B 5C")));
    QCOMPARE(rig.sentFrames(),
             (QList<QByteArray>{hex("0D 00 01 53 34 32 36 31 32 35 33 38"), hex("0D 00 03 00 7B 5C 19")}));
    // The same traffic as raw wire bytes, delimiters included, next to its decoded frames above.
    QCOMPARE(rig.board.received(), hex("7B 0D 00 01 53 34 32 36 31 32 35 33 38 7D 7B 0D 00 03 00 5C 5B 5C 7C 19 7D"));
    // Static, so the request frame can be compared without a device, as the lost-port test does.
    QCOMPARE(KestrumDevice::serialNumberRequest(), hex("7B 0D 00 02 F1 7D"));
}

void TestClassicDevice::invalidCommandsOnlyGiveConsoleMessage()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // Cleared so the count below sees only this test's messages.
    GlobalConsole::ClearText();
    rig.device->writeSerialNumber(QString());
    QVERIFY(!rig.device->sendCommand(QByteArray(9, 'a')));
    QVERIFY(!rig.device->sendCommand(QByteArray()));
    QVERIFY(rig.sentFrames().isEmpty());
    // The empty serial number, the nine-byte command and the empty command each add the message
    // once, and none of them sends anything.
    QCOMPARE(GlobalConsole::currentText().count(QStringLiteral("cannot content more than 8 bytes")), 3);
}

void TestClassicDevice::doorCommandsSentOnlyOnChange()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // The device reports no door, yet door commands are still written.
    QVERIFY(!rig.device->hasDoor());
    rig.device->setDoorOpen(false);
    rig.device->setDoorOpen(false);
    rig.device->setDoorOpen(true);
    rig.device->setDoorOpen(true);
    // Only the first call of each value differs from the last door state sent, so exactly two
    // frames go out, close then open.
    QCOMPARE(rig.sentFrames(), (QList<QByteArray>{hex("0D 00 07 EC"), hex("0D 00 06 ED")}));
}

void TestClassicDevice::allOffOpensDoorAndClearsChannels()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    // Closes the door first, so allOff has an opening to send.
    rig.device->setDoorOpen(false);
    rig.device->setLight(KestrumBaseDevice::Both, 50, 10000);
    rig.device->setSound(KestrumBaseDevice::Right, 440, 10000);
    rig.device->setCircuit(2.0, 10000);
    QSignalSpy stim(rig.device.get(), &KestrumDevice::stimAction);
    rig.clearSent();
    rig.device->allOff();
    // allOff reports light then sound through stimAction, and no grid.
    QCOMPARE(stim.count(), 2);
    QCOMPARE(stim.at(0).at(1).value<KestrumBaseDevice::KestrumAction>(), KestrumBaseDevice::Light);
    QCOMPARE(stim.at(1).at(1).value<KestrumBaseDevice::KestrumAction>(), KestrumBaseDevice::Sound);
    // The only command frame is the one doorCommandsSentOnlyOnChange expects for
    // setDoorOpen(true).
    QCOMPARE(rig.sentFrames(), QList<QByteArray>{hex("0D 00 06 ED")});
    // The next state frame is all off although each channel had 10000 ms left.
    QCOMPARE(rig.steps(1), QList<QByteArray>{allOffState});
}

void TestClassicDevice::shutdownLeavesEverythingOff()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    rig.device->setCircuit(15.0, -1);
    rig.device->setLight(KestrumBaseDevice::Both, 100, -1);
    // One step puts the grid and light on the wire before the shutdown.
    rig.steps(1);
    QSignalSpy disconnected(rig.device.get(), &BaseDevice::disconnected);
    rig.clearSent();
    rig.device->shutdown();
    // shutdown writes the all-off frame itself, with no work step, and it is the last frame.
    QCOMPARE(rig.board.receivedFrames().last(), allOffState);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(rig.device->portName(), QStringLiteral("NOCOM"));
    QVERIFY(!rig.port->isOpen());
    // An empty owner shows the manager no longer counts the port as held.
    QVERIFY(SerialPortManager::instance()->ownerOf(rig.port).isEmpty());
}

void TestClassicDevice::disposeLeavesEverythingOffAndReleasesPort()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    rig.device->setCircuit(15.0, -1);
    rig.steps(1);
    rig.device->dispose();
    QCOMPARE(rig.board.receivedFrames().last(), allOffState);
    QCOMPARE(rig.device->statusConnect(), BaseDevice::NotConnected);
    // The port object goes away only later, so QTRY_VERIFY keeps the event loop running until the
    // pointer clears.
    QTRY_VERIFY(rig.port.isNull());
}

void TestClassicDevice::destructionLeavesEverythingOff()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.identify());
    rig.device->setCircuit(15.0, -1);
    rig.steps(1);
    // Destroying the device without dispose still writes all off; the port object survives, but
    // closed.
    rig.device.reset();
    QCOMPARE(rig.board.receivedFrames().last(), allOffState);
    QVERIFY(!rig.port->isOpen());
}

void TestClassicDevice::lostPortClosesAndReportsDisconnect_data()
{
    QTest::addColumn<bool>("running");
    // The hang-up comes while the device is still asking for its serial number.
    QTest::newRow("during identification") << false;
    // The hang-up comes after identification, with the grid at full level.
    QTest::newRow("while running with the grid on") << true;
}

// A line hung up at the far end keeps reporting read errors: the device must take it for lost,
// once, switch everything off and let the port object go, not spin on it.
void TestClassicDevice::lostPortClosesAndReportsDisconnect()
{
    QFETCH(bool, running);
    ClassicRig rig;
    QVERIFY(rig.device);
    // start() runs the device's own timers, unlike the tests that call threadWork by hand.
    rig.device->start();
    // Hung up once the request is out: nothing written to the line betrays the hang-up then.
    QVERIFY(rig.board.waitForReceived(KestrumDevice::serialNumberRequest()));
    if (running) {
        QVERIFY(rig.identify());
        rig.device->setCircuit(15.0, -1);
        // Raw bytes of a state frame with the grid on, delimiters included, proving the grid
        // reached the wire before the hang-up.
        QVERIFY(rig.board.waitForReceived(hex("7B 0A 00 00 00 00 00 00 00 00 00 00 FF 04 F3 7D")));
    }
    QSignalSpy disconnected(rig.device.get(), &BaseDevice::disconnected);
    // Installed just before the hang-up, so only errors that follow it are counted.
    PortErrorLines errorLines;
    rig.board.closeFarEnd();
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(rig.device->statusConnect(), BaseDevice::NotConnected);
    QCOMPARE(rig.device->portName(), QStringLiteral("NOCOM"));
    // The outputs are back to a default-constructed ClassicOutputState.
    QCOMPARE(rig.device->outputs(), ClassicOutputState{});
    // A bound on the logged errors shows the device gives up on the port instead of reading it
    // again and again.
    QVERIFY(PortErrorLines::count <= KestrumDevice::readErrorsOfALostPort);
    QTRY_VERIFY(rig.port.isNull());
    // Checked again after the port object is gone: still a single disconnect.
    QCOMPARE(disconnected.count(), 1);
}

void TestClassicDevice::realTimersSendStateEveryFiftyMs()
{
    ClassicRig rig;
    QVERIFY(rig.device);
    // The board answers each serial-number request by itself, because the real timers send it with
    // no help from the test.
    rig.board.replyToFrame(hex("0D 00 02 F1"), serialNumberReply);
    // The system clock makes the work steps follow wall time.
    rig.device->setClock(Clock::system());
    QSignalSpy fetched(rig.device.get(), &BaseDevice::serialNumberFetched);
    rig.device->start();
    QVERIFY(fetched.wait(5000));
    // With nothing switched on every state frame is all off; five of them within 10 s show the
    // stream runs on its own.
    QTRY_VERIFY_WITH_TIMEOUT(rig.board.receivedFrames().count(allOffState) >= 5, 10000);
}

KESTRUM_APPARATUS_TEST_MAIN(TestClassicDevice, QCoreApplication)
#include "tst_classicdevice.moc"
