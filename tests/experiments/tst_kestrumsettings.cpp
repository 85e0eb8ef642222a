/*
 * Checks the settings classes: a missing file leaves the defaults and is not created, each
 * property is clamped on set, written to the file as an XML element and read back the same by a
 * fresh object, and the detection settings reach the detector's shared statics. Rows name the
 * settings class, which settingsOfClass builds on a file in a temporary folder.
 */
#include "ApparatusTestMain.h"
#include "KestrumDetectorThread.h"
#include "KestrumSettings.h"
#include "RecognitionSettings.h"
#include "StimulationSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Builds the class named by a row; any other name, KestrumSettings included, falls through to
// KestrumSettings.
std::unique_ptr<ZTSettings> settingsOfClass(const QString& className, const QString& path)
{
    if (className == u"StimulationSettings")
        return std::make_unique<StimulationSettings>(path);
    if (className == u"RecognitionSettings")
        return std::make_unique<RecognitionSettings>(path);
    if (className == u"KestrumFolderSettings")
        return std::make_unique<KestrumFolderSettings>(path);
    return std::make_unique<KestrumSettings>(path);
}

// A missing or unreadable file gives an empty array, so the contains check fails and its message
// shows no file text.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestKestrumSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingFileKeepsTheDefaults();
    void valuesAreClampedSavedAndReloaded_data();
    void valuesAreClampedSavedAndReloaded();
    void sensitivityAndDetectionSettingsReachTheDetectors_data();
    void sensitivityAndDetectionSettingsReachTheDetectors();
};

void TestKestrumSettings::missingFileKeepsTheDefaults()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ExperimentSettings.xml"));
    KestrumSettings settings(path);
    // Reloading with no file succeeds and keeps the built-in values, and reading never creates the
    // file.
    QVERIFY(settings.reload());
    QCOMPARE(settings.getLanguage(), KestrumSettings::ru_RU);
    QCOMPARE(settings.getDetectorSensitivity(), 20);
    QCOMPARE(settings.getOverlayOptions(), VideoOverlayOptions::NoOverlay);
    QVERIFY(!QFile::exists(path));
}

void TestKestrumSettings::valuesAreClampedSavedAndReloaded_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("element");

    // Out-of-range values are clamped on set: the minimum area into 100..1000, and the threshold
    // below from 0 up to 1.
    QTest::newRow("area below") << "KestrumSettings"
                                << "DiffMinArea" << QVariant(50) << QVariant(100)
                                << QByteArray("<DiffMinArea>100</DiffMinArea>");
    QTest::newRow("area above") << "KestrumSettings"
                                << "DiffMinArea" << QVariant(1005) << QVariant(1000)
                                << QByteArray("<DiffMinArea>1000</DiffMinArea>");
    // The circuit is clamped to 15 and written without a fraction, while 0.5 is kept as given.
    QTest::newRow("circuit above") << "StimulationSettings"
                                   << "Circuit" << QVariant(15.7) << QVariant(15.0)
                                   << QByteArray("<Circuit>15</Circuit>");
    QTest::newRow("circuit fraction") << "StimulationSettings"
                                      << "Circuit" << QVariant(0.5) << QVariant(0.5)
                                      << QByteArray("<Circuit>0.5</Circuit>");
    QTest::newRow("threshold below") << "RecognitionSettings"
                                     << "Threshold" << QVariant(0) << QVariant(1)
                                     << QByteArray("<Threshold>1</Threshold>");
    QTest::newRow("base folder") << "KestrumFolderSettings"
                                 << "BaseFolder" << QVariant("/data/Kestrum/") << QVariant("/data/Kestrum/")
                                 << QByteArray("<BaseFolder>/data/Kestrum/</BaseFolder>");
    // Choices are stored by their names, whichever class declares the enumeration.
    const auto choice = [](const char* property, const char* key) {
        QTest::addRow("%s", key) << "KestrumSettings" << property << QVariant(key) << QVariant(key)
                                 << QByteArray("<") + property + ">" + key + "</" + property + ">";
    };
    choice("Language", "en_US");
    choice("ColorTheme", "Dark");
    choice("ExportBehavior", "OnExport_DoNothing");
    choice("OverlayOptions", "Shadow");
    choice("SortOrderFileTable", "AscendingOrder");
    choice("VideoRecordingQuality", "HighQuality");
    choice("DiffMode", "DiffMode_IfDarker");
    QTest::newRow("side") << "StimulationSettings"
                          << "LightSide" << QVariant("Left") << QVariant("Left")
                          << QByteArray("<LightSide>Left</LightSide>");
}

void TestKestrumSettings::valuesAreClampedSavedAndReloaded()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, element);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.xml"));
    const auto settings = settingsOfClass(className, path);
    // setValue reports success for clamped values too, and it alone writes the file: nothing is
    // saved before the file is read.
    QVERIFY(settings->setValue(property, value));
    QCOMPARE(settings->getTextValue(property), stored.toString());
    QVERIFY2(fileText(path).contains(element), fileText(path).constData());

    // A second object on the same path must read the same text back, so the file holds the clamped
    // value and not the one given.
    const auto reloaded = settingsOfClass(className, path);
    QVERIFY(reloaded->reload());
    QCOMPARE(reloaded->getTextValue(property), stored.toString());
}

void TestKestrumSettings::sensitivityAndDetectionSettingsReachTheDetectors_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("threshold");
    // The threshold falls as sensitivity rises, from 51 at none through 41 at the default of 20 to
    // 1 at full.
    QTest::newRow("none") << 0 << 51;
    QTest::newRow("default") << 20 << 41;
    QTest::newRow("37 %") << 37 << 32;
    QTest::newRow("full") << 100 << 1;
}

void TestKestrumSettings::sensitivityAndDetectionSettingsReachTheDetectors()
{
    QFETCH(int, sensitivity);
    QFETCH(int, threshold);
    QTemporaryDir folder;
    KestrumSettings settings(folder.filePath(QStringLiteral("ExperimentSettings.xml")));
    // Every other detection setting gets a value of its own, so the copy of each one can be seen
    // on the detector side.
    settings.setDetectorSensitivity(sensitivity);
    settings.setDiffMode(KestrumDetectorThread::DiffMode_Abs);
    settings.setDiffErode(5);
    settings.setDiffDilate(12);
    settings.setDiffMinArea(300);
    settings.setMaxBrightness(255);
    // Copies the settings into the detector's static atomics shared by every detector; they are
    // read back with load, or cast to int where the type differs.
    KestrumDetectorThread::applyDetectionSettings(settings);
    QCOMPARE(int(KestrumDetectorThread::detectionThreshold), threshold);
    QCOMPARE(KestrumDetectorThread::detectionDiffMode.load(), int(KestrumDetectorThread::DiffMode_Abs));
    QCOMPARE(KestrumDetectorThread::detectionErode.load(), 5);
    QCOMPARE(KestrumDetectorThread::detectionDilate.load(), 12);
    QCOMPARE(KestrumDetectorThread::detectionMinArea.load(), 300);
    QCOMPARE(int(KestrumDetectorThread::detectionMaxBrightness), 255);
}

KESTRUM_APPARATUS_TEST_MAIN(TestKestrumSettings, QCoreApplication)
#include "tst_kestrumsettings.moc"
