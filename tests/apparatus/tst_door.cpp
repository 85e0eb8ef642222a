/*
 * Drives the door unit driver against a scripted board reached over a handed-over serial port.
 * DoorRig holds the device and its board; tests send commands through the device and read what the
 * board received. They inject replies with the board's send and wait on device signals. Checks
 * cover identification and polling, serial number validation and replacement, position and motor
 * reports, sending a command only when the reported state differs, and a classic chamber passing
 * its door commands to an attached door unit. Each test builds its own rig, so no device state
 * carries over between tests.
 */
#include "ApparatusTestMain.h"
#include "HandedOverDevice.h"
#include "KestrumDevice.h"
#include "KestrumDoor.h"
#include "SerialPortEnumerator.h"

#include <QDate>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct DoorRig : HandedOverDevice<KestrumDoor>
{
    DoorRig()
        : HandedOverDevice(QStringLiteral("KestrumDoor"), QStringLiteral("Door unit"))
    {
    }

    // Everything the door wrote up to a marker message sent after it, so that commands that
    // must not go out can be checked without waiting for nothing.
    QStringList messagesUpToMarker()
    {
        // The marker goes out through the device after any earlier writes. Once the board has seen
        // it, every earlier message has arrived.
        device->sendMessage(QStringLiteral("marker"));
        if (!board.waitForReceived("{marker}"))
            return {};
        QStringList messages = board.receivedMessages();
        messages.removeAll(QStringLiteral("marker"));
        // Clearing here lets the next call see only what is written after this point.
        board.clearReceived();
        return messages;
    }

    // The spy is made before the reply is sent, so a signal that fires quickly is not missed. The
    // call returns whether the named signal arrived within 5 seconds; by default that signal is
    // onMessage.
    bool reply(const QByteArray& text, const char* signal = SIGNAL(onMessage(QString)))
    {
        QSignalSpy spy(device.get(), signal);
        board.send("{" + text + "}\r\n");
        return spy.wait(5000);
    }
};

} // namespace

class TestDoor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void describesItself();
    void identificationAsksForState();
    void pollAsksForSerialNumberUntilKnown();
    void invalidSerialNumberIsReplaced();
    void positionReports();
    void commandsOnlyWhenStateDiffers();
    void freshDoorSendsFirstCommand();
    void motorReports_data();
    void motorReports();
    void unknownReplyIsOnlyPassedOn();
    void pollTimerRunsWhileConnected();
    void classicChamberRoutesDoorCommands();
};

void TestDoor::initTestCase()
{
    SerialPortEnumerator::setSystemPortsIncluded(false);
    // QSignalSpy and QVariant::value need DoorState registered as a metatype to store and read
    // back doorStateChanged arguments.
    qRegisterMetaType<KestrumDoor::DoorState>();
}

void TestDoor::describesItself()
{
    KestrumDoor door(nullptr);
    QCOMPARE(door.deviceTypeName(), QStringLiteral("KestrumDoor"));
    QCOMPARE(door.greetingText(), QStringLiteral("iamdoor"));
    QCOMPARE(door.probeRequest(), QStringLiteral("whois"));
    QCOMPARE(door.baudRate(), 115200);
    QCOMPARE(door.doorState(), KestrumDoor::DoorMiddle);
    // Generated numbers are "3", then the current two-digit year and month, then a tail. Over 50
    // draws the tail must stay in 101..998.
    const QString prefix = QStringLiteral("3") + QDate::currentDate().toString(QStringLiteral("yyMM"));
    for (int i = 0; i < 50; ++i) {
        const QString number = door.generateSerialNumber();
        QVERIFY(number.startsWith(prefix));
        const int tail = number.mid(prefix.size()).toInt();
        QVERIFY2(tail >= 101 && tail <= 998, qPrintable(number));
    }
    // QDebug printing the qualified name shows that the enum is registered with Qt's meta-object
    // system.
    QCOMPARE(QDebug::toString(KestrumDoor::DoorClosed), QStringLiteral("KestrumDoor::DoorClosed"));
}

void TestDoor::identificationAsksForState()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.device->isConnected());
    QVERIFY(rig.board.waitForReceived("{state}"));
}

void TestDoor::pollAsksForSerialNumberUntilKnown()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.board.waitForReceived("{state}"));
    rig.board.clearReceived();
    // While no serial number is known, a poll asks for "sn" and then "raw".
    rig.device->poll();
    QCOMPARE(rig.messagesUpToMarker(), (QStringList{"sn", "raw"}));

    QSignalSpy serial(rig.device.get(), &CurlyDevice::gotSerialNumber);
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    // An sn reply emits gotSerialNumber instead of onMessage, so the wait is for that signal, and
    // the onMessage count stays at zero.
    QVERIFY(rig.reply("sn=3261254", SIGNAL(gotSerialNumber(QString))));
    QCOMPARE(serial.first().first().toString(), QStringLiteral("3261254"));
    QCOMPARE(rig.device->serialNumber(), QStringLiteral("3261254"));
    QCOMPARE(messages.count(), 0);
    rig.device->poll();
    // Once the number is known, a poll asks for "state" instead of "sn".
    QCOMPARE(rig.messagesUpToMarker(), (QStringList{"state", "raw"}));
}

void TestDoor::invalidSerialNumberIsReplaced()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.board.waitForReceived("{state}"));
    QSignalSpy serial(rig.device.get(), &CurlyDevice::gotSerialNumber);
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    // The cases are all zeros, a non-digit tail and an empty value. Each must be answered with a
    // freshly generated sn= command, and none may be taken as the device's number.
    for (const QByteArray reply : {QByteArray("sn=000000"), QByteArray("sn=yy0101"), QByteArray("sn=")}) {
        rig.board.clearReceived();
        rig.board.send("{" + reply + "}\r\n");
        // The wait is on the start of the reply, because the generated number cannot be known
        // beforehand.
        QVERIFY(rig.board.waitForReceived("{sn="));
        const QStringList sent = rig.messagesUpToMarker();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^sn=3\\d{4}\\d{3}$")).match(sent.first()).hasMatch(),
                 qPrintable(sent.first()));
    }
    QCOMPARE(serial.count(), 0);
    QCOMPARE(messages.count(), 0);
    QVERIFY(rig.device->serialNumber().isEmpty());
}

void TestDoor::positionReports()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QSignalSpy state(rig.device.get(), &KestrumDoor::doorStateChanged);
    QSignalSpy opened(rig.device.get(), &KestrumDoor::opened);
    QSignalSpy closed(rig.device.get(), &KestrumDoor::closed);
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);

    // Position replies also go out through onMessage, so each reply wait succeeds and the message
    // count ends at three.
    QVERIFY(rig.reply("isopen"));
    QCOMPARE(rig.device->doorState(), KestrumDoor::DoorOpen);
    QVERIFY(rig.reply("ismiddle"));
    QCOMPARE(rig.device->doorState(), KestrumDoor::DoorMiddle);
    QVERIFY(rig.reply("isclosed"));
    QCOMPARE(rig.device->doorState(), KestrumDoor::DoorClosed);

    QCOMPARE(state.count(), 3);
    QCOMPARE(state.at(0).first().value<KestrumDoor::DoorState>(), KestrumDoor::DoorOpen);
    QCOMPARE(state.at(1).first().value<KestrumDoor::DoorState>(), KestrumDoor::DoorMiddle);
    QCOMPARE(state.at(2).first().value<KestrumDoor::DoorState>(), KestrumDoor::DoorClosed);
    // Only the open and closed reports fire opened and closed; the middle position fires neither.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(messages.count(), 3);
}

void TestDoor::commandsOnlyWhenStateDiffers()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.board.waitForReceived("{state}"));
    rig.board.clearReceived();
    QVERIFY(rig.reply("isclosed"));
    // The board reported closed, so both requests to close send nothing. A request to open does go
    // out.
    rig.device->setOpened(false);
    rig.device->closeDoor();
    QCOMPARE(rig.messagesUpToMarker(), QStringList{});
    rig.device->setOpened(true);
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"open"});

    // The state follows the board's reports only: until it says "isopen", open is repeated.
    rig.device->openDoor();
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"open"});
    QVERIFY(rig.reply("isopen"));
    // After "isopen", a second open sends nothing, and only the close goes out.
    rig.device->openDoor();
    rig.device->closeDoor();
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"close"});
}

void TestDoor::freshDoorSendsFirstCommand()
{
    for (bool open : {true, false}) {
        DoorRig rig;
        QVERIFY(rig.device);
        QVERIFY(rig.board.waitForReceived("{state}"));
        rig.board.clearReceived();
        // A fresh door starts at DoorMiddle, so either request differs from the state and is sent.
        rig.device->setOpened(open);
        QCOMPARE(rig.messagesUpToMarker(), QStringList{open ? "open" : "close"});
    }
}

void TestDoor::motorReports_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("value");

    // The "steps disabled" row shows that any value other than "true", such as "yes", reads as
    // false.
    QTest::newRow("steps enabled") << QByteArray("stepped=true") << QByteArray(SIGNAL(stepsEnabledChanged(bool)))
                                   << QVariant(true);
    QTest::newRow("steps disabled") << QByteArray("stepped=yes") << QByteArray(SIGNAL(stepsEnabledChanged(bool)))
                                    << QVariant(false);
    QTest::newRow("step") << QByteArray("step=12") << QByteArray(SIGNAL(stepChanged(int))) << QVariant(12);
    QTest::newRow("step time") << QByteArray("time=250") << QByteArray(SIGNAL(stepTimeChanged(int))) << QVariant(250);
    QTest::newRow("min drive") << QByteArray("min=-40") << QByteArray(SIGNAL(minDriveChanged(int))) << QVariant(-40);
    QTest::newRow("max drive") << QByteArray("max=900") << QByteArray(SIGNAL(maxDriveChanged(int))) << QVariant(900);
    QTest::newRow("raw position") << QByteArray("raw=512") << QByteArray(SIGNAL(rawPosChanged(int))) << QVariant(512);
    // A value that is not a number reads as 0, and the change signal still fires.
    QTest::newRow("not a number") << QByteArray("raw=abc") << QByteArray(SIGNAL(rawPosChanged(int))) << QVariant(0);
}

void TestDoor::motorReports()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, value);
    DoorRig rig;
    QVERIFY(rig.device);
    // The spy connects by the SIGNAL() string from the data row, which is why the column holds
    // signature text.
    QSignalSpy spy(rig.device.get(), signal.constData());
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    QVERIFY(rig.reply(reply));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first(), value);
    // Motor replies are also passed on as onMessage, unchanged.
    QCOMPARE(messages.first().first().toString(), QString::fromLatin1(reply));
}

void TestDoor::unknownReplyIsOnlyPassedOn()
{
    DoorRig rig;
    QVERIFY(rig.device);
    QSignalSpy step(rig.device.get(), &KestrumDoor::stepChanged);
    QSignalSpy state(rig.device.get(), &KestrumDoor::doorStateChanged);
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    // Both replies only start like known ones. Neither changes step or door state, so matching is
    // on the whole key or word, not a prefix.
    QVERIFY(rig.reply("stepx"));
    QVERIFY(rig.reply("isopenish"));
    QCOMPARE(step.count(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(rig.device->step(), 0);
}

void TestDoor::pollTimerRunsWhileConnected()
{
    DoorRig rig;
    QVERIFY(rig.device);
    // No poll() is called here, so the "raw" request must come from the device's own timer, which
    // gets up to 10 seconds.
    QVERIFY(rig.board.waitForReceived("{raw}", 10000));
}

void TestDoor::classicChamberRoutesDoorCommands()
{
    DoorRig rig;
    QVERIFY(rig.device);
    ScriptedBoard chamberBoard;
    QPointer<QSerialPort> chamberPort = chamberBoard.takePort(QStringLiteral("ClassicKestrum"));
    QVERIFY(chamberPort && chamberPort->isOpen());
    auto chamber = std::make_unique<KestrumDevice>(chamberPort);
    QSignalSpy doorChanged(chamber.get(), &KestrumBaseDevice::doorChanged);

    QVERIFY(rig.board.waitForReceived("{state}"));
    rig.board.clearReceived();
    // Attaching the door emits doorChanged once and at once sends "open", since the fresh door's
    // middle state differs from open.
    chamber->setDoor(rig.device.get());
    QVERIFY(chamber->hasDoor());
    QVERIFY(chamber->doorAttached());
    QCOMPARE(doorChanged.count(), 1);
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"open"});

    QVERIFY(rig.reply("isopen"));
    chamber->setDoorOpen(false);
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"close"});
    // A stop while the close is on its way, the board still reporting the door open: the door
    // is opened all the same, and the next close goes out again.
    chamber->allOff();
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"open"});
    chamber->setDoorOpen(false);
    QCOMPARE(rig.messagesUpToMarker(), QStringList{"close"});
    // The chamber's own door command is not used while a door unit is attached.
    if (chamberPort->bytesToWrite() > 0)
        chamberPort->waitForBytesWritten(1000);
    QVERIFY(chamberBoard.receivedFrames().isEmpty());

    // Once the door device is closed and destroyed, the chamber no longer reports a door.
    rig.device->closePort();
    rig.device.reset();
    QVERIFY(!chamber->hasDoor());
    chamber->dispose();
}

KESTRUM_APPARATUS_TEST_MAIN(TestDoor, QApplication)
#include "tst_door.moc"
