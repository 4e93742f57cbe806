#pragma once
#include <QList>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <set>
#include <vector>

// One worksheet held in memory: cell texts, formats, merges, sizes and page set-up, written out as .xlsx
// by XlsxWriter. Rows and columns count from 1 (column 1 is "A").
namespace sheet {

inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// One rectangular area of a range text. Kind tells how it was written: whole rows and whole columns are
// kept as such, so that a format on them becomes a row or column format rather than a million cells.
struct Area {
    enum class Kind { Cells, Rows, Columns };
    int top = 1, left = 1, bottom = 1, right = 1;
    Kind kind = Kind::Cells;

    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool intersects(const Area &o) const
    {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    bool wholeSheet() const { return top == 1 && left == 1 && bottom == MaxRows && right == MaxColumns; }
    bool operator==(const Area &o) const
    {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right && kind == o.kind;
    }
};

// Parses a range in A1 notation: "A5", "A5:E5", "A:B", "1:5", "$A$1", and areas joined by commas, in any
// case. A text that names no valid range throws AppError.
QList<Area> parseRange(QStringView text);
// "A" for 1, "AA" for 27; empty outside 1 to MaxColumns.
QString columnLetters(int col);
// The A1 text of an area ("A1:C3", "1:3", "A:C", "B2").
QString areaText(const Area &area);

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign { Top, Center, Bottom, Justify, Distributed };
enum class Line { None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair, DashDot, DashDotDot, SlantDashDot };

// What one format operation sets; a field left empty keeps what earlier operations set. The effective
// format of a cell is the same structure with every operation that covers it applied in order.
struct CellFormat {
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<HAlign> hAlign;
    std::optional<VAlign> vAlign;
    std::optional<bool> wrap, shrink;
    std::optional<int> indent;
    std::optional<Line> top, bottom, left, right;
    std::optional<QString> numberFormat;

    // Lays a later operation over this one: what it sets wins.
    void apply(const CellFormat &later);
    bool isEmpty() const { return *this == CellFormat(); }
    bool operator==(const CellFormat &o) const = default;
    // A text identifying the format, equal for equal formats.
    QByteArray key() const;
};

// Whether a cell with this number format takes numbers: a format with a digit placeholder ("0" or "#")
// outside quotes; not "@" (text), not "General" and not empty.
bool isNumberFormat(const QString &format);
// The value of a plain decimal text: optional blanks around, an optional sign, digits (optionally
// grouped by "," in threes), an optional "." and digits. Anything else (a formula, "1e5", "0x1") gives
// nothing.
std::optional<double> plainDecimal(QStringView text);

// A format operation as made: the area it covers and what it sets. Operations are kept in the order
// they were made; that order decides which of two overlapping operations wins.
struct FormatOp {
    Area area;
    CellFormat format;
};

struct PageSetup {
    // Margins in centimetres.
    double leftMargin = 1.9, rightMargin = 1.9, topMargin = 2.5, bottomMargin = 2.5, headerMargin = 1.3,
           footerMargin = 1.3;
    int paper = 9; // A4, in the paper codes of the file format
    bool landscape = false;
    bool centerHorizontally = false, centerVertically = false;
    // Header and footer sections, with the spreadsheet's codes ("&P" the page number).
    QString leftHeader, centerHeader, rightHeader, leftFooter, centerFooter, rightFooter;
    int scale = 100; // percent, 10 to 400
    // Pages across and down the print is shrunk to fit, 0 leaving that direction free; both 0: print at
    // scale. A fit wins over the scale, which the file keeps for when the fit is turned off.
    int fitWidth = 0, fitHeight = 0;
    std::optional<std::pair<int, int>> titleRows, titleColumns; // first and last, repeated on every page
};

class SheetModel {
public:
    explicit SheetModel(QString name = QStringLiteral("Sheet1"));

    const QString &name() const { return m_name; }
    void setName(const QString &name);

    // Cell texts. An empty text empties the cell.
    void setValue(int row, int col, const QString &text);
    void setValue(const Area &area, const QString &text);
    QString value(int row, int col) const;
    // The last row and column that hold a text (0 when none).
    int lastRow() const;
    int lastColumn() const { return m_lastColumn; }

    // Formats: each call is laid over every earlier one where they overlap.
    void format(const Area &area, const CellFormat &format);
    void format(const QList<Area> &areas, const CellFormat &format);
    const std::vector<FormatOp> &formatOps() const { return m_ops; }
    // The effective format of one cell (every operation covering it, in order).
    CellFormat formatAt(int row, int col) const;

    // Merged areas. Merging drops the texts of every cell but the top left one, and takes in the merged
    // areas it overlaps; unmerging splits every merged area the area touches.
    void merge(const Area &area);
    void unmerge(const Area &area);
    const QList<Area> &merges() const { return m_merges; }

    // Column widths in the spreadsheet's character units, row heights in points.
    void setColumnWidth(int col, double width);
    std::optional<double> columnWidth(int col) const;
    const std::map<int, double> &columnWidths() const { return m_widths; }
    void setRowHeight(int row, double points);
    const std::map<int, double> &rowHeights() const { return m_heights; }

    // Rows printed on the same page as the row after them (a group's heading with its first row): the
    // workbook begins a new page before such a row where a page would end right after it.
    void keepWithNext(int row);
    const std::set<int> &rowsKeptWithNext() const { return m_keptWithNext; }

    PageSetup &page() { ++m_changes; return m_page; }
    const PageSetup &page() const { return m_page; }

    // Counts changes; a copy saved at one count is out of date at a higher one.
    quint64 changeCount() const { return m_changes; }

private:
    QString m_name;
    std::vector<std::vector<QString>> m_rows; // m_rows[row - 1][col - 1]
    int m_lastColumn = 0;
    std::vector<FormatOp> m_ops;
    QList<Area> m_merges;
    std::map<int, double> m_widths, m_heights;
    std::set<int> m_keptWithNext;
    PageSetup m_page;
    quint64 m_changes = 0;
};

} // namespace sheet
