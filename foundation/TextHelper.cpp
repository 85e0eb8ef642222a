/*
 * Free string helpers: formatting of times and numbers, edit distance, parsing and writing of
 * key-value maps, point lists and rectangles, list utilities and transliteration. Numbers are
 * built with '.' and then switched to the system locale's decimal sign. The writers and parsers
 * for maps, points and rectangles form matching pairs, and each writer's trailing separator is
 * skipped again when its output is read back. The anonymous-namespace helpers serve only the
 * functions below them.
 */
#include "TextHelper.h"

#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator64>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
// QString::number always writes '.', so the code searches for this character and swaps it for the
// locale's sign afterwards.
const QChar cDecimalPoint = QLatin1Char('.');

// The classic table is capped at 100 x 100 cells, so only the first 99 characters count.
constexpr qsizetype levenshteinMaxLength = 99;

// Guards replaceAllContinuous against rewrites that keep creating new occurrences.
constexpr int maxContinuousPasses = 10000;

const QHash<QChar, QString>& transliterationTable()
{
    // The lambda runs once, on the first call, and the table is shared afterwards.
    static const QHash<QChar, QString> table = [] {
        const QString cyrillic = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
        // Each letter at index i maps to latin[i]; both hold 33 entries, and an empty entry drops
        // the letter.
        const QStringList latin = {"a", "b",  "v",  "g",  "d",   "e", "e", "zh", "z", "i",  "y",
                                   "k", "l",  "m",  "n",  "o",   "p", "r", "s",  "t", "u",  "f",
                                   "h", "ts", "ch", "sh", "sch", "",  "y", "",   "e", "yu", "ya"};
        QHash<QChar, QString> result;
        for (qsizetype i = 0; i < cyrillic.size(); ++i) {
            const QString& lower = latin[i];
            // Only the first letter is raised, so a two-letter form gives "Zh", not "ZH".
            const QString upper = lower.isEmpty() ? lower : lower.left(1).toUpper() + lower.mid(1);
            result.insert(cyrillic[i], lower);
            result.insert(cyrillic[i].toUpper(), upper);
        }
        return result;
    }();
    return table;
}

QString twoDigits(qint64 value)
{
    // Pads to at least two digits; 7 gives "07", and 123 keeps all three.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString trimmedFraction(const QString& text)
{
    // Only text with exactly one '.' is trimmed, so "2.500" becomes "2.5" and "3.000" becomes "3".
    const QStringList parts = text.split(cDecimalPoint);
    if (parts.size() != 2)
        return text;
    QString fraction = parts[1];
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? parts[0] : parts[0] + cDecimalPoint + fraction;
}

QString withoutMarksAndCase(QString text)
{
    // Removes the five marks, then makes one replace pass over the spaces, so four spaces become
    // two.
    for (const QChar mark : {QChar('.'), QChar('!'), QChar(','), QChar('?'), QChar('-')})
        text.remove(mark);
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.toLower().trimmed();
}
} // namespace

namespace TextHelper {
// Truncated to the millisecond, give or take what a decimal time loses in binary: 5.88 s is held
// as 5.87999… s, and its millisecond is still the 880th.
QString TimeToText(double seconds, bool withMilliseconds)
{
    // For 3725.5 s: 3725500 ms, whole 3725, milliseconds 500, 62 minutes, so hours 1 and minutes
    // 2.
    const qint64 totalMilliseconds = qint64(std::floor(seconds * 1000.0 + 1e-6));
    const qint64 whole = totalMilliseconds / 1000;
    const qint64 milliseconds = totalMilliseconds % 1000;
    const qint64 totalMinutes = whole / 60;
    const qint64 hours = totalMinutes / 60;
    const qint64 minutes = totalMinutes - 60 * hours;
    // Seconds come straight from whole, so the example gives "02:05.500" before the hours are
    // added.
    QString text = twoDigits(minutes) + QLatin1Char(':') + twoDigits(whole % 60);
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(milliseconds, 3, 10, QLatin1Char('0'));
    // Hours appear only from one hour on, giving "01:02:05.500".
    if (hours >= 1)
        text.prepend(twoDigits(hours) + QLatin1Char(':'));
    return text;
}

QString DateTimeFileString(QDateTime dateTime, bool withMilliseconds)
{
    // An invalid date time, such as a default-constructed one, is replaced by the current local
    // time.
    if (!dateTime.isValid())
        dateTime = QDateTime::currentDateTime();
    return dateTime.toString(withMilliseconds ? QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz")
                                              : QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
}

QString numToStr(double value, int precision, bool trimZeros)
{
    // A negative precision gives up to six significant digits and may use an exponent, so 1234567
    // becomes "1.23457e+06".
    QString text = precision < 0 ? QString::number(value, 'g', 6) : QString::number(value, 'f', precision);
    // Zeros are trimmed only for a fixed precision of at least one: numToStr(2.5, 3, true) gives
    // "2.500", then "2.5".
    if (trimZeros && precision >= 1 && text.contains(cDecimalPoint))
        text = trimmedFraction(text);
    // The separator is read once, so a locale change after the first call is not seen.
    static const QString separator = numDecimalSeparator();
    if (separator != QString(cDecimalPoint))
        text.replace(cDecimalPoint, separator);
    return text;
}

QString numDecimalSeparator()
{
    // Uses the system locale, not the default QLocale set by the application.
    static const QString separator = QLocale::system().decimalPoint();
    return separator;
}

QString FileName(QString path)
{
    return QFileInfo(path).fileName();
}

int LevenshteinDistance(QString a, QString b)
{
    // With one side empty, the distance is the full length of the other, before any truncation.
    if (a.isEmpty() || b.isEmpty())
        return int(std::max(a.size(), b.size()));
    // Truncation comes after the empty check, so longer inputs only compare their first 99
    // characters.
    a.truncate(levenshteinMaxLength);
    b.truncate(levenshteinMaxLength);
    // One row of the table at a time; row[j] is the distance between a[0..i) and b[0..j).
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // diagonal holds the previous row's value at j - 1, the cost of substituting into a[i -
        // 1].
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            diagonal = row[j];
            // The three candidates are deletion, insertion and substitution; "kitten" and
            // "sitting" come out at 3.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
        }
    }
    return row[b.size()];
}

int LevenshteinDistanceNoMarksAndCases(QString a, QString b)
{
    // "Hello, World!" and "hello world" both become "hello world", so their distance is 0.
    return LevenshteinDistance(withoutMarksAndCase(a), withoutMarksAndCase(b));
}

QMap<QString, QVariant> ParseTextValueMap(QString text, QString itemSeparator, QString keyValueSeparator)
{
    QMap<QString, QVariant> map;
    // With ";" and "=", "a=1; b=2" gives the keys "a" and " b": values are trimmed, keys are not.
    for (const QString& item : text.trimmed().split(itemSeparator, Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(keyValueSeparator, Qt::SkipEmptyParts);
        // An item without a value, such as "a=", or with a second separator, such as "a=b=c", is
        // dropped.
        if (parts.size() == 2)
            map.insert(parts[0], QVariant(parts[1].trimmed()));
    }
    return map;
}

QString StringifyTextValueMap(QMap<QString, QVariant> map, QString itemSeparator, QString keyValueSeparator)
{
    QString text;
    // Keys come out in QMap order and every pair ends with the item separator, including the last.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += it.key() + keyValueSeparator + it.value().toString() + itemSeparator;
    return text;
}

QList<QPoint> QListPointsFromString(QString text)
{
    QList<QPoint> points;
    // The shortest usable text is a point like "1,2", so anything shorter yields an empty list.
    if (text.size() < 3)
        return points;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (item.size() < 3)
            continue;
        const QStringList parts = item.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            points.append(QPoint(parts[0].toInt(), parts[1].toInt()));
    }
    return points;
}

QString QListPointsToString(const QList<QPoint>& points)
{
    QString text;
    for (const QPoint& point : points)
        text += QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y()) + QLatin1Char(';');
    return text;
}

QRect QRectFromString(QString text)
{
    // Seven characters is the shortest form, as in "0;0;0;0".
    if (text.size() < 7)
        return QRect();
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Any other number of parts gives a null QRect; a part that is not a number becomes 0.
    if (parts.size() != 4)
        return QRect();
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

QString QRectToString(QRect rect)
{
    // QRect(1, 2, 30, 40) gives "1;2;30;40", the order QRectFromString reads.
    return QStringLiteral("%1;%2;%3;%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

Qt::SplitBehaviorFlags SkipEmptyParts()
{
    return Qt::SkipEmptyParts;
}

QString XMLTagContent(const QString& text, const QString& tag, Qt::CaseSensitivity cs)
{
    // Only the first element is found, and only when its opening tag has no attributes: "<a
    // x=\"1\">" does not match tag "a".
    return textBetween(text, QLatin1Char('<') + tag + QLatin1Char('>'), QStringLiteral("</") + tag + QLatin1Char('>'),
                       cs);
}

int caseInsensitiveIndex(const QList<QString>& list, const QString& text)
{
    // Returns the index of the first match, or -1.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString join(const QList<QString>& list, QString separator, QString prefix, QString suffix)
{
    QStringList decorated;
    decorated.reserve(list.size());
    for (const QString& item : list)
        decorated.append(prefix + item + suffix);
    // ["a", "b"] with ", " and quotes as prefix and suffix gives "'a', 'b'".
    return decorated.join(separator);
}

bool listContainsAll(QList<QString> list, QList<QString> items, Qt::CaseSensitivity cs)
{
    // An empty items list gives true.
    return std::all_of(items.cbegin(), items.cend(), [&](const QString& item) { return list.contains(item, cs); });
}

bool listsMatch(QList<QString> a, QList<QString> b, bool sameOrder)
{
    if (!sameOrder) {
        // Sorting copies compares contents as multisets: ["a","a","b"] and ["a","b","b"] do not
        // match.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
    }
    return a == b;
}

QList<QString> multisplit(QList<QString> texts, QList<QString> separators, Qt::SplitBehavior flags)
{
    if (separators.isEmpty())
        return texts;
    // Every piece is split on the first separator before the rest are used: "a,b;c" with ";" then
    // "," gives "a,b" and "c", then "a", "b" and "c".
    const QString separator = separators.takeFirst();
    QList<QString> pieces;
    for (const QString& text : texts)
        pieces += text.split(separator, flags);
    return multisplit(pieces, separators, flags);
}

QList<QString> multisplit(QString text, QList<QString> separators, Qt::SplitBehavior flags)
{
    return multisplit(QList<QString>{text}, separators, flags);
}

QString pad(const QString& text, QString filler, int width)
{
    // Pads on the left only. The filler is repeated once per missing character, so pad("7", "ab",
    // 3) gives "abab7".
    if (width <= text.size() || filler.isEmpty())
        return text;
    return filler.repeated(width - text.size()) + text;
}

QString zeroPad(const QString& text, int width)
{
    return pad(text, QStringLiteral("0"), width);
}

QString zeroPad(int value, int width)
{
    // zeroPad(7, 3) gives "007".
    return zeroPad(QString::number(value), width);
}

QString printLikeTable(QMap<QString, QString> map, QString separator)
{
    if (map.isEmpty())
        return QString();
    qsizetype keyWidth = 0;
    for (const QString& key : map.keys())
        keyWidth = std::max(keyWidth, key.size());
    // With keys "a" and "bbb" and separator ":", the column is 4; "a:" gets three spaces and
    // "bbb:" one, so both values start at the sixth character.
    const qsizetype column = keyWidth + 1;
    QString text;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        text += it.key() + separator;
        const qsizetype used = it.key().size() + separator.size();
        if (used <= column)
            text += QString(column - used + 1, QLatin1Char(' '));
        // Rows end in CRLF; the final trimmed drops the last one.
        text += it.value() + QStringLiteral("\r\n");
    }
    return text.trimmed();
}

QString randomString(const QList<QString>& list)
{
    if (list.isEmpty())
        return QString();
    if (list.size() == 1)
        return list.first();
    // bounded(n) returns an index from 0 to n - 1, each equally likely.
    return list[qsizetype(QRandomGenerator64::global()->bounded(qint64(list.size())))];
}

void randomizeList(QList<QString>& list)
{
    // Fisher–Yates: each position from the end swaps with a random one at or before it, so every
    // order is equally likely.
    for (qsizetype i = list.size() - 1; i >= 1; --i)
        list.swapItemsAt(i, qsizetype(QRandomGenerator64::global()->bounded(qint64(i + 1))));
}

QString replaceAll(QString text, QList<QString> items, QString replacement, Qt::CaseSensitivity cs)
{
    // Items are replaced in list order, each on the text the earlier ones left, so a replacement
    // can itself be matched by a later item.
    for (const QString& item : items)
        text.replace(item, replacement, cs);
    return text;
}

QString replaceAllContinuous(QString text, QString what, QString replacement)
{
    // A replacement holding the searched text would recreate it forever: leave such texts alone.
    if (what.isEmpty() || replacement.contains(what))
        return text;
    const QString original = text;
    // With "  " replaced by " ", "a   b" becomes "a  b" after the first pass and "a b" after the
    // second.
    for (int pass = 0; text.contains(what); ++pass) {
        if (pass == maxContinuousPasses)
            return original;
        text.replace(what, replacement);
    }
    return text;
}

QList<QString> reverse(QList<QString> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

QString russianAgeSuffix(int n)
{
    // qint64 keeps qAbs defined for the smallest int.
    const qint64 a = qAbs(qint64(n));
    const qint64 d = a % 10;
    // h is set only above 10, so 11 to 14 and 111 to 114 fall through to the third form.
    const qint64 h = a > 10 ? a % 100 : 0;
    // 1, 21 and 101 take the first form; 2 to 4 and 22 to 24 take the second; 0, 5 to 20 and 112
    // take the third.
    if (d == 1 && h != 11)
        return QStringLiteral("год");
    if (d >= 2 && d <= 4 && (h < 11 || h > 14))
        return QStringLiteral("года");
    return QStringLiteral("лет");
}

QList<QString> sortListAccordingToMajor(QList<QString> list, const QList<QString>& major)
{
    QHash<QString, int> rank;
    for (qsizetype i = 0; i < major.size(); ++i)
        rank.insert(major[i], int(i));
    // Names missing from major rank INT_MAX and, being stable, keep their order after all ranked
    // ones: [c, x, a] with major [a, c] gives [a, c, x].
    std::stable_sort(list.begin(), list.end(), [&rank](const QString& a, const QString& b) {
        return rank.value(a, INT_MAX) < rank.value(b, INT_MAX);
    });
    return list;
}

QList<QString> splitAndTrim(QString text, QString separator)
{
    QList<QString> parts;
    // " a , ,b " with "," gives ["a", "b"]: blank parts are dropped after trimming.
    for (const QString& part : text.trimmed().split(separator)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts;
}

bool stringContainsListItem(QString text, QList<QString> items, Qt::CaseSensitivity cs)
{
    // Empty text gives false even when items holds an empty string, which contains() would
    // otherwise match.
    if (text.isEmpty())
        return false;
    return std::any_of(items.cbegin(), items.cend(), [&](const QString& item) { return text.contains(item, cs); });
}

QString textBetween(const QString& text, const QString& start, const QString& end, Qt::CaseSensitivity cs)
{
    const qsizetype startPosition = text.indexOf(start, 0, cs);
    if (startPosition < 0)
        return QString();
    // The end marker is looked for from the start marker on. A missing end gives -1, which the
    // next test also rejects.
    const qsizetype endPosition = text.indexOf(end, startPosition, cs);
    const qsizetype contentPosition = startPosition + start.size();
    // An end marker that begins inside the start marker leaves nothing between them.
    if (endPosition <= startPosition || endPosition < contentPosition)
        return QString();
    // textBetween("x[ab]y", "[", "]") gives "ab".
    return text.mid(contentPosition, endPosition - contentPosition);
}

QString toJsonString(QJsonObject object, QJsonDocument::JsonFormat format)
{
    // The document's UTF-8 bytes are decoded back to a QString.
    return QString::fromUtf8(QJsonDocument(object).toJson(format));
}

QString translit(QString text)
{
    const QHash<QChar, QString>& table = transliterationTable();
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const auto found = table.constFind(c);
        // Characters outside the table, Latin letters included, are copied as they are: "Жук"
        // gives "Zhuk".
        if (found == table.cend())
            result += c;
        else
            result += *found;
    }
    return result;
}

QString trim(QString text, QChar c)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // All leading and trailing copies are removed: "--a-b--" gives "a-b", and a text made only of
    // c gives an empty string.
    while (first < last && text[first] == c)
        ++first;
    while (last > first && text[last - 1] == c)
        --last;
    return text.mid(first, last - first);
}

QString trim(QString text, QString marker)
{
    // An empty marker would be found at both ends forever.
    if (marker.isEmpty())
        return text;
    // Whole markers are removed repeatedly: "ababcab" with "ab" gives "c".
    while (text.startsWith(marker))
        text.remove(0, marker.size());
    while (text.endsWith(marker))
        text.chop(marker.size());
    return text;
}
} // namespace TextHelper

// Lies outside the namespace; true gives "1" and false gives "0".
QString boolify(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
