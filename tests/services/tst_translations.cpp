/*
 * Checks that the program's texts read fully in English and Russian. One test extracts every
 * marked text from the sources with the update script and looks each one up in both compiled
 * translation files. Two scan the translation sources, for a Russian unit glued to its number and
 * for a second wording of the background. Another switches language at run time and checks Qt's
 * own button and menu texts and the program's message boxes through TranslationCoverage; the last
 * tries the settings check on a sample object.
 */
#include "AppHelper.h"
#include "LanguageContext.h"
#include "PlainChild.h"
#include "SampleSettings.h"
#include "TranslationCoverage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {
// One message of a translation source, with the name of the context it sits in.
struct Message
{
    QByteArray context;
    QByteArray source;
    // Filled from the message's comment element, which the lookup passes as disambiguation.
    QByteArray disambiguation;
    // Set from numerus="yes"; such messages are looked up with a count of 1.
    bool numerus = false;
    QString translation;
};

// Reads a translation source in document order; a file that cannot be opened gives an empty list.
QList<Message> readMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QByteArray context;
    QXmlStreamReader xml(&file);
    // readNextStartElement also stops, returning false, at end elements, so the loop carries on
    // until the end of the document, and the check below skips whatever is not a start element.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        // A name element sets the context for the messages after it.
        if (xml.name() == QStringLiteral("name"))
            context = xml.readElementText().toUtf8();
        else if (xml.name() == QStringLiteral("message"))
            messages.append({context, {}, {}, xml.attributes().value("numerus") == QStringLiteral("yes")});
        else if (xml.name() == QStringLiteral("source"))
            messages.last().source = xml.readElementText().toUtf8();
        else if (xml.name() == QStringLiteral("comment"))
            messages.last().disambiguation = xml.readElementText().toUtf8();
        else if (xml.name() == QStringLiteral("translation"))
            messages.last().translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return messages;
}

// A widget the program shows, built the way the program builds it, with the texts in it that
// are data rather than wording.
struct ShownWidget
{
    // Shared so that the copies a list makes hold one widget, deleted with the last copy.
    std::shared_ptr<QWidget> widget;
    // The title and text given to the dialog, which the coverage check is told are not wording to
    // translate.
    QStringList dataTexts;
};

ShownWidget messageBoxOf(const std::function<void()>& ask)
{
    DialogSeam::Request request;
    // The handler records the request the helper makes and returns a default-constructed Answer.
    DialogSeam::setHandler([&](const DialogSeam::Request& asked) {
        request = asked;
        return DialogSeam::Answer();
    });
    ask();
    // The handler holds a reference to the local request, so it is removed before the function
    // returns.
    DialogSeam::setHandler({});
    return {std::shared_ptr<QWidget>(DialogSeam::buildMessageBox(request)), {request.title, request.text}};
}

// Every widget whose texts must read fully in each language. Widgets of later parts of the
// program are checked the same way, in their own folder's tests, with TranslationCoverage.
QList<ShownWidget> shownWidgets()
{
    QList<ShownWidget> widgets;
    widgets << messageBoxOf([] { AppHelper::confirmDialog("Title", "Question"); });
    widgets << messageBoxOf([] { AppHelper::confirmDialogWithCancel("Title", "Question"); });
    widgets << messageBoxOf([] { AppHelper::warningMessage("Warning"); });
    return widgets;
}
} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextOfTheSourcesIsTranslatedBothWays()
    {
        QTemporaryDir folder;
        const QString extracted = folder.filePath("sources.ts");
        // Runs the update script only to extract, into a temporary file, with the lupdate tool
        // passed in the environment and two minutes to finish.
        const ChildResult lupdate = runPlainChild(KESTRUM_SOURCE_DIR "/scripts/update-translations.sh",
                                                  {"--extract", extracted}, {{"LUPDATE", KESTRUM_LUPDATE}}, 120000);
        QVERIFY(lupdate.finished);
        QVERIFY2(lupdate.exitCode == 0, lupdate.errorOutput.constData());

        const QList<Message> messages = readMessages(extracted);
        // An extraction that found nothing would pass the loop below, so one known text must be
        // present.
        QVERIFY(std::any_of(messages.cbegin(), messages.cend(), [](const Message& message) {
            return message.context == "Generic" && message.source == "Cancel";
        }));
        QStringList missing;
        for (const QString& language : {"en_US", "ru_RU"}) {
            QTranslator file;
            QVERIFY(file.load(":/translations/Kestrum_" + language + ".qm"));
            for (const Message& message : messages)
                if (file.translate(message.context, message.source, message.disambiguation, message.numerus ? 1 : -1)
                        .isEmpty())
                    missing << QStringLiteral("%1: %2 / \"%3\"")
                                   .arg(language, QString::fromUtf8(message.context),
                                        QString::fromUtf8(message.source));
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable("Run scripts/update-translations.sh and translate:\n" + missing.join('\n')));
    }

    // A Russian unit stands one blank after its number ("300 мс"); the units of the settings
    // editors are checked with the settings texts.
    void russianUnitsStandApartFromTheirNumbers()
    {
        // A digit or %n right before a unit; the lookahead skips a unit that only begins a longer
        // word, and the Unicode option lets \w see Cyrillic letters.
        static const QRegularExpression unspaced(QStringLiteral("(\\d|%n)(мс|с|мин|ч|мА|Гц|кГц|пикс|кадр)(?!\\w)"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        QStringList problems;
        const QList<Message> messages = readMessages(KESTRUM_SOURCE_DIR "/resources/translations/Kestrum_ru_RU.ts");
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages)
            if (message.translation.contains(unspaced))
                problems << message.translation;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // Checks of the pattern itself: both glued forms match, the spaced ones do not.
        QVERIFY(QStringLiteral("через 300мс").contains(unspaced) && QStringLiteral("%1с").contains(unspaced));
        QVERIFY(!QStringLiteral("через 300 мс, 5 секунд").contains(unspaced));
    }

    // One action, one word: wherever a text of a language speaks of the background, it is
    // initialised, not calibrated (nor, in English, "initialized").
    void theBackgroundIsNamedInOneWordingPerLanguage()
    {
        const auto option = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
        // Case-insensitive, with a word boundary only before, so "Backgrounds" or "фона" also
        // count.
        const QRegularExpression background(QStringLiteral("\\b(background|фон)"), option);
        // The other wording per language: calibration in both, and the z spelling of initialise in
        // English.
        const QMap<QString, QRegularExpression> otherWording{
            {"en_US", QRegularExpression(QStringLiteral("calibrat|initializ"), option)},
            {"ru_RU", QRegularExpression(QStringLiteral("калибр"), option)}};
        const auto problemsOf = [&](const QString& language, const QStringList& texts) {
            QStringList problems;
            for (const QString& text : texts)
                if (text.contains(background) && text.contains(otherWording.value(language)))
                    problems << language + ": " + text;
            return problems;
        };
        QStringList problems;
        for (auto it = otherWording.cbegin(); it != otherWording.cend(); ++it) {
            QStringList texts;
            for (const Message& message :
                 readMessages(KESTRUM_SOURCE_DIR "/resources/translations/Kestrum_" + it.key() + ".ts"))
                texts << message.translation;
            // More than 100 texts shows that a full file was read, not an empty or wrong one.
            QVERIFY(texts.size() > 100);
            problems << problemsOf(it.key(), texts);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // Of these, "Calibrate background" and "Background calibration" are flagged; "Initialise
        // the background" uses the kept spelling and the last names no other wording.
        QCOMPARE(problemsOf("en_US", {"Calibrate background", "Background calibration", "Initialise the background",
                                      "Brighter than the background"})
                     .size(),
                 2);
        // Only "Калибровка фона" is flagged; "Калибровать" does not speak of the background.
        QCOMPARE(problemsOf("ru_RU", {"Калибровка фона", "Инициализируйте фон", "Калибровать"}).size(), 1);
    }

    void shownTextsReadFullyInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("copy");
        QTest::newRow("English") << "en_US"
                                 << "Cancel"
                                 << "&Copy";
        QTest::newRow("Russian") << "ru_RU"
                                 << "Отмена"
                                 << "&Копировать";
        // Qt's Russian texts go with the Russian language.
        QTest::newRow("English after Russian") << "en_US"
                                               << "Cancel"
                                               << "&Copy";
    }

    // Also the texts Qt's own widgets bring: standard buttons, the edit fields' menus.
    void shownTextsReadFullyInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QString, copy);
        // setLanguage returns the language it installed, which must be the one asked for.
        QCOMPARE(LanguageContext::setLanguage(language), language);
        QCOMPARE(QCoreApplication::translate("Generic", "Cancel"), cancel);
        // The standard button's text comes from Qt's own translations, so this shows they follow
        // the language too.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
        QLineEdit edit;
        // The caller owns the standard context menu, so it is deleted here at the end of the row.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << action->text().section('\t', 0, 0);
        QVERIFY2(entries.contains(copy), qPrintable(entries.join('|')));

        TranslationCoverage coverage;
        for (const ShownWidget& shown : shownWidgets()) {
            const QStringList problems = coverage.problems(shown.widget.get(), shown.dataTexts);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        }
        // A text set without going through translate is reported once.
        QLabel unmarked("Words nobody marked for translation");
        QCOMPARE(coverage.problems(&unmarked).size(), 1);
        // A text that went through translate but that no file holds is reported once too.
        QLabel unknown(QCoreApplication::translate("Generic", "Words no file holds"));
        QCOMPARE(coverage.problems(&unknown).size(), 1);
    }

    // The program's settings objects are checked this way where they are all built, in the
    // application tests; here the check itself, on settings no file translates.
    void settingsCheckNamesWhatAnEditorWouldShowUntranslated()
    {
        const TranslationCoverage coverage;
        SampleSettings sample;
        // Each problem names the settings object and property, the context, the quoted source, its
        // quoted translation and the language, as in the lines checked below.
        const QString problems = coverage.settingsProblems(&sample).join('\n');
        // Ratio has no Russian translation, and the Pace entry "Adaptive", in the Speed context,
        // has no English one.
        QVERIFY(problems.contains("SampleSettings.Ratio: Generic / \"Ratio\" reads \"\" in ru_RU"));
        QVERIFY(problems.contains("SampleSettings.Pace: Speed / \"Adaptive\" reads \"\" in en_US"));
        QVERIFY2(!problems.contains("\"Threshold\""), qPrintable(problems));
        QVERIFY(!problems.contains("Scratch"));
    }
};

// QTEST_MAIN gives a full application here because the tests create widgets.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
