#pragma once
#include "platform/office/DocxWriter.h"
#include "platform/office/SheetModel.h"

#include <QString>

// The steps every spreadsheet export shares around the filling of its sheet, and the Word output.

// The column letter before Col for the letters the report sheets use: "A" and "B" give "A", "C" to "M"
// the letter before. Any other text leaves Prev as it was.
void PrevColumnLetter(const QString &Col, QString &Prev);

// 1 for "A" up to 26 for "Z"; 0 for anything that is not one capital letter.
int ColumnNumber(const QString &letter);

// The Excel footer: Excel puts the page number in place of "&P" (page 1 reads 第 -1-- 頁).
inline const QString ExcelFooterText = QStringLiteral("第 -&P-- 頁");
// The Word footer: "{PAGE}" is the page-number field (page 1 reads 第1頁).
inline const QString WordFooterText = QStringLiteral("第{PAGE}頁");

// Page set-up of the Word output, in points.
inline constexpr double WordHeaderDistance = 36;
inline constexpr double WordFooterDistance = 36;
inline constexpr double WordPageMargin = 30;

// The four title rows at the top of the open sheet, from Row on, laid out against LastCol ("A" to "M";
// P is the letter before it and Q the letter before P):
//   Row     A..LastCol merged: the company name, centred
//   Row+1   A..LastCol merged: Title, centred
//   Row+2   A..Q and P..LastCol merged: Line3 in A; P right-aligned and empty
//   Row+3   the same merges: PeriodText in A, the print date in P, right-aligned
// The first two rows are text cells, wrapped, in 18 points. On return Row is the last of the four and
// RowText its decimal text. With LastCol "A" every merge is column A alone and A of the fourth row ends
// up holding the print date.
void ExcelTitleBlock(const QString &LastCol, const QString &Line3, const QString &PeriodText,
                     const QString &Title, QString &RowText, int &Row);

// Ends the Excel output: the page footer ExcelFooterText and the print scale Zoom; when the chosen
// output is Excel, the sheet is saved again with them over its saved file and that file is opened with
// the desktop's application.
void ExcelFinishOutput(int Zoom);

// Nothing follows the Excel output; kept for the exports that call it.
inline void ExcelOutputHook(const QString &) {}

// The Word document made from a sheet: columns 1 to lastColumn of rows 1 to the last row holding a text
// as one table. A merged area gives one cell as wide as its columns (cut at lastColumn) in each of its
// rows, its text in the first. Each cell takes its alignment, bold, font size and borders (a single line
// when any side has one) from the sheet's formats; a number under a number format shows as the sheet
// shows it and is right-aligned unless aligned otherwise. A row kept with the next one (ExcelKeepWithNext)
// prints on its page. Column widths follow the sheet's, narrowed together when the table would be wider
// than the page. The first HeaderRows rows repeat at the top of every page; centred page footer
// WordFooterText; A4 portrait with the margins above. The sheet's own page set-up and footer are not
// taken over. The table's rows are read from the sheet as the document is written: the sheet must outlive
// the document and stay as it is until then.
Docx::Document WordDocument(const sheet::SheetModel &sheet, int lastColumn, int HeaderRows);

// The Word output of the saved sheet: copies columns A to LastCol (ExcelCopy), writes their document
// beside the saved workbook as .docx in place of .xlsx (replacing a file of that name only by a complete
// new one) and opens it with the desktop's application. The spreadsheet is quit in every case, also
// when a step fails; the failure then goes on to the caller: AppError when the file cannot be written,
// an AppError with an empty text when no application takes it.
void WordExport(const QString &LastCol, int HeaderRows);

// The file WordExport writes for a saved workbook.
QString WordFileFor(const QString &workbookFile);
