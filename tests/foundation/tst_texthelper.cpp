/*
 * Checks TextHelper's static text functions against fixed expected texts: time and date
 * formatting, locale-aware number text, edit distance, key-value and geometry serialization,
 * marker and tag extraction, list functions, padding and tables, random picks, replacement,
 * Russian plural forms, JSON, transliteration and trimming. Each slot calls the functions
 * directly. The only state the checks depend on is the system locale, which the number texts are
 * compared against. The two data-driven slots pair a _data table with a body that fetches one row
 * at a time.
 */
#include "TextHelper.h"

#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>

// Runs under both the C and the Russian locale; number texts are checked against the system
// decimal separator so that each run proves the locale is followed.
class TestTextHelper : public QObject
{
    Q_OBJECT

    static QString sep() { return QLocale::system().decimalPoint(); }

private slots:
    // Minutes and seconds always have two digits. The hours field appears only from 3600 s and
    // does not wrap at 24, so 360000 s is 100 hours. withMs adds three millisecond digits.
    // Fractions are cut off, not rounded, so 59.999 s shows as 00:59.
    void timeToText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("withMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("minutes") << 65.0 << false << "01:05";
        QTest::newRow("hours with ms") << 3725.5 << true << "01:02:05.500";
        QTest::newRow("quarter second") << 0.25 << true << "00:00.250";
        QTest::newRow("truncated, not rounded") << 59.999 << false << "00:59";
        QTest::newRow("one hour") << 3600.0 << false << "01:00:00";
        QTest::newRow("hundred hours") << 360000.0 << false << "100:00:00";
    }
    void timeToText()
    {
        QFETCH(double, seconds);
        QFETCH(bool, withMs);
        QFETCH(QString, expected);
        QCOMPARE(TextHelper::TimeToText(seconds, withMs), expected);
    }

    // The replay's time shows a frame's place, its first whole millisecond, as seconds: every
    // frame of the first hour names its own millisecond, not the one before (5.88 s is held as 5.87999… s).
    void frameStartsShowTheirOwnMillisecond_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("24 frames/s") << 24.0;
        QTest::newRow("25 frames/s") << 25.0;
        QTest::newRow("30 frames/s") << 30.0;
        QTest::newRow("29.97 frames/s") << 30000.0 / 1001;
    }

    void frameStartsShowTheirOwnMillisecond()
    {
        QFETCH(double, rate);
        // Every frame of the first hour is checked. At 29.97 frames/s that is int(3600 × 30000 /
        // 1001) = 107892 frames.
        for (int frame = 0; frame < int(3600 * rate); ++frame) {
            // A frame's first whole millisecond is the ceiling of its exact start. The 1e-6 keeps
            // a start that should be a whole millisecond, but lands just above it in floating
            // point, from being pushed up by one. At 29.97 frames/s, frame 1 starts at 33.37 ms
            // and so gets 34.
            const qint64 ms = qint64(std::ceil(frame * 1000.0 / rate - 1e-6));
            const QString expected =
                QString::asprintf("%02lld:%02lld.%03lld", ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
            // ms / 1000.0 can land just below the true value: 5880 ms becomes 5.87999… s. The
            // check passes only if TimeToText still shows 880 here, not 879.
            const QString shown = TextHelper::TimeToText(ms / 1000.0, true);
            // QFAIL names the frame and its millisecond, which a plain comparison of the two texts
            // would not.
            if (shown != expected)
                QFAIL(qPrintable(QStringLiteral("frame %1 at %2 ms shown as %3").arg(frame).arg(ms).arg(shown)));
        }
    }

    void dateTimeFileString()
    {
        // Date parts are joined by dots, time parts by dots, with a dash between the two. The
        // second argument appends three millisecond digits, here 012 from 12 ms.
        const QDateTime stamp(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
        QCOMPARE(TextHelper::DateTimeFileString(stamp, false), QStringLiteral("2024.03.05-07.08.09"));
        QCOMPARE(TextHelper::DateTimeFileString(stamp, true), QStringLiteral("2024.03.05-07.08.09.012"));

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // An invalid QDateTime makes DateTimeFileString use the current time. The result is parsed
        // back with the same pattern and must fall within a second on either side of the call.
        const QString now = TextHelper::DateTimeFileString(QDateTime(), true);
        const QDateTime parsed = QDateTime::fromString(now, QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz"));
        QVERIFY2(parsed.isValid(), qPrintable(now));
        QVERIFY(parsed >= before && parsed <= QDateTime::currentDateTime().addSecs(1));
    }

    void numToStrFollowsSystemSeparator()
    {
        QCOMPARE(TextHelper::numDecimalSeparator(), sep());
        // Under a Russian LC_ALL the system separator must really be a comma. Otherwise the run
        // could pass because both sides fell back to a dot.
        if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("ru")))
            QCOMPARE(sep(), QStringLiteral(","));
        // With the third argument true, trailing zeros are dropped, and then a bare separator:
        // 2.50 with two decimals gives 2<sep>5, and 3.0 gives 3. False keeps every requested
        // decimal, as in 3<sep>00.
        QCOMPARE(TextHelper::numToStr(2.50, 2, true), "2" + sep() + "5");
        QCOMPARE(TextHelper::numToStr(3.0, 2, true), QStringLiteral("3"));
        QCOMPARE(TextHelper::numToStr(3.0, 2, false), "3" + sep() + "00");
        QCOMPARE(TextHelper::numToStr(3.0, 0, true), QStringLiteral("3"));
        // No group separator is put into 1234.
        QCOMPARE(TextHelper::numToStr(1234.5, 1, false), "1234" + sep() + "5");
        QCOMPARE(TextHelper::numToStr(-0.125, 3, true), "-0" + sep() + "125");
        // A negative precision gives a general format with six significant digits. 1.5 stays
        // 1<sep>5, 1234567 becomes 1<sep>23457e+06, and 10 stays 10 with no exponent.
        QCOMPARE(TextHelper::numToStr(1.5, -1, true), "1" + sep() + "5");
        QCOMPARE(TextHelper::numToStr(1234567.0, -1, true), "1" + sep() + "23457e+06");
        QCOMPARE(TextHelper::numToStr(10.0, -1, true), QStringLiteral("10"));
    }

    void levenshtein()
    {
        // The distance from an empty text is the other text's length. The plain distance is
        // case-sensitive, so abc to ABC takes three substitutions. kitten to sitting is 3: k to s,
        // e to i, and an inserted g.
        QCOMPARE(TextHelper::LevenshteinDistance(QString(), QStringLiteral("abcde")), 5);
        QCOMPARE(TextHelper::LevenshteinDistance(QStringLiteral("abc"), QStringLiteral("ABC")), 3);
        QCOMPARE(TextHelper::LevenshteinDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
        // The lenient form ignores case, punctuation, hyphens and runs of spaces, so both pairs
        // count as equal.
        QCOMPARE(TextHelper::LevenshteinDistanceNoMarksAndCases(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
        QCOMPARE(TextHelper::LevenshteinDistanceNoMarksAndCases(QStringLiteral(" Hello,  wo-rld! "),
                                                                QStringLiteral("hello world?")),
                 0);
        // base plus one letter is 99 characters. Differences from the 100th character on are not
        // counted (tail against other gives 0), while a difference at the 99th still is (a against
        // b gives 1).
        const QString base(98, QLatin1Char('x'));
        QCOMPARE(TextHelper::LevenshteinDistance(base + "a" + "tail", base + "a" + "other"), 0);
        QCOMPARE(TextHelper::LevenshteinDistance(base + "a", base + "b"), 1);
    }

    void textValueMap()
    {
        // Entries split on ';' and then on '='. The text is trimmed at its ends, and each value is
        // trimmed, but a key is not, so 'b ' keeps its space. Empty entries, the entry without '='
        // (c) and d=e=f with two '=' signs are all left out.
        const auto parsed = TextHelper::ParseTextValueMap(QStringLiteral("  a=1;;b = 2; c; d=e=f  "), ";", "=");
        QCOMPARE(parsed.keys(), QStringList({"a", "b "}));
        QCOMPARE(parsed.value("a"), QVariant(QStringLiteral("1")));
        QCOMPARE(parsed.value("b "), QVariant(QStringLiteral("2")));

        // QMap keeps its keys sorted, so the text lists amplitude, startMs and type in that order.
        // Each entry, the last included, ends with the separator.
        const QMap<QString, QVariant> record{{"type", "Sound"}, {"startMs", 1500}, {"amplitude", 0.25}};
        const QString text = TextHelper::StringifyTextValueMap(record, ";", "=");
        QCOMPARE(text, QStringLiteral("amplitude=0.25;startMs=1500;type=Sound;"));
        // Parsing gives every value back as text, so the round trip is compared through toString.
        const auto back = TextHelper::ParseTextValueMap(text, ";", "=");
        QCOMPARE(back.keys(), record.keys());
        for (const QString& key : record.keys())
            QCOMPARE(back.value(key).toString(), record.value(key).toString());
        // An empty map gives an empty text, not a lone separator.
        QCOMPARE(TextHelper::StringifyTextValueMap({}, ";", "="), QString());
    }

    void pointsAndRectangles()
    {
        const QList<QPoint> points{{1, 2}, {-30, 40}, {0, 0}};
        const QString text = TextHelper::QListPointsToString(points);
        // Each point is written x,y followed by ';', negative coordinates included.
        QCOMPARE(text, QStringLiteral("1,2;-30,40;0,0;"));
        QCOMPARE(TextHelper::QListPointsFromString(text), points);
        QCOMPARE(TextHelper::QListPointsToString({}), QString());
        // A point missing its y gives no point. In the mixed text, '5' and '1,2,3' are dropped for
        // not having exactly two fields, while 'x' reads as 0, giving (0,7).
        QCOMPARE(TextHelper::QListPointsFromString(QStringLiteral("1,")), QList<QPoint>());
        QCOMPARE(TextHelper::QListPointsFromString(QStringLiteral("5;x,7;1,2,3;4,5")), QList<QPoint>({{0, 7}, {4, 5}}));

        const QRect rect(10, -20, 300, 400);
        // A rectangle is written x;y;width;height. Reading needs exactly four fields: three or
        // five give a null QRect, and a field that is not a number reads as 0.
        QCOMPARE(TextHelper::QRectToString(rect), QStringLiteral("10;-20;300;400"));
        QCOMPARE(TextHelper::QRectFromString(TextHelper::QRectToString(rect)), rect);
        QCOMPARE(TextHelper::QRectFromString(QStringLiteral("1;2;3")), QRect());
        QCOMPARE(TextHelper::QRectFromString(QStringLiteral("1;2;3;4;5")), QRect());
        QCOMPARE(TextHelper::QRectFromString(QStringLiteral("a;2;3;4")), QRect(0, 2, 3, 4));
    }

    void markersAndTags()
    {
        // The result is the text after the start marker up to the end marker. It is empty when
        // either marker is missing.
        QCOMPARE(TextHelper::textBetween("say [hi] now", "[", "]"), QStringLiteral("hi"));
        QCOMPARE(TextHelper::textBetween("say [hi now", "[", "]"), QString());
        QCOMPARE(TextHelper::textBetween("no start", "[", "]"), QString());
        // The end marker begins inside the start marker: nothing lies between them.
        QCOMPARE(TextHelper::textBetween("abcdef", "abc", "bc"), QString());
        // The case-insensitive call matches NAME and name, the case-sensitive one finds nothing,
        // and an opening tag that carries attributes is not matched.
        QCOMPARE(TextHelper::XMLTagContent("<r><Name>Box</Name></r>", "Name"), QStringLiteral("Box"));
        QCOMPARE(TextHelper::XMLTagContent("<NAME>Box</name>", "Name", Qt::CaseInsensitive), QStringLiteral("Box"));
        QCOMPARE(TextHelper::XMLTagContent("<NAME>Box</name>", "Name", Qt::CaseSensitive), QString());
        QCOMPARE(TextHelper::XMLTagContent("<Name id=\"1\">Box</Name>", "Name"), QString());
        // boolify is a free function, not a TextHelper member, and gives 1 or 0 as text.
        QCOMPARE(boolify(true), QStringLiteral("1"));
        QCOMPARE(boolify(false), QStringLiteral("0"));
    }

    void listFunctions()
    {
        const QStringList list{"Alpha", "beta", "Gamma"};
        // -1 means no item matches, in any case.
        QCOMPARE(TextHelper::caseInsensitiveIndex(list, "BETA"), 1);
        QCOMPARE(TextHelper::caseInsensitiveIndex(list, "delta"), -1);
        // Each item is wrapped in the given prefix and suffix before joining. A single item gets
        // no separator, and an empty list gives an empty text rather than the bare wrappers.
        QCOMPARE(TextHelper::join({"mp4", "avi"}, " ", "*.", ""), QStringLiteral("*.mp4 *.avi"));
        QCOMPARE(TextHelper::join({"a"}, ",", "<", ">"), QStringLiteral("<a>"));
        QCOMPARE(TextHelper::join({}, ",", "<", ">"), QString());
        // An empty wanted list is always contained. Case-sensitively, 'alpha' does not match
        // 'Alpha'.
        QVERIFY(TextHelper::listContainsAll(list, {"alpha", "gamma"}, Qt::CaseInsensitive));
        QVERIFY(!TextHelper::listContainsAll(list, {"alpha"}, Qt::CaseSensitive));
        QVERIFY(TextHelper::listContainsAll(list, {}, Qt::CaseSensitive));
        // The last argument makes order count. With order ignored, duplicates still count: {a,a,b}
        // and {a,b,b} hold the same items in different numbers, so they do not match.
        QVERIFY(TextHelper::listsMatch({"a", "b", "b"}, {"b", "a", "b"}, false));
        QVERIFY(!TextHelper::listsMatch({"a", "b", "b"}, {"b", "a", "b"}, true));
        QVERIFY(!TextHelper::listsMatch({"a", "a", "b"}, {"a", "b", "b"}, false));
        QVERIFY(TextHelper::listsMatch({}, {}, true));
        QCOMPARE(TextHelper::reverse({"a", "b", "c"}), QStringList({"c", "b", "a"}));
        // Items in the major list come first, in its order, and the rest follow. z has no place in
        // {a,b}, so it ends up last.
        QCOMPARE(TextHelper::sortListAccordingToMajor({"z", "b", "a"}, {"a", "b"}), QStringList({"a", "b", "z"}));
    }

    void splitting()
    {
        // Parts are trimmed and empty ones dropped, so a text of spaces gives an empty list.
        QCOMPARE(TextHelper::splitAndTrim(QStringLiteral("  x , , y  "), ","), QStringList({"x", "y"}));
        QCOMPARE(TextHelper::splitAndTrim(QStringLiteral("   "), ","), QStringList());
        // The text is split on each separator in turn. With KeepEmptyParts, the part between ',,'
        // and the one after the trailing ';' stay as empty texts.
        QCOMPARE(TextHelper::multisplit(QStringLiteral("a,b;c"), {",", ";"}, Qt::KeepEmptyParts),
                 QStringList({"a", "b", "c"}));
        QCOMPARE(TextHelper::multisplit(QStringLiteral("a,,b;"), {",", ";"}, Qt::KeepEmptyParts),
                 QStringList({"a", "", "b", ""}));
        // Separators may be several characters long, such as &&. Skipping empty parts drops the
        // trailing one.
        QCOMPARE(TextHelper::multisplit(QStringLiteral("a|b&&c|"), {"|", "&&"}, TextHelper::SkipEmptyParts()),
                 QStringList({"a", "b", "c"}));
        // With no separators the input list comes back unchanged.
        QCOMPARE(TextHelper::multisplit(QStringList{"a,b"}, {}, Qt::KeepEmptyParts), QStringList({"a,b"}));
        QVERIFY(TextHelper::stringContainsListItem("USB Serial", {"bluetooth", "serial"}, Qt::CaseInsensitive));
        QVERIFY(!TextHelper::stringContainsListItem("USB Serial", {"bluetooth", "serial"}, Qt::CaseSensitive));
        // An empty item is found in any non-empty text, but not in an empty one.
        QVERIFY(TextHelper::stringContainsListItem("text", {""}, Qt::CaseSensitive));
        QVERIFY(!TextHelper::stringContainsListItem("", {""}, Qt::CaseSensitive));
    }

    void paddingAndTables()
    {
        // The text form is padded on the left with its sign kept in place, so -5 to width 4 gives
        // 00-5.
        QCOMPARE(TextHelper::zeroPad(-5, 4), QStringLiteral("00-5"));
        QCOMPARE(TextHelper::zeroPad(QStringLiteral("7"), 3), QStringLiteral("007"));
        // pad puts in width minus length copies of the pad text: 'x' to width 3 gets two copies of
        // 'ab', giving five characters. A text already that wide, or an empty pad, is left as it
        // is.
        QCOMPARE(TextHelper::pad("x", "ab", 3), QStringLiteral("ababx"));
        QCOMPARE(TextHelper::pad("abc", "0", 2), QStringLiteral("abc"));
        QCOMPARE(TextHelper::pad("abc", "", 8), QStringLiteral("abc"));

        // Each key plus separator is padded with spaces to the widest one plus one space. 'bbb:'
        // is 4 wide, so every value starts at column 5. Lines are joined with CRLF and none
        // follows the last.
        const QString table = TextHelper::printLikeTable({{"a", "1"}, {"bbb", "2"}, {"cc", "3"}}, ":");
        QCOMPARE(table, QStringLiteral("a:   1\r\nbbb: 2\r\ncc:  3"));
        for (const QString& line : table.split("\r\n"))
            QCOMPARE(line.indexOf(QRegularExpression("[0-9]")), 5);
        QCOMPARE(TextHelper::printLikeTable({}, ":"), QString());
    }

    void randomChoices()
    {
        // An empty list gives an empty text, and a single item is the one drawn.
        QCOMPARE(TextHelper::randomString({}), QString());
        QCOMPARE(TextHelper::randomString({"only"}), QStringLiteral("only"));
        const QStringList items{"a", "b", "c", "d", "e", "f"};
        QSet<QString> seen;
        // All 200 draws from six items coming out the same has a chance of 6 × (1/6)^200, so
        // seen.size() > 1 fails only if the draws do not vary.
        for (int i = 0; i < 200; ++i) {
            const QString drawn = TextHelper::randomString(items);
            QVERIFY(items.contains(drawn));
            seen.insert(drawn);
        }
        QVERIFY(seen.size() > 1);

        // Shuffling keeps every item and its count, checked with order ignored. An empty list
        // stays empty.
        QStringList shuffled = items;
        TextHelper::randomizeList(shuffled);
        QVERIFY(TextHelper::listsMatch(shuffled, items, false));
        QStringList empty;
        TextHelper::randomizeList(empty);
        QVERIFY(empty.isEmpty());
    }

    void replacing()
    {
        // Each listed text is replaced in turn; case-insensitively, both X and x go.
        QCOMPARE(TextHelper::replaceAll("a-b_c", {"-", "_"}, " ", Qt::CaseSensitive), QStringLiteral("a b c"));
        QCOMPARE(TextHelper::replaceAll("aXbx", {"x"}, "", Qt::CaseInsensitive), QStringLiteral("ab"));
        // The replacement is repeated until the searched text no longer occurs. 'aaaa' becomes
        // 'aa' and then 'a', and four spaces shrink through two to one.
        QCOMPARE(TextHelper::replaceAllContinuous("a    b", "  ", " "), QStringLiteral("a b"));
        QCOMPARE(TextHelper::replaceAllContinuous("aaaa", "aa", "a"), QStringLiteral("a"));
        // Replacements that would recreate the searched text forever leave the text alone.
        QCOMPARE(TextHelper::replaceAllContinuous("xax", "a", "aa"), QStringLiteral("xax"));
        QCOMPARE(TextHelper::replaceAllContinuous("xax", "", "b"), QStringLiteral("xax"));
    }

    void russianAgeSuffix_data()
    {
        QTest::addColumn<QList<int>>("ages");
        QTest::addColumn<QString>("word");
        // The word follows the age's last digits. A last digit of 1 takes the first form and 2 to
        // 4 the second; 11, 12, 14, 111 and 112 take the third, like every other ending. -1 takes
        // the first form and INT_MIN, ending in 48, the third.
        QTest::newRow("god") << QList<int>{1, 21, 101, -1} << QStringLiteral("год");
        QTest::newRow("goda") << QList<int>{2, 24, 102, 3} << QStringLiteral("года");
        QTest::newRow("let") << QList<int>{0, 5, 11, 12, 14, 111, 112, INT_MIN} << QStringLiteral("лет");
    }
    void russianAgeSuffix()
    {
        QFETCH(QList<int>, ages);
        QFETCH(QString, word);
        for (int age : ages)
            QCOMPARE(TextHelper::russianAgeSuffix(age), word);
    }

    void jsonAndTranslit()
    {
        // Compact output has no spaces and no trailing newline.
        QCOMPARE(TextHelper::toJsonString(QJsonObject{{"a", 1}}, QJsonDocument::Compact), QStringLiteral("{\"a\":1}"));
        // Cyrillic letters become Latin letter groups, and a capital keeps only the group's first
        // letter upper-case unless the word is all capitals (Ж to Zh, ЖУК to ZhUK). The hard sign
        // vanishes. Latin letters, digits and punctuation pass through unchanged.
        QCOMPARE(TextHelper::translit(QStringLiteral("Щука и Ёжик съели ЖУК")),
                 QStringLiteral("Schuka i Ezhik seli ZhUK"));
        QCOMPARE(TextHelper::translit(QStringLiteral("Hello, Мир! 42")), QStringLiteral("Hello, Mir! 42"));
        QCOMPARE(TextHelper::translit(QStringLiteral("Цыплёнок Юля ЭХ")), QStringLiteral("Tsyplenok Yulya EH"));
        // Only the part after the last slash is kept.
        QCOMPARE(TextHelper::FileName(QStringLiteral("/data/run/Stats.xml")), QStringLiteral("Stats.xml"));
    }

    void trimming()
    {
        // Every repetition of the character or text is removed at both ends, none inside. A text
        // made only of it becomes empty, and an empty trim text leaves the input as it is.
        QCOMPARE(TextHelper::trim(QStringLiteral("xxaxbxx"), QChar('x')), QStringLiteral("axb"));
        QCOMPARE(TextHelper::trim(QStringLiteral("xxx"), QChar('x')), QString());
        QCOMPARE(TextHelper::trim(QStringLiteral("ababXab"), QStringLiteral("ab")), QStringLiteral("X"));
        QCOMPARE(TextHelper::trim(QStringLiteral("abab"), QStringLiteral("ab")), QString());
        QCOMPARE(TextHelper::trim(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    }
};

// No QApplication is created, since only text is checked.
QTEST_GUILESS_MAIN(TestTextHelper)
#include "tst_texthelper.moc"
