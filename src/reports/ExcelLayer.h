#pragma once
#include "platform/office/SheetModel.h"

#include <QString>

// The spreadsheet every export fills: one workbook of one worksheet, held as a sheet model and saved as
// .xlsx. Each export calls ExcelOpen, fills the sheet with the operations below, saves it with
// ExcelSaveAs, and then shows the saved file (ExcelShow) or hands the sheet to the Word export.
//
// Ranges are A1 texts ("A5", "A5:E5", "A:B", "1:5", "A3:C3,D3:E3", any case); a text that names no range
// throws AppError, as does any operation other than ExcelOpen and ExcelQuit while no sheet is open.
// Formats are laid over each other in the order they are made: the last one to set a property of a cell
// (through the cell, a block, its row, its column or the whole sheet) gives it.

// The spreadsheet's own codes that the exports pass.
inline constexpr int XlCenter = -4108;
inline constexpr int XlRight = -4152;
inline constexpr int XlLeft = -4131;
inline constexpr int XlTop = -4160;
inline constexpr int XlBottom = -4107;
inline constexpr int XlDistributed = -4117;
inline constexpr int XlJustify = -4130;
inline constexpr int XlGeneral = 1;
inline constexpr int XlContinuous = 1;
inline constexpr int XlLineStyleNone = -4142;
// The file-format code the exports hand to ExcelSaveAs; the file is always .xlsx.
inline constexpr int XlWorkbookFormat = 18;

// The name of the one worksheet.
extern const QString DefaultSheetName;
// The worksheet the operations address: 1 once a sheet is open.
extern int CurrentSheet;

// Drops any open sheet unsaved and opens a new one: font size 10, the program's font, the default page.
void ExcelOpen();
// Drops the open sheet unsaved; nothing when none is open.
void ExcelQuit(bool displayAlerts);
// Saves the sheet as Name + ".xlsx" in Dir, replacing a file of that name, A4 paper. When that file is
// in use (fileInUse), under the first numbered name beside it that is not. A column too narrow for a
// number it shows is widened first (fitColumnsToNumbers), so that no figure shows as "###". FileFormat is
// accepted as the exports pass it and has no further meaning.
void ExcelSaveAs(const QString &dir, const QString &name, int fileFormat);

void ExcelPrintTitleRows(const QString &rows);
void ExcelPrintTitleColumns(const QString &cols);
// Print scale in percent, held within 10 to 400. The file keeps it, but the fit to one page wide of the
// default page set-up decides the printed size while it is on.
void ExcelZoom(int percent);
// The centre of the page footer, with the spreadsheet's codes ("&P" the page number).
void ExcelCenterFooter(const QString &text);
void ExcelCenterHorizontally();
// Margins in centimetres.
void ExcelFooterMargin(double cm);
void ExcelHeaderMargin(double cm);
void ExcelLeftMargin(double cm);
void ExcelRightMargin(double cm);
void ExcelTopMargin(double cm);
void ExcelBottomMargin(double cm);
// The default page: margins in cm (footer 0, header 2.8, left and right 1, top 1.5, bottom 2.5), centred
// across, and fitted to one page wide with the length free, so that the columns print one page wide as
// the preview shows them.
void ExcelDefaultPageSetup();
void ExcelRowsFontSize(int size);
void ExcelRowsFontName(const QString &name);
void ExcelRangeFontSize(const QString &range, int size);
void ExcelHAlign(const QString &range, int align);
void ExcelVAlign(const QString &range, int align);
// Distributed, with an indent.
void ExcelHeaderAlign(const QString &range);
void ExcelNumberFormat(const QString &range, const QString &format);
void ExcelMerge(const QString &range, bool merge);
void ExcelWrapText(const QString &range);
void ExcelShrinkToFit(const QString &range);
// Col 1 is column A; width in character units.
void ExcelColumnWidth(int col, double width);
// Always a text; it becomes a number in the file only where the cell's number format takes numbers.
void ExcelValue(const QString &range, const QString &value);
void ExcelBorders(const QString &range, int lineStyle);
// Row `row` prints on the page of the row after it: the save begins a new page before it where a page
// would end right after it, and the Word export keeps the two together too.
void ExcelKeepWithNext(int row);
// Shrinks the range to fit and keeps it as the copied range that the Word export reads.
void ExcelCopy(const QString &range);
// The workbook always holds exactly one worksheet, which cannot be deleted: throws AppError.
void ExcelDeleteSheet(int index);

// The open sheet, or null.
sheet::SheetModel *ExcelSheet();
// The areas of the last ExcelCopy on the open sheet (empty when none).
QList<sheet::Area> ExcelCopiedAreas();
// The file of the last ExcelSaveAs of the open sheet (empty when none).
QString ExcelSavedFile();
// The file that save was asked for; the saved file differs when this one was in use.
QString ExcelRequestedFile();
// The program folder's temp folder, where the exports save.
QString ExcelTempDir();
// Shows the sheet in place of a visible spreadsheet application: saves it again over its saved file when
// it changed since (footer and scale set after the save), then opens that file with the desktop. Throws
// AppError naming the file when no application opens it.
void ExcelShow();
