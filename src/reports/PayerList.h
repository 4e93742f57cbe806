#pragma once
#include "platform/report/ReportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class Dataset;

// The printed payer list: every payer as a block of text lines in which each chosen column takes a fixed
// number of character columns (counted as big5Width counts them), a block wrapping after 100.

// One cell of a heading or a payer's block: its text and its column's width.
struct ListCell {
    QString text;
    int width = 0;
};

// The lines of a heading or a payer's block. Each cell is padded with blanks to its width (a longer text
// stays whole) plus one blank; a line takes cells while its counted length stays within 100, the
// counted length using the width whatever the text's own length. A cell wider than 100 (the remark)
// stands on a line of its own, the line before it being ended even when it holds nothing.
QStringList packListLines(const QList<ListCell> &cells);

// The same cells joined into one text for a spreadsheet cell: each padded to its width plus one, and
// put on a new line when that makes it 60 or more columns long; no line ends in blanks.
QString listSheetText(const QList<ListCell> &cells);

// One column of the list: the payer field, its heading and its width.
struct PayerListColumn {
    QString fieldName;
    QString label;
    int width = 0;
};

// What one run prints, read once at its start and kept by the run alone: the chosen columns and every
// payer's cells.
struct PayerList {
    QList<PayerListColumn> columns;
    QList<QList<ListCell>> payers;

    QList<ListCell> headingCells() const;
    // The lines of the heading and of each payer as they print: trailing blanks of each line removed.
    QStringList headingLines() const;
    QString payerText(int payer) const;
    QString headingText() const;
};

// The list's columns for the payers: refuses an empty or closed dataset ("查無符合條件的資料") and a list
// with no chosen column (" 請選擇所要之欄位"), both warnings with a Yes button. Columns whose field the
// dataset lacks are left out.
PayerList payerListColumns(const Dataset &payers, const Database &db);
// Reads every payer's cells from the payers as they stand (their result and order), from the first
// payer to the last, which is the current one afterwards.
void readPayerListRows(PayerList &list, Dataset &payers);
// Both of them.
PayerList readPayerList(Dataset &payers, const Database &db);

// The band report of the list on the report family's page; the shading and rules follow the settings
// at the time it is made (Settings.DataP, Settings.DataU).
report::ReportDefinition payerListReport(const PayerList &list);
// The report's fixed title.
QString payerListReportTitle();

// The spreadsheet of the list: the title block in rows 1 to 4, the heading in A5 and one payer a row
// from row 6, all in a wrapped column A 90 characters wide; saved in the program's temp folder as
// 收付款人基本資料.xlsx. Columns of the field "photo" are left out.
void exportPayerListSheet(const PayerList &list);
