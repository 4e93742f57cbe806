#pragma once
#include "SheetModel.h"

#include <QString>

// Column widths as an office suite lays a workbook out on this machine: a width in the file counts
// digits of the workbook's default font (and 5 pixels of padding to 7-pixel digits), and that font is
// drawn in whatever face stands in for it here.
namespace sheet {

// The workbook's default font, whose digits measure column widths.
inline const QString DefaultFontName = QStringLiteral("Calibri");
inline constexpr double DefaultFontSize = 11;
// The width of a column the sheet gives none.
inline constexpr double DefaultColumnWidth = 8.43;

// A column `width` character units wide, in points.
double columnPoints(double width);
// The narrowest width, in hundredths of a unit, of a column at least `points` wide.
double columnWidthFor(double points);

// A number as a cell with this number format shows it: the first section of the format (the second for
// a negative number when there is one), its decimals, thousands separators, literal texts, and the
// blank a "_x" pads with standing in as x. A format without digit placeholders gives the plain number.
QString shownNumber(double value, const QString &format);

// Widens every column in which a number, as its cell shows it in its font, would not fit (a spreadsheet
// shows such a number as "###"): to the width that holds the widest one. Numbers are the texts the
// workbook writes as numbers (plain decimals under a number format); a number in merged cells is left
// to their joint width.
void fitColumnsToNumbers(SheetModel &sheet);

} // namespace sheet
