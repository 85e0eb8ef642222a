/*
 * Tests SerialPortOverseer, which moves to the next registered device type on each scan() in
 * registration order and wraps around at the end. A step borrows the probeable ports from
 * SerialPortManager under the owner key, the type name with a leading underscore, and writes the
 * type's request to them. When the reply contains the type's answer, the overseer emits
 * deviceFound with the type and port names and re-owns the port under the plain type name, kept
 * open for device types and closed for probe-only types. ScriptedBoard simulates a board on an
 * extra enumerated port. System ports are left out, and after each test the extra ports are
 * cleared and released ports are deleted.
 */
#include "ApparatusTestMain.h"
#include "CurlyMessageParser.h"
#include "GlobalConsole.h"
#include "KestrumDevice.h"
#include "ScriptedBoard.h"
#include "SerialPortManager.h"
#include "SerialPortOverseer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Registers SerialPortEntry as a metatype so that QTest can use it as a data column in
// portFilter_data.
Q_DECLARE_METATYPE(SerialPortEntry)

namespace {

QByteArray hex(const char* text)
{
    // Spaces are removed before decoding, so "0A 1B" becomes two bytes.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The classic board's reply, which begins with the same four bytes that ClassicKestrum registers
// as its answer.
const QByteArray classicSerialNumberReply = hex("7B 0D 90 02 53 34 32 36 31 32 35 33 A7 7D");

ProbeDeviceType* registerDoor(SerialPortOverseer& overseer)
{
    // A device type registered with no further settings has a probe window of 1000 ms and keeps
    // the found port open, as the registration test checks.
    return overseer.registerDeviceType("KestrumDoor", "{whois}\r\n", "{iamdoor}", 115200, QSerialPort::NoParity,
                                       QSerialPort::OneStop);
}

ProbeDeviceType* registerStartle(SerialPortOverseer& overseer)
{
    return overseer.registerDeviceType("Startle", "{startle}\r\n", "{iamstartle}", 19200, QSerialPort::NoParity,
                                       QSerialPort::OneStop);
}

ProbeDeviceType* registerGrid(SerialPortOverseer& overseer)
{
    // A probe-only type hands over the found port closed.
    return overseer.registerProbeOnlyType("Grid", "{gridnode}", "{iamgridnode}", 500000, QSerialPort::NoParity,
                                          QSerialPort::OneStop);
}

// The types the application registers, in its order and with its settings.
void registerApplicationTypes(SerialPortOverseer& overseer)
{
    // The order matters: findsEveryBoardTypeInTurnAndHandsThePortOver expects one find per scan in
    // exactly this order. KestrumV4's answer has no braces, yet the board's reply
    // "{iamkestrum}\r\n" is still matched, so the answer only needs to appear inside the reply.
    overseer.registerDeviceType("KestrumV4", "{whois}\r\n", "iamkestrum", 115200, QSerialPort::NoParity,
                                QSerialPort::OneStop);
    overseer.registerDeviceType("ClassicKestrum", KestrumDevice::serialNumberRequest(), hex("7B 0D 90 02"), 57600,
                                QSerialPort::EvenParity, QSerialPort::OneStop);
    // Door and Startle get longer probe windows than the 1000 ms default.
    registerDoor(overseer)->probeTimeMs = 2000;
    registerStartle(overseer)->probeTimeMs = 3300;
    registerGrid(overseer);
    overseer.registerProbeOnlyType("Rotarod", "{whois}\r\n", "{iamrotarod}", 115200, QSerialPort::NoParity,
                                   QSerialPort::OneStop);
    overseer.registerProbeOnlyType("OldRotarod", CurlyMessageParser::frameMessage("\xF2"), "RotaRod", 115200,
                                   QSerialPort::NoParity, QSerialPort::OneStop);
}

SerialPortEntry entry(const QString& name, const QString& description, const QString& manufacturer)
{
    // The entry's system location is "/dev/" followed by the name, and its last field is left
    // empty.
    return {name, QStringLiteral("/dev/") + name, description, manufacturer, QString()};
}

QSerialPort* portBorrowedBy(const QString& owner)
{
    // Returns the first port in the manager's table whose owner matches exactly, or null. Probe
    // borrows are held under "_Type" and handed-over ports under "Type".
    const auto table = SerialPortManager::instance()->ports();
    for (const auto& [port, portOwner] : table) {
        if (portOwner == owner)
            return port;
    }
    return nullptr;
}

// Runs one step and waits until it finds a board; the port then handed over to the type.
QSerialPort* scanUntilFound(SerialPortOverseer& overseer, const QString& type)
{
    // The spy is created before scan() so that no emission is missed. wait() runs the event loop
    // for up to 5 s, and on a timeout the helper returns null.
    QSignalSpy found(&overseer, &SerialPortOverseer::deviceFound);
    overseer.scan();
    return found.wait(5000) ? portBorrowedBy(type) : nullptr;
}

// Lets the ports released by a step really go.
void deleteReleasedPorts()
{
    // Released ports are deleted through deferred deletion. Delivering the posted DeferredDelete
    // events destroys them at once, so the QPointers in the tests turn null without a full event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestPortProbing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void portFilter_data();
    void portFilter();
    void registration();
    void findsEveryBoardTypeInTurnAndHandsThePortOver();
    void answerSplitOverReadsIsFound();
    void matchedPortSurvivesNextStep();
    void probeOnlyTypeClosesItsPort();
    void portHeldByAnotherOwnerIsLeftAlone();
    void bluetoothPortIsNeverOpened();
    void replyAfterTheStepMovedOnIsIgnored();
    void requestWrittenThreeTimesInLongWindow();
    void hundredStepsLeakNoPorts();
    void startUsesThePeriodForTheFirstInterval();
};

void TestPortProbing::initTestCase()
{
    // With system ports left out, only the ports added by the tests or by ScriptedBoard are
    // enumerated, so real hardware cannot change the results.
    SerialPortEnumerator::setSystemPortsIncluded(false);
}

void TestPortProbing::cleanup()
{
    SerialPortEnumerator::clearExtraPorts();
    // Ports released by the last step are destroyed here, so none are still alive when the next
    // test starts.
    deleteReleasedPorts();
}

void TestPortProbing::portFilter_data()
{
    QTest::addColumn<SerialPortEntry>("port");
    QTest::addColumn<bool>("probed");
    // A port is probed only if it reports a description or a manufacturer.
    QTest::newRow("usb serial") << entry("ttyUSB0", "FT232R USB UART", "FTDI") << true;
    QTest::newRow("manufacturer only") << entry("ttyACM0", "", "Arduino") << true;
    QTest::newRow("nothing known") << entry("ttyS4", "", "") << false;
    // "bluetooth" is rejected in any letter case and in either the description or the
    // manufacturer, as the next row shows.
    QTest::newRow("bluetooth in description") << entry("ttyACM1", "Standard Serial over BLUETOOTH link", "") << false;
    QTest::newRow("bluetooth in manufacturer") << entry("ttyUSB3", "Serial", "bluetooth corp") << false;
    QTest::newRow("rfcomm") << entry("rfcomm0", "Serial", "Vendor") << false;
    // The localized text of the system's standard ports also excludes a port, as does the name
    // COM1 in the next row.
    QTest::newRow("built-in ports") << entry("COM3", "Последовательный порт", "(Стандартные порты)") << false;
    QTest::newRow("COM1") << entry("COM1", "Communications Port", "Vendor") << false;
}

void TestPortProbing::portFilter()
{
    QFETCH(SerialPortEntry, port);
    QFETCH(bool, probed);
    QCOMPARE(SerialPortOverseer::isProbeablePort(port), probed);
}

// A device type's defaults are keepOpen true, 1000 ms and 8 data bits; TwoStop is stored as 2.
// currentType is null until the first scan. The scans then go Door, Grid, Door, wrapping after the
// last type even though no ports exist.
void TestPortProbing::registration()
{
    SerialPortOverseer overseer;
    ProbeDeviceType* door = registerDoor(overseer);
    QCOMPARE(door->keepOpen, true);
    QCOMPARE(door->probeTimeMs, 1000);
    QCOMPARE(door->dataBits, 8);
    ProbeDeviceType* grid = overseer.registerProbeOnlyType("Grid", "{gridnode}", "{iamgridnode}", 500000,
                                                           QSerialPort::NoParity, QSerialPort::TwoStop);
    QCOMPARE(grid->keepOpen, false);
    QCOMPARE(grid->stopBits, 2);
    QCOMPARE(SerialPortOverseer::ownerKey("KestrumDoor"), QStringLiteral("_KestrumDoor"));
    QCOMPARE(CurlyMessageParser::frameMessage("\xF2"), hex("7B F2 0E 7D"));
    QVERIFY(overseer.currentType() == nullptr);
    overseer.scan();
    QCOMPARE(overseer.currentType()->name, QStringLiteral("KestrumDoor"));
    overseer.scan();
    QCOMPARE(overseer.currentType()->name, QStringLiteral("Grid"));
    overseer.scan();
    QCOMPARE(overseer.currentType()->name, QStringLiteral("KestrumDoor"));
}

// Each of the four boards answers only one type's request. Each scan steps to the next type, and
// the i-th find must arrive within 5 s with that type and its board's port as its two arguments.
void TestPortProbing::findsEveryBoardTypeInTurnAndHandsThePortOver()
{
    ScriptedBoard curly(QStringLiteral("Kestrum controller"));
    curly.replyToBytes("{whois}\r\n", "{iamkestrum}\r\n");
    ScriptedBoard classic(QStringLiteral("USB-RS232"));
    classic.replyToFrame(hex("0D 00 02 F1"), classicSerialNumberReply);
    ScriptedBoard door(QStringLiteral("Door unit"));
    door.replyToBytes("{whois}\r\n", "{iamdoor}\r\n");
    ScriptedBoard startle(QStringLiteral("Startle sensor"));
    startle.replyToBytes("{startle}\r\n", "{iamstartle}\r\n");

    SerialPortOverseer overseer;
    registerApplicationTypes(overseer);
    QSignalSpy found(&overseer, &SerialPortOverseer::deviceFound);
    const QList<QPair<QString, QString>> expected = {{"KestrumV4", curly.portName()},
                                                     {"ClassicKestrum", classic.portName()},
                                                     {"KestrumDoor", door.portName()},
                                                     {"Startle", startle.portName()}};
    for (int i = 0; i < expected.size(); ++i) {
        overseer.scan();
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), i + 1, 5000);
        QCOMPARE(found.at(i).at(0).toString(), expected.at(i).first);
        QCOMPARE(found.at(i).at(1).toString(), expected.at(i).second);
    }
    // The three probe-only types find nothing; a full cycle reports nothing twice.
    for (int i = 0; i < 7; ++i)
        overseer.scan();
    // Any deviceFound still queued is delivered before counting, so the count of 4 shows the seven
    // further scans, one full cycle of the seven types, reported no board again.
    QCoreApplication::processEvents();
    QCOMPARE(found.count(), 4);

    // The model takes the port under the type's name and gets the same, still open object.
    QSerialPort* port = SerialPortManager::instance()->openPort(classic.portName(), "ClassicKestrum");
    QVERIFY(port && port->isOpen());
    QCOMPARE(port->baudRate(), 57600);
    QCOMPARE(port->parity(), QSerialPort::EvenParity);
    // KestrumDevice is given the handed-over port; after start() it fetches the serial number from
    // the classic board's scripted reply.
    KestrumDevice chamber(port);
    QSignalSpy serial(&chamber, &BaseDevice::serialNumberFetched);
    chamber.start();
    QVERIFY(serial.wait(5000));
    QCOMPARE(chamber.serialNumber(), QStringLiteral("S4261253"));
    chamber.dispose();

    // For each type still holding its board's port, openPort by that owner returns the held object
    // so that it can be released; a type without a port is skipped.
    for (const auto& [type, portName] : expected) {
        if (QSerialPort* held = SerialPortManager::instance()->openPort(portName, type))
            SerialPortManager::instance()->releasePort(held, type);
    }
}

void TestPortProbing::answerSplitOverReadsIsFound()
{
    ScriptedBoard door(QStringLiteral("Door unit"));
    // Line noise first: only what may still begin the answer needs keeping.
    door.replyToBytes("{whois}\r\n", QByteArray(2000, 'x') + "{iam");
    SerialPortOverseer overseer;
    registerDoor(overseer);
    QSignalSpy found(&overseer, &SerialPortOverseer::deviceFound);
    overseer.scan();
    QSerialPort* port = portBorrowedBy("_KestrumDoor");
    QVERIFY(port);
    QSignalSpy read(port, &QSerialPort::readyRead);
    QVERIFY(read.wait(5000));
    // The first read is fully processed before the count is checked, so a zero count means the
    // partial answer was really ignored.
    QCoreApplication::processEvents();
    QCOMPARE(found.count(), 0);
    // The rules are cleared so that later request writes get no reply, and the rest of the answer
    // comes only from send().
    door.clearRules();
    door.send("door}\r\n");
    QVERIFY(found.wait(5000));
    QCOMPARE(found.first().at(1).toString(), door.portName());
    // After the find, the port belongs to the plain type name, so it is released under
    // "KestrumDoor".
    SerialPortManager::instance()->releasePort(port, "KestrumDoor");
}

// The next step releases the probe borrows, but the matched port has already moved to "Startle".
// It stays alive and open, and nothing is left under "_Startle".
void TestPortProbing::matchedPortSurvivesNextStep()
{
    ScriptedBoard startle(QStringLiteral("Startle sensor"));
    startle.replyToBytes("{startle}\r\n", "{iamstartle}");
    SerialPortOverseer overseer;
    registerStartle(overseer);
    QPointer<QSerialPort> port = scanUntilFound(overseer, "Startle");
    QVERIFY(port);
    overseer.scan();
    deleteReleasedPorts();
    QVERIFY(port);
    QVERIFY(port->isOpen());
    QCOMPARE(SerialPortManager::instance()->ownerOf(port), QStringLiteral("Startle"));
    QCOMPARE(SerialPortManager::instance()->releaseOwner("_Startle"), 0);
    SerialPortManager::instance()->releasePort(port, "Startle");
}

void TestPortProbing::probeOnlyTypeClosesItsPort()
{
    ScriptedBoard grid(QStringLiteral("Grid node"));
    grid.replyToBytes("{gridnode}", "{iamgridnode}");
    SerialPortOverseer overseer;
    registerGrid(overseer);
    QSerialPort* port = scanUntilFound(overseer, "Grid");
    QVERIFY(port);
    // A probe-only type still gets the port object, but closed.
    QVERIFY(!port->isOpen());
    SerialPortManager::instance()->releasePort(port, "Grid");
}

// openPort here only takes ownership and does not open the port. The step skips a port another
// owner holds: it neither opens it nor borrows it under "_KestrumDoor".
void TestPortProbing::portHeldByAnotherOwnerIsLeftAlone()
{
    ScriptedBoard board(QStringLiteral("Door unit"));
    QSerialPort* held = SerialPortManager::instance()->openPort(board.portName(), "KestrumV4");
    QVERIFY(held);
    SerialPortOverseer overseer;
    registerDoor(overseer);
    overseer.scan();
    QVERIFY(!held->isOpen());
    QCOMPARE(SerialPortManager::instance()->ownerOf(held), QStringLiteral("KestrumV4"));
    QVERIFY(portBorrowedBy("_KestrumDoor") == nullptr);
    SerialPortManager::instance()->releasePort(held, "KestrumV4");
}

void TestPortProbing::bluetoothPortIsNeverOpened()
{
    ScriptedBoard board(QStringLiteral("Serial over BlueTooth link"));
    board.replyToBytes("{whois}\r\n", "{iamdoor}");
    SerialPortOverseer overseer;
    registerDoor(overseer);
    // With one type, all three scans probe the door type, and the board still never receives a
    // byte because its description mentions Bluetooth.
    for (int i = 0; i < 3; ++i)
        overseer.scan();
    QVERIFY(portBorrowedBy("_KestrumDoor") == nullptr);
    QVERIFY(board.received().isEmpty());
}

// The answer reaches the port, but scan() is called again before the event loop handles it. That
// step releases the borrowed port, and once it is deleted the late reply produces no find and no
// hand-over.
void TestPortProbing::replyAfterTheStepMovedOnIsIgnored()
{
    ScriptedBoard door(QStringLiteral("Door unit"));
    SerialPortOverseer overseer;
    registerDoor(overseer);
    QSignalSpy found(&overseer, &SerialPortOverseer::deviceFound);
    overseer.scan();
    QPointer<QSerialPort> port = portBorrowedBy("_KestrumDoor");
    QVERIFY(port);
    // The answer reaches the port, but the step ends before its queued reply step runs.
    QSignalSpy read(port.data(), &QSerialPort::readyRead);
    door.send("{iamdoor}");
    QVERIFY(read.wait(5000));
    overseer.scan();
    deleteReleasedPorts();
    QVERIFY(port.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(found.count(), 0);
    QVERIFY(portBorrowedBy("KestrumDoor") == nullptr);
}

void TestPortProbing::requestWrittenThreeTimesInLongWindow()
{
    ScriptedBoard door(QStringLiteral("Door unit"));
    SerialPortOverseer overseer;
    registerDoor(overseer)->probeTimeMs = 2000;
    // The first request write has already reached the board when scan() returns.
    overseer.scan();
    QCOMPARE(door.received(), QByteArray("{whois}\r\n"));
    // A 2000 ms window gets three request writes in total.
    QTRY_COMPARE_WITH_TIMEOUT(door.received().count("{whois}\r\n"), 3, 10000);

    // A one-second window has no third write.
    ScriptedBoard startle(QStringLiteral("Startle sensor"));
    SerialPortOverseer shortWindow;
    registerStartle(shortWindow);
    shortWindow.scan();
    QTRY_COMPARE_WITH_TIMEOUT(startle.received().count("{startle}\r\n"), 2, 10000);
    QSerialPort* port = portBorrowedBy("_Startle");
    QVERIFY(port);
    // Wait past the moment a third write would have come.
    QSignalSpy written(port, &QSerialPort::bytesWritten);
    // wait() returns false if the port writes nothing for thirdWriteMs, so the third write never
    // comes in the default window.
    QVERIFY(!written.wait(SerialPortOverseer::thirdWriteMs));
    QCOMPARE(startle.received().count("{startle}\r\n"), 2);
}

// Runs 100 steps over every application type with two silent boards and a listed port that cannot
// be opened. The table never holds more than the two boards' borrows, and every port seen during
// the steps must be destroyed at the end.
void TestPortProbing::hundredStepsLeakNoPorts()
{
    ScriptedBoard silent(QStringLiteral("Silent board"));
    ScriptedBoard other(QStringLiteral("Another silent board"));
    SerialPortEnumerator::addExtraPort(QStringLiteral("/dev/kestrum-missing-port"), QStringLiteral("Unplugged"));
    SerialPortOverseer overseer;
    registerApplicationTypes(overseer);
    // Earlier console text is cleared so that only this test's messages are counted.
    GlobalConsole::ClearText();

    QList<QPointer<QSerialPort>> seen;
    for (int step = 0; step < 100; ++step) {
        overseer.scan();
        const auto table = SerialPortManager::instance()->ports();
        for (const auto& [port, owner] : table)
            seen.append(port);
        QVERIFY(table.size() <= 2);
        deleteReleasedPorts();
    }
    overseer.stop();
    // Releases whatever the last step still holds under its type's owner key, so that every seen
    // port can be deleted.
    SerialPortManager::instance()->releaseOwner(SerialPortOverseer::ownerKey(overseer.currentType()->name));
    deleteReleasedPorts();
    const qsizetype alive = std::count_if(seen.cbegin(), seen.cend(), [](const auto& port) { return !port.isNull(); });
    QCOMPARE(alive, 0);
    // At least 100 port pointers must have been collected, which shows the steps really borrowed
    // ports and the zero alive count is not trivial.
    QVERIFY(seen.size() >= 100);

    // The port that cannot be opened is named once, with the reason.
    const QString console = GlobalConsole::currentText();
    // The unopenable port is reported once over 100 steps, and a non-space reason must follow the
    // colon.
    QCOMPARE(console.count(QStringLiteral("kestrum-missing-port")), 1);
    QVERIFY2(
        console.contains(QRegularExpression(QStringLiteral("kestrum-missing-port cannot be opened for probing: \\S"))),
        qPrintable(console));
}

void TestPortProbing::startUsesThePeriodForTheFirstInterval()
{
    SerialPortOverseer overseer;
    registerDoor(overseer)->probeTimeMs = 2000;
    // start() runs a first step at once, since currentType is already set, and the first interval
    // is the given period of 3000 ms.
    overseer.start(3000);
    QVERIFY(overseer.isRunning());
    QCOMPARE(overseer.stepIntervalMs(), 3000);
    QCOMPARE(overseer.currentType()->name, QStringLiteral("KestrumDoor"));
    overseer.scan();
    // After a step, the interval becomes the current type's probeTimeMs.
    QCOMPARE(overseer.stepIntervalMs(), 2000);
    overseer.start(10);
    // A period of 10 ms is raised to 1000 ms.
    QCOMPARE(overseer.stepIntervalMs(), 1000);
    overseer.stop();
    QVERIFY(!overseer.isRunning());
}

KESTRUM_APPARATUS_TEST_MAIN(TestPortProbing, QCoreApplication)
#include "tst_portprobing.moc"
