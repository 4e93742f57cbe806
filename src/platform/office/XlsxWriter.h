#pragma once
#include "SheetModel.h"

#include <QString>

namespace sheet {

// Writes the sheet as an .xlsx workbook of one worksheet, throwing AppError when it cannot.
//
// The file is written whole: a temporary file beside it is renamed over it, so an existing file is only
// ever replaced by a complete new one, and a link planted at its name is replaced, never followed.
//
// Texts are written as texts, never as formulas. A text goes in as a number only when the cell's number
// format takes numbers (isNumberFormat) and the text is a plain decimal (plainDecimal).
//
// How formats become the file's styles: every cell that holds a text, lies in a block that a format
// operation named, or sits where a row and a column format meet gets the effective format of
// SheetModel::formatAt. A column gets the operations on the whole sheet and on whole columns; a row the
// operations on the whole sheet and on whole rows. An empty cell that no block names shows its row's
// format when its row has one, else its column's.
//
// A print fitted to pages keeps the scale in the file as well, for when the fit is turned off. Fitted
// across, a sheet of one column prints with a hair-wide empty column after it, so that an office suite that
// fits by counting pages shrinks a column wider than the page too.
//
// A row without a height of its own is written as tall as its texts need (a line of each cell's font, and
// the lines a wrapped cell takes in its column or merged cells) when that is more than the default row
// height: not every spreadsheet program fits rows when it opens a file.
//
// A sheet with rows kept with the next one gets a page break at the start of every page of its print, as
// pageBreaks (SheetPages.h) lays the pages out from the heights written, so that no such row ends a page.
void writeXlsx(const SheetModel &sheet, const QString &fileName);

} // namespace sheet
