/*
 * Tests CurlyDevice, the base for boards that exchange brace-delimited text messages over a serial
 * port. It does so through RecordingBoard, a minimal subclass that records every parsed message
 * and every raw chunk and asks for identification with "sn". init() creates a ScriptedBoard for
 * each test and cleanup() deletes the device and then the board; openDevice() borrows the board's
 * port and opens it, which writes "{sn}". Outgoing messages wait in a queue until
 * exchangeTimerHandler runs, either from the device's own timer or when a test calls it. The tests
 * cover that queue, keep-alive filling, which incoming messages reach handleMessage, UTF-8 split
 * across reads, and closing or losing the port.
 */
#include "ApparatusTestMain.h"
#include "CurlyDevice.h"
#include "GlobalConsole.h"
#include "ScriptedBoard.h"
#include "SerialPortEnumerator.h"
#include "SerialPortManager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Used both as the port's type name in takePort and as the board's deviceTypeName.
const QString TestType = QStringLiteral("TestCurly");

// The smallest board: remembers what it was told and switches off with "off".
class RecordingBoard : public CurlyDevice
{
public:
    using CurlyDevice::CurlyDevice;

    QString deviceTypeName() const override { return TestType; }
    QString generateSerialNumber() override { return QStringLiteral("T1"); }
    QString greetingText() const override { return QStringLiteral("iamtest"); }
    void handleMessage(const QString& msg) override { messages.append(msg); }
    void requestIdentification() override { sendMessage(QStringLiteral("sn")); }
    bool handleRawBytes(const QByteArray&) override
    {
        // Counts each raw chunk read. It returns false, and the text is still parsed into messages
        // afterwards, as aCharacterSplitAcrossReadsSurvives shows.
        ++chunks;
        return false;
    }
    // Zero by default; deduplicatedSendsStillGoOut sets it to 100.
    int deduplicationWindow() const override { return window; }

    QStringList messages;
    int chunks = 0;
    int window = 0;

protected:
    // closePort writes this message last.
    QString safeStateMessage() const override { return QStringLiteral("off"); }
};

} // namespace

class TestCurlyDevice : public QObject
{
    Q_OBJECT

    ScriptedBoard* board = nullptr;
    // Owned by the test object: deleted in cleanup() and null until openDevice().
    RecordingBoard* device = nullptr;

    void openDevice()
    {
        QSerialPort* port = board->takePort(TestType);
        QVERIFY(port);
        device = new RecordingBoard(port);
        // Constructing alone does not connect; openPort() connects and sends the identification
        // request.
        device->openPort();
    }

    // Opens the device and waits until its identification request is on the wire.
    void openDeviceQuietly()
    {
        openDevice();
        QVERIFY(board->waitForReceived("{sn}"));
        // Cleared so that later reads of received() hold only what the test itself sends.
        board->clearReceived();
    }

private slots:
    void initTestCase() { SerialPortEnumerator::setSystemPortsIncluded(false); }

    void init()
    {
        board = new ScriptedBoard();
        // Stops the test before any port is taken if the board could not be set up.
        QVERIFY(board->isValid());
    }

    void cleanup()
    {
        // The device goes first, while the board it talks to still exists.
        delete device;
        device = nullptr;
        delete board;
        board = nullptr;
    }

    void openingConnectsAndAsksForTheSerialNumber()
    {
        QSerialPort* port = board->takePort(TestType);
        QVERIFY(port);
        device = new RecordingBoard(port);
        QSignalSpy connectedSpy(device, &CurlyDevice::connectedChanged);
        QSignalSpy nameSpy(device, &CurlyDevice::gotPortName);
        device->openPort();
        // openPort emits connectedChanged(true) once, before returning.
        QCOMPARE(connectedSpy.count(), 1);
        QCOMPARE(connectedSpy.at(0).at(0).toBool(), true);
        QCOMPARE(nameSpy.at(0).at(0).toString(), board->portName());
        QVERIFY(board->waitForReceived("{sn}"));
        QCOMPARE(board->received(), QByteArray("{sn}"));
    }

    void queuedCommandsLeaveInOneStepInOrder()
    {
        openDeviceQuietly();
        device->sendMessage("lightSide=30,0");
        device->sendMessage("grid=1.5");
        device->sendMessage("sound=B,4000");
        QCOMPARE(device->pendingSendCount(), 3);
        device->exchangeTimerHandler();
        // A single handler call empties the queue, writing each message in braces and in queue
        // order.
        QCOMPARE(device->pendingSendCount(), 0);
        QVERIFY(board->waitForReceived("{sound=B,4000}"));
        QCOMPARE(board->received(), QByteArray("{lightSide=30,0}{grid=1.5}{sound=B,4000}"));
    }

    void theExchangeTimerSendsWithoutHelp()
    {
        openDevice();
        device->sendMessage("openDoor");
        QVERIFY(board->waitForReceived("{openDoor}"));
    }

    void longMessagesArriveWhole()
    {
        openDevice();
        const QString text(300, QLatin1Char('w'));
        device->sendMessage(text);
        // The 300 characters followed by the closing brace prove nothing was cut off.
        QVERIFY(board->waitForReceived(text.toLatin1() + "}"));
        QCOMPARE(board->receivedMessages().last(), text);
    }

    void keepAliveFillsSilenceOnly()
    {
        openDevice();
        // A keep-alive of 1000 ms; with these arguments it goes out bare, without braces.
        device->setKeepAlive("p", 1000, false);
        QVERIFY(board->waitForReceived("{sn}"));
        // At one per second of silence, two are expected within 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(board->received().count('p'), 2, 5000);
        QVERIFY(!board->received().contains("{p}"));

        // A steady flow of commands leaves no silence to fill.
        board->clearReceived();
        // Thirty messages 100 ms apart give 3 s of traffic with no 1 s gap.
        for (int i = 0; i < 30; ++i) {
            device->sendMessage("x");
            QTest::qWait(100);
        }
        const QByteArray flow = board->received();
        QCOMPARE(flow.count('p'), 0);
        QCOMPARE(flow.count("{x}"), 30);
    }

    void keepAliveIntervalHasAFloor()
    {
        // A board with no port at all.
        RecordingBoard unattached(nullptr);
        unattached.setKeepAlive("ping", 20, true);
        // The 20 ms requested is raised to 50.
        QCOMPARE(unattached.keepAliveInterval(), 50);
        QCOMPARE(unattached.currentPortName(), QString("COM?"));
        unattached.sendMessage("ignored");
        // Without a port the message is dropped, not queued.
        QCOMPARE(unattached.pendingSendCount(), 0);
    }

    // A serial number with unprintable characters is line noise, one that is no plain file name
    // would lead the board's settings file out of its folder, and one too long for a file name
    // leaves the board's settings unsaved: the board never sees any of them.
    void repliesReachTheBoardInOrder()
    {
        openDevice();
        // The explicit length of 17 keeps the NUL byte inside the literal from ending the data.
        // These two replies carry control characters and 0x7F.
        board->send(QByteArray("{sn=T4\x01\x00"
                               "2}{sn=T\x7F}",
                               17));
        // Path separators, a leading dot, a backslash and a space: all four are rejected.
        board->send("{sn=../../x}{sn=.T42}{sn=T\\42}{sn=T 42}");
        const QByteArray longest(CurlyDevice::MaxSerialNumberLength, 'S');
        // One character past the maximum, then 300 characters; the long one also produces the
        // console message checked below.
        board->send("{sn=" + longest + "T}{sn=" + QByteArray(300, 'A') + "}");
        // The greeting, a number with '-' and '_', and one exactly at the maximum length get
        // through; the line breaks between replies are skipped.
        board->send("{iamtest}\r\n{sn=T-4_2}{sn=" + longest + "}");
        // A bare line without braces is also delivered as a message.
        board->send("\r\nversion=1.0\r\n");
        QTRY_COMPARE(device->messages, (QStringList{"iamtest", "sn=T-4_2", "sn=" + longest, "version=1.0"}));
        QTRY_VERIFY(GlobalConsole::currentText().contains("reported a serial number longer than 32 characters"));
    }

    void aCharacterSplitAcrossReadsSurvives()
    {
        openDevice();
        const QByteArray text = QStringLiteral("{имя=Камера}").toUtf8();
        // indexOf finds the first of К's two UTF-8 bytes, and +1 cuts between them.
        const qsizetype middle = text.indexOf(QByteArray("К")) + 1; // inside the two bytes of К
        board->send(text.left(middle));
        // Waiting for the first chunk makes sure the two halves arrive as separate reads.
        QTRY_COMPARE(device->chunks, 1);
        board->send(text.mid(middle));
        QTRY_COMPARE(device->messages, QStringList{QStringLiteral("имя=Камера")});
    }

    // The lost port's object ends with the loss: nobody will ever give it back.
    void losingTheFarEndDisconnectsOnce()
    {
        openDevice();
        const QPointer<QSerialPort> port = device->port();
        QSignalSpy changedSpy(device, &CurlyDevice::connectedChanged);
        QSignalSpy disconnectedSpy(device, &CurlyDevice::onDisconnected);
        // One more error from the dying port, as a port may give, must not count as a second loss.
        connect(device, &CurlyDevice::onDisconnected, port, [port] {
            QVERIFY(!port->isOpen());
            emit port->errorOccurred(QSerialPort::ResourceError);
        });
        board->closeFarEnd();
        QTRY_COMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(changedSpy.count(), 1);
        // connectedChanged fires once, with false.
        QCOMPARE(changedSpy.at(0).at(0).toBool(), false);
        QVERIFY(!device->isConnected());

        // The port object is deleted after the loss.
        QTRY_VERIFY(port.isNull());
        QCOMPARE(disconnectedSpy.count(), 1);
        device->sendMessage("grid=1.5");
        // After the loss, messages are not even queued.
        QCOMPARE(device->pendingSendCount(), 0);
    }

    void closingWritesTheSafeStateLastAndReleasesThePort()
    {
        openDevice();
        // Sends the queued "{sn}" now, so .mid(1) below skips it.
        device->exchangeTimerHandler();
        QPointer<QSerialPort> port = device->port();
        QSignalSpy snSpy(device, &CurlyDevice::gotSerialNumber);
        QSignalSpy disconnectedSpy(device, &CurlyDevice::onDisconnected);
        device->sendMessage("grid=1.5");
        device->closePort();
        // closePort writes the queued message and then the safe-state message before it returns,
        // so no wait is needed.
        QCOMPARE(board->receivedMessages().mid(1), (QStringList{"grid=1.5", "off"}));
        QCOMPARE(snSpy.count(), 1);
        // Closing reports an empty serial number once.
        QVERIFY(snSpy.at(0).at(0).toString().isEmpty());
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(device->currentPortName(), QString("COM?"));
        // An empty owner shows the port was handed back to the manager.
        QVERIFY(SerialPortManager::instance()->ownerOf(port).isEmpty());

        // Nothing queued afterwards can reach the released port.
        device->sendMessage("grid=2.0");
        device->exchangeTimerHandler();
        // The message queued after closing is sent by nothing: the port object is gone and the
        // text never reaches the board.
        QTRY_VERIFY(port.isNull());
        QVERIFY(!board->received().contains("grid=2.0"));
    }

    void deduplicatedSendsStillGoOut()
    {
        openDeviceQuietly();
        // With a 100 ms window the second "state" is dropped as a repeat, while "raw" still goes
        // out after the first.
        device->window = 100;
        device->sendMessage("state");
        device->sendMessage("state");
        device->sendMessage("raw");
        device->exchangeTimerHandler();
        QVERIFY(board->waitForReceived("{raw}"));
        QCOMPARE(board->received(), QByteArray("{state}{raw}"));
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestCurlyDevice, QCoreApplication)
#include "tst_curlydevice.moc"
