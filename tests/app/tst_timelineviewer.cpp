/*
 * Tests the timeline viewer, in three parts. First, it checks that logs of "milliseconds|name"
 * lines are read into per-channel intervals and a duration. Second, it checks that a run draws its
 * light, circuit, sound and startle rows at the pixels the time scale predicts, in both themes.
 * Third, it checks that a scenario cycle is previewed with step labels written in the current
 * locale. Pixel checks find rows through rowStep, which mirrors the viewer's layout, and compare
 * against the theme's background colour.
 */
#include "ApparatusTestMain.h"
#include "ExperimentScenario.h"
#include "StyleHelper.h"
#include "TimelineViewer.h"
#include "WidgetPixels.h"

#include <QtTest>

using Action = KestrumBaseDevice::KestrumAction;

namespace {

// Fill colours expected for the light, circuit and sound rows; the run test expects the same
// colours in both themes.
const QColor lightColour(0xFF, 0xCC, 0x33);
const QColor circuitColour(0x33, 0x99, 0xFF);
const QColor soundColour(0x33, 0x99, 0x33);

// Where the viewer puts its rows: the height less one 12-pixel label line, shared out.
int rowStep(const QWidget& viewer, int rows)
{
    QFont font = viewer.font();
    font.setPixelSize(12);
    // With a hypothetical font height of 15, a 240-pixel viewer with 4 rows gives (240 - 15 - 1) /
    // 4 + 1 = 57.
    return (viewer.height() - QFontMetrics(font).height() - 1) / rows + 1;
}

QColor background()
{
    // Falls back to white when the theme lacks the variable.
    return StyleHelper::ThemeColor(QStringLiteral("--z-bg"), Qt::white);
}

} // namespace

class TestTimelineViewer : public QObject
{
    Q_OBJECT

private slots:
    // The themes must be registered before any test selects one.
    void initTestCase() { QVERIFY(addShippedThemes()); }

    void eventLogsAreRead_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("events");
        // Channels are light 0, circuit 1 and sound 2, listed in log order. Text after
        // "Start_Sound" does not stop the match, and the duration is 1500 because Begin is at 0.
        QTest::newRow("pairs") << "0|Begin\n100|Start_Light\n400|End_Light\n500|Start_Sound x\n900|End_Sound\n"
                                  "950|Start_Circuit\n1000|End_Circuit\n1500|End"
                               << qint64(1500) << "0:100-400 2:500-900 1:950-1000";
        // An End with no matching Start runs from 0.
        QTest::newRow("end without start") << "0|Begin\n1200|End_Light\n2000|End" << qint64(2000) << "0:0-1200";
        QTest::newRow("blank lines") << "\n  \n\n" << qint64(0) << "";
        // The duration is End less Begin, 650 - 50 = 600. A time that is not a number, negative or
        // overflowing, or an empty line, adds no event.
        QTest::newRow("damaged lines") << "50|Begin\nabc|End_Light\n-7|End_Sound\n99999999999999999999|End_Light\n"
                                          "|\n650|End"
                                       << qint64(600) << "";
    }

    void eventLogsAreRead()
    {
        QFETCH(QString, log);
        TimelineViewer viewer;
        viewer.parseEvents(log);
        // The events are expected to be valid for every row, even blank or damaged logs.
        QVERIFY(viewer.eventsValid());
        QFETCH(qint64, duration);
        QCOMPARE(viewer.durationMs(), duration);
        QStringList events;
        for (const TimelineViewer::StimulusEvent& event : viewer.events())
            events << QStringLiteral("%1:%2-%3").arg(int(event.channel)).arg(event.startMs).arg(event.endMs);
        QTEST(events.join(' '), "events");
        // Under a second of log shows only the background.
        viewer.resize(200, 80);
        const QImage picture = viewer.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage blank(picture.size(), QImage::Format_RGB32);
        blank.fill(background());
        // Only the 0 and 600 ms rows stay blank; the 1500 and 2000 ms rows draw.
        QCOMPARE(picture == blank, duration < 1000);
    }

    // 4 s over 400 pixels: 100 pixels a second. The startle row holds a reaction 500 ms after
    // a stimulus at 1 s, lasting 1 s.
    void aRunIsDrawnInItsChannelsRows()
    {
        for (const QString theme : {"light", "dark"}) {
            StyleHelper::Instance()->selectTheme(theme);
            TimelineViewer viewer;
            viewer.resize(400, 240);
            viewer.parseEvents("0|Begin\n1000|Start_Light\n2000|End_Light\n2000|Start_Circuit\n3000|End_Circuit\n"
                               "3000|Start_Sound\n4000|End_Sound");
            viewer.setStartleCurve({{0, 0.0f}, {4000, 0.0f}});
            StartleReaction reaction;
            reaction.stimulusStartMs = 1000;
            reaction.startMs = 1500;
            reaction.endMs = 2500;
            viewer.setReactions({reaction});
            const int step = rowStep(viewer, 4);
            // Eight pixels above the startle row's lower edge.
            const int low = step - 8;
            QCOMPARE(pixelAt(viewer, 50, 4), background());
            QCOMPARE(pixelAt(viewer, 150, 4), lightColour);
            QCOMPARE(pixelAt(viewer, 150, step + 4), background());
            QCOMPARE(pixelAt(viewer, 250, step + 4), circuitColour);
            QCOMPARE(pixelAt(viewer, 350, 2 * step + 4), soundColour);
            // x=125 is 1250 ms, after the stimulus at 1000 and before the reaction begins at 1500.
            QCOMPARE(pixelAt(viewer, 125, 3 * step + low), QColor(0xA7, 0xC3, 0xDE));
            // x=200 is 2000 ms, inside the reaction from 1500 to 2500.
            QCOMPARE(pixelAt(viewer, 200, 3 * step + low), QColor(0xF5, 0xC2, 0xC1));
            // x=330 is 3300 ms, past the reaction's end.
            QCOMPARE(pixelAt(viewer, 330, 3 * step + low), background());
        }
        // Leaves the light theme selected for the tests that follow.
        StyleHelper::Instance()->selectTheme("light");
    }

    // A 500 ms cycle is drawn over one second: 800 pixels, 0.8 pixels a millisecond. A step of
    // no duration still shows.
    void aScenarioIsPreviewed()
    {
        ExperimentScenario scenario;
        scenario.cycleDurationMs = 500;
        scenario.addStep(KestrumBaseDevice::Light, new ScenarioStep(0, 0, 40));
        scenario.addStep(KestrumBaseDevice::Circuit, new ScenarioStep(250, 250, 0.76));
        scenario.addStep(KestrumBaseDevice::Sound, new ScenarioStep(500, 0, 2500));
        TimelineViewer viewer;
        viewer.resize(800, 100);
        viewer.setScenario(&scenario);
        const int step = rowStep(viewer, 3);
        // The zero-length light step covers x=1 but not x=4.
        QCOMPARE(pixelAt(viewer, 1, 2), lightColour);
        QCOMPARE(pixelAt(viewer, 4, 2), background());
        QCOMPARE(pixelAt(viewer, 190, step + 2), background());
        // x=210 is 262.5 ms and x=390 is 487.5 ms; x=190, at 237.5 ms, stays background.
        QCOMPARE(pixelAt(viewer, 210, step + 2), circuitColour);
        QCOMPARE(pixelAt(viewer, 390, step + 2), circuitColour);
        QCOMPARE(pixelAt(viewer, 300, 2 * step + 2), soundColour);
        // x=500 is 625 ms, beyond the 500 ms cycle.
        QCOMPARE(pixelAt(viewer, 500, 2 * step + 2), background());
        QCOMPARE(TimelineViewer::stepLabel(KestrumBaseDevice::Light, 40), QString("40%"));
        // Taken from the default locale so the labels match in any language.
        const QString sign = QLocale().decimalPoint();
        // 0.76 is shown rounded to one decimal.
        QCOMPARE(TimelineViewer::stepLabel(KestrumBaseDevice::Circuit, 0.76), "0" + sign + "8 mA");
        QCOMPARE(TimelineViewer::stepLabel(KestrumBaseDevice::Sound, 2500), "2" + sign + "5 kHz");
        viewer.setScenario(nullptr);
        // A null scenario clears the preview.
        QCOMPARE(pixelAt(viewer, 1, 2), background());
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestTimelineViewer, QApplication)
#include "tst_timelineviewer.moc"
