/*
 * Tests the SerialPortManager singleton, a table that maps QSerialPort objects to owner strings.
 * openPort gives a port to an owner, or the object that owner already holds, and returns null if
 * another owner holds it. setPortOwner hands a port over, releasePort and releaseOwner give ports
 * back, and closePort drops a port from the table without deleting it. SerialPortEnumerator, which
 * supplies the extra test ports, is also tested. Because the manager is shared by every test,
 * cleanup fails any test that leaves an entry in the table.
 */
#include "ApparatusTestMain.h"
#include "ScriptedBoard.h"
#include "SerialPortEnumerator.h"
#include "SerialPortManager.h"

#include <QPointer>
#include <QSerialPort>
#include <QTest>

class TestSerialPortManager : public QObject
{
    Q_OBJECT

    SerialPortManager* manager = SerialPortManager::instance();

    // Lists the table as "portName=owner" strings so that cleanup can report exactly what was left
    // behind.
    static QStringList tableOwners()
    {
        QStringList owners;
        const auto table = SerialPortManager::instance()->ports();
        for (const auto& entry : table)
            owners.append(entry.first->portName() + "=" + entry.second);
        return owners;
    }

private slots:
    void initTestCase() { SerialPortEnumerator::setSystemPortsIncluded(false); }

    void cleanup() { QVERIFY2(tableOwners().isEmpty(), qPrintable(tableOwners().join(", "))); }

    // portNameFromLocation strips "/dev/" and keeps the rest of the path, such as "pts/7". Adding
    // a location a second time replaces its entry, so there are two ports, and the re-added
    // pts/900 is listed after pts/901.
    void enumeratorListsExtraPorts()
    {
        QCOMPARE(SerialPortEnumerator::portNameFromLocation("/dev/pts/7"), QString("pts/7"));
        QCOMPARE(SerialPortEnumerator::portNameFromLocation("/dev/ttyUSB0"), QString("ttyUSB0"));
        SerialPortEnumerator::addExtraPort("/dev/pts/900", "first");
        SerialPortEnumerator::addExtraPort("/dev/pts/901", "second", "maker");
        SerialPortEnumerator::addExtraPort("/dev/pts/900", "replaced");
        const auto ports = SerialPortEnumerator::availablePorts();
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].portName, QString("pts/901"));
        QCOMPARE(ports[0].manufacturer, QString("maker"));
        QCOMPARE(ports[1].description, QString("replaced"));
        QCOMPARE(ports[1].systemLocation, QString("/dev/pts/900"));
        SerialPortEnumerator::clearExtraPorts();
        QVERIFY(SerialPortEnumerator::availablePorts().isEmpty());
    }

    // A probe borrow under "_Startle" is opened and then handed to "Startle". The new owner gets
    // the same open object back, and nothing is left under the old key for releaseOwner.
    void proberHandsAPortToTheDevice()
    {
        ScriptedBoard board;
        const QString prober = QStringLiteral("_Startle");
        QSerialPort* borrowed = manager->openPort(board.portName(), prober);
        QVERIFY(borrowed);
        QVERIFY(borrowed->open(QIODevice::ReadWrite));
        manager->setPortOwner(borrowed, "Startle");

        QSerialPort* taken = manager->openPort(board.portName(), "Startle");
        QCOMPARE(taken, borrowed);
        QCOMPARE(manager->releaseOwner(prober), 0);
        QVERIFY(taken->isOpen());
        QCOMPARE(manager->ownerOf(taken), QString("Startle"));
        manager->releasePort(taken, "Startle");
    }

    void aHeldPortIsNotOfferedToOthers()
    {
        ScriptedBoard board;
        QSerialPort* port = manager->openPort(board.portName(), "Startle");
        QVERIFY(port);
        // Another owner gets null and does not see the name among its available ports, while the
        // holder does and gets its own object back.
        QVERIFY(!manager->openPort(board.portName(), "KestrumDoor"));
        QVERIFY(!manager->availablePortNames("KestrumDoor").contains(board.portName()));
        QVERIFY(manager->availablePortNames("Startle").contains(board.portName()));
        QCOMPARE(manager->openPort(board.portName(), "Startle"), port);

        // The wrong owner cannot release it.
        QPointer<QSerialPort> guard(port);
        // A release by the wrong owner is ignored.
        manager->releasePort(port, "KestrumDoor");
        QCOMPARE(manager->ownerOf(port), QString("Startle"));
        manager->releasePort(port, "Startle");
        QVERIFY(manager->ownerOf(port).isEmpty());
        // The real release removes the entry at once, but the object is deleted only later, so the
        // guard turns null only inside QTRY_VERIFY.
        QTRY_VERIFY(guard.isNull());
    }

    // Null ports, unknown names and unknown owners are all accepted as no-ops, and releaseOwner
    // reports 0 for them.
    void unknownPortsGiveNull()
    {
        QVERIFY(!manager->openPort("pts/424242", "KestrumV4"));
        manager->releasePort(nullptr, "KestrumV4");
        manager->setPortOwner(nullptr, "KestrumV4");
        manager->closePort("pts/424242", "KestrumV4");
        QCOMPARE(manager->releaseOwner("nobody"), 0);
    }

    void releasingAnOwnerEndsItsPorts()
    {
        ScriptedBoard first;
        ScriptedBoard second;
        ScriptedBoard kept;
        QPointer<QSerialPort> a = first.takePort("_KestrumV4");
        QPointer<QSerialPort> b = second.takePort("_KestrumV4");
        QPointer<QSerialPort> c = kept.takePort("KestrumV4");
        QVERIFY(a && b && c);
        // releaseOwner returns the number of ports released and closes them at once, but deletes
        // them later. A port held by a different owner, even one differing only by the underscore,
        // stays open.
        QCOMPARE(manager->releaseOwner("_KestrumV4"), 2);
        QVERIFY(!a.isNull() && !a->isOpen());
        QTRY_VERIFY(a.isNull() && b.isNull());
        QVERIFY(c->isOpen());
        manager->releasePort(c, "KestrumV4");
    }

    void closingKeepsTheObjectForItsDevice()
    {
        ScriptedBoard board;
        QPointer<QSerialPort> port = board.takePort("KestrumDoor");
        QVERIFY(port && port->isOpen());
        // closePort closes the port and takes it out of the table without deleting it, because a
        // device may still hold the object.
        manager->closePort(board.portName(), "KestrumDoor");
        QVERIFY(!port.isNull());
        QVERIFY(!port->isOpen());
        QVERIFY(manager->ownerOf(port).isEmpty());
        // The name is free again and gets a fresh object, not the one a device may still hold.
        QSerialPort* fresh = manager->openPort(board.portName(), "KestrumDoor");
        QVERIFY(fresh && fresh != port);
        manager->releasePort(fresh, "KestrumDoor");
    }

    void anEmptyOwnerTakesThePortOutOfTheTable()
    {
        ScriptedBoard board;
        QSerialPort* port = manager->openPort(board.portName(), "_KestrumDoor");
        // An empty owner removes the entry, so the port is no longer counted under its old owner.
        manager->setPortOwner(port, QString());
        QVERIFY(manager->ownerOf(port).isEmpty());
        QCOMPARE(manager->releaseOwner("_KestrumDoor"), 0);
    }

    void portsDeletedElsewhereLeaveTheTable()
    {
        ScriptedBoard board;
        QSerialPort* port = manager->openPort(board.portName(), "KestrumV4");
        // The table drops an entry as soon as its object is destroyed, even when the deletion
        // happens outside the manager.
        delete port;
        QVERIFY(manager->ports().isEmpty());
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestSerialPortManager, QCoreApplication)
#include "tst_serialportmanager.moc"
