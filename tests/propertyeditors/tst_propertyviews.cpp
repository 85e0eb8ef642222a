/*
 * Tests the editor widgets that PropertyViewFactory builds for one ZTSettings property, with the
 * view class chosen from the property's type and its class-info attributes. EditorSample declares
 * properties with those attributes and SampleSettings adds plain types. viewOf wraps the factory,
 * and settle delivers the queued updates through which a property's change reaches its view. The
 * slots check which view is chosen, the default button, values moving both ways across threads and
 * languages, typed and stepped numbers, the mouse wheel inside a scrolling PropertyListControl,
 * when text is committed, pickers routed through DialogSeam, and translated choices. Slots that
 * install a translator, set the default locale or replace the dialog handler undo that again.
 */
#include "AbstractMetaDescriptor.h"
#include "BasePropertyView.h"
#include "CustomMetaDescription.h"
#include "DialogSeam.h"
#include "DirectJumpSlider.h"
#include "DoubleSpinBoxWithSuggestions.h"
#include "EditableLabel.h"
#include "LanguageContext.h"
#include "PropertyListControl.h"
#include "PropertyViewFactory.h"
#include "SampleSettings.h"
#include "SpecialPropertyView.h"
#include "StyleHelper.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>
#include <thread>

// Properties with the editor attributes the views read.
class EditorSample : public ZTSettings
{
    Q_OBJECT
public:
    // An attribute is read as class info named after the property followed by the attribute, as in
    // CurrentSuffix. The bounded properties give default, minimum, maximum and step. The slider
    // test reads these back as ticks 0 to 150 for Current and steps of 10 for Brightness. Side
    // backs Placement, which gets an enumeration view.
    enum Side { Left, Right, Both };
    Q_ENUM(Side)
    // Named as the program's language choice, so that the translations name the languages.
    enum KestrumLanguage { ru_RU, en_US };
    // Language defaults to ru_RU, so its default button and choice list name that language.
    Q_ENUM(KestrumLanguage)

    ZT_BOUNDED_PROPERTY(double, Current, 2.0, 0.0, 15.0, 0.1)
    Q_CLASSINFO("CurrentSpecialType", "Slider")
    Q_CLASSINFO("CurrentPrecision", "1")
    Q_CLASSINFO("CurrentSuffix", " mA")
    ZT_BOUNDED_PROPERTY(int, Brightness, 100, 0, 100, 10)
    Q_CLASSINFO("BrightnessSpecialType", "Slider")
    ZT_PROPERTY(int, Count, 5)
    Q_CLASSINFO("CountMinimum", "0.9")
    Q_CLASSINFO("CountSuffix", " s")
    ZT_PROPERTY(double, Gain, 1.0)
    Q_CLASSINFO("GainSuggestions", "1, 2.5, x, 10")
    ZT_PROPERTY(QPointF, Span, QPointF(2, 5))
    Q_CLASSINFO("SpanSpecialType", "Range")
    Q_CLASSINFO("SpanMinimum", "0")
    Q_CLASSINFO("SpanMaximum", "10")
    ZT_PROPERTY(Side, Placement, EditorSample::Left)
    ZT_PROPERTY(QString, Mode, "Low")
    Q_CLASSINFO("ModeSpecialType", "StringList")
    ZT_PROPERTY(int, Choice, -1)
    Q_CLASSINFO("ChoiceSpecialType", "EnumStringList")
    ZT_PROPERTY(QString, Notes, "")
    Q_CLASSINFO("NotesSpecialType", "Multiline")
    ZT_PROPERTY(QString, Folder, "")
    Q_CLASSINFO("FolderSpecialType", "PickFolder")
    ZT_PROPERTY(QString, Picture, "")
    Q_CLASSINFO("PictureSpecialType", "PickFile:Image")
    ZT_PROPERTY(QString, Name, "Rat")
    ZT_PROPERTY(QString, Title, "Run")
    Q_CLASSINFO("TitleSpecialType", "Stretch")
    ZT_PROPERTY(QDate, Day, QDate(2024, 1, 2))
    ZT_PROPERTY(QDateTime, Stamp, QDateTime())
    ZT_PROPERTY(int, Locked, 3)
    Q_CLASSINFO("LockedReadOnly", "true")
    ZT_PROPERTY(int, Plain, 3)
    Q_CLASSINFO("PlainNoDefault", "true")
    ZT_PROPERTY(QColor, Shade, QColor(Qt::red))
    Q_CLASSINFO("ShadeSpecialType", "Alpha")
    ZT_PROPERTY(StyleHelper::ColorThemeEnum, Theme, StyleHelper::System)
    ZT_PROPERTY(KestrumLanguage, Language, EditorSample::ru_RU)
    ZT_PROPERTY(bool, Mirrored, false)
    ZT_PROPERTY(QString, Shelter, "Dark side")
    Q_CLASSINFO("ShelterSpecialType", "StringList")

public:
    using ZTSettings::ZTSettings;
};

namespace {
// Shows every text of the contexts it serves in angle brackets, so a test sees what was translated.
class BracketTranslator : public QTranslator
{
public:
    // Reporting non-empty keeps QCoreApplication from passing over this translator, which has no
    // loaded file.
    bool isEmpty() const override { return false; }
    // Only the Generic and Speed contexts are bracketed. A null result elsewhere lets lookup fall
    // through to the source text, so a test sees exactly which texts pass through those two
    // contexts.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        const QByteArray name(context);
        return name == "Generic" || name == "Speed" ? QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText))
                                                    : QString();
    }
};

// A view of one property of the settings object, in a window of its own.
std::unique_ptr<BasePropertyView> viewOf(ZTSettings& settings, const QString& name, int* span = nullptr)
{
    // The factory reports through columns how many grid columns the view takes: 2 for pickers,
    // multiline text and plain text fields, 1 for the others, as the first test's table expects.
    int columns = 0;
    // The view is created without a parent, so the returned pointer owns it, and showing it opens
    // a window of its own.
    std::unique_ptr<BasePropertyView> view(
        PropertyViewFactory::create(settings.metaDescriptor()->propertyByName(name), nullptr, columns));
    if (span)
        *span = columns;
    return view;
}

template <typename Editor>
Editor* editorOf(BasePropertyView& view)
{
    // findChild searches all descendants and returns the first match. Views with two spin boxes
    // are reached through findChildren instead.
    return view.findChild<Editor*>();
}

// Fields of a view the wheel table names beside its spin boxes.
constexpr int itsSlider = -1;
constexpr int itsChoiceList = -2;

QPushButton* defaultButtonOf(BasePropertyView& view)
{
    // The button is found by object name. The result is null when the view has no default button,
    // which the read-only and no-default checks rely on.
    return view.findChild<QPushButton*>(QStringLiteral("propertyDefaultButton"));
}

// Delivers the queued echoes of the changes made so far.
void settle()
{
    // Posted events are delivered first so the queued updates from setValue arrive. processEvents
    // then runs whatever those deliveries set off.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct PickRecorder
{
    QList<DialogSeam::Request> requests;
    QStringList answer;

    PickRecorder()
    {
        // Every dialog request is recorded and answered with the current answer. An empty answer
        // leaves the property as it was, which the picker test checks before it sets one.
        DialogSeam::setHandler([this](const DialogSeam::Request& request) {
            requests.append(request);
            DialogSeam::Answer reply;
            reply.paths = answer;
            return reply;
        });
    }
    // The lambda captures this, so the handler is cleared when the recorder goes away rather than
    // left pointing at it.
    ~PickRecorder() { DialogSeam::setHandler({}); }
};
} // namespace

class TestPropertyViews : public QObject
{
    Q_OBJECT

private slots:
    // sample picks SampleSettings for the property, otherwise EditorSample; span is the column
    // count viewOf reports. A special type wins over the value type: a QString marked StringList
    // gets the enumeration list view and a QPointF marked Range the dual spin box. QSize falls
    // back to the text view.
    void viewIsChosenByTypeAndSpecialKind_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("span");
        QTest::newRow("PickFile") << false << "Picture"
                                  << "SpecialPropertyView" << 2;
        QTest::newRow("PickFolder") << false << "Folder"
                                    << "SpecialPropertyView" << 2;
        QTest::newRow("Multiline") << false << "Notes"
                                   << "MultilinePropertyView" << 2;
        QTest::newRow("Slider") << false << "Current"
                                << "SliderPropertyView" << 1;
        QTest::newRow("EnumStringList") << false << "Choice"
                                        << "EnumStringListPropertyView" << 1;
        QTest::newRow("StringList on a text") << false << "Mode"
                                              << "EnumStringListPropertyView" << 1;
        QTest::newRow("Range") << false << "Span"
                               << "DualDoubleSpinBox" << 1;
        QTest::newRow("enumeration") << false << "Placement"
                                     << "EnumPropertyView" << 1;
        QTest::newRow("QPointF") << true << "Centre"
                                 << "DualDoubleSpinBox" << 1;
        QTest::newRow("QPoint") << true << "Origin"
                                << "DualDoubleSpinBox" << 1;
        QTest::newRow("bool") << true << "Enabled"
                              << "BoolPropertyView" << 1;
        QTest::newRow("int") << true << "Threshold"
                             << "IntPropertyView" << 1;
        QTest::newRow("uint") << true << "Mask"
                              << "IntPropertyView" << 1;
        QTest::newRow("qlonglong") << true << "Counter"
                                   << "IntPropertyView" << 1;
        QTest::newRow("QDate") << false << "Day"
                               << "DatePropertyView" << 1;
        QTest::newRow("QDateTime") << false << "Stamp"
                                   << "DatePropertyView" << 1;
        QTest::newRow("double") << true << "Ratio"
                                << "DoublePropertyView" << 1;
        QTest::newRow("float") << true << "Gain"
                               << "DoublePropertyView" << 1;
        QTest::newRow("QColor") << true << "Tint"
                                << "ColorPropertyView" << 1;
        QTest::newRow("QColor, Alpha") << false << "Shade"
                                       << "ColorPropertyView" << 1;
        QTest::newRow("QStringList") << true << "Names"
                                     << "StringListPropertyView" << 1;
        QTest::newRow("QString") << true << "Label"
                                 << "StringPropertyView" << 2;
        QTest::newRow("QString, Stretch") << false << "Title"
                                          << "StringPropertyView" << 2;
        QTest::newRow("QSize") << true << "FrameSize"
                               << "StringPropertyView" << 2;
    }

    void viewIsChosenByTypeAndSpecialKind()
    {
        QFETCH(bool, sample);
        QFETCH(QString, property);
        QFETCH(QString, view);
        QFETCH(int, span);
        SampleSettings sampleSettings;
        EditorSample editorSettings;
        int columns = 0;
        // The static_cast gives both branches of the conditional one type, ZTSettings&.
        const auto chosen =
            viewOf(sample ? static_cast<ZTSettings&>(sampleSettings) : editorSettings, property, &columns);
        QCOMPARE(chosen->metaObject()->className(), view);
        QCOMPARE(columns, span);
        QVERIFY(chosen->getEditor());
    }

    void defaultButtonMarksValuesOtherThanTheDefault_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("int") << "Count" << QVariant(5) << true;
        QTest::newRow("int, other") << "Count" << QVariant(6) << false;
        QTest::newRow("enumeration") << "Placement" << QVariant::fromValue(EditorSample::Left) << true;
        QTest::newRow("enumeration, other") << "Placement" << QVariant::fromValue(EditorSample::Both) << false;
        QTest::newRow("double within 0.00001") << "Gain" << QVariant(1.000001) << true;
        QTest::newRow("double, other") << "Gain" << QVariant(1.1) << false;
        QTest::newRow("slider, declared 2.0") << "Current" << QVariant(2) << true;
        QTest::newRow("slider, other") << "Current" << QVariant(0.5) << false;
        QTest::newRow("text") << "Title" << QVariant("Run") << true;
        QTest::newRow("text, other") << "Title" << QVariant("Walk") << false;
        QTest::newRow("colour") << "Shade" << QVariant(QColor(Qt::red)) << true;
        QTest::newRow("colour, other") << "Shade" << QVariant(QColor(Qt::blue)) << false;
        QTest::newRow("range") << "Span" << QVariant(QPointF(2, 5)) << true;
        QTest::newRow("range, other") << "Span" << QVariant(QPointF(2, 6)) << false;
    }

    // A checked button marks a value other than the declared default. Gain counts 1.000001 as its
    // default, being within 0.00001 of it, and Current's int 2 equals its declared 2.0.
    void defaultButtonMarksValuesOtherThanTheDefault()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, isDefault);
        EditorSample settings;
        const QVariant declared = settings.getValue(property);
        const auto view = viewOf(settings, property);
        QPushButton* button = defaultButtonOf(*view);
        QVERIFY(button);
        QVERIFY(!button->isChecked());
        // The stored value reaches the button queued, hence settle before it is read. The click
        // restores the default at once, and the button clears after the next settle.
        QVERIFY(settings.setValue(property, value));
        settle();
        QCOMPARE(button->isChecked(), !isDefault);
        button->click();
        QCOMPARE(settings.getValue(property), declared);
        settle();
        QVERIFY(!button->isChecked());
    }

    void noDefaultButtonWhenReadOnlyOrNoDefault()
    {
        EditorSample settings;
        QVERIFY(!defaultButtonOf(*viewOf(settings, "Locked")));
        QVERIFY(!defaultButtonOf(*viewOf(settings, "Plain")));
        SampleSettings sample;
        // The tooltip names the default with the editor's suffix, here Threshold's 20 and ' px'.
        QCOMPARE(defaultButtonOf(*viewOf(sample, "Threshold"))->toolTip(), QStringLiteral("Set default to '20 px'"));
    }

    // The default button names the default as the editor shows that value, never the stored word.
    void defaultButtonNamesTheDefaultAsShown_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("enumeration") << "Theme"
                                     << "System" << QStringLiteral("По выбору системы");
        QTest::newRow("language") << "Language" << QStringLiteral("Русский") << QStringLiteral("Русский");
        QTest::newRow("check box") << "Mirrored"
                                   << "No" << QStringLiteral("Нет");
        QTest::newRow("number with a unit") << "Current"
                                            << "2.0 mA" << QStringLiteral("2,0 мА");
        QTest::newRow("text choice") << "Shelter"
                                     << "Dark side" << QStringLiteral("Тёмная сторона");
    }

    void defaultButtonNamesTheDefaultAsShown()
    {
        QFETCH(QString, property);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        // The language the program starts in on this machine, as it installs it.
        const QString language = LanguageContext::AutoDetectLanguage(QString());
        // The translator is removed by a scope guard because a failing QCOMPARE returns from the
        // slot, which would leave it installed for later tests.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/translations/Kestrum_%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        EditorSample settings;
        // Shelter's choices are set before the view is built, so its list holds Dark side.
        settings.metaDescriptor()->propertyByName("Shelter")->enums = QStringList{"Bright side", "Dark side"};
        const auto view = viewOf(settings, property);
        const QString shown = language == u"ru_RU" ? russian : english;
        // The expected prefix comes through the same installed translator, so the row holds in
        // either language and only the quoted value differs by language.
        QCOMPARE(defaultButtonOf(*view)->toolTip(),
                 QCoreApplication::translate("BasePropertyView", "Set default to") + " '" + shown + "'");
        // Only views whose editor is a combo box or a double spin box also compare the editor's
        // text; the check-box row compares the tooltip alone.
        if (auto* choice = editorOf<QComboBox>(*view))
            QCOMPARE(choice->currentText(), shown);
        if (auto* number = editorOf<QDoubleSpinBox>(*view))
            QCOMPARE(number->text(), shown);
    }

    // A property's change reaches its view queued, from any thread; an edit reaches the property
    // at once and its echo writes nothing back.
    void valuesFlowBothWays()
    {
        SampleSettings settings;
        const auto view = viewOf(settings, "Threshold");
        auto* spinBox = editorOf<QSpinBox>(*view);
        QCOMPARE(spinBox->value(), 20);
        QCOMPARE(spinBox->suffix(), QStringLiteral(" px"));

        // The change reaches the view through the event queue, so right after it the spin box
        // still shows 20, and QTRY_COMPARE waits for the 50.
        settings.setThreshold(50);
        QCOMPARE(spinBox->value(), 20);
        QTRY_COMPARE(spinBox->value(), 50);

        // An edit is stored at once. The echo that follows must not store it again, so after
        // settle exactly one change has been signalled.
        QSignalSpy stores(&settings, &SampleSettings::changedThreshold);
        spinBox->setValue(60);
        QCOMPARE(settings.getThreshold(), 60);
        settle();
        QCOMPARE(stores.count(), 1);
        spinBox->setValue(500);
        // 500 is out of range, and the property ends at 200.
        QCOMPARE(settings.getThreshold(), 200);

        // The setter runs on another thread, which is joined before waiting. The change still
        // reaches the spin box through the queue.
        std::thread([&settings] { settings.setThreshold(77); }).join();
        QTRY_COMPARE(spinBox->value(), 77);
    }

    void numericBoundsStepsAndSuggestions()
    {
        EditorSample settings;
        const auto plain = viewOf(settings, "Plain");
        // Plain declares no bounds, so its spin box spans the whole int range. Count's
        // CountMinimum '0.9' gives a whole-number minimum of 0.
        QCOMPARE(editorOf<QSpinBox>(*plain)->minimum(), INT_MIN);
        QCOMPARE(editorOf<QSpinBox>(*plain)->maximum(), INT_MAX);
        const auto count = viewOf(settings, "Count");
        QCOMPARE(editorOf<QSpinBox>(*count)->minimum(), 0);
        count->up();
        QCOMPARE(settings.getCount(), 5);

        SampleSettings sample;
        const auto offset = viewOf(sample, "Offset");
        offset->up();
        QCOMPARE(sample.getOffset(), 421.0);

        const auto gainView = viewOf(settings, "Gain");
        auto* gain = editorOf<DoubleSpinBoxWithSuggestions>(*gainView);
        // The unreadable 'x' in GainSuggestions is left out. Steps move between suggestions: one
        // step up from 2.6 goes to 10, the next one above. A step down from 1, the lowest, stays
        // at 1. Five steps up from 1 stop at 10, the highest.
        QCOMPARE(gain->getSuggestions(), QList<double>({1, 2.5, 10}));
        gain->setValue(2.6);
        gain->stepBy(1);
        QCOMPARE(settings.getGain(), 10.0);
        gain->setValue(1);
        gain->stepBy(-1);
        QCOMPARE(gain->value(), 1.0);
        gain->stepBy(5);
        QCOMPARE(settings.getGain(), 10.0);
    }

    void pairsStoreTheirType()
    {
        EditorSample settings;
        const auto range = viewOf(settings, "Span");
        const QList<QDoubleSpinBox*> ends = range->findChildren<QDoubleSpinBox*>();
        QCOMPARE(ends.size(), 2);
        // Each end edits one coordinate of the pair, and the upper end keeps its 5.
        ends[0]->setValue(3);
        QCOMPARE(settings.getSpan(), QPointF(3, 5));
        // The lower end passing the upper one takes it along.
        ends[0]->setValue(7);
        QCOMPARE(settings.getSpan(), QPointF(7, 7));
        QCOMPARE(ends[1]->value(), 7.0);

        SampleSettings sample;
        const auto origin = viewOf(sample, "Origin");
        // Origin is a QPoint, so 10.7 is stored as 10, not 11, and y keeps its 20. Centre stays a
        // QPointF with its fraction.
        origin->findChildren<QDoubleSpinBox*>().at(0)->setValue(10.7);
        QCOMPARE(sample.getOrigin(), QPoint(10, 20));
        const auto centre = viewOf(sample, "Centre");
        centre->findChildren<QDoubleSpinBox*>().at(1)->setValue(3.5);
        QCOMPARE(sample.getCentre(), QPointF(1.5, 3.5));
    }

    // A number typed with either decimal sign, in either language, is the number meant, never
    // ten times it. What a field cannot read as its number (a whole number with a decimal sign,
    // a number beyond the range) gives the value before back. Nothing is stored before the
    // entry is finished, with Enter or by leaving the field: swapping the sign of "1,5" passes
    // through "15", the grid current's maximum. Escape gives the entry up: the field shows the
    // value before again, and leaving it then stores nothing. A step is stored at once, as the
    // number shown. Once taken, the number shows in the language.
    void typedNumbersAreTakenAsMeant_data()
    {
        // Keys are written as symbols: ← moves left, ⌫ deletes, ⎋ is Escape, ⇥ Tab, ↑ a step up
        // and ⇟ a page down. stored is the value the property must end with.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // Every row runs in both languages, and the rows in the inner loop run once with each
        // decimal sign.
        for (const QString language : {"en_US", "ru_RU"}) {
            const auto row = [&language](const char* field, const char* property, int box, const QString& typed,
                                         double stored) {
                QTest::addRow("%s %s %s", qPrintable(language), field, qPrintable(typed))
                    << language << property << box << typed << stored;
            };
            for (const QChar sign : {u'.', u','}) {
                // typed swaps each dot for this pass's sign, so '0.5' is typed as '0,5' in the
                // second pass.
                const auto typed = [sign](QString text) { return text.replace(u'.', sign); };
                row("slider", "Current", 0, typed("0.5"), 0.5);
                row("slider", "Current", 0, typed("1.5"), 1.5);
                row("slider", "Current", 0, typed("10.5"), 10.5);
                // Current shows one decimal (CurrentPrecision), so 0.55 is taken as 0.5.
                row("slider, too many decimals", "Current", 0, typed("0.55"), 0.5);
                const QChar other = sign == u'.' ? u',' : u'.';
                // With '.' as the sign this types '1,5', moves left past the 5, deletes the ','
                // and types '.', giving 1.5 before Tab.
                row("slider, sign swapped", "Current", 0, QString(u'1') + other + QStringLiteral("5←⌫") + sign + u'⇥',
                    1.5);
                // "1.5" with its sign deleted reads 15: Escape gives it up, and leaving takes nothing.
                row("slider, edit given up", "Current", 0, typed("1.5") + QStringLiteral("←⌫⎋⇥"), 2);
                row("spin box with suggestions", "Gain", 0, typed("0.5"), 0.5);
                row("range lower end", "Span", 0, typed("1.5"), 1.5);
                row("range upper end", "Span", 1, typed("7.5"), 7.5);
                // No whole number: the value before stays.
                row("whole number", "Count", 0, typed("1.5"), 5);
                row("whole number", "Count", 0, typed("1.000"), 5);
                // Brightness is a whole-number slider, so 5.5 leaves it at its 100.
                row("whole-number slider", "Brightness", 0, typed("5.5"), 100);
            }
            // 16 is above Current's maximum of 15, so the default 2 stays.
            row("slider, beyond the range", "Current", 0, "16", 2);
            // Three steps of 0.1 from 0.5 must give exactly 0.8, which the 17-digit comparison
            // below checks.
            row("slider, stepped", "Current", 0, "0.5↑↑↑", 0.8);
            // Ten steps at once, from what the field shows.
            row("slider, a page down", "Current", 0, "1.5←⌫⇟", 14);
            // A step up from 2.6 goes to the next suggestion, 10.
            row("spin box with suggestions, stepped", "Gain", 0, "2.6↑", 10);
            row("spin box, not a number", "Gain", 0, "x", 1);
            // The separator is refused; the digits are the number meant.
            row("whole number, digit groups", "Count", 0, "1 000", 1000);
            // Escape drops the typed 15 and Tab then stores nothing, so Count keeps 5. Likewise
            // Gain keeps 1, and Span's upper end keeps 5.
            row("whole number, edit given up", "Count", 0, "15⎋⇥", 5);
            row("spin box with suggestions, edit given up", "Gain", 0, "15⎋", 1);
            row("range upper end, edit given up", "Span", 1, "9⎋⇥", 5);
        }
    }

    void typedNumbersAreTakenAsMeant()
    {
        QFETCH(QString, language);
        QFETCH(QString, property);
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        // The default locale sets the language in which the spin boxes read and show numbers. The
        // guard restores the system locale even when a comparison returns early.
        QLocale::setDefault(QLocale(language));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        EditorSample settings;
        const auto view = viewOf(settings, property);
        view->show();
        // box indexes the view's spin boxes; only Span has two.
        auto* spinBox = view->findChildren<QAbstractSpinBox*>().at(box);
        spinBox->setFocus();
        // Selecting everything makes the first typed key replace the value shown.
        spinBox->selectAll();
        const QVariant before = settings.getValue(property);
        bool taken = false;
        // Until a key that finishes the entry has been pressed, no keystroke may change the
        // property.
        for (const QChar key : typed) {
            pressKey(spinBox, key);
            settle();
            taken = taken || takesTheNumber(key);
            if (!taken)
                QCOMPARE(settings.getValue(property), before);
        }
        // prefix and suffix are read as properties because QAbstractSpinBox itself declares
        // neither, and a QSpinBox has no prefix or suffix here that the property read would miss.
        const auto shown = [&](const QString& number) {
            const QString suffix = spinBox->property("suffix").toString();
            return spinBox->property("prefix").toString() + number + suffix;
        };
        // When the typed text, with either sign, reads as the stored number, the field still shows
        // it exactly as typed. In English '0,5' stays '0,5 mA' until it is reformatted.
        if (QString(typed).replace(u',', u'.').toDouble() == stored)
            QCOMPARE(spinBox->text(), shown(typed));
        // Rows that end without a key that takes the number are finished with Return here.
        if (!taken)
            QTest::keyClick(spinBox, Qt::Key_Return);
        const QVariant value = settings.getValue(property);
        const QPointF pair = value.toPointF();
        // Exactly: 0.7999999999999999 would pass a fuzzy comparison with 0.8.
        const double number = property != "Span" ? value.toDouble() : box == 0 ? pair.x() : pair.y();
        QCOMPARE(QString::number(number, 'g', 17), QString::number(stored, 'g', 17));
        // A QSpinBox has no decimals property, so whole numbers are formatted with 0 decimals.
        const int decimals = spinBox->property("decimals").isValid() ? spinBox->property("decimals").toInt() : 0;
        QLocale inLanguage(language);
        // Group separators are left out, so 1000 is compared as the field shows it.
        inLanguage.setNumberOptions(QLocale::OmitGroupSeparator);
        // Once taken, the number is shown in the language with the field's decimals: 1.5 in
        // Russian shows as '1,5 mA'.
        QCOMPARE(spinBox->text(), shown(inLanguage.toString(stored, 'f', decimals)));
        // A second Return must store nothing new.
        QTest::keyClick(spinBox, Qt::Key_Return);
        QCOMPARE(settings.getValue(property), value);
    }

    // A grid current is set in steps of its declared 0.1 mA, with the spin box or the slider.
    void sliderWorksInStepsOfAFractionalStep()
    {
        EditorSample settings;
        const auto view = viewOf(settings, "Current");
        view->show();
        auto* slider = editorOf<DirectJumpSlider>(*view);
        auto* spinBox = editorOf<QDoubleSpinBox>(*view);
        // Current's 0 to 15 mA in steps of 0.1 becomes ticks 0 to 150, and its default 2.0 becomes
        // tick 20.
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 150);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(spinBox->decimals(), 1);
        QCOMPARE(spinBox->suffix(), QStringLiteral(" mA"));
        spinBox->setValue(0.5);
        QCOMPARE(settings.getCurrent(), 0.5);
        settle();
        // 0.5 mA is tick 5. One Right key adds one tick, 0.1 mA, and Up on the spin box adds
        // another.
        QCOMPARE(slider->value(), 5);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(settings.getCurrent(), 0.6);
        QTest::keyClick(spinBox, Qt::Key_Up);
        QCOMPARE(settings.getCurrent(), 0.7);

        const auto brightness = viewOf(settings, "Brightness");
        auto* whole = editorOf<DirectJumpSlider>(*brightness);
        // Brightness steps by 10, so its ticks are its own values, 0 to 100, and Left takes 10
        // off.
        QCOMPARE(whole->maximum(), 100);
        QTest::keyClick(whole, Qt::Key_Left);
        QCOMPARE(settings.getBrightness(), 90);
    }

    void sliderJumpsToTheClickAndIgnoresTheWheel()
    {
        DirectJumpSlider slider;
        slider.setRange(0, 100);
        slider.resize(200, 20);
        slider.show();
        QStringList events;
        connect(&slider, &QSlider::valueChanged, this,
                [&](int value) { events << QStringLiteral("value %1").arg(value); });
        connect(&slider, &DirectJumpSlider::sliderJump, this,
                [&](int value) { events << QStringLiteral("jump %1").arg(value); });
        connect(&slider, &QSlider::sliderReleased, this, [&] { events << QStringLiteral("released"); });
        // The press is at x = 100 on a 200-pixel slider over 0 to 100, so the value jumps to 50.
        // The value change comes before sliderJump, and sliderReleased is seen although only a
        // press was sent.
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        QCOMPARE(events, QStringList({"value 50", "jump 50", "released"}));

        // One notch (120) downward. Accepted means the slider took the event. Once the wheel is
        // disabled the event stays unaccepted, so Qt passes it to the parent, and the value stays
        // 50.
        QWheelEvent wheel(QPointF(100, 10), slider.mapToGlobal(QPointF(100, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        QVERIFY(wheel.isAccepted());
        slider.disableMouseWheel(true);
        QApplication::sendEvent(&slider, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(slider.value(), 50);
    }

    // A field follows the wheel only while the experimenter works in it. Over a field without
    // the focus the wheel, with Ctrl held too, scrolls the settings, leaves the value as it was
    // and never gives the field the focus; nor does a focus the program gives or Qt hands on let
    // it in. Once Tab or a click gave it the focus, a number field steps (ten steps with Ctrl) and
    // a choice list moves to the next choice; a slider never moves on the wheel.
    void theWheelScrollsPastAFieldWithoutTheFocus_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("box"); // which spin box of the view, or one of the two below
        QTest::addColumn<bool>("ctrl");
        for (const bool ctrl : {false, true}) {
            const auto row = [ctrl](const char* field, const char* property, int box) {
                QTest::addRow("%s%s", field, ctrl ? ", Ctrl" : "") << property << box << ctrl;
            };
            row("slider's number", "Current", 0);
            row("slider", "Current", itsSlider);
            row("whole number", "Count", 0);
            row("spin box with suggestions", "Gain", 0);
            row("range lower end", "Span", 0);
            row("range upper end", "Span", 1);
            // As a paradigm's side, and as the Settings page's language.
            row("side choice", "Placement", itsChoiceList);
            row("language choice", "Language", itsChoiceList);
            row("choice from a list", "Choice", itsChoiceList);
        }
    }

    void theWheelScrollsPastAFieldWithoutTheFocus()
    {
        QFETCH(QString, property);
        QFETCH(int, box);
        QFETCH(bool, ctrl);
        EditorSample settings;
        // Gain starts on a suggestion and Choice on its first entry, so a step has somewhere to
        // go.
        settings.setGain(2.5);
        settings.metaDescriptor()->propertyByName("Choice")->enums = QStringList{"A", "B", "C"};
        settings.setChoice(0);
        PropertyListControl list(&settings, QString(), PropertyListControl::ViewAll);
        // At 150 pixels high the list cannot show every row, so its scroll area has room to
        // scroll, which is checked.
        list.resize(400, 150);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QScrollBar* scroll = list.findChild<QScrollArea*>()->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        BasePropertyView* view = list.getWidgetInfo(property).view;
        // box picks the slider, the choice list, or a spin box by its index.
        QWidget* field = box == itsSlider       ? static_cast<QWidget*>(editorOf<QSlider>(*view))
                         : box == itsChoiceList ? view->getEditor()
                                                : view->findChildren<QAbstractSpinBox*>().at(box);
        // Another field takes the focus first, so the wheel meets this field without the focus.
        list.getWidgetInfo("Name").view->getEditor()->setFocus();
        const QVariant before = settings.getValue(property);
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        turnWheelDown(field, modifiers);
        settle();
        QVERIFY(scroll->value() > 0);
        QVERIFY(!field->hasFocus());
        QCOMPARE(settings.getValue(property), before);

        // Nor does a focus the program gave it, as a list focuses its first field.
        field->setFocus(Qt::OtherFocusReason);
        scroll->setValue(0);
        turnWheelDown(field, modifiers);
        settle();
        QVERIFY(scroll->value() > 0);
        QCOMPARE(settings.getValue(property), before);

        // Nor one that Qt hands on as it would from a row hidden under the focus.
        QWidget* previous = field->previousInFocusChain();
        // Walk back along the focus chain to a visible widget that Tab can reach and that has no
        // focus proxy. Hiding it while it holds the focus makes Qt pass the focus on, which lands
        // on the field.
        while (previous != field
               && (!(previous->focusPolicy() & Qt::TabFocus) || !previous->isVisible() || previous->focusProxy()))
            previous = previous->previousInFocusChain();
        QVERIFY(previous != field);
        previous->setFocus(Qt::MouseFocusReason);
        previous->hide();
        QVERIFY(field->hasFocus());
        scroll->setValue(0);
        turnWheelDown(field, modifiers);
        settle();
        QVERIFY(scroll->value() > 0);
        QCOMPARE(settings.getValue(property), before);
        previous->show();

        // Tab from the field before it chooses it.
        const bool stepped = box != itsSlider;
        previous->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(previous, Qt::Key_Tab);
        QVERIFY(field->hasFocus());
        scroll->setValue(0);
        turnWheelDown(field, modifiers);
        settle();
        QCOMPARE(scroll->value() > 0, !stepped);
        QCOMPARE(settings.getValue(property) != before, stepped);
        // The value before is restored so that the click part starts from it.
        settings.setValue(property, before);
        settle();

        // So does a click into it; a choice list's click opens the list, closed again here.
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            QVERIFY(activeAgain(&list));
        }
        settle();
        // A click on a slider jumps it to the clicked place, as the jump test shows, so the wheel
        // is compared against the value after the click.
        const QVariant clicked = settings.getValue(property);
        scroll->setValue(0);
        turnWheelDown(field, modifiers);
        settle();
        QCOMPARE(scroll->value() > 0, !stepped);
        QCOMPARE(settings.getValue(property) != clicked, stepped);
    }

    // Text is stored whole when editing finishes, and the echo of what was stored never sets the
    // editor back while the user types on. Escape gives an entry up and shows the text stored;
    // another window coming up finishes nothing, and the entry waits as typed: on return, Escape
    // gives it up, and Tab or a click into another field stores it as Enter does. A window that
    // closes gives it up too.
    void textViewsCommitWhenEditingFinishes_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("byTab"); // leaves the field by Tab, or else by a click into another
        for (const bool byTab : {true, false}) {
            const char* leaving = byTab ? "Tab" : "a click";
            QTest::addRow("auto-sizing line, %s", leaving) << "Name" << byTab;
            QTest::addRow("stretching line, %s", leaving) << "Title" << byTab;
            QTest::addRow("folder path, %s", leaving) << "Folder" << byTab;
        }
    }

    void textViewsCommitWhenEditingFinishes()
    {
        QFETCH(QString, property);
        QFETCH(bool, byTab);
        EditorSample settings;
        const QString before = settings.getValue(property).toString();
        QWidget window;
        // The view is released into the layout, which makes the window its parent and owner.
        auto* view = viewOf(settings, property).release();
        auto* other = new QLineEdit;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        auto* edit = qobject_cast<QLineEdit*>(view->getEditor());
        QVERIFY(edit);
        // Typing stores nothing until Return, which stores the whole text.
        QTest::keyClicks(edit, "ab");
        settle();
        QCOMPARE(settings.getValue(property).toString(), before);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(settings.getValue(property).toString(), before + "ab");
        // After 'c', settle delivers the echo of the stored 'ab', yet the editor keeps 'abc'.
        // Escape then brings back the stored text.
        QTest::keyClicks(edit, "c");
        settle();
        QCOMPARE(edit->text(), before + "abc");
        QCOMPARE(settings.getValue(property).toString(), before + "ab");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), before + "ab");

        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Each call clicks into the field, types at its end and checks that nothing was stored
        // while another window is active. Back in the test window, the typed text is still there,
        // unchanged.
        const auto typedOverAnotherWindow = [&](const char* text) {
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, text);
            {
                // The block limits the other window's lifetime to the check.
                const auto another = anotherWindowActive();
                QVERIFY(another);
                settle();
                QCOMPARE(settings.getValue(property).toString(), before + "ab");
            }
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QCOMPARE(edit->text(), before + "ab" + text);
        };
        typedOverAnotherWindow("d");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), before + "ab");
        typedOverAnotherWindow("f");
        // Tab and a click into the other line edit each finish the entry as Return does.
        if (byTab)
            QTest::keyClick(edit, Qt::Key_Tab);
        else
            QTest::mouseClick(other, Qt::LeftButton);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(settings.getValue(property).toString(), before + "abf");
        QCOMPARE(edit->text(), before + "abf");
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "e");
        // Closing the window gives up the typed 'e' rather than storing it.
        window.close();
        settle();
        QCOMPARE(settings.getValue(property).toString(), before + "abf");
        QCOMPARE(edit->text(), before + "abf");

        // A change made in the settings reaches the editor queued.
        settings.setValue(property, "other");
        QTRY_COMPARE(edit->text(), QStringLiteral("other"));
        // The auto-sizing line widens with its text and narrows again.
        if (qobject_cast<EditableLabel*>(edit)) {
            // Forty characters make the line wide. With one character the maximum shrinks and
            // equals the minimum, so the width fits the text.
            edit->setText(QString(40, u'w'));
            const int wide = edit->maximumWidth();
            edit->setText("w");
            QVERIFY(edit->maximumWidth() < wide);
            QCOMPARE(edit->maximumWidth(), edit->minimumWidth());
        }
    }

    void multilineTextCommitsWhenLeft()
    {
        EditorSample settings;
        const auto view = viewOf(settings, "Notes");
        auto* edit = editorOf<QPlainTextEdit>(*view);
        QTest::keyClicks(edit, "one");
        settle();
        QCOMPARE(settings.getNotes(), QString());
        // A FocusOut event sent straight to the editor is enough to commit, with no other widget
        // taking the focus.
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(edit, &leave);
        QCOMPARE(settings.getNotes(), QStringLiteral("one"));
        settings.setNotes("two\nlines");
        QTRY_COMPARE(edit->toPlainText(), QStringLiteral("two\nlines"));
    }

    void pickersGoThroughTheDialogSeam()
    {
        QTemporaryDir folder;
        EditorSample settings;
        settings.setFolder(folder.path());
        settings.setPicture(folder.filePath("missing.png"));
        // The recorder takes over the dialogs for this test and gives them back when it goes out
        // of scope.
        PickRecorder picker;
        const auto folderView = viewOf(settings, "Folder");
        // The answer is still empty, so the folder stays as set.
        folderView->findChild<QPushButton*>("propertyPickerButton")->click();
        QCOMPARE(settings.getFolder(), folder.path());
        picker.answer = QStringList{"/data/runs"};
        folderView->findChild<QPushButton*>("propertyPickerButton")->click();
        QCOMPARE(settings.getFolder(), QStringLiteral("/data/runs"));
        QCOMPARE(qobject_cast<QLineEdit*>(folderView->getEditor())->text(), QStringLiteral("/data/runs"));

        const auto fileView = viewOf(settings, "Picture");
        fileView->findChild<QPushButton*>("propertyPickerButton")->click();
        // Three requests: two folder picks, then one file pick. The first starts in the current
        // folder with the title Open, and the file pick's filter is built from the Image argument.
        QCOMPARE(picker.requests.size(), 3);
        QCOMPARE(picker.requests[0].kind, DialogSeam::Kind::Folder);
        QCOMPARE(picker.requests[0].folder, folder.path());
        QCOMPARE(picker.requests[0].title, QStringLiteral("Open"));
        QCOMPARE(picker.requests[2].kind, DialogSeam::Kind::OpenFile);
        QCOMPARE(picker.requests[2].folder, QString());
        QCOMPARE(picker.requests[2].filter, QStringLiteral("Image (*.jpg *.png *.jpeg *.bmp)"));
        // The recorder still answers /data/runs, which the file view stores as the picture.
        QCOMPARE(settings.getPicture(), QStringLiteral("/data/runs"));
    }

    void fileFilterFollowsTheArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("filter");
        QTest::newRow("video") << "Video"
                               << "Video (*.avi *.mpg *.mpeg *.mp4 *.mov *.mkv *.webm)";
        // With no argument, and with *.*, the filter is the any-file one. A ';'-separated pattern
        // list becomes space-separated inside parentheses with no name in front.
        QTest::newRow("none") << ""
                              << "Любой файл (*.*)";
        QTest::newRow("any") << "*.*"
                             << "Любой файл (*.*)";
        QTest::newRow("pattern list") << "*.png;*.jpg"
                                      << "(*.png *.jpg)";
    }

    void fileFilterFollowsTheArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, filter);
        CustomMetaDescription description;
        description.specialType = "PickFile:" + argument;
        description.pickOption = "PickFile";
        description.pickExtensions = argument;
        // SpecialPropertyView is built straight from a description, with no settings object.
        QCOMPARE(SpecialPropertyView(&description).fileFilter(), filter);
    }

    // The stored choice does not depend on the language the choices are shown in.
    void choicesShowTranslatedAndStoreTheirKey()
    {
        BracketTranslator translator;
        QCoreApplication::installTranslator(&translator);
        EditorSample settings;
        // The choices are set before the views are built.
        settings.metaDescriptor()->propertyByName("Mode")->enums = QStringList{"Low", "High"};
        settings.metaDescriptor()->propertyByName("Choice")->enums = QStringList{"A", "B", "C"};
        const auto modeView = viewOf(settings, "Mode");
        auto* mode = editorOf<QComboBox>(*modeView);
        // Items show through the translator, while the property keeps the untranslated key, High.
        QCOMPARE(mode->itemText(1), QStringLiteral("<High>"));
        QCOMPARE(mode->currentIndex(), 0);
        mode->setCurrentIndex(1);
        QCOMPARE(settings.getMode(), QStringLiteral("High"));
        settings.setMode("Unknown");
        // A stored text that matches no choice leaves the list with no current entry.
        QTRY_COMPARE(mode->currentIndex(), -1);

        const auto choiceView = viewOf(settings, "Choice");
        auto* choice = editorOf<QComboBox>(*choiceView);
        // Choice starts at -1, which selects nothing. An index past the three choices, 3, also
        // leaves nothing selected.
        QCOMPARE(choice->currentIndex(), -1);
        settings.setChoice(2);
        QTRY_COMPARE(choice->currentIndex(), 2);
        settings.setChoice(3);
        QTRY_COMPARE(choice->currentIndex(), -1);
        choice->setCurrentIndex(1);
        QCOMPARE(settings.getChoice(), 1);

        SampleSettings sample;
        const auto paceView = viewOf(sample, "Pace");
        auto* pace = editorOf<QComboBox>(*paceView);
        // Pace's enumeration names go through the translator as well, and the stored value is the
        // enumerator, Adaptive at index 2.
        QCOMPARE(pace->itemText(0), QStringLiteral("<Slow>"));
        QCOMPARE(pace->currentIndex(), 1);
        pace->setCurrentIndex(2);
        QCOMPARE(sample.getPace(), SampleSettings::Adaptive);
        // Suffixes go through the translator too: Count's ' s' shows as ' <s>'.
        QCOMPARE(editorOf<QSpinBox>(*viewOf(settings, "Count"))->suffix(), QStringLiteral(" <s>"));
        QCoreApplication::removeTranslator(&translator);
    }

    void otherViewsEditTheirTypes()
    {
        SampleSettings sample;
        const auto enabled = viewOf(sample, "Enabled");
        // Enabled starts true, so one click stores false.
        editorOf<QCheckBox>(*enabled)->click();
        QCOMPARE(sample.getEnabled(), false);

        EditorSample settings;
        const auto shade = viewOf(settings, "Shade");
        // An opaque colour shows as #RRGGBB. With alpha the label shows #AARRGGBB: 100 is 0x64, in
        // front of 0080FF.
        QCOMPARE(editorOf<QLabel>(*shade)->text(), QStringLiteral("#FF0000"));
        // The button opens a QColorDialog as a child of the view, with the alpha channel offered
        // because of the Alpha special type.
        qobject_cast<QPushButton*>(shade->getEditor())->click();
        auto* dialog = shade->findChild<QColorDialog*>();
        QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
        dialog->setCurrentColor(QColor(0, 128, 255, 100));
        dialog->accept();
        QCOMPARE(settings.getShade(), QColor(0, 128, 255, 100));
        QCOMPARE(editorOf<QLabel>(*shade)->text(), QStringLiteral("#640080FF"));

        const auto day = viewOf(settings, "Day");
        QCOMPARE(editorOf<QDateEdit>(*day)->date(), QDate(2024, 1, 2));
        editorOf<QDateEdit>(*day)->setDate(QDate(2025, 3, 4));
        QCOMPARE(settings.getDay(), QDate(2025, 3, 4));
        const auto stamp = viewOf(settings, "Stamp");
        // A QDateTime property gets the same date editor, and a new date changes only its date
        // part.
        editorOf<QDateEdit>(*stamp)->setDate(QDate(2025, 3, 4));
        QCOMPARE(settings.getStamp().date(), QDate(2025, 3, 4));
    }

    void stringListEditsItsItems()
    {
        SampleSettings settings;
        const auto view = viewOf(settings, "Names");
        const auto buttons = [&view](const QString& text) {
            QList<QPushButton*> found;
            for (QPushButton* button : view->findChildren<QPushButton*>())
                if (button->text() == text)
                    found << button;
            return found;
        };
        // Each row has its own ↑ and ↓ buttons, two of each for the two names. The first row
        // cannot move up and the last cannot move down.
        QCOMPARE(buttons(QStringLiteral("\u2191")).size(), 2);
        QVERIFY(!buttons(QStringLiteral("\u2191"))[0]->isEnabled());
        QVERIFY(!buttons(QStringLiteral("\u2193"))[1]->isEnabled());
        // Moving the first name down swaps the two. + then adds an empty name at the end.
        buttons(QStringLiteral("\u2193"))[0]->click();
        QCOMPARE(settings.getNames(), QStringList({"beta", "alpha"}));
        settle();
        buttons("+")[0]->click();
        QCOMPARE(settings.getNames(), QStringList({"beta", "alpha", ""}));
        settle();
        // The new name is committed by editingFinished, which is emitted here rather than produced
        // by typing.
        auto* last = view->findChildren<QLineEdit*>().constLast();
        last->setText("gamma");
        emit last->editingFinished();
        settle();
        buttons(QStringLiteral("\u0425"))[0]->click();
        QCOMPARE(settings.getNames(), QStringList({"alpha", "gamma"}));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestPropertyViews)
#include "tst_propertyviews.moc"
