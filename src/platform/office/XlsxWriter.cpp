#include "XlsxWriter.h"
#include "SheetPages.h"
#include "SheetWidths.h"
#include "XmlText.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace sheet {
namespace {

// The workbook's text limit per cell.
constexpr int MaxCellText = 32767;
// A column as narrow as the file keeps, one pixel.
constexpr double HairWidth = 0.1;
// An indent level: three blanks of the sheet's default font, 3 pixels each.
constexpr double IndentPoints = 3 * 3 * 0.75;

// A row's room above and below its lines: a line of a 10-point CJK face still fits the default height.
constexpr double RowPadding = 0.5;
// What a cell keeps clear of its text, a point either side: an office suite wraps a text as wide as the
// rest on one line.
constexpr double TextMargins = 2;

// Text spread over the cell's width wraps as wrapped text does.
bool wraps(const CellFormat &f)
{
    const auto spread = [](auto a) { return a == decltype(a)::Justify || a == decltype(a)::Distributed; };
    return f.wrap.value_or(false) || (f.hAlign && spread(*f.hAlign)) || (f.vAlign && spread(*f.vAlign));
}

uint8_t lineStyle(Line l)
{
    switch (l) {
    case Line::None: return LXW_BORDER_NONE;
    case Line::Thin: return LXW_BORDER_THIN;
    case Line::Medium: return LXW_BORDER_MEDIUM;
    case Line::Dashed: return LXW_BORDER_DASHED;
    case Line::Dotted: return LXW_BORDER_DOTTED;
    case Line::Thick: return LXW_BORDER_THICK;
    case Line::Double: return LXW_BORDER_DOUBLE;
    case Line::Hair: return LXW_BORDER_HAIR;
    case Line::DashDot: return LXW_BORDER_DASH_DOT;
    case Line::DashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case Line::SlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    }
    return LXW_BORDER_NONE;
}

uint8_t hAlign(HAlign a)
{
    switch (a) {
    case HAlign::General: return LXW_ALIGN_NONE;
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

uint8_t vAlign(VAlign a)
{
    switch (a) {
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// What XML cannot carry has no place in the file; tabs and line breaks stay.
QByteArray cellText(const QString &text)
{
    return xmlWritable(text.size() > MaxCellText ? QStringView(text).left(MaxCellText) : QStringView(text)).toUtf8();
}

QByteArray headerFooter(const QString &left, const QString &center, const QString &right)
{
    QString s;
    if (!left.isEmpty())
        s += QStringLiteral("&L") + left;
    if (!center.isEmpty())
        s += QStringLiteral("&C") + center;
    if (!right.isEmpty())
        s += QStringLiteral("&R") + right;
    return s.toUtf8();
}

class Writer {
public:
    Writer(const SheetModel &sheet, lxw_workbook *wb, lxw_worksheet *ws) : m(sheet), wb(wb), ws(ws) {}

    void write()
    {
        classify();
        writeColumns();
        writeRows();
        writePage();
    }

    lxw_error error = LXW_NO_ERROR;

private:
    const SheetModel &m;
    lxw_workbook *wb;
    lxw_worksheet *ws;
    QHash<QByteArray, lxw_format *> formats;
    // Indexes into the model's operations, each list in the order the operations were made.
    std::vector<int> sheetOps, columnOps, rowAndBlockOps;
    int lastRow = 0, lastCol = 0;
    // An office suite that fits a print across by counting pages never shrinks a sheet of one column,
    // however much wider than the page that column is: a hair-wide empty column after it, in the print
    // area, makes the overflow count as a second page. 0 when the sheet needs none.
    int hairColumn = 0;
    std::vector<CellFormat> columnBase; // [col]: the sheet's and the column's operations
    std::vector<double> rowPoints;      // [row]: the height written, in points
    std::map<std::pair<QString, bool>, std::unique_ptr<FontTextWidth>> faces;

    const FontTextWidth &face(const CellFormat &f)
    {
        auto &kept = faces[{f.fontName.value_or(DefaultFontName), f.bold.value_or(false)}];
        if (!kept)
            kept = std::make_unique<FontTextWidth>(f.fontName.value_or(DefaultFontName), f.bold.value_or(false));
        return *kept;
    }

    // A column's width in points as an office suite lays it out.
    double columnPoints(int col) { return sheet::columnPoints(m.columnWidth(col).value_or(LXW_DEF_COL_WIDTH)); }

    // The height row r's texts need: the lines of each cell in its font, a wrapped cell's as it wraps
    // in its column or its merged area. Spreadsheet programs that do not fit rows on opening then show
    // the titles and wrapped remarks whole, and no taller.
    double fittedHeight(int r, const std::vector<CellFormat> &formats, const std::vector<char> &hidden,
                        const QList<Area> &activeMerges)
    {
        double height = 0;
        for (int c = 1; c <= lastCol; ++c) {
            const CellFormat &f = formats[c];
            const double size = f.fontSize.value_or(DefaultFontSize);
            // One line of a font no larger than the default fits the default height.
            if (hidden[c] == 1 || (size <= DefaultFontSize && !wraps(f)))
                continue;
            QString v = m.value(r, c);
            if (v.isEmpty())
                continue;
            double room = std::numeric_limits<double>::max();
            if (!wraps(f)) {
                v = v.section(u'\n', 0, 0); // shown on one line
            } else {
                int right = c;
                bool oneRow = true;
                if (hidden[c] == 2)
                    for (const Area &a : activeMerges)
                        if (a.top <= r && r <= a.bottom && a.left == c) {
                            right = a.right;
                            oneRow = a.top == a.bottom;
                        }
                if (!oneRow)
                    continue;
                // The cell's margins, and its indent but where the text is spread: the office suite
                // spreads such a text over the whole cell, indent or not.
                const int indent = f.hAlign == HAlign::Distributed ? 0 : f.indent.value_or(0);
                room = -TextMargins - IndentPoints * indent;
                for (int k = c; k <= right; ++k)
                    room += columnPoints(k);
                room = std::max(room, 1.0);
            }
            height = std::max(height, face(f).wrappedHeight(v, size, room) + RowPadding);
        }
        return std::min(height, 409.0);
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    }

    lxw_format *lxwFormat(const CellFormat &f)
    {
        if (f.isEmpty())
            return nullptr;
        const QByteArray key = f.key();
        if (lxw_format *x = formats.value(key))
            return x;
        lxw_format *x = workbook_add_format(wb);
        if (f.fontName)
            format_set_font_name(x, f.fontName->toUtf8().constData());
        if (f.fontSize)
            format_set_font_size(x, *f.fontSize);
        if (f.bold && *f.bold)
            format_set_bold(x);
        if (f.hAlign)
            format_set_align(x, hAlign(*f.hAlign));
        if (f.vAlign)
            format_set_align(x, vAlign(*f.vAlign));
        if (f.wrap && *f.wrap)
            format_set_text_wrap(x);
        if (f.shrink && *f.shrink)
            format_set_shrink(x);
        if (f.indent && *f.indent > 0)
            format_set_indent(x, uint8_t(std::min(*f.indent, 250)));
        if (f.top)
            format_set_top(x, lineStyle(*f.top));
        if (f.bottom)
            format_set_bottom(x, lineStyle(*f.bottom));
        if (f.left)
            format_set_left(x, lineStyle(*f.left));
        if (f.right)
            format_set_right(x, lineStyle(*f.right));
        if (f.numberFormat)
            format_set_num_format(x, f.numberFormat->toUtf8().constData());
        formats.insert(key, x);
        return x;
    }

    void classify()
    {
        const auto &ops = m.formatOps();
        lastRow = m.lastRow();
        lastCol = m.lastColumn();
        for (int i = 0; i < int(ops.size()); ++i) {
            const Area &a = ops[i].area;
            if (a.wholeSheet()) {
                sheetOps.push_back(i);
            } else if (a.kind == Area::Kind::Columns) {
                columnOps.push_back(i);
                lastCol = std::max(lastCol, a.right);
            } else {
                rowAndBlockOps.push_back(i);
                lastRow = std::max(lastRow, a.bottom);
                if (a.kind == Area::Kind::Cells)
                    lastCol = std::max(lastCol, a.right);
            }
        }
        for (const Area &a : m.merges()) {
            lastRow = std::max(lastRow, a.bottom);
            lastCol = std::max(lastCol, a.right);
        }
        if (!m.rowHeights().empty())
            lastRow = std::max(lastRow, m.rowHeights().rbegin()->first);

        if (m.page().fitWidth > 0 && lastCol == 1 && lastRow > 0 && !m.columnWidth(2))
            hairColumn = 2;

        columnBase.assign(lastCol + 1, CellFormat());
        for (int c = 1; c <= lastCol; ++c)
            columnBase[c] = columnFormat(c);
    }

    CellFormat columnFormat(int col) const
    {
        const auto &ops = m.formatOps();
        CellFormat f;
        size_t s = 0, c = 0;
        // Both lists are in order; walk them together so that the later operation is laid last.
        while (s < sheetOps.size() || c < columnOps.size()) {
            const bool takeSheet = c >= columnOps.size() || (s < sheetOps.size() && sheetOps[s] < columnOps[c]);
            const FormatOp &op = ops[takeSheet ? sheetOps[s++] : columnOps[c++]];
            if (op.area.contains(1, col))
                f.apply(op.format);
        }
        return f;
    }

    void writeColumns()
    {
        // Columns change only where a column operation or a width starts or ends.
        std::set<int> breaks{1, MaxColumns + 1};
        for (int i : columnOps) {
            breaks.insert(m.formatOps()[i].area.left);
            breaks.insert(m.formatOps()[i].area.right + 1);
        }
        for (const auto &[col, w] : m.columnWidths()) {
            breaks.insert(col);
            breaks.insert(col + 1);
        }
        if (hairColumn) {
            breaks.insert(hairColumn);
            breaks.insert(hairColumn + 1);
        }
        if (sheetOps.empty() && columnOps.empty() && m.columnWidths().empty() && !hairColumn)
            return;
        struct Run {
            int first, last;
            std::optional<double> width;
            CellFormat format;
        };
        std::vector<Run> runs;
        for (auto it = breaks.begin(); std::next(it) != breaks.end(); ++it) {
            const int first = *it, last = *std::next(it) - 1;
            Run run{first, last, first == hairColumn ? HairWidth : m.columnWidth(first), columnFormat(first)};
            if (!run.width && run.format.isEmpty())
                continue;
            if (!runs.empty() && runs.back().last + 1 == first && runs.back().width == run.width
                && runs.back().format == run.format)
                runs.back().last = last;
            else
                runs.push_back(run);
        }
        for (const Run &r : runs)
            check(worksheet_set_column(ws, lxw_col_t(r.first - 1), lxw_col_t(r.last - 1),
                                       r.width.value_or(LXW_DEF_COL_WIDTH), lxwFormat(r.format)));
    }

    void writeRows()
    {
        const auto &ops = m.formatOps();
        // Rows change only where a row or block operation, a height or a merge starts or ends.
        std::set<int> breaks{1, lastRow + 1};
        for (int i : rowAndBlockOps) {
            breaks.insert(ops[i].area.top);
            breaks.insert(std::min(ops[i].area.bottom, lastRow) + 1);
        }
        for (const auto &[row, h] : m.rowHeights()) {
            breaks.insert(row);
            breaks.insert(row + 1);
        }
        QList<Area> merges = m.merges();
        std::sort(merges.begin(), merges.end(), [](const Area &a, const Area &b) { return a.top < b.top; });
        for (const Area &a : merges) {
            breaks.insert(a.top);
            breaks.insert(a.bottom + 1);
        }

        std::vector<int> byTop = rowAndBlockOps;
        std::stable_sort(byTop.begin(), byTop.end(),
                         [&](int a, int b) { return ops[a].area.top < ops[b].area.top; });
        size_t nextOp = 0, nextMerge = 0;
        std::vector<int> active;
        QList<Area> activeMerges;

        std::vector<lxw_format *> cellFormat(lastCol + 1);
        std::vector<CellFormat> cellFormats(lastCol + 1);
        std::vector<char> blank(lastCol + 1), numeric(lastCol + 1), hidden(lastCol + 1);
        std::vector<const Area *> anchoredMerges;
        rowPoints.assign(size_t(lastRow) + 1, LXW_DEF_ROW_HEIGHT);

        for (auto it = breaks.begin(); it != breaks.end() && *it <= lastRow; ++it) {
            const int first = *it, end = *std::next(it);
            // The operations covering these rows, oldest first.
            std::erase_if(active, [&](int i) { return ops[i].area.bottom < first; });
            while (nextOp < byTop.size() && ops[byTop[nextOp]].area.top <= first) {
                if (ops[byTop[nextOp]].area.bottom >= first)
                    active.push_back(byTop[nextOp]);
                ++nextOp;
            }
            std::sort(active.begin(), active.end());
            activeMerges.removeIf([&](const Area &a) { return a.bottom < first; });
            while (nextMerge < size_t(merges.size()) && merges[nextMerge].top <= first)
                activeMerges.append(merges[nextMerge++]);

            std::vector<int> all;
            all.reserve(sheetOps.size() + columnOps.size() + active.size());
            all.insert(all.end(), sheetOps.begin(), sheetOps.end());
            all.insert(all.end(), columnOps.begin(), columnOps.end());
            all.insert(all.end(), active.begin(), active.end());
            std::sort(all.begin(), all.end());

            bool hasRowFormat = false;
            CellFormat rowFormat;
            {
                std::vector<int> rowOps = sheetOps;
                for (int i : active)
                    if (ops[i].area.kind == Area::Kind::Rows) {
                        rowOps.push_back(i);
                        hasRowFormat = true;
                    }
                std::sort(rowOps.begin(), rowOps.end());
                if (hasRowFormat)
                    for (int i : rowOps)
                        rowFormat.apply(ops[i].format);
            }
            lxw_format *rowLxw = hasRowFormat ? lxwFormat(rowFormat) : nullptr;

            for (int c = 1; c <= lastCol; ++c) {
                CellFormat f;
                for (int i : all)
                    if (ops[i].area.left <= c && c <= ops[i].area.right)
                        f.apply(ops[i].format);
                const CellFormat &fallback = hasRowFormat ? rowFormat : columnBase[c];
                cellFormat[c] = lxwFormat(f);
                cellFormats[c] = f;
                blank[c] = !(f == fallback);
                numeric[c] = f.numberFormat && isNumberFormat(*f.numberFormat);
            }

            const auto height = m.rowHeights().find(first);
            for (int r = first; r < end; ++r) {
                std::fill(hidden.begin(), hidden.end(), 0);
                for (const Area &a : activeMerges)
                    for (int c = a.left; c <= std::min(a.right, lastCol); ++c)
                        hidden[c] = (r != a.top || c != a.left) ? 1 : 2;

                double h = LXW_DEF_ROW_HEIGHT;
                if (height != m.rowHeights().end())
                    h = height->second;
                else
                    h = std::max(h, fittedHeight(r, cellFormats, hidden, activeMerges));
                if (rowLxw || height != m.rowHeights().end() || h != LXW_DEF_ROW_HEIGHT)
                    check(worksheet_set_row(ws, lxw_row_t(r - 1), h, rowLxw));
                rowPoints[size_t(r)] = h;

                for (const Area &a : activeMerges)
                    if (a.top == r)
                        check(worksheet_merge_range(ws, lxw_row_t(a.top - 1), lxw_col_t(a.left - 1),
                                                    lxw_row_t(a.bottom - 1), lxw_col_t(a.right - 1), "", nullptr));

                for (int c = 1; c <= lastCol; ++c) {
                    const QString v = hidden[c] == 1 ? QString() : m.value(r, c);
                    if (!v.isEmpty()) {
                        const auto number = numeric[c] ? plainDecimal(v) : std::nullopt;
                        if (number)
                            check(worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), *number,
                                                         cellFormat[c]));
                        else
                            check(worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1),
                                                         cellText(v).constData(), cellFormat[c]));
                    } else if ((blank[c] || hidden[c]) && cellFormat[c]) {
                        check(worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), cellFormat[c]));
                    }
                }
            }
        }
    }

    void writePage()
    {
        const PageSetup &p = m.page();
        worksheet_set_paper(ws, uint8_t(p.paper));
        if (p.landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        worksheet_set_margins(ws, p.leftMargin / 2.54, p.rightMargin / 2.54, p.topMargin / 2.54,
                              p.bottomMargin / 2.54);
        // The library takes no zero margin (it falls back to its default): the nearest it takes.
        constexpr double leastMargin = 0.001; // inches
        lxw_header_footer_options header{};
        header.margin = std::max(p.headerMargin / 2.54, leastMargin);
        check(worksheet_set_header_opt(ws, headerFooter(p.leftHeader, p.centerHeader, p.rightHeader).constData(),
                                       &header));
        lxw_header_footer_options footer{};
        footer.margin = std::max(p.footerMargin / 2.54, leastMargin);
        check(worksheet_set_footer_opt(ws, headerFooter(p.leftFooter, p.centerFooter, p.rightFooter).constData(),
                                       &footer));
        if (p.centerHorizontally)
            worksheet_center_horizontally(ws);
        if (p.centerVertically)
            worksheet_center_vertically(ws);
        // The scale first: the library turns a fit off when a scale is set after it.
        if (p.scale != 100)
            worksheet_set_print_scale(ws, uint16_t(std::clamp(p.scale, 10, 400)));
        if (p.fitWidth > 0 || p.fitHeight > 0)
            worksheet_fit_to_pages(ws, uint16_t(p.fitWidth), uint16_t(p.fitHeight));
        if (hairColumn)
            check(worksheet_print_area(ws, 0, 0, lxw_row_t(lastRow - 1), lxw_col_t(hairColumn - 1)));
        if (p.titleRows)
            check(worksheet_repeat_rows(ws, lxw_row_t(p.titleRows->first - 1), lxw_row_t(p.titleRows->second - 1)));
        if (p.titleColumns)
            check(worksheet_repeat_columns(ws, lxw_col_t(p.titleColumns->first - 1),
                                           lxw_col_t(p.titleColumns->second - 1)));
        std::vector<lxw_row_t> breaks;
        for (int r : pageBreaks(m, rowPoints, std::max(lastCol, hairColumn)))
            breaks.push_back(lxw_row_t(r - 1));
        if (!breaks.empty()) {
            breaks.push_back(0);
            check(worksheet_set_h_pagebreaks(ws, breaks.data()));
        }
    }
};

// libxlsxwriter streams rows in order in constant-memory mode; a merge over several rows needs the
// rows kept until the end.
bool streamable(const SheetModel &sheet)
{
    return std::all_of(sheet.merges().begin(), sheet.merges().end(),
                       [](const Area &a) { return a.top == a.bottom; });
}

} // namespace

void writeXlsx(const SheetModel &sheet, const QString &fileName)
{
    const QFileInfo target(fileName);
    const QString dir = target.absolutePath();
    QTemporaryFile part(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open())
        throw AppError(QStringLiteral("無法寫入 %1：%2").arg(fileName, part.errorString()));
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());

    lxw_workbook_options options{};
    options.constant_memory = streamable(sheet) ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *wb = workbook_new_opt(partName.constData(), &options);
    if (!wb)
        throw AppError(QStringLiteral("無法寫入 %1。").arg(fileName));
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.name().isEmpty() ? nullptr : sheet.name().toUtf8().constData());
    if (!ws) {
        workbook_close(wb);
        throw AppError(QStringLiteral("工作表名稱「%1」不正確。").arg(sheet.name()));
    }
    Writer w(sheet, wb, ws);
    w.write();
    const lxw_error closed = workbook_close(wb);
    const lxw_error e = w.error != LXW_NO_ERROR ? w.error : closed;
    if (e != LXW_NO_ERROR)
        throw AppError(QStringLiteral("無法寫入 %1：%2").arg(fileName, QString::fromUtf8(lxw_strerror(e))));

    // rename() replaces the name itself: a link there is replaced, not followed.
    if (std::rename(partName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw AppError(QStringLiteral("無法寫入 %1：%2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    part.setAutoRemove(false);
}

} // namespace sheet
