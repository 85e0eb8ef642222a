/*
 * Tests the manual control window, the controller panel and the service dialog against a
 * RecordingDevice, which keeps each text the controls send to the apparatus. Each test builds its
 * StimulationSettings in a temporary folder, applies the values the row needs, builds the window
 * on the recording device, and then clicks buttons, presses keys or turns the wheel. It checks the
 * texts sent and the stored settings. Most tests are data driven: a `_data` slot adds one row per
 * case, and the test of the same name fetches it. fieldOf finds a field by its property name, and
 * notePresses records the buttons pressed.
 */
#include "ApparatusTestMain.h"
#include "BasePropertyView.h"
#include "FirmwareDialog.h"
#include "KestrumController.h"
#include "ManualControlDialog.h"
#include "MetaKestrumInfo.h"
#include "PropertyListControl.h"
#include "RecordingDevice.h"
#include "StimulationSettings.h"
#include "TestFiles.h"
#include "TypedKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The field in which a property is typed or chosen: a number's spin box, else the view's editor.
QWidget* fieldOf(QWidget& window, const QString& property)
{
    // The first property list that has a view for the property wins; the loop goes through every
    // list of the window.
    for (PropertyListControl* list : window.findChildren<PropertyListControl*>()) {
        if (BasePropertyView* view = list->getWidgetInfo(property).view) {
            // findChild searches the whole view, so a spin box nested anywhere inside it is found.
            auto* number = view->findChild<QAbstractSpinBox*>();
            return number ? number : view->getEditor();
        }
    }
    // Null when no list shows the property; every caller checks the result with QVERIFY.
    return nullptr;
}

// Notes the name (or the text) of every button of the window pressed from now on; `pressed`
// outlives the window.
void notePresses(QWidget& window, QStringList& pressed)
{
    // Only buttons that exist at the call are connected, so a button created later is never noted.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        QObject::connect(button, &QPushButton::clicked, button, [&pressed, button] {
            // A button without an object name is known by its text.
            pressed << (button->objectName().isEmpty() ? button->text() : button->objectName());
        });
}

// These names serve as the test rows and as the test for which window to build: any other row name
// means the service dialog.
const QStringList manualFields{"Title",     "LightBrightness", "LightSide", "LightDuration",  "SoundTone",
                               "SoundSide", "SoundDuration",   "Circuit",   "CircuitDuration"};
} // namespace

class TestManualControl : public QObject
{
    Q_OBJECT

private slots:
    void buttonsSendWhatTheSettingsSay_data()
    {
        // The object name of the button to click.
        QTest::addColumn<QString>("button");
        // Settings to change from their defaults, by property name.
        QTest::addColumn<QVariantMap>("settings");
        // Every text the click sends, joined with '|'.
        QTest::addColumn<QString>("sent");
        // An empty map keeps every default: full brightness on both sides, 5000 ms, tone 1000.
        const QVariantMap defaults;
        // Durations are set in seconds and sent in milliseconds, so 0 is sent as 0.
        QTest::newRow("light for 0 s") << "btnLight_on" << QVariantMap{{"LightDuration", 0}} << "light 100,100 0";
        // The left side gets the brightness and the right gets 0, giving "40,0".
        QTest::newRow("light left") << "btnLight_on"
                                    << QVariantMap{{"LightSide", int(KestrumBaseDevice::Left)}, {"LightBrightness", 40}}
                                    << "light 40,0 5000";
        // A burst always lasts 400 ms, whatever duration is set.
        QTest::newRow("light burst") << "btnLight_onOnce" << QVariantMap{{"LightDuration", 0}} << "light 100,100 400";
        // An off sends zero brightness and the duration -1.
        QTest::newRow("light off") << "btnLight_off" << defaults << "light 0,0 -1";
        // 3 s becomes 3000 ms, with the default tone on both sides.
        QTest::newRow("sound for 3 s") << "btnSound_on" << QVariantMap{{"SoundDuration", 3}} << "sound Both 1000 3000";
        QTest::newRow("sound burst") << "btnSound_onOnce"
                                     << QVariantMap{{"SoundDuration", 3}, {"SoundSide", int(KestrumBaseDevice::Right)}}
                                     << "sound Right 1000 400";
        QTest::newRow("sound off") << "btnSound_off" << defaults << "sound Both 0 -1";
        // The current is sent with its decimal digit, so 0.5 mA is sent as "0.5".
        QTest::newRow("half a milliampere") << "btnElectro_on" << QVariantMap{{"Circuit", 0.5}} << "grid 0.5 5000";
        QTest::newRow("current burst") << "btnElectro_onOnce" << QVariantMap{{"Circuit", 0.5}} << "grid 0.5 400";
        // An off sends 0.0 even when a current of 7.0 is set.
        QTest::newRow("current off") << "btnElectro_off" << QVariantMap{{"Circuit", 7.0}} << "grid 0.0 -1";
        QTest::newRow("door open") << "btnDoor_open" << defaults << "door open";
        QTest::newRow("door closed") << "btnDoor_close" << defaults << "door closed";
    }

    void buttonsSendWhatTheSettingsSay()
    {
        QTemporaryDir folder;
        StimulationSettings stimulation(folder.filePath("ManualStimulation.xml"));
        QFETCH(QVariantMap, settings);
        // QObject::setProperty returns false for a name that is not a declared property, so a
        // misspelled key fails here instead of being added as a dynamic property.
        for (auto value = settings.cbegin(); value != settings.cend(); ++value)
            QVERIFY(stimulation.setProperty(value.key().toLatin1(), value.value()));
        RecordingDevice device;
        KestrumController panel(&device, nullptr, &stimulation);
        QFETCH(QString, button);
        auto* pushButton = panel.findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        pushButton->click();
        // Joining the texts makes a click that sends more than one text fail the comparison.
        QTEST(device.texts().join('|'), "sent");
        // The 11 buttons match the 11 distinct buttons of the rows, so a new "btn" button changes
        // this count.
        QCOMPARE(panel.findChildren<QPushButton*>(QRegularExpression("^btn")).size(), 11);

        // A controller without an apparatus is disabled, along with its buttons.
        KestrumController withoutDevice(nullptr, nullptr, &stimulation);
        QVERIFY(!withoutDevice.isEnabled());
        withoutDevice.findChild<QPushButton*>(button)->click();
        // The click on the disabled panel adds nothing to the device's one recorded text.
        QCOMPARE(device.texts().size(), 1);
    }

    // What was set by hand ends with the window, whichever way it ends: a light and a tone of
    // 0 s (until changed) as well as the current, each with one off and the grid's last, nothing
    // sent after them (the apparatus may be going away meanwhile); an apparatus gone meanwhile is
    // not touched. A window shown again switches off again at its end.
    void closingSwitchesOffWhatItSwitchedOn_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char* ending :
             {"close button", "window closed", "accepted", "escape", "destroyed", "apparatus lost", "shown again"})
            QTest::newRow(ending) << QString(ending);
    }

    void closingSwitchesOffWhatItSwitchedOn()
    {
        QTemporaryDir folder;
        MetaKestrumInfo info(folder.filePath("SN-REC.xml"));
        StimulationSettings stimulation(folder.filePath("ManualStimulation.xml"));
        // With durations of 0, the light and tone stay on, so only the window's end can switch
        // them off.
        stimulation.setLightDuration(0);
        stimulation.setSoundDuration(0);
        // Held by a pointer so that "apparatus lost" can destroy the device while the dialog
        // lives.
        auto device = std::make_unique<RecordingDevice>();
        // Held by a pointer so that its destruction happens at the chosen point.
        auto dialog = std::make_unique<ManualControlDialog>(device.get(), &info, "SN-REC", &stimulation);
        // Used twice in "shown again": once before the first end and once after showing.
        const auto switchOn = [&] {
            for (const char* button : {"btnLight_on", "btnSound_on", "btnElectro_on"})
                dialog->findChild<QPushButton*>(button)->click();
            QVERIFY(device->gridLive());
            // takeTexts empties the record, so later checks see only what the end sends.
            QCOMPARE(device->takeTexts(), (QStringList{"light 100,100 0", "sound Both 1000 0", "grid 2.0 5000"}));
        };
        dialog->show();
        switchOn();
        QFETCH(QString, ending);
        // The close button rejects the dialog.
        if (ending == "close button" || ending == "shown again")
            dialog->reject();
        else if (ending == "window closed")
            dialog->close();
        else if (ending == "accepted")
            dialog->accept();
        else if (ending == "escape")
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else if (ending == "apparatus lost")
            device.reset();
        const QStringList offs{"light 0,0 -1", "sound Both 0 -1", "grid 0.0 -1"};
        // The first end already sent every off; the second switch-on must be switched off again
        // when the window is destroyed.
        if (ending == "shown again") {
            QCOMPARE(device->takeTexts(), offs);
            dialog->show();
            switchOn();
        }
        // The dialog ends here. Endings that already closed it must add no second set of offs.
        dialog.reset();
        // With the apparatus gone, the dialog's destruction is the only thing tested.
        if (!device)
            return;
        QVERIFY(!device->gridLive());
        // Exactly one off each, light, sound and grid in that order.
        QCOMPARE(device->takeTexts(), offs);
    }

    // Enter in a field finishes that entry and does nothing else, in the window that drives the
    // chamber and in the service dialog: no button is pressed, nothing is sent, the window stays.
    void enterInAFieldPressesNothing_data()
    {
        QTest::addColumn<QString>("field");
        for (const QString& field : manualFields)
            QTest::newRow(qPrintable("manual control, " + field)) << field;
        QTest::newRow("service dialog, ports") << "ports";
        QTest::newRow("service dialog, new serial number") << "new serial number";
    }

    void enterInAFieldPressesNothing()
    {
        QFETCH(QString, field);
        QTemporaryDir folder;
        MetaKestrumInfo info(folder.filePath("SN-REC.xml"));
        StimulationSettings stimulation(folder.filePath("ManualStimulation.xml"));
        RecordingDevice device;
        std::unique_ptr<QDialog> window;
        QStringList pressed;
        QWidget* entry = nullptr;
        if (manualFields.contains(field)) {
            window = std::make_unique<ManualControlDialog>(&device, &info, "SN-REC", &stimulation);
            entry = fieldOf(*window, field);
        } else {
            auto service = std::make_unique<FirmwareDialog>();
            // The cast gives both arms of the conditional the same type.
            entry = field == "ports" ? static_cast<QWidget*>(service->ports()) : service->newSerialNumber();
            // The dialog is moved only after its field has been taken.
            window = std::move(service);
        }
        QVERIFY(entry);
        notePresses(*window, pressed);
        window->show();
        // Keys reach the focused field only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        entry->setFocus();
        // In a QDialog, Return presses the default button, which is why no button may be default
        // or auto-default.
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(pressed, QStringList());
        QCOMPARE(device.texts(), QStringList());
        QVERIFY(window->isVisible());
        // QDialog makes push buttons auto-default by default, so each one must have it switched
        // off.
        for (QPushButton* button : window->findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName() + button->text()));
    }

    // In a current field holding 1.5 mA the decimal sign is deleted: the field reads 15 mA. The
    // first Escape gives that up and shows 1.5 mA again; only an Escape on a field not being
    // edited closes the window, and a window closed however it is closed applies nothing
    // half-typed. Another window coming up finishes nothing either: the entry waits as typed
    // until Escape on return. So 1.5 mA is kept and the next "on" gives 1.5 mA, in either
    // language.
    void escapeGivesUpTheEntryBeforeClosingTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ending");
        for (const char* language : {"en_US", "ru_RU"})
            for (const char* ending :
                 {"escape, then leaving the field", "escape twice", "close button", "window closed",
                  "another window, then escape on return", "another window, then the window closed"})
                QTest::addRow("%s %s", language, ending) << language << ending;
    }

    void escapeGivesUpTheEntryBeforeClosingTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QString, ending);
        // The Russian locale uses a comma as its decimal sign, so the typed text differs by
        // language.
        QLocale::setDefault(QLocale(language));
        // The guard restores the system locale even when a check returns early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        QTemporaryDir folder;
        MetaKestrumInfo info(folder.filePath("SN-REC.xml"));
        const QString stored = folder.filePath("ManualStimulation.xml");
        StimulationSettings stimulation(stored);
        stimulation.setCircuit(1.5);
        RecordingDevice device;
        auto dialog = std::make_unique<ManualControlDialog>(&device, &info, "SN-REC", &stimulation);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* current = qobject_cast<QAbstractSpinBox*>(fieldOf(*dialog, "Circuit"));
        QVERIFY(current);
        current->setFocus();
        // Selecting everything makes the first key replace the whole text.
        current->selectAll();
        const QString sign = QLocale().decimalPoint();
        // After "1", the sign and "5", Left puts the cursor before the 5 and Backspace removes the
        // sign, leaving 15.
        for (const QChar key : QStringLiteral("1") + sign + QStringLiteral("5←⌫"))
            pressKey(current, key);
        QCOMPARE(current->text(), QStringLiteral("15 mA"));
        if (ending.startsWith("another window")) {
            const auto other = anotherWindowActive();
            QVERIFY(other);
            // Losing the activation commits nothing, and the entry still shows what was typed.
            QCOMPARE(stimulation.getCircuit(), 1.5);
            QCOMPARE(current->text(), QStringLiteral("15 mA"));
            if (ending.endsWith("escape on return")) {
                dialog->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
                // The focus comes back to the field with its entry still under way.
                QVERIFY(current->hasFocus());
                pressKey(current, u'⎋');
                QCOMPARE(current->text(), QStringLiteral("1") + sign + QStringLiteral("5 mA"));
                QVERIFY(dialog->isVisible());
            }
            dialog->close();
        } else if (ending == "escape, then leaving the field") {
            pressKey(current, u'⎋');
            QVERIFY(dialog->isVisible());
            QCOMPARE(current->text(), QStringLiteral("1") + sign + QStringLiteral("5 mA"));
            // The Tab moves away from the restored text before the window ends.
            pressKey(current, u'⇥');
            dialog->reject();
        } else if (ending == "escape twice") {
            pressKey(current, u'⎋');
            QVERIFY(dialog->isVisible());
            // The second Escape, on a field no longer being edited, closes the window.
            pressKey(current, u'⎋');
            QVERIFY(!dialog->isVisible());
        } else if (ending == "close button") {
            dialog->reject();
        } else {
            dialog->close();
        }
        dialog.reset();
        // Both the setting in memory and the saved file keep 1.5.
        QCOMPARE(stimulation.getCircuit(), 1.5);
        QVERIFY(readFileBytes(stored).contains("<Circuit>1.5</Circuit>"));
        KestrumController(&device, nullptr, &stimulation).findChild<QPushButton*>("btnElectro_on")->click();
        // The device's record was never cleared, so it holds every text of the test: one grid off,
        // then the on at 1.5 mA with the default 5000 ms.
        QCOMPARE(device.texts(), (QStringList{"grid 0.0 -1", "grid 1.5 5000"}));
    }

    // The wheel turned over a field of the window without the focus changes nothing, with Ctrl
    // held too, and does not give it the focus; once a click gave it the focus, it follows the
    // wheel. Nothing is sent either way.
    void theWheelChangesOnlyTheFieldWithTheFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ctrl");
        for (const bool ctrl : {false, true})
            for (const char* field : {"LightBrightness", "LightSide", "LightDuration", "SoundTone", "SoundSide",
                                      "SoundDuration", "Circuit", "CircuitDuration"})
                QTest::addRow("%s%s", field, ctrl ? ", Ctrl" : "") << field << ctrl;
    }

    void theWheelChangesOnlyTheFieldWithTheFocus()
    {
        QFETCH(QString, field);
        QFETCH(bool, ctrl);
        QTemporaryDir folder;
        MetaKestrumInfo info(folder.filePath("SN-REC.xml"));
        StimulationSettings stimulation(folder.filePath("ManualStimulation.xml"));
        // Each field starts at a value from which one step down is a change, which the check after
        // the click needs.
        stimulation.setLightBrightness(50);
        stimulation.setLightSide(KestrumBaseDevice::Left);
        stimulation.setSoundSide(KestrumBaseDevice::Left);
        stimulation.setCircuit(1.5);
        RecordingDevice device;
        ManualControlDialog dialog(&device, &info, "SN-REC", &stimulation);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* entry = fieldOf(dialog, field);
        QVERIFY(entry);
        // The Title field takes the focus so that the field under the wheel does not have it.
        fieldOf(dialog, "Title")->setFocus();
        const QVariant before = stimulation.getValue(field);
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        turnWheelDown(entry, modifiers);
        QCOMPARE(stimulation.getValue(field), before);
        QVERIFY(!entry->hasFocus());

        // The focus is given as a click gives it.
        entry->setFocus(Qt::MouseFocusReason);
        turnWheelDown(entry, modifiers);
        QVERIFY(stimulation.getValue(field) != before);
        // Changing a setting sends nothing to the apparatus.
        QCOMPARE(device.texts(), QStringList());
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestManualControl, QApplication)
#include "tst_manualcontrol.moc"
