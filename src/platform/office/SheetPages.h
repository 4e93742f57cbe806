#pragma once
#include "SheetModel.h"

#include <vector>

// How an office suite on this machine divides a sheet's print into pages: the scale it prints at and
// the rows each page holds, with column widths as SheetWidths counts them and rows as tall as the
// workbook writes them.
namespace sheet {

// The rows that begin the pages after the first (at most 1023, as many as a workbook keeps), given the
// height in points of each row 1 to heights.size() - 1 (heights[0] unused) and the sheet's last column
// (whose widths decide the scale of a print fitted to one page across): each page filled with the rows
// it holds below the title rows repeated on it, and rows kept with the next one (keepWithNext) that would
// end a page moved on to the next page with the row they keep, unless they run from the page's start.
// Pages are filled a little short of what they hold, for a scale one percent off and heights the suite
// rounds, so that it never ends a page before these breaks. Empty when no row is kept with the next, for
// paper it does not know, for a print fitted to several pages across, and for one fitted to a number of
// pages down, which ignores page breaks.
std::vector<int> pageBreaks(const SheetModel &sheet, const std::vector<double> &heights, int lastColumn);

} // namespace sheet
