/*
 * Tests KestrumBaseDevice through RecordingChamber, a subclass that logs each action call it
 * receives and the thread that ran it. The tests check that the public helpers turn into clamped
 * level calls, that status changes emit connected or disconnected only once per change, and that
 * the enums are registered by name. They also check that calls made from another thread run later
 * in the chamber's own thread, in order, and that a direct call first drains the calls queued
 * before it. Finally they check VirtualKestrumDevice, which accepts everything without signals,
 * and the values of MusicHelper::Notes.
 */
#include "ApparatusTestMain.h"
#include "KestrumBaseDevice.h"
#include "MusicHelper.h"
#include "VirtualKestrumDevice.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

// Records the calls that reach the implementation, and the thread they ran in.
class RecordingChamber : public KestrumBaseDevice
{
public:
    // One entry per action call in the order it ran, with durations and levels printed by
    // QString::arg, so 2.0 prints as "2" and 1.5 as "1.5".
    QStringList calls;
    // Runs parallel to calls: entry i is the thread that ran calls[i], which lets a test check
    // where queued calls were executed.
    QList<QThread*> threads;
    // A call that itself switches something off, as a timer step does.
    bool lightOffInsideCircuit = false;

    bool hasDoor() const override { return false; }
    bool doorAttached() const override { return false; }

protected:
    // The lifecycle overrides do nothing and record nothing, so only the action calls appear in
    // calls.
    void applyStart() override {}
    bool applyOpenDevicePort() override { return true; }
    void applyShutdown() override {}
    void applyCloseDevice() override {}
    void applyWriteSerialNumber(const QString&) override {}
    void applyDispose() override {}
    // Appends to both lists together so that their indices stay paired.
    void record(const QString& call)
    {
        calls.append(call);
        threads.append(QThread::currentThread());
    }
    void applyAllOff() override { record("off"); }
    // With lightOffInsideCircuit set, this calls a public helper while one action is still
    // running, which is the case that aCallInsideACallKeepsItsPlace checks.
    void applyCircuit(double mA, int duration) override
    {
        record(QStringLiteral("circuit %1 %2").arg(mA).arg(duration));
        if (lightOffInsideCircuit)
            lightOff();
    }
    void applyLightLevels(int left, int right, int duration) override
    {
        record(QStringLiteral("light %1 %2 %3").arg(left).arg(right).arg(duration));
    }
    void applySound(KestrumSide side, int tone, int duration) override
    {
        // The side is printed as its integer; the tests show Left printing 0 and Both printing 2.
        record(QStringLiteral("sound %1 %2 %3").arg(int(side)).arg(tone).arg(duration));
    }
    void applyDoorOpen(bool open) override { record(open ? "open" : "close"); }
};

} // namespace

class TestKestrumBaseDevice : public QObject
{
    Q_OBJECT

private slots:
    // Each helper is called from the chamber's own thread, so its action runs at once and calls is
    // full without an event loop. Traced: Right at 150 is clamped to 100 on the right side only,
    // giving "light 0 100 40"; Both at -5 is clamped to 0 on both sides; Left at 30 gives "30 0".
    // Each off helper passes level 0 and duration -1, and soundOff uses side 2.
    void helpersMapToLevels()
    {
        RecordingChamber chamber;
        chamber.setLight(KestrumBaseDevice::Right, 150, 40);
        chamber.setLight(KestrumBaseDevice::Both, -5, 41);
        chamber.setLight(KestrumBaseDevice::Left, 30, 42);
        chamber.setLight(KestrumBaseDevice::Both, 70, 43);
        chamber.lightOff();
        chamber.soundOff();
        chamber.circuitOff();
        // In the log, invokeSlot shows up as a second "circuit 0 -1", the same as circuitOff.
        chamber.invokeSlot();
        QCOMPARE(chamber.calls, (QStringList{"light 0 100 40", "light 0 0 41", "light 30 0 42", "light 70 70 43",
                                             "light 0 0 -1", "sound 2 0 -1", "circuit 0 -1", "circuit 0 -1"}));
    }

    // Connecting emits neither signal, and setting Connected twice emits connected only once, so a
    // signal fires only when the status actually changes.
    void statusChangesAreReportedOnce()
    {
        RecordingChamber chamber;
        QCOMPARE(chamber.statusConnect(), BaseDevice::NotConnected);
        QSignalSpy connectedSpy(&chamber, &BaseDevice::connected);
        QSignalSpy disconnectedSpy(&chamber, &BaseDevice::disconnected);
        chamber.setStatusConnect(BaseDevice::Connecting);
        QCOMPARE(connectedSpy.count() + disconnectedSpy.count(), 0);
        chamber.setStatusConnect(BaseDevice::Connected);
        chamber.setStatusConnect(BaseDevice::Connected);
        QCOMPARE(connectedSpy.count(), 1);
        chamber.setStatusConnect(BaseDevice::NotConnected);
        QCOMPARE(disconnectedSpy.count(), 1);
    }

    void enumerationsAreRegisteredByName()
    {
        RecordingChamber chamber;
        QVERIFY(QMetaType::fromName("KestrumSide").isValid());
        QVERIFY(QMetaType::fromName("KestrumSideness").isValid());
        QVERIFY(QMetaType::fromName("KestrumAction").isValid());
        // valueToKey(1) proves the declared order of the keys: Circuit is the second action and
        // RightSide the second sideness.
        QCOMPARE(QMetaEnum::fromType<KestrumBaseDevice::KestrumAction>().valueToKey(1), "Circuit");
        QCOMPARE(QMetaEnum::fromType<KestrumBaseDevice::KestrumSideness>().valueToKey(1), "RightSide");
        QString printed;
        // QDebug prints the enum by its key name rather than its number, which only works if the
        // enum is registered with the meta-object system.
        QDebug(&printed) << KestrumBaseDevice::Both;
        QVERIFY2(printed.contains("Both"), qPrintable(printed));
    }

    // The worker thread makes 104 calls: 100 light levels, then sound, circuit, door and allOff.
    // None of them runs in the worker, because calls is still empty after join. They run in order
    // once QTRY_COMPARE spins the test thread's event loop.
    void callsFromAnotherThreadRunInTheDeviceThreadInOrder()
    {
        RecordingChamber chamber;
        std::thread detector([&chamber] {
            for (int i = 0; i < 100; ++i)
                chamber.setLightLevels(i, 0, 0);
            chamber.setSound(KestrumBaseDevice::Left, 500, 0);
            chamber.setCircuit(1.5, 0);
            chamber.setDoorOpen(true);
            chamber.allOff();
        });
        detector.join();
        QVERIFY(chamber.calls.isEmpty());
        QTRY_COMPARE(chamber.calls.size(), 104);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(chamber.calls[i], QStringLiteral("light %1 0 0").arg(i));
        QCOMPARE(chamber.calls.mid(100), (QStringList{"sound 0 500 0", "circuit 1.5 0", "open", "off"}));
        // Every recorded thread is the test thread, where the chamber lives, and never the worker.
        for (QThread* thread : std::as_const(chamber.threads))
            QCOMPARE(thread, QThread::currentThread());
    }

    // The circuit call from the worker is still queued when allOff is called directly, and allOff
    // runs it before itself without an event loop. The qWait(0) then shows that the queued call
    // does not run a second time.
    void aDirectCallWaitsForCallsQueuedBeforeIt()
    {
        RecordingChamber chamber;
        std::thread detector([&chamber] { chamber.setCircuit(2.0, 0); });
        detector.join();
        chamber.allOff();
        QCOMPARE(chamber.calls, (QStringList{"circuit 2 0", "off"}));
        QTest::qWait(0);
        QCOMPARE(chamber.calls.size(), 2);
    }

    // The lightOff made inside the queued circuit call runs at once, between circuit and the sound
    // call that was already queued behind it, instead of being appended after sound.
    void aCallInsideACallKeepsItsPlace()
    {
        RecordingChamber chamber;
        chamber.lightOffInsideCircuit = true;
        std::thread detector([&chamber] {
            chamber.setCircuit(1.0, 0);
            chamber.setSound(KestrumBaseDevice::Both, 100, 0);
        });
        detector.join();
        QTRY_COMPARE(chamber.calls.size(), 3);
        QCOMPARE(chamber.calls, (QStringList{"circuit 1 0", "light 0 0 -1", "sound 2 100 0"}));
    }

    // The virtual chamber reports a fixed serial number and port name and is Connected from the
    // start. The actions emit none of the seven signals, writeSerialNumber leaves the serial
    // number unchanged, and only disconnectVirtual changes the status.
    void virtualChamberAcceptsEverythingQuietly()
    {
        VirtualKestrumDevice chamber;
        QCOMPARE(chamber.serialNumber(), QString("VirtualKestrum"));
        QCOMPARE(chamber.portName(), QString("VirtualCOM"));
        QCOMPARE(chamber.statusConnect(), BaseDevice::Connected);
        QVERIFY(chamber.version().isEmpty());
        QVERIFY(chamber.openDevicePort());
        QVERIFY(chamber.hasDoor());
        QVERIFY(!chamber.doorAttached());

        // The spies are kept on the heap because a QSignalSpy cannot be copied into a list; they
        // are deleted once their counts are checked.
        QList<QSignalSpy*> spies;
        for (auto signal :
             {&KestrumBaseDevice::onLightOn, &KestrumBaseDevice::onLightOff, &KestrumBaseDevice::onSoundOn,
              &KestrumBaseDevice::onSoundOff, &KestrumBaseDevice::onCircuitOn, &KestrumBaseDevice::onCircuitOff,
              &KestrumBaseDevice::doorChanged})
            spies.append(new QSignalSpy(&chamber, signal));
        chamber.setLight(KestrumBaseDevice::Both, 80, 100);
        chamber.setSound(KestrumBaseDevice::Left, 1000, 100);
        chamber.setCircuit(1.5, 100);
        chamber.setDoorOpen(true);
        chamber.allOff();
        chamber.writeSerialNumber("S1");
        chamber.shutdown();
        for (QSignalSpy* spy : std::as_const(spies))
            QCOMPARE(spy->count(), 0);
        qDeleteAll(spies);
        QCOMPARE(chamber.serialNumber(), QString("VirtualKestrum"));

        QSignalSpy disconnectedSpy(&chamber, &BaseDevice::disconnected);
        chamber.disconnectVirtual();
        QCOMPARE(disconnectedSpy.count(), 1);
        QCOMPARE(chamber.statusConnect(), BaseDevice::NotConnected);
    }

    // Each note key carries its number as its enum value, and two names for the same pitch share
    // one value, for example Bs4 and C5 are both 523.
    void notesCarryTheirFrequencies()
    {
        const QMetaEnum notes = QMetaEnum::fromType<MusicHelper::Notes>();
        QCOMPARE(notes.keyToValue("None"), 0);
        QCOMPARE(notes.keyToValue("C0"), 16);
        QCOMPARE(notes.keyToValue("G1"), 49);
        QCOMPARE(notes.keyToValue("A4"), 440);
        QCOMPARE(notes.keyToValue("Bs4"), 523);
        QCOMPARE(notes.keyToValue("C5"), 523);
        QCOMPARE(notes.keyToValue("Cs3"), notes.keyToValue("Db3"));
        QCOMPARE(notes.keyToValue("B8"), 7902);
        // The key count is 1 + 9 * 17 + 1 = 155, and key(1) being C0 puts it straight after the
        // first declared key.
        QCOMPARE(notes.keyCount(), 1 + 9 * 17 + 1);
        QCOMPARE(QByteArray(notes.key(1)), QByteArray("C0"));
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestKestrumBaseDevice, QCoreApplication)
#include "tst_kestrumbasedevice.moc"
