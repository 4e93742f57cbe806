#include "SheetPages.h"
#include "SheetWidths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace sheet {
namespace {

constexpr double PointsPerCm = 72 / 2.54;
// What a workbook keeps of manual page breaks.
constexpr std::size_t MostBreaks = 1023;
// Room left on every page for row heights the suite rounds to its own units.
constexpr double HeightSlack = 3;

// Portrait width and height in points of the paper codes the workbooks use.
std::optional<std::pair<double, double>> paperPoints(int code)
{
    switch (code) {
    case 1: return std::pair(612.0, 792.0);     // Letter
    case 9: return std::pair(595.28, 841.89);   // A4
    }
    return std::nullopt;
}

struct PageRoom {
    double width = 0, height = 0; // inside the margins, in points of paper
    double bands = 0;             // the header's and the footer's, in points of the sheet at any scale
};

// A header (a footer alike) begins at its own margin, and the room it takes down to the page's margin is
// taken off the body unscaled, as the suite lays a page out.
std::optional<PageRoom> pageRoom(const PageSetup &p)
{
    const auto paper = paperPoints(p.paper);
    if (!paper)
        return std::nullopt;
    auto [width, height] = *paper;
    if (p.landscape)
        std::swap(width, height);
    const bool header = !(p.leftHeader + p.centerHeader + p.rightHeader).isEmpty();
    const bool footer = !(p.leftFooter + p.centerFooter + p.rightFooter).isEmpty();
    PageRoom room;
    room.width = width - (p.leftMargin + p.rightMargin) * PointsPerCm;
    room.height = height - ((header ? p.headerMargin : p.topMargin) + (footer ? p.footerMargin : p.bottomMargin)) * PointsPerCm;
    room.bands = ((header ? std::max(p.topMargin - p.headerMargin, 0.0) : 0) +
                  (footer ? std::max(p.bottomMargin - p.footerMargin, 0.0) : 0)) * PointsPerCm;
    return room;
}

// The print's scale in percent: the page set-up's own, or for a print fitted to one page across the
// largest whole percent at which the columns fit the page's width.
int printScale(const SheetModel &sheet, double pageWidth, int lastColumn)
{
    const PageSetup &p = sheet.page();
    if (p.fitWidth <= 0)
        return std::clamp(p.scale, 10, 400);
    double columns = 0;
    for (int c = 1; c <= lastColumn; ++c)
        columns += columnPoints(sheet.columnWidth(c).value_or(DefaultColumnWidth));
    if (columns <= pageWidth)
        return 100;
    return std::max(10, int(std::floor(100 * pageWidth / columns)));
}

} // namespace

std::vector<int> pageBreaks(const SheetModel &sheet, const std::vector<double> &heights, int lastColumn)
{
    const PageSetup &p = sheet.page();
    const std::set<int> &kept = sheet.rowsKeptWithNext();
    const auto room = pageRoom(p);
    if (kept.empty() || p.fitHeight > 0 || p.fitWidth > 1 || !room)
        return {};
    // Its own widths may fit the columns at one percent more.
    int scale = printScale(sheet, room->width, lastColumn);
    if (p.fitWidth > 0)
        scale = std::min(scale + 1, 100);
    const double capacity = room->height * 100 / scale - room->bands - HeightSlack;

    const int rows = int(heights.size()) - 1;
    double titles = 0;
    if (p.titleRows)
        for (int r = p.titleRows->first; r <= std::min(p.titleRows->second, rows); ++r)
            titles += heights[r];

    std::vector<int> starts;
    int start = 1;
    double used = 0;
    for (int r = 1; r <= rows && starts.size() < MostBreaks; ++r) {
        if (r > start && used + heights[r] > capacity) {
            // Rows kept with this one go over with it, unless they fill the page from its start.
            int first = r;
            while (first - 1 >= start && kept.count(first - 1))
                --first;
            if (first == start)
                first = r;
            starts.push_back(first);
            start = first;
            used = titles;
            for (int k = first; k < r; ++k)
                used += heights[k];
        }
        used += heights[r];
    }
    return starts;
}

} // namespace sheet
