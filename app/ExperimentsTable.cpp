/*
 * Shows experiment results as a read-only table and exports it as an XLSX or CSV spreadsheet.
 * fillStatistics rebuilds everything: it drops the previous table and creates one column per
 * ResultColumn. It then writes a row per record, optionally the cycles of a single record, and a
 * block of seven statistic rows computed from numbers collected while the rows were filled. Each
 * cell carries its shown text and, under XLSXHelper::exportRole, the value a spreadsheet receives.
 * exportSpreadsheet asks for folder, format and name, and writeSpreadsheet adds one sheet per
 * record by filling temporary copies of this widget.
 */
#include "ExperimentsTable.h"

#include "AppHelper.h"
#include "Experiment_Stats.h"
#include "LanguageContext.h"
#include "NumericFunctions.h"
#include "TextHelper.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>
#include <memory>

namespace {
// The number of rows fillStatisticRows writes: count, mean, dispersion, deviation, min, max and
// sum.
constexpr int statisticRows = 7;
// Below this a value is a stand-in for "none" (the smallest int, read as milliseconds).
constexpr double lowestValue = -2147482.0;
// Text of a cell with no usable value; it is exported as this text, not as a number.
const QString missing = QStringLiteral("-");

QString decimals(double value)
{
    return TextHelper::numToStr(value, 2, false);
}

bool isNan(const QString& text)
{
    // Compared case-insensitively, so "NaN" and "nan" match alike.
    return text.toLower() == QLatin1String("nan");
}

// Times leave in seconds to the millisecond that records hold, a dispersion of times (in square
// seconds) to the square millisecond.
constexpr double perMillisecond = 1000.0;
constexpr double perSquareMillisecond = 1000000.0;

double roundedTo(double value, double perUnit)
{
    // Rounds to the nearest 1/perUnit: 1.23456 s at perMillisecond gives round(1234.56) = 1235,
    // then 1.235.
    return std::round(value * perUnit) / perUnit;
}

// A whole number leaves as one, so that no reader of the file sees "1e+06" for a count.
QVariant exactFigure(double value)
{
    // This is 2^53; at or above it a double no longer holds every whole number, so such values
    // stay doubles instead of being cast to a possibly different integer.
    constexpr double exactIntegers = 9007199254740992.0;
    if (value == std::floor(value) && std::abs(value) < exactIntegers)
        return qlonglong(value);
    return value;
}
} // namespace

ExperimentsTable::ExperimentsTable(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ExperimentsTable::setShowCycles(bool show)
{
    showCycles = show;
    // Refilling with the stored records and columns rebuilds the table under the new switch; with
    // no records it only drops the table.
    fillStatistics(records, columns);
}

void ExperimentsTable::setShowCyclesVerbose(bool show)
{
    showCycleStatistics = show;
    fillStatistics(records, columns);
}

void ExperimentsTable::setRunTitles(std::function<QString(const Experiment_Stats*)> titles)
{
    titleOf = std::move(titles);
}

QString ExperimentsTable::runTitle(const Experiment_Stats* record) const
{
    // Without a title function set, the record's own title is used.
    return titleOf ? titleOf(record) : record->title();
}

int ExperimentsTable::rowCountForExport() const
{
    // One more than the table rows, for the header row; 0 when no table is shown.
    return shownTable ? shownTable->rowCount() + 1 : 0;
}

void ExperimentsTable::dropTable()
{
    if (!shownTable)
        return;
    // The pointer is nulled at once while deletion waits for the event loop, so later calls see no
    // table even before the widget is gone.
    shownTable->hide();
    layout()->removeWidget(shownTable);
    shownTable->clear();
    shownTable->deleteLater();
    shownTable = nullptr;
}

void ExperimentsTable::fillStatistics(const QList<Experiment_Stats*>& newRecords, const QList<ResultColumn>& newColumns)
{
    dropTable();
    records = newRecords;
    columns = newColumns;
    // With nothing to show, the old table stays dropped and no rebuilt signal is emitted.
    if (records.isEmpty() || columns.isEmpty())
        return;
    // One list of collected numbers per column, indexed like columns, reset on every fill.
    collected = QList<QList<double>>(columns.size());
    shownTable = createTable();
    const bool single = records.size() == 1;
    // A lone record without cycle statistics never gets a statistics block.
    const bool noStats = single && !records.constFirst()->hasCycleStatistics();
    QList<Experiment_Stats*> cycles;
    int rows = int(records.size());
    // Example: one record with five cycles and showCycles on gives 1 + 1 + 5 = 7 rows: the record,
    // an empty row, then the cycles from row cycleStartRow() = 2.
    if (single && showCycles) {
        // The cycles are items the record makes for this fill only.
        cycles = records.constFirst()->buildResult();
        rows += 1 + int(cycles.size());
    }
    // Several records always get statistics; a single one only when its cycles and their
    // statistics are both shown. The block adds an empty row plus seven, so three records give 3 +
    // 8 = 11 rows.
    const bool statistics = (!single || (showCycles && showCycleStatistics)) && !noStats;
    if (statistics)
        rows += 1 + statisticRows;
    shownTable->setRowCount(rows);
    for (int k = 0; k < records.size(); ++k)
        fillRow(k, records.at(k), runTitle(records.at(k)), !single);
    for (int j = 0; j < cycles.size(); ++j)
        fillRow(cycleStartRow() + j, cycles.at(j), QLatin1Char('~') + cycles.at(j)->title(), true);
    // The block starts after an empty row. With three records it starts at row 3 + 1 = 4; with one
    // record and five cycles it starts at row 1 + 5 + 2 = 8, and row 7 is empty.
    if (statistics)
        fillStatisticRows(int(records.size() + (single && showCycles ? cycles.size() + 2 : 1)));
    // The cycles are deleted only after their rows are written, since fillRow reads them; the
    // cells hold only the text and values already taken from them.
    qDeleteAll(cycles);
    // Runs last, so every cell, including empty separator rows and gaps, has an item before
    // rebuilt is emitted.
    completeCells();
    emit rebuilt();
}

int ExperimentsTable::cycleStartRow() const
{
    // The record rows plus one empty row.
    return int(records.size()) + 1;
}

QTableWidget* ExperimentsTable::createTable()
{
    auto* table = new QTableWidget(this);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout()->addWidget(table);
    table->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const ResultColumn& column : columns)
        headers << (column.suffix.isEmpty() ? column.title : column.title + QLatin1Char(',') + column.suffix.trimmed());
    table->setHorizontalHeaderLabels(headers);
    table->setSortingEnabled(false);
    table->verticalHeader()->setEnabled(false);
    table->verticalHeader()->hide();
    for (int c = 0; c < columns.size(); ++c)
        table->horizontalHeaderItem(c)->setToolTip(columns.at(c).description);
    table->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionsMovable(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 0 stretches over whatever width the content-sized columns leave.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

void ExperimentsTable::fillRow(int row, Experiment_Stats* record, const QString& title, bool collect)
{
    const QStringList names = record->getPropertiesNames();
    for (int i = 0; i < columns.size(); ++i) {
        const ResultColumn& column = columns.at(i);
        // The title column is filled from the given title, not from the record's values.
        if (column.key == QLatin1String("Title")) {
            const bool cycle = title.startsWith(QLatin1Char('~'));
            setCell(row, i, cycle ? title.mid(1) : title, cycle ? Qt::AlignRight : Qt::AlignLeft);
            continue;
        }
        // Columns the record does not name get no item here; completeCells later gives them an
        // empty one.
        if (!names.contains(column.key))
            continue;
        const Cell cell = valueCell(column, record);
        // Only counted numbers from collected rows enter that column's statistics.
        if (collect && cell.counted)
            collected[i].append(cell.number);
        setCell(row, i, cell.text, cell.alignment, cell.exported);
    }
}

ExperimentsTable::Cell ExperimentsTable::valueCell(const ResultColumn& column, Experiment_Stats* record) const
{
    const QVariant value = record->resultValue(column.key);
    Cell cell;
    bool isNumber = false;
    cell.number = value.toDouble(&isNumber);
    // Counted means a valid value that converts to a finite number; the kind below may narrow or
    // widen this.
    cell.counted = value.isValid() && isNumber && std::isfinite(cell.number);
    cell.text = value.isValid() ? value.toString() : missing;
    switch (column.kind) {
    case ResultColumn::Text:
        cell.alignment = Qt::AlignLeft;
        cell.counted = false;
        break;
    case ResultColumn::YesNo:
        if (!value.isValid())
            break;
        cell.counted = true;
        // Any non-zero number counts as 1 and zero as 0, so the column's mean is the share of yes
        // answers. A valid value that is not a number converts to 0 and shows as No.
        cell.number = cell.number != 0 ? 1 : 0;
        cell.text = generic(cell.number != 0 ? "Yes" : "No");
        break;
    case ResultColumn::Time:
        // Records hold milliseconds and the table shows seconds. The smallest int, -2147483648,
        // becomes -2147483.648, below lowestValue, so it shows "-" and is left out of the
        // statistics.
        cell.number /= 1000.0;
        cell.counted = cell.counted && cell.number >= lowestValue;
        cell.text = cell.counted ? decimals(cell.number) : missing;
        break;
    case ResultColumn::Count:
        cell.counted = cell.counted && !isNan(cell.text) && cell.number >= lowestValue;
        // Whole counts print without decimals, e.g. 3.0 as "3"; others go through decimals.
        cell.text = !cell.counted                            ? missing
                    : cell.number == std::floor(cell.number) ? QString::number(cell.number, 'f', 0)
                                                             : decimals(cell.number);
        break;
    default:
        break;
    }
    // Catches a "nan" that reached the text through a Text column or an unhandled kind.
    if (isNan(cell.text)) {
        cell.text = missing;
        cell.counted = false;
    }
    // Names, yes or no and "-" leave as shown, figures at the record's resolution.
    const bool figure = column.numeric && cell.counted && column.kind != ResultColumn::YesNo;
    // Time figures are rounded to the millisecond, so 1234.56 ms exports as 1.235; other figures
    // export unrounded, and text, yes/no and "-" export as their text.
    cell.exported = !figure                             ? QVariant(cell.text)
                    : column.kind == ResultColumn::Time ? exactFigure(roundedTo(cell.number, perMillisecond))
                                                        : exactFigure(cell.number);
    return cell;
}

void ExperimentsTable::fillStatisticRows(int firstRow)
{
    // The mean's letter is a Russian one in Russian, so that label is translated whole.
    const QStringList labels = {generic(QT_TRANSLATE_NOOP("Generic", "Amount")) + QStringLiteral(" (N)"),
                                generic(QT_TRANSLATE_NOOP("Generic", "Average (M)")),
                                generic(QT_TRANSLATE_NOOP("Generic", "Dispersion")) + QStringLiteral(" (D)"),
                                generic(QT_TRANSLATE_NOOP("Generic", "CKO")),
                                generic(QT_TRANSLATE_NOOP("Generic", "Min")),
                                generic(QT_TRANSLATE_NOOP("Generic", "Max")),
                                generic(QT_TRANSLATE_NOOP("Generic", "Sum"))};
    for (int s = 0; s < statisticRows; ++s)
        setCell(firstRow + s, 0, labels.at(s), Qt::AlignRight);
    // The first column names the rows; the last two hold the animal and the comment.
    for (int c = 1; c <= columns.size() - 3; ++c) {
        // Only columns whose cells were counted have numbers here; a column with none gets no
        // statistics cells, which completeCells leaves empty.
        const QList<double>& values = collected.at(c);
        if (values.isEmpty())
            continue;
        double lowest = 0;
        double highest = 0;
        double mean = 0;
        double dispersion = 0;
        double deviation = 0;
        // The results come back through the reference and pointer arguments.
        minmax(values, lowest, highest);
        m_d_cko(values, &mean, &dispersion, &deviation);
        const double total = sum(values);
        // For time columns the exported figures are rounded: dispersion is in square seconds and
        // rounds to the square millisecond, the rest to the millisecond. Other columns export as
        // computed.
        const bool times = columns.at(c).kind == ResultColumn::Time;
        const auto figure = [times](double value, double perUnit) {
            return exactFigure(times ? roundedTo(value, perUnit) : value);
        };
        const QList<std::pair<QString, QVariant>> cells = {
            {QString::number(values.size()), qlonglong(values.size())},
            {decimals(mean), figure(mean, perMillisecond)},
            {decimals(dispersion), figure(dispersion, perSquareMillisecond)},
            {decimals(deviation), figure(deviation, perMillisecond)},
            {decimals(lowest), figure(lowest, perMillisecond)},
            {decimals(highest), figure(highest, perMillisecond)},
            {decimals(total), figure(total, perMillisecond)}};
        for (int s = 0; s < statisticRows; ++s)
            setCell(firstRow + s, c, cells.at(s).first, Qt::AlignRight, cells.at(s).second);
    }
}

void ExperimentsTable::setCell(int row, int column, const QString& text, Qt::Alignment alignment,
                               const QVariant& exported)
{
    auto* item = new QTableWidgetItem(isNan(text) ? QString() : text);
    // Unless an export value is given, the spreadsheet gets the shown text; a "nan" text is shown
    // and exported empty.
    item->setData(XLSXHelper::exportRole, exported.isValid() ? exported : QVariant(item->text()));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    shownTable->setItem(row, column, item);
}

void ExperimentsTable::completeCells()
{
    for (int r = 0; r < shownTable->rowCount(); ++r) {
        for (int c = 0; c < shownTable->columnCount(); ++c) {
            if (!shownTable->item(r, c))
                setCell(r, c, QString(), Qt::AlignRight);
            QTableWidgetItem* item = shownTable->item(r, c);
            // Every cell, filled or not, is made read-only.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
}

QString ExperimentsTable::exportName() const
{
    // Named after the first record, or after the first and last ones when there are several: "A -
    // C" for records A, B, C.
    QString name = records.constFirst()->title();
    if (records.size() > 1)
        name += QStringLiteral(" - ") + records.constLast()->title();
    return name;
}

QString ExperimentsTable::exportSpreadsheet()
{
    if (records.isEmpty())
        return QString();
    // The proposed folder is the parent of the first record's own folder: a record in …/runs/r1/
    // proposes …/runs.
    QString folder = QFileInfo(QFileInfo(records.constFirst()->getFilepath()).absolutePath()).absolutePath();
    emit pickExportFolder(folder);
    const QStringList formats = {QStringLiteral("xlsx"), QStringLiteral("csv")};
    const QStringList filterNames = {generic(QT_TRANSLATE_NOOP("Generic", "XLSX file")),
                                     generic(QT_TRANSLATE_NOOP("Generic", "Comma-Separated Values (CSV)"))};
    QString format = formats.constFirst();
    // Whatever format comes back from the signal other than xlsx or csv falls back to xlsx.
    emit pickExportFormat(format);
    if (!formats.contains(format))
        format = formats.constFirst();
    // The chosen format's filter comes first, so the dialog starts on it.
    QStringList filters;
    QHash<QString, QString> formatOfFilter;
    for (int i = 0; i < formats.size(); ++i) {
        const QString filter = filterNames.at(i) + QStringLiteral(" (*.") + formats.at(i) + QLatin1Char(')');
        formatOfFilter.insert(filter, formats.at(i));
        formats.at(i) == format ? filters.prepend(filter) : filters.append(filter);
    }
    QString chosenFilter;
    // The proposed name is the export name with the current format's suffix; the dialog reports
    // which filter was chosen.
    const QString typed =
        AppHelper::getSaveFileName(this, generic(QT_TRANSLATE_NOOP("Generic", "Save spreadsheet")),
                                   folder + QLatin1Char('/') + exportName() + QLatin1Char('.') + format,
                                   filters.join(QStringLiteral(";;")), &chosenFilter);
    // An empty path ends the export with an empty result.
    if (typed.isEmpty())
        return QString();
    // Dots typed after a name end it, as they end a name on Windows: "run.xlsx." is "run.xlsx".
    static const QRegularExpression trailingDots(QStringLiteral("([^./])\\.+$"));
    QString path = QString(typed).replace(trailingDots, QStringLiteral("\\1"));
    // As a save dialog does, a name typed without a spreadsheet's suffix gets the chosen filter's.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A suffix of xlsx or csv, in any letter case, decides the format. Anything else gets the
    // chosen filter's suffix appended: "report" becomes "report.csv" under the CSV filter, and
    // "data.v1" becomes "data.v1.xlsx" under the XLSX one. An unknown filter keeps the current
    // format.
    if (formats.contains(suffix)) {
        format = suffix;
    } else {
        format = formatOfFilter.value(chosenFilter, format);
        path += QLatin1Char('.') + format;
    }
    // The dialog asked about replacing the name typed, not the one it became.
    if (path != typed && QFileInfo::exists(path)
        && !AppHelper::confirmDialog(generic(QT_TRANSLATE_NOOP("Generic", "Save spreadsheet")),
                                     tr("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(path))))
        return QString();
    return writtenAs(path, format);
}

QString ExperimentsTable::writtenAs(const QString& path, const QString& format)
{
    if (!writeSpreadsheet(path, format))
        return QString();
    // Only a successful write emits the format and returns the path; a failure returns an empty
    // string.
    emit exportFormatPicked(format);
    return path;
}

bool ExperimentsTable::writeSpreadsheet(const QString& path, const QString& format)
{
    if (!shownTable)
        return false;
    XlsxDocument document;
    // The first sheet holds the shown table, named after the single record, or as the overall
    // sheet when there are several.
    XLSXHelper::tableToXLSX(&document, shownTable,
                            records.size() == 1 ? records.constFirst()->title()
                                                : generic(QT_TRANSLATE_NOOP("Generic", "Overall")));
    const QString first = document.currentSheetName();
    if (records.size() > 1)
        addRunSheets(document);
    XLSXHelper::tableHeaderTooltipsToXLSX(&document, generic(QT_TRANSLATE_NOOP("Generic", "Value descriptions")),
                                          shownTable);
    bool written = false;
    if (format == QLatin1String("csv")) {
        // CSV is written with semicolons between values and CRLF line ends.
        written = XLSXHelper::saveXLSXtoCSV(&document, path, QStringLiteral(";"), QStringLiteral("\r\n"));
    } else {
        // The workbook is saved with the table's sheet selected rather than the last sheet added.
        document.selectSheet(first);
        written = document.saveAs(path);
    }
    if (!written)
        AppHelper::warningMessage(tr("The spreadsheet %1 could not be saved; the console says why.").arg(path));
    return written;
}

void ExperimentsTable::addRunSheets(XlsxDocument& document) const
{
    for (Experiment_Stats* record : records) {
        // A temporary, unparented copy per record, given the same columns and title function,
        // builds that record's table as a single-record fill; it is destroyed at the end of each
        // pass.
        ExperimentsTable single;
        single.titleOf = titleOf;
        single.fillStatistics({record}, columns);
        // A fill with empty columns creates no table, so no sheet is added for it.
        if (single.table())
            XLSXHelper::tableToXLSX(&document, single.table(), record->title());
    }
}
