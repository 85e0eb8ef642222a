#pragma once

#include "PlainChild.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// What a Python script, given the path, prints as JSON; its error output goes to the log when it
// fails. Started with a plain fork and exec, so that the test may start threads after it.
inline QJsonDocument jsonPrintedByPython(const char* script, const QString& path)
{
    const ChildResult python =
        runPlainChild(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.finished || python.exitCode != 0)
        qWarning().noquote() << python.errorOutput;
    return QJsonDocument::fromJson(python.output);
}

// Rows of a ";"-separated CSV file with a byte-order mark, read by Python's csv module, which
// knows nothing of this code.
inline QJsonArray readCsvWithPython(const QString& path)
{
    return jsonPrintedByPython("import csv, json, sys\n"
                               "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', "
                               "encoding='utf-8-sig'), delimiter=';'))))",
                               path)
        .array();
}

// Reads an XLSX workbook with Python's openpyxl, which knows nothing of this code: the sheet
// names in order, the active sheet, and every sheet's cells as rows of [value, type] pairs, the
// type being openpyxl's: "n" for a number, "s" for a text; an empty cell is [null, "n"].
inline QJsonObject readWorkbookWithPython(const QString& path)
{
    return jsonPrintedByPython(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = {ws.title: [[[c.value, c.data_type] for c in row] for row in ws.iter_rows()] for ws in book.worksheets}
print(json.dumps({'names': book.sheetnames, 'active': book.active.title, 'sheets': sheets}))
)",
                               path)
        .object();
}
