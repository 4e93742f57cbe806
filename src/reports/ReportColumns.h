#pragma once
// Columns of the detail reports drawn from a table: a header label and the cell that prints a column of
// the report's rows, each placed in band pixels as the report's design places it.
#include "platform/report/ReportDefinition.h"

#include <QFont>
#include <QString>
#include <QVariant>

#include <span>

class ReportRows;

enum class CellKind { Text, Wrapped, Money, Date };

// The header over the dates of report 3's payers: "收付款人姓名/日期".
constexpr int PayerAndDateTitle = -1;
// The header text of a text number or of PayerAndDateTitle.
QString columnTitle(int title);

struct ReportColumnDesign {
    const char *label;    // header label's name; null for a cell without a header of its own
    int labelLeft;
    int title;            // text number of the header, or PayerAndDateTitle
    const char *cell;     // the cell's name; null for a header without a cell in the detail band
    int cellLeft, cellWidth;
    int column;           // column of the report's rows
    CellKind kind;
};

// The header label of a column: over the cell's width, right-aligned for amounts.
report::ReportItem columnLabel(const ReportColumnDesign &c);
// An amount's caption standing at its design's left edge, as wide as its text in `font`.
report::ReportItem amountCaption(int left, const QString &text, const QFont &font);
// The cell of a column in a band of `rowHeight` pixels: dates as the settings show them, amounts as
// printed amounts (drawn smaller where one is wider than its cell), texts without trailing blanks; wrapped
// cells size their band.
report::ReportItem columnCell(const ReportColumnDesign &c, int rowHeight);

// Where the sums of income and expense and their label stand in a band, in pixels.
struct TotalDesign {
    const char *label;
    int labelLeft;
    const char *income;
    int incomeLeft, incomeWidth;
    const char *expense;
    int expenseLeft, expenseWidth;
};
// Adds the label (text number `label`) and the sums of the rows' `income` and `expense` columns to a band;
// a sum wider than its place is drawn smaller.
void addTotals(report::ReportBand &band, const TotalDesign &t, int label, int income, int expense);

// A text of a row without its trailing blanks (fixed-width columns pad with them).
QString trimmedText(const QVariant &value);
// A value of a row as a sheet cell takes it: a date as the settings show it, an amount as a plain
// number, a text without trailing blanks.
QString sheetCellText(const QVariant &value, CellKind kind);

// One column of a worksheet: header, width and the rows' column (-1: filled by the report's own rows,
// such as group rows, only).
struct SheetColumnDesign {
    int title;
    double width;
    int column;
    CellKind kind;
};
// The letters of the sheet column at `index` (0 is "A").
QString sheetColumnLetter(qsizetype index);
// The cells of one row of the report's rows in sheet row `sheetRow`, a cell per column of `columns` from
// column A; empty texts and columns without a rows' column are left out.
void excelRowCells(const ReportRows &rows, int row, std::span<const SheetColumnDesign> columns, int sheetRow);

// How a detail report's sheet begins: its title, the third line of its title block (the tag filter of
// a tag twin) and the ranges ("A:D,H:I") right-aligned, in the money format and in the text format.
struct SheetHeading {
    QString title, thirdLine;
    QString rightAligned, moneyFormat, textFormat;
};
// Sets up a detail report's sheet of `columns` from A: columns A:B and rows 1 to 5 repeated on every page,
// the ranges' alignments and formats, every column centred vertically; the title block in rows 1 to 4 and
// the columns' captions spread over row 5, with their widths.
void excelSheetHeading(std::span<const SheetColumnDesign> columns, const SheetHeading &heading);

// Header labels whose text would run into the next label to their right wrap onto lines that end
// before it, in their own size; the header band grows to hold them. `font` is the face labels without
// their own print with.
void fitHeaderLabels(report::ReportBand &header, const QFont &font);

// Moves each total under the cell it sums, with the cell's width and enabled state; a missing name is
// left alone. For afterLayout, once the layout file has moved the cells.
void followColumn(report::ReportDefinition &def, const QString &total, const QString &cell);
// Puts a label `pixels` to the left of an item.
void placeLeftOf(report::ReportDefinition &def, const QString &label, const QString &item, int pixels);
// A total's sums follow the income and expense cells of the detail band, its label `labelGap` pixels to
// the left of the income sum.
void followTotals(report::ReportDefinition &def, const TotalDesign &t, int labelGap);
