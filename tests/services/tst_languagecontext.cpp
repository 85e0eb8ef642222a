/*
 * Tests the language service: which translation files it finds, how it picks a language from a
 * settings file, translation on demand for a named language, and which language a fresh process
 * starts in. The start language depends on the process locale, so main runs this same binary again
 * with "--probe" and locale variables set. In that child, runProbe calls the service and prints
 * one JSON report; probe parses it, and the data-driven test compares it with each row.
 * translationsOfCancel turns a list of available languages into the map multilingualTranslate is
 * expected to give.
 */
#include "LanguageContext.h"
#include "PlainChild.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The resource macros declare their functions where they stand, so not in a namespace.
void takeOutTheTranslationFiles()
{
    // Unregisters the compiled-in resource set named translations, so later lookups under
    // ":/translations/" see no files; runProbe calls it before the service is first asked
    // anything.
    Q_CLEANUP_RESOURCE(translations);
}

namespace {
// A source text written in Russian: the English file translates it, and in Russian it reads as
// itself, so "background" in a report tells English from Russian even when no file is loaded.
const char* const Background = "Необходима инициализация фона";

// Lets an expected map be compared with the "all" object the probe reports.
QJsonObject asJson(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// This test program run again in a given system locale: it reports what the language service
// decides there, optionally with the program's translation files taken out of its resources.
int runProbe(const QStringList& arguments)
{
    // The flag is looked for anywhere in the list, so it can follow the settings path and the
    // language that arguments 0 and 1 carry.
    if (arguments.contains(QStringLiteral("--without-translations")))
        takeOutTheTranslationFiles();
    const QString detected = LanguageContext::AutoDetectLanguage(arguments.value(0));
    const QString installed = LanguageContext::setLanguage(arguments.value(1));
    // "cancel" and "background" go through the globally installed translator, so they show what
    // setLanguage put in place; "onDemand" and "all" ask the service for named languages whatever
    // is installed.
    const QJsonObject report{
        {"available", QJsonValue::fromVariant(LanguageContext::availableLanguages())},
        {"system", LanguageContext::systemLanguage()},
        {"detected", detected},
        {"installed", installed},
        {"cancel", QCoreApplication::translate("Generic", "Cancel")},
        {"background", QCoreApplication::translate("BaseExperiment", Background)},
        {"onDemand", LanguageContext::translate("Generic", "Cancel", "ru-RU")},
        {"all", asJson(LanguageContext::multilingualTranslate("Cancel", "Generic"))},
    };
    // The report is the only output, so the parent can parse the child's whole standard output as
    // one JSON document.
    QTextStream(stdout) << QJsonDocument(report).toJson(QJsonDocument::Compact);
    return 0;
}

QJsonObject probe(const QString& program, const QString& locale, const QStringList& arguments)
{
    // All three locale variables are set because any of them may decide the system language the
    // child sees; "--probe" goes first since main only looks at the first argument.
    const ChildResult child = runPlainChild(program, QStringList{"--probe"} + arguments,
                                            {{"LC_ALL", locale}, {"LC_MESSAGES", locale}, {"LANG", locale}});
    // A child that did not finish gives an empty object, so every comparison of that row fails.
    if (!child.finished)
        return {};
    return QJsonDocument::fromJson(child.output).object();
}

// Every file but the English one holds the Russian translations.
QMap<QString, QString> translationsOfCancel(const QStringList& languages)
{
    // The "" key holds the source text, which multilingualTranslate reports beside each language;
    // for de_DE, en_US and ru_RU the map is the source plus Отмена, Cancel and Отмена.
    QMap<QString, QString> all{{"", "Cancel"}};
    for (const QString& language : languages)
        all.insert(language, language == "en_US" ? "Cancel" : "Отмена");
    return all;
}
} // namespace

class TestLanguageContext : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // A copy of this program with translation files beside it: a German one (the Russian texts)
    // in its "translations" folder, with a file whose name gives no language; a French one
    // outside that folder, which is not searched.
    QString programWithFilesBeside()
    {
        const QString program = folder.filePath("program/probe");
        QDir().mkpath(folder.filePath("program/translations"));
        // A copy of the running binary has the same code and resources, but its own folder is now
        // the temporary one.
        QFile::copy(QCoreApplication::applicationFilePath(), program);
        QFile::copy(":/translations/Kestrum_ru_RU.qm", folder.filePath("program/translations/Kestrum_de_DE.qm"));
        QFile::copy(":/translations/Kestrum_ru_RU.qm", folder.filePath("program/translations/notes.qm"));
        QFile::copy(":/translations/Kestrum_ru_RU.qm", folder.filePath("program/Kestrum_fr_FR.qm"));
        return program;
    }

    QString settingsFile(const QByteArray& text)
    {
        const QString path = folder.filePath(QString::number(qHash(text)) + ".xml");
        writeFileBytes(path, text);
        return path;
    }

private slots:
    void compiledFilesAreFoundByLanguage()
    {
        // Only the compiled files count here; hasLanguage wants the underscore form, while
        // translate below also accepts "ru-RU".
        QCOMPARE(LanguageContext::availableLanguages(), (QStringList{"en_US", "ru_RU"}));
        QVERIFY(LanguageContext::hasLanguage("ru_RU"));
        QVERIFY(!LanguageContext::hasLanguage("ru-RU"));
    }

    void translatesOnDemand()
    {
        // Each row is context, source, language and expected text; a language without a file
        // (de_DE) and a text no file holds both come back as the source.
        const QList<QStringList> table = {
            {"Generic", "Cancel", "ru_RU", "Отмена"},
            {"Generic", "Cancel", "ru-RU", "Отмена"},
            {"Generic", "Cancel", "en_US", "Cancel"},
            {"Generic", "Cancel", "de_DE", "Cancel"},
            {"BaseExperiment", Background, "en_US", "Background initialisation required"},
            {"BaseExperiment", Background, "ru_RU", Background},
            {"Generic", "Words no file holds", "ru_RU", "Words no file holds"},
        };
        for (const QStringList& row : table)
            QCOMPARE(LanguageContext::translate(row[0], row[1], row[2]), row[3]);
        QCOMPARE(LanguageContext::multilingualTranslate("Cancel", "Generic"), translationsOfCancel({"en_US", "ru_RU"}));
        const QMap<QString, QString> untranslated{{"", "Words no file holds"}};
        QCOMPARE(LanguageContext::multilingualTranslate("Words no file holds", "Generic"), untranslated);
    }

    void detectsTheLanguageOfTheSettingsFile()
    {
        // The fallback follows the locale this test runs in: ru_RU when LC_ALL starts with "ru",
        // en_US otherwise.
        const QString system = qEnvironmentVariable("LC_ALL").startsWith("ru") ? "ru_RU" : "en_US";
        // The third file has no root element and two Language elements, and the later one wins; an
        // unknown language or a missing file falls back to the system choice.
        const QList<QPair<QString, QString>> table = {
            {settingsFile("<KestrumSettings><Language>en_US</Language></KestrumSettings>"), "en_US"},
            {settingsFile("<KestrumSettings><Language>ru_RU</Language></KestrumSettings>"), "ru_RU"},
            {settingsFile("<Language>ru_RU</Language><Language>en_US</Language>"), "en_US"},
            {settingsFile("<KestrumSettings><Language>de_DE</Language></KestrumSettings>"), system},
            {folder.filePath("missing.xml"), system},
        };
        for (const auto& [path, language] : table)
            QCOMPARE(LanguageContext::AutoDetectLanguage(path), language);
    }

    void startsInTheLanguageOfSettingsAndSystem_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("background");

        const QString self = QCoreApplication::applicationFilePath();
        const QString english = settingsFile("<Language>en_US</Language>");
        const QString none = folder.filePath("missing.xml");
        const QStringList both{"en_US", "ru_RU"};
        const QString backgroundInEnglish = "Background initialisation required";
        QTest::newRow("Russian system, English settings")
            << self << "ru_RU.UTF-8" << QStringList{english, "en_US"} << both << "en_US"
            << "en_US"
            << "Cancel" << backgroundInEnglish;
        QTest::newRow("Russian system, no settings")
            << self << "ru_RU.UTF-8" << QStringList{none, "ru_RU"} << both << "ru_RU"
            << "ru_RU"
            << "Отмена" << Background;
        // Asking for de_DE, which has no file, installs en_US here and ru_RU in the next row, the
        // same language detection gives.
        QTest::newRow("German system, language without files")
            << self << "de_DE.UTF-8" << QStringList{none, "de_DE"} << both << "en_US"
            << "en_US"
            << "Cancel" << backgroundInEnglish;
        QTest::newRow("Russian system, language without files")
            << self << "ru_RU.UTF-8" << QStringList{none, "de_DE"} << both << "ru_RU"
            << "ru_RU"
            << "Отмена" << Background;
        // Detection still follows the Russian system, but with the resources taken out nothing is
        // available, nothing installs, shown by an empty name, and both texts stay as their
        // sources.
        QTest::newRow("no translation files at all")
            << self << "ru_RU.UTF-8" << QStringList{none, "ru_RU", "--without-translations"} << QStringList() << "ru_RU"
            << ""
            << "Cancel" << Background;
        // Here de_DE installs from the file beside the program, and since that file holds the
        // Russian texts, Cancel reads Отмена.
        QTest::newRow("files beside the program")
            << programWithFilesBeside() << "de_DE.UTF-8" << QStringList{none, "de_DE"}
            << QStringList{"de_DE", "en_US", "ru_RU"} << "en_US"
            << "de_DE"
            << "Отмена" << Background;
    }

    void startsInTheLanguageOfSettingsAndSystem()
    {
        QFETCH(QString, program);
        QFETCH(QString, locale);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, available);
        const QJsonObject report = probe(program, locale, arguments);
        // The child reports the first five characters of its locale, e.g. "ru_RU.UTF-8" gives
        // "ru_RU".
        QCOMPARE(report.value("system").toString(), locale.left(5));
        QCOMPARE(report.value("available").toVariant().toStringList(), available);
        QTEST(report.value("detected").toString(), "detected");
        QTEST(report.value("installed").toString(), "installed");
        QTEST(report.value("cancel").toString(), "cancel");
        QTEST(report.value("background").toString(), "background");
        // The on-demand lookup asks for "ru-RU" and reads Отмена whenever any file is available.
        QCOMPARE(report.value("onDemand").toString(), available.isEmpty() ? "Cancel" : "Отмена");
        QCOMPARE(report.value("all").toObject(), asJson(translationsOfCancel(available)));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // mid(2) drops the program path and "--probe", leaving the settings path, language and
    // optional flag for runProbe.
    if (argc > 1 && QByteArray(argv[1]) == "--probe")
        return runProbe(application.arguments().mid(2));
    TestLanguageContext test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_languagecontext.moc"
