/*
 * Checks the Startle sensor in two layers: the static record, formatting and parsing helpers are
 * driven directly through Qt data tables, while live behaviour runs through a rig whose simulated
 * board feeds lines to a handed-over sensor and records what the sensor writes back. StartleRig
 * turns sent lines into collected sensorSample emissions and answers the start-up serial-number
 * exchange. RecordingRig adds a temporary Startle.csv opened as it is built. Tests that use the
 * console clear it first and then look only for their own path or message.
 */
#include "ApparatusTestMain.h"
#include "GlobalConsole.h"
#include "HandedOverDevice.h"
#include "SerialPortEnumerator.h"
#include "StartleSensor.h"

#include <QDate>
#include <QFile>
#include <QPointer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// An unopenable file yields a marker instead of empty bytes, so a missing recording can never pass
// as an expected empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A sample's fields as columns of a data table.
void addSampleColumns()
{
    // Column order must match the order each row streams its values; sampleLines_data adds these
    // after "line" and "accepted", so its rows put those two first.
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<qint64>("t");
}

// Tests first check that device is non-null, since RecordingRig also guards against an empty
// device before opening a file.
struct StartleRig : HandedOverDevice<StartleSensor>
{
    StartleRig()
        : HandedOverDevice(QStringLiteral("Startle"), QStringLiteral("Startle sensor"))
    {
    }

    // Sends the lines and waits until the sensor has turned each into a sample.
    QList<SensorSample> samples(const QList<QByteArray>& lines)
    {
        // The spy is created before anything is sent so that samples emitted while sending are not
        // missed.
        QSignalSpy spy(device.get(), &StartleSensor::sensorSample);
        for (const QByteArray& line : lines)
            board.send(line);
        QList<SensorSample> result;
        // Waits in 5 s slices until there is one emission per line; a line the sensor drops never
        // arrives, so the wait times out and the early return gives an empty list that fails the
        // callers' size checks.
        while (spy.count() < lines.size()) {
            if (!spy.wait(5000))
                return result;
        }
        for (const QList<QVariant>& arguments : std::as_const(spy))
            result.append(arguments.first().value<SensorSample>());
        return result;
    }

    // Answers the serial-number request once the sensor has started, with what it saw sent
    // before cleared; gives the number the sensor announced, nothing on a timeout.
    std::optional<QString> answerSerialNumber(const QByteArray& reply)
    {
        // Built before the wait so that a serial-number reply handled quickly is still caught.
        QSignalSpy serial(device.get(), &CurlyDevice::gotSerialNumber);
        // {initT} is what the sensor sends once it starts; clearing afterwards leaves only what
        // the reply triggers, which invalidSerialNumberIsRepaired counts exactly.
        if (!board.waitForReceived("{initT}"))
            return std::nullopt;
        board.clearReceived();
        board.send(reply);
        if (!serial.wait(5000))
            return std::nullopt;
        return serial.first().first().toString();
    }
};

// A sensor recording into a fresh Startle.csv from its start.
struct RecordingRig : StartleRig
{
    // The order of these members matters: dir must exist before path is taken inside it, and path
    // before the file is opened; the base rig, and so the device, is built before all three.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Startle.csv"));
    const bool recording = device && device->openRecordFile(path);
};

} // namespace

class TestStartle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleRecord();
    void recordLines_data();
    void recordLines();
    void sampleLines_data();
    void sampleLines();
    void describesItself();
    void identificationStartsStream();
    void firstSampleIsBaseline();
    void sampleSplitMidLine();
    void frameAfterACutCharacterIsKept_data();
    void frameAfterACutCharacterIsKept();
    void recalibration();
    void recordingFileBytes();
    void recordingIsFlushedLineByLine();
    void reopeningStartsAFreshRecording();
    void recordingThatCannotOpenIsReported();
    void outOfRangeLinesAreDropped();
    void oneFilePerSensor();
    void invalidSerialNumberIsRepaired();
    void emptySerialNumberIsKept();
    void versionReplies();
};

// Runs once before any test: system ports stay out of enumeration, and the registration lets
// SensorSample pass through QSignalSpy and QVariant.
void TestStartle::initTestCase()
{
    SerialPortEnumerator::setSystemPortsIncluded(false);
    qRegisterMetaType<SensorSample>();
}

void TestStartle::sampleRecord()
{
    const SensorSample sample{1.5f, -2.0f, 0.25f, 77};
    QCOMPARE(sample.axisValue(0), 1.5f);
    QCOMPARE(sample.axisValue(1), -2.0f);
    QCOMPARE(sample.axisValue(2), 0.25f);
    // Indexes outside 0 to 2, here 3 and -1, read as 0 instead of failing.
    QCOMPARE(sample.axisValue(3), 0.0f);
    QCOMPARE(sample.axisValue(-1), 0.0f);
    // 1.5 - 2.0 + 0.25 = -0.25.
    QCOMPARE(sample.sumOfAxes(), -0.25f);
    // It travels through queued signals and variants whole.
    const SensorSample back = QVariant::fromValue(sample).value<SensorSample>();
    QCOMPARE(back.t, qint64(77));
    QCOMPARE(back.z, 0.25f);
}

void TestStartle::recordLines_data()
{
    addSampleColumns();
    QTest::addColumn<QString>("line");

    // The second argument of formatSampleLine, 1000, is the time subtracted, so t 1000 gives 0;
    // the columns are time;x;y;z in hundredths.
    QTest::newRow("first sample") << 0.0f << 0.0f << 0.0f << qint64(1000) << "0;0;0;0\r\n";
    // 1250 - 1000 = 250; -0.456 times 100 is -45.6, which is cut to -45, not rounded to -46.
    QTest::newRow("truncated toward zero") << -0.456f << 0.459f << 1.0f << qint64(1250) << "250;-45;45;100\r\n";
    // 0.29f is stored slightly below 0.29, so cutting the raw product would give 28; the expected
    // 29 means the written hundredths are recovered first.
    QTest::newRow("hundredths that float cannot hold")
        << 0.29f << 0.57f << -1.13f << qint64(3000) << "2000;29;57;-113\r\n";
    // At these limits, 327.67 and -327.68 give 32767 and -32768, and a day of milliseconds stays
    // exact.
    QTest::newRow("large") << 327.67f << -327.68f << 0.01f << qint64(1000 + 86400000) << "86400000;32767;-32768;1\r\n";
}

void TestStartle::recordLines()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(qint64, t);
    QFETCH(QString, line);
    QCOMPARE(StartleSensor::formatSampleLine(SensorSample{x, y, z, t}, 1000), line);
}

void TestStartle::sampleLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    addSampleColumns();

    // "x:1:2", "y:abc", the unknown "q" and the bare "t" are each skipped, so x and y stay 0 and t
    // falls back to the default 42.
    QTest::newRow("malformed pieces are skipped")
        << "x:1:2,y:abc,q:5,z:-300,t" << true << 0.0f << 0.0f << 3.0f << qint64(42);
    QTest::newRow("timed") << "x:-123,y:45,z:6,t:1200" << true << 1.23f << 0.45f << 0.06f << qint64(1200);
    QTest::newRow("no number keeps what came before") << "x:5,x:abc,y:" << true << 0.05f << 0.0f << 0.0f << qint64(42);
    // A time whose magnitude is at most SensorSample::MaxTimeMs is accepted; one past it in either
    // direction rejects the whole line.
    QTest::newRow("largest reading and time") << "x:-2147483647,y:2147483647,t:-9007199254740992" << true
                                              << 21474836.47f << 21474836.47f << 0.0f << -SensorSample::MaxTimeMs;
    QTest::newRow("reading beyond 32 bits") << "x:-2147483648" << false << 0.0f << 0.0f << 0.0f << qint64(0);
    QTest::newRow("reading beyond 64 bits")
        << "z: +99999999999999999999 ,t:1" << false << 0.0f << 0.0f << 0.0f << qint64(0);
    QTest::newRow("time too far out") << "x:1,t:9007199254740993" << false << 0.0f << 0.0f << 0.0f << qint64(0);
}

void TestStartle::sampleLines()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    // 42 is the time a line without a usable t field takes.
    const std::optional<SensorSample> sample = StartleSensor::parseSampleLine(line, 42);
    QCOMPARE(sample.has_value(), accepted);
    if (!sample)
        return;
    QTEST(sample->x, "x");
    QTEST(sample->y, "y");
    QTEST(sample->z, "z");
    QTEST(sample->t, "t");
}

void TestStartle::describesItself()
{
    StartleSensor sensor(nullptr);
    QCOMPARE(sensor.deviceTypeName(), QStringLiteral("Startle"));
    QCOMPARE(sensor.probeRequest(), QStringLiteral("startle"));
    QCOMPARE(sensor.greetingText(), QStringLiteral("iamstartle"));
    QCOMPARE(sensor.baudRate(), 19200);
    const QString prefix = QDate::currentDate().toString(QStringLiteral("yyMM"));
    // The generator is called repeatedly so that a tail outside 10 to 98 in any single draw shows
    // up; each number is six characters, today's yyMM then two digits.
    for (int i = 0; i < 50; ++i) {
        const QString number = sensor.generateSerialNumber();
        QCOMPARE(number.size(), 6);
        QVERIFY(number.startsWith(prefix));
        const int tail = number.mid(4).toInt();
        QVERIFY(tail >= 10 && tail <= 98);
    }
}

void TestStartle::identificationStartsStream()
{
    StartleRig rig;
    QVERIFY(rig.device);
    // Written at once, not at the next exchange step.
    if (rig.port->bytesToWrite() > 0)
        rig.port->waitForBytesWritten(1000);
    // After handover the board has received only this request.
    QCOMPARE(rig.board.received(), QByteArray("{initT}"));
}

void TestStartle::firstSampleIsBaseline()
{
    StartleRig rig;
    QVERIFY(rig.device);
    const QList<SensorSample> samples = rig.samples({"{x:100,y:-200,z:0}\r\n", "{x:150,y:200,z:50}\r\n"});
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0).x, 0.0f);
    QCOMPARE(samples.at(0).y, 0.0f);
    QCOMPARE(samples.at(0).z, 0.0f);
    QCOMPARE(samples.at(1).x, 0.5f);
    QCOMPARE(samples.at(1).y, 0.0f);
    QCOMPARE(samples.at(1).z, 0.5f);
}

void TestStartle::sampleSplitMidLine()
{
    StartleRig rig;
    QVERIFY(rig.device);
    QSignalSpy spy(rig.device.get(), &StartleSensor::sensorSample);
    QSignalSpy portRead(rig.port.data(), &QSerialPort::readyRead);
    // One full line plus the start of the next: one sample is emitted and "x:3" waits for the rest
    // of its line.
    rig.board.send("x:100,y:0,z:0,t:500\r\nx:3");
    QVERIFY(spy.wait(5000));
    rig.board.send("00,y:-50");
    QVERIFY(portRead.wait(5000));
    // The middle piece was read, but no line is complete yet, so the count stays at one.
    QCOMPARE(spy.count(), 1);
    rig.board.send(",z:25,t:600\r\n");
    QVERIFY(spy.wait(5000));
    const SensorSample second = spy.at(1).first().value<SensorSample>();
    // The split x is "3" followed by "00", so 300 minus the baseline of 100, divided by 100, gives
    // 2.0.
    QCOMPARE(second.x, 2.0f);
    QCOMPARE(second.y, 0.5f);
    QCOMPARE(second.z, 0.25f);
    QCOMPARE(second.t, qint64(600));
}

void TestStartle::frameAfterACutCharacterIsKept_data()
{
    QTest::addColumn<QByteArray>("cut");
    // Each cut is a UTF-8 lead byte, with at most one continuation byte, whose character never
    // completes.
    QTest::newRow("three-byte character") << QByteArray("\xe2");
    QTest::newRow("four-byte character") << QByteArray("\xf0\x9f");
    QTest::newRow("two-byte character") << QByteArray("noise \xc3");
}

// A read may end inside a character of line noise; the brace of the next read still opens a
// frame.
void TestStartle::frameAfterACutCharacterIsKept()
{
    QFETCH(QByteArray, cut);
    StartleRig rig;
    QVERIFY(rig.device);
    QSignalSpy spy(rig.device.get(), &StartleSensor::sensorSample);
    QSignalSpy portRead(rig.port.data(), &QSerialPort::readyRead);
    rig.board.send(cut);
    QVERIFY(portRead.wait(5000));
    // The sensor's queued read takes the cut character before anything else arrives.
    QCoreApplication::processEvents();
    rig.board.send("{x:100,y:0,z:0,t:500}\r\n");
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().first().value<SensorSample>().t, qint64(500));
}

void TestStartle::recalibration()
{
    StartleRig rig;
    QVERIFY(rig.device);
    // Against the baseline of 100, x = 300 gives (300 - 100) / 100 = 2.0; after calibrate the next
    // sample becomes the new baseline and reads 0.
    QCOMPARE(rig.samples({"{x:100,y:100,z:100}\r\n", "{x:300,y:100,z:100}\r\n"}).last().x, 2.0f);
    rig.device->calibrate();
    QCOMPARE(rig.samples({"{x:300,y:100,z:100}\r\n"}).first().x, 0.0f);
}

void TestStartle::recordingFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Startle.csv"));
    StartleRig rig;
    QVERIFY(rig.device);
    // This sample arrives before the recording and sets the baseline only; the file's times start
    // from its first recorded sample, t 10000.
    QCOMPARE(rig.samples({"{x:100,y:-200,z:0,t:5000}\r\n"}).size(), 1);
    QVERIFY(rig.device->openRecordFile(path));
    QVERIFY(rig.device->isRecording());
    QCOMPARE(rig.samples({"{x:150,y:200,z:50,t:10000}\r\n", "{x:54,y:-200,z:1,t:10250}\r\n",
                          "{x:-29,y:257,z:0,t:10300}\r\n"})
                 .size(),
             3);
    rig.device->closeRecordFile();
    QVERIFY(!rig.device->isRecording());
    // Second row: t 10250 - 10000 = 250, and x (54 - 100) / 100 = -0.46, which is written as -46.
    QCOMPARE(fileBytes(path), QByteArray("0;50;0;50\r\n250;-46;0;1\r\n300;-71;57;0\r\n"));

    // Samples after the recording ends leave the file alone.
    QCOMPARE(rig.samples({"{x:1,y:1,z:1,t:11000}\r\n"}).size(), 1);
    QCOMPARE(fileBytes(path), QByteArray("0;50;0;50\r\n250;-46;0;1\r\n300;-71;57;0\r\n"));
}

void TestStartle::recordingIsFlushedLineByLine()
{
    RecordingRig rig;
    QVERIFY(rig.recording);
    QCOMPARE(rig.samples({"{x:0,y:0,z:0,t:100}\r\n", "{x:100,y:0,z:0,t:150}\r\n"}).size(), 2);
    // Read while the recording is still open: nothing waits in a buffer.
    QCOMPARE(fileBytes(rig.path), QByteArray("0;0;0;0\r\n50;100;0;0\r\n"));
    // Closing the sensor closes its recording.
    rig.device.reset();
    QCOMPARE(fileBytes(rig.path), QByteArray("0;0;0;0\r\n50;100;0;0\r\n"));
}

void TestStartle::reopeningStartsAFreshRecording()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("run1/Startle.csv"));
    const QString second = dir.filePath(QStringLiteral("run2/Startle.csv"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("run1")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("run2")));
    StartleRig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.device->openRecordFile(first));
    QCOMPARE(rig.samples({"{x:0,y:0,z:0,t:100}\r\n", "{x:0,y:0,z:0,t:200}\r\n"}).size(), 2);
    // Opening a second file ends the first with the two lines it had, and the new file restarts
    // its time at 0 from t 700.
    QVERIFY(rig.device->openRecordFile(second));
    QCOMPARE(rig.samples({"{x:0,y:0,z:0,t:700}\r\n"}).size(), 1);
    rig.device->closeRecordFile();
    QCOMPARE(fileBytes(first), QByteArray("0;0;0;0\r\n100;0;0;0\r\n"));
    QCOMPARE(fileBytes(second), QByteArray("0;0;0;0\r\n"));
}

void TestStartle::recordingThatCannotOpenIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing-folder/Startle.csv"));
    StartleSensor sensor(nullptr);
    GlobalConsole::ClearText();
    QVERIFY(!sensor.openRecordFile(path));
    QVERIFY(!sensor.isRecording());
    // The failure is reported on the console with the path that could not be opened.
    QVERIFY(GlobalConsole::currentText().contains(path));
    // The failed path is not kept as taken.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("missing-folder")));
    QVERIFY(sensor.openRecordFile(path));
}

// A sensor number beyond what the sensor can send, or a time too far out to take differences
// of, spoils its line: the line is dropped with a message and the next one counts as usual.
void TestStartle::outOfRangeLinesAreDropped()
{
    RecordingRig rig;
    QVERIFY(rig.recording);
    QSignalSpy samples(rig.device.get(), &StartleSensor::sensorSample);
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    GlobalConsole::ClearText();
    // Six lines go out: the first, third, fourth and fifth each carry an out-of-range number, and
    // the second and sixth are valid.
    rig.board.send("{x:,t:9223372036854775807}\r\n{x:100,t:-2}\r\n{x:-2147483648,t:0}\r\n"
                   "{x:1,y:99999999999999999999,t:1}\r\n{x:1,z:5,t:-9007199254740993}\r\n{x:300,y:-100,t:248}\r\n");
    // Waits for one message per line so that all six have been handled before the samples are
    // counted.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 6, 5000);
    QCOMPARE(samples.count(), 2);
    rig.device->closeRecordFile();
    // The second row comes from the last line: t 248 - (-2) = 250, and x (300 - 100) / 100 is
    // written as 200.
    QCOMPARE(fileBytes(rig.path), QByteArray("0;0;0;0\r\n250;200;100;0\r\n"));
    QCOMPARE(GlobalConsole::currentText().count(QStringLiteral("out of range")), 4);
}

void TestStartle::oneFilePerSensor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Startle.csv"));
    StartleSensor first(nullptr);
    StartleSensor second(nullptr);
    QVERIFY(first.openRecordFile(path));
    GlobalConsole::ClearText();
    // While the first sensor holds the path, a second sensor is refused and the console names the
    // path.
    QVERIFY(!second.openRecordFile(path));
    QVERIFY(GlobalConsole::currentText().contains(path));
    QVERIFY(first.isRecording());
    first.closeRecordFile();
    QVERIFY(second.openRecordFile(path));
}

void TestStartle::invalidSerialNumberIsRepaired()
{
    StartleRig rig;
    QVERIFY(rig.device);
    // The all-zero number is announced unchanged before the sensor replaces it.
    QCOMPARE(rig.answerSerialNumber("{sn=000000}\r\n"), std::optional<QString>(QStringLiteral("000000")));
    QVERIFY(rig.board.waitForReceived("{sn}"));
    const QStringList sent = rig.board.receivedMessages();
    QVERIFY2(sent.size() == 2, qPrintable(sent.join(QLatin1Char('|'))));
    // The replacement is written first, starting with today's yyMM, and then read back with an sn
    // request: exactly two messages.
    QVERIFY(sent.at(0).startsWith(QStringLiteral("writesn=") + QDate::currentDate().toString(QStringLiteral("yyMM"))));
    QCOMPARE(sent.at(1), QStringLiteral("sn"));

    rig.board.clearReceived();
    QSignalSpy messages(rig.device.get(), &CurlyDevice::onMessage);
    rig.board.send("{sn=260412}\r\n");
    QVERIFY(messages.wait(5000));
    QCOMPARE(rig.device->serialNumber(), QStringLiteral("260412"));
}

// The sensor rewrites only the factory and damaged-memory numbers, never an empty one.
void TestStartle::emptySerialNumberIsKept()
{
    StartleRig rig;
    QVERIFY(rig.device);
    QCOMPARE(rig.answerSerialNumber("{sn=}\r\n"), std::optional<QString>(QString()));
    // Anything the reply queued goes out in the same step as this marker, ahead of it.
    rig.device->sendMessage(QStringLiteral("marker"));
    QVERIFY(rig.board.waitForReceived("{marker}"));
    // Only the marker arrived, so an empty number triggered no write.
    QCOMPARE(rig.board.receivedMessages(), QStringList{QStringLiteral("marker")});
}

void TestStartle::versionReplies()
{
    StartleRig rig;
    QVERIFY(rig.device);
    QSignalSpy version(rig.device.get(), &CurlyDevice::gotVersion);
    // Both reply spellings emit gotVersion, and the later reply sets version().
    rig.board.send("{version=2.1}\r\n{v=2.2}\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(version.count(), 2, 5000);
    QCOMPARE(rig.device->version(), QStringLiteral("2.2"));
}

KESTRUM_APPARATUS_TEST_MAIN(TestStartle, QCoreApplication)
#include "tst_startle.moc"
