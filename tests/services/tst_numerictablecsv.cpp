/*
 * Tests NumericTableCSV: saving and loading its binary and semicolon-separated text forms, cell
 * and column access at and beyond the table's edges, appending rows while recording, and loads of
 * damaged files. The binary form is read back twice. A Python script that knows only the header
 * layout checks that the file agrees with its own stated types and sizes; load then shows which
 * formats and values come back. fillEveryFormat gives both save tests the same nine columns and
 * two rows.
 */
#include "GlobalConsole.h"
#include "NumericTableCSV.h"
#include "SpreadsheetReader.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using Format = NumericTableCSV::CellNumberFormat;

namespace {
// Reads a binary table with Python's struct module, knowing nothing of this code: the header
// lines, then rows of big-endian cells of the stated types, which must fill the rest exactly.
const char* const StructReader = R"(
import json, struct, sys
data = open(sys.argv[1], 'rb').read()
mark, names, types, sizes, body = data.split(b'\n', 4)
assert mark == b'[Binary]'
field = lambda line: [x for x in line.decode().split(';') if x]
letters = {'double': 'd', 'int8': 'b', 'int16': 'h', 'int32': 'i', 'int64': 'q', 'float': 'f'}
row = '>' + ''.join(letters[t] for t in field(types))
assert struct.calcsize(row) == sum(int(s) for s in field(sizes)), 'sizes disagree with types'
assert len(body) % struct.calcsize(row) == 0, 'rows do not fill the file'
print(json.dumps({'names': field(names), 'types': field(types), 'sizes': [int(s) for s in field(sizes)],
                  'header': len(data) - len(body), 'rows': [list(r) for r in struct.iter_unpack(row, body)]}))
)";

// Hands the script and the file's path to jsonPrintedByPython and takes the object the script
// prints: names, types, sizes, header length in bytes and the unpacked rows.
QJsonObject readWithPython(const QString& path)
{
    return jsonPrintedByPython(StructReader, path).object();
}
} // namespace

class TestNumericTableCSV : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // One column of every format, and rows that try the limits of the integer types.
    static void fillEveryFormat(NumericTableCSV& table)
    {
        // One column per format, in this order; the comparisons below index them by position.
        const QList<std::pair<QString, Format>> columns = {
            {"double", NumericTableCSV::CellNumberFormat_Double},
            {"int8", NumericTableCSV::CellNumberFormat_Int8},
            {"int16", NumericTableCSV::CellNumberFormat_Int16},
            {"int32", NumericTableCSV::CellNumberFormat_Int32},
            {"int64", NumericTableCSV::CellNumberFormat_Int64},
            {"one decimal", NumericTableCSV::CellNumberFormat_Double_1precision},
            {"two decimals", NumericTableCSV::CellNumberFormat_Double_2precision},
            {"three decimals", NumericTableCSV::CellNumberFormat_Double_3precision},
            {"text", NumericTableCSV::CellNumberFormat_Text},
        };
        for (const auto& [name, format] : columns)
            table.addHeader(name, format);
        // Values chosen to overflow: 300 and -129 for int8, -1e10 and 40000 for int16, NaN for
        // int32, 1e30 for int64; the text column gets a number and a numeric string.
        const QList<QList<QVariant>> rows = {
            {1234567.891, 300, -1e10, 2.6, -3, 1.26, -0.25, 0.0626, 7},
            {1e300, -129, 40000, qQNaN(), 1e30, 0.001, 2.5, 1.2346, "2.5"},
        };
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows.at(row).size(); ++column)
                table.setValue(row, column, rows.at(row).at(column));
    }

private slots:
    void binaryFormHoldsTheSizesItsHeaderStates()
    {
        NumericTableCSV table;
        fillEveryFormat(table);
        const QString path = folder.filePath("every format.bin");
        QVERIFY(table.save(path, false));
        QCOMPARE(table.currentFilePath(), path);

        const QJsonObject read = readWithPython(path);
        // The header states no precision: one and two decimals are stored as float, three decimals
        // and text as double.
        QCOMPARE(read.value("types").toArray(),
                 QJsonArray({"double", "int8", "int16", "int32", "int64", "float", "float", "double", "double"}));
        // A row is 8+1+2+4+8+4+4+8+8 = 47 bytes.
        QCOMPARE(read.value("sizes").toArray(), QJsonArray({8, 1, 2, 4, 8, 4, 4, 8, 8}));
        // The header is followed by exactly two rows of 47 bytes, so the file size is the header
        // plus 94.
        QCOMPARE(QFileInfo(path).size(), read.value("header").toInt() + 2 * 47);
        // Integers keep the nearest value their type holds, NaN gives 0, floats have 4 bytes.
        const QJsonArray rows = read.value("rows").toArray();
        // 300 clamps to 127, -1e10 to -32768, 2.6 rounds to 3, and 1.26 stored as a float reads
        // 1.2599999904632568.
        QCOMPARE(rows.at(0).toArray(),
                 QJsonArray({1234567.891, 127, -32768, 3, -3, 1.2599999904632568, -0.25, 0.0626, 7}));
        // The string "2.5" in the text column was stored as the number 2.5.
        QCOMPARE(rows.at(1).toArray(), QJsonArray({1e300, -128, 32767, 0, std::numeric_limits<qint64>::max(),
                                                   0.0010000000474974513, 2.5, 1.2346, 2.5}));

        NumericTableCSV loaded;
        QVERIFY(loaded.load(path));
        QCOMPARE(loaded.headerCount(), 9);
        // Formats come back from the stored types: both float columns load as two-decimal, and
        // three decimals and text load as plain double.
        QCOMPARE(
            loaded.cellFormats().values(),
            QList<Format>({NumericTableCSV::CellNumberFormat_Double, NumericTableCSV::CellNumberFormat_Int8,
                           NumericTableCSV::CellNumberFormat_Int16, NumericTableCSV::CellNumberFormat_Int32,
                           NumericTableCSV::CellNumberFormat_Int64, NumericTableCSV::CellNumberFormat_Double_2precision,
                           NumericTableCSV::CellNumberFormat_Double_2precision,
                           NumericTableCSV::CellNumberFormat_Double, NumericTableCSV::CellNumberFormat_Double}));
        QCOMPARE(loaded.doubleValuesAt("double"), QList<double>({1234567.891, 1e300}));
        QCOMPARE(loaded.doubleValuesAt("int8"), QList<double>({127, -128}));
        QCOMPARE(loaded.doubleValuesAt("two decimals"), QList<double>({-0.25, 2.5}));
        QCOMPARE(loaded.doubleValuesAt("text"), QList<double>({7, 2.5}));
    }

    void textFormIsWrittenInTheCLocale()
    {
        NumericTableCSV table;
        fillEveryFormat(table);
        const QString path = folder.filePath("every format.csv");
        QVERIFY(table.save(path, true));
        // Each line, header included, ends in a separator. Precision columns round to their
        // decimals (1.26 to 1.3, 0.0626 to 0.063, 0.001 to 0.0, 2.5 to 2.50), integers clamp as in
        // the binary form, and decimals use a point.
        QCOMPARE(readFileBytes(path), QByteArray("double;int8;int16;int32;int64;one decimal;two decimals;three "
                                                 "decimals;text;\n"
                                                 "1234567.891;127;-32768;3;-3;1.3;-0.25;0.063;7;\n"
                                                 "1e+300;-128;32767;0;9223372036854775807;0.0;2.50;1.235;2.5;\n"));

        // A text load keeps fields as text, one more than the headers, and takes "1,5" for 1.5.
        QVERIFY(writeFileBytes(path, "a;b;\n1,5;2;\n\n  \n3;4;\n"));
        NumericTableCSV loaded;
        // A format set before loading survives the load, as checked below.
        loaded.setCellFormat(1, NumericTableCSV::CellNumberFormat_Int8);
        QVERIFY(loaded.load(path));
        QCOMPARE(loaded.headerCount(), 2);
        // The empty and whitespace-only lines give no rows, so column a holds two texts.
        QCOMPARE(loaded.valuesAt("a"), QList<QVariant>({"1.5", "3"}));
        QCOMPARE(loaded.doubleValueAt("a", 0), 1.5);
        // A row past the end reads as 0.
        QCOMPARE(loaded.valueAt(2, 0), QVariant(0));
        QCOMPARE(loaded.cellFormats().value(1), NumericTableCSV::CellNumberFormat_Int8);
        QVERIFY(writeFileBytes(path, "only a header line"));
        // A file with a header line and no rows refuses to load, as does a missing file.
        QVERIFY(!loaded.load(path));
        QVERIFY(!loaded.load(folder.filePath("missing.csv")));
    }

    void cellsAndColumns()
    {
        NumericTableCSV table;
        // With no headers there is nothing to save.
        QVERIFY(!table.save(folder.filePath("empty.csv"), true));
        table.setHeaders({"a", "b"});
        // Writing row 5 grows every column to six rows of 0.0.
        table.setValue(5, "b", 7);
        // A negative row and an unknown column are both ignored, as the next checks show.
        table.setValue(-1, "a", 1);
        table.setValue(0, "c", 1);
        QCOMPARE(table.valuesAt("a"), QList<QVariant>(6, 0.0));
        // The range is clamped to the rows there are, so -3 to 100 gives all six.
        QCOMPARE(table.doubleValuesAt("b", -3, 100), QList<double>({0, 0, 0, 0, 0, 7}));
        QCOMPARE(table.doubleValuesAt(1, 4, 6), QList<double>({0, 7}));
        QVERIFY(table.valuesAt("c").isEmpty());
        // A header already present is not added again and gets no format; setHeaders gave none
        // either, so cellFormats stays empty.
        table.addHeader("a", NumericTableCSV::CellNumberFormat_Int8);
        QVERIFY(table.cellFormats().isEmpty());
        // A new column gets as many zero rows as the others have.
        table.addHeader("c", NumericTableCSV::CellNumberFormat_Int8);
        QCOMPARE(table.valuesAt("c"), QList<QVariant>(6, 0.0));
        table.setColumnValue("c", 3);
        // setColumnValue filled all six rows of c, read here by its index 2.
        QCOMPARE(table.doubleValuesAt(2), QList<double>(6, 3));
        QCOMPARE(table.valueAt("a", 6), QVariant(0));
        // resetValues drops the rows but keeps the three headers, so afterwards setColumnValue has
        // no rows to fill.
        table.resetValues();
        QCOMPARE(table.headerCount(), 3);
        QVERIFY(table.valuesAt("a").isEmpty());
        table.setColumnValue("a", 1);
        QVERIFY(table.valuesAt("a").isEmpty());
    }

    void continuousRecordAndDamagedFiles()
    {
        NumericTableCSV table;
        table.addHeader("time", NumericTableCSV::CellNumberFormat_Double);
        table.addHeader("value", NumericTableCSV::CellNumberFormat_Double_1precision);
        const QString path = folder.filePath("record/continuous.bin");
        // Nothing is recording yet, so no line can be written.
        QVERIFY(!table.writeLastLine());
        // The record folder does not exist yet; starting still succeeds and writes the header at
        // once, whose size is taken next.
        QVERIFY(table.startContinuousRecord(path, false));
        const qint64 header = QFileInfo(path).size();
        for (int row = 0; row < 3; ++row) {
            table.setValue(row, "time", row * 0.5);
            table.setValue(row, "value", row + 0.25);
            QVERIFY(table.writeLastLine());
            // Each row adds 12 bytes: 8 for the double time and 4 for the one-decimal float value.
            QCOMPARE(QFileInfo(path).size(), header + (row + 1) * 12);
        }
        QVERIFY(table.stopWriting());
        // A second stop fails since nothing is recording any more.
        QVERIFY(!table.stopWriting());

        NumericTableCSV loaded;
        QVERIFY(loaded.load(path));
        // Quarters are exact in a float, so the values come back unchanged.
        QCOMPARE(loaded.doubleValuesAt("value"), QList<double>({0.25, 1.25, 2.25}));

        // A row cut short is left out and named; header lines that disagree refuse the file.
        GlobalConsole::ClearText();
        const QByteArray bytes = readFileBytes(path);
        // The three rows take 36 bytes; cutting 3 leaves the third one 9 bytes long, so only the
        // first two load.
        QVERIFY(writeFileBytes(path, bytes.chopped(3)));
        QVERIFY(loaded.load(path));
        QCOMPARE(loaded.doubleValuesAt("time"), QList<double>({0, 0.5}));
        QVERIFY(GlobalConsole::currentText().contains("ends within a row"));
        // Each header breaks one rule: two names and sizes for one type, an unknown type, a float
        // said to take 8 bytes, and empty header lines.
        for (const QByteArray& header :
             {QByteArray("[Binary]\na;b;\ndouble;\n8;8;\n"), QByteArray("[Binary]\na;\nquad;\n16;\n"),
              QByteArray("[Binary]\na;\nfloat;\n8;\n"), QByteArray("[Binary]\n\n\n\n")}) {
            QVERIFY(writeFileBytes(path, header + QByteArray(16, '\1')));
            QVERIFY2(!loaded.load(path), header);
            // A refused load leaves no headers, even after an earlier load of two columns.
            QCOMPARE(loaded.headerCount(), 0);
        }
    }
};

// No widgets are made, so a core application is enough.
QTEST_GUILESS_MAIN(TestNumericTableCSV)
#include "tst_numerictablecsv.moc"
