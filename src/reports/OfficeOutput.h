#pragma once
#include "platform/office/DocxWriter.h"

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

// The Word document made from a sheet: its columns A to LastCol as one table (cells merged across LastCol
// end there), the first HeaderRows rows repeated at the top of every page, the centred page footer and the
// page set-up above; A4 portrait. Only the table is taken over, not the sheet's lines, page set-up or footer.
Docx::Document WordDocument(const Docx::Document &sheet, const QString &LastCol, int HeaderRows);

// The Word output of a saved sheet: WordDocument written to fileName (replacing a file of that name only
// by a complete new one) and opened with the desktop's application. Throws AppError when the file cannot
// be written, and an AppError with an empty text when no application takes it.
void WordExport(const Docx::Document &sheet, const QString &LastCol, int HeaderRows, const QString &fileName);
