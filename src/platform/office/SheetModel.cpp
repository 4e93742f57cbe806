/*
 * Parses and prints A1-style references (cells, whole columns, whole rows, comma-separated lists),
 * merges and compares cell formats, recognises numeric format codes and grouped decimals, and
 * holds one sheet's model. SheetModel keeps values in a ragged grid of rows. Formats are an
 * ordered list of area operations that formatAt replays so later fields override earlier ones.
 * Merged areas are kept from overlapping one another, and widths, heights and kept rows sit in
 * maps or a set. Mutators bump m_changes before storing, so a call that ends up storing nothing
 * still counts as a change, and bad input throws AppError.
 */
#include "SheetModel.h"

#include "platform/Errors.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace sheet {
namespace {

// The message quotes the whole text passed in, not the part that failed.
[[noreturn]] void badRange(QStringView text)
{
    throw AppError(QStringLiteral("儲存格範圍「%1」不正確。").arg(text.toString()));
}

bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// One end of an area: a cell ("B2"), a column ("B") or a row ("2"), each part optionally after "$".
struct Ref {
    int row = 0, col = 0; // 0: not given
};

// Accepts a cell, a column or a row, each part with an optional "$". For example "$B$2" gives col
// 2, row 2 and "AA" gives col 27. Trailing characters, an empty string, row 0 or a value past the
// sheet's limits give nullopt.
std::optional<Ref> parseRef(QStringView s)
{
    Ref r;
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'$')
        ++i;
    const qsizetype letters = i;
    qint64 col = 0;
    while (i < s.size() && isLetter(s[i])) {
        // Base 26 without a zero digit: "AB" is 1*26+2 = 28. Checking the limit at each letter
        // stops the value from overflowing on long input.
        col = col * 26 + (s[i].toUpper().unicode() - u'A' + 1);
        if (col > MaxColumns)
            return std::nullopt;
        ++i;
    }
    const bool hasCol = i > letters;
    if (hasCol && i < s.size() && s[i] == u'$')
        ++i;
    else if (!hasCol && letters > 0 && (i >= s.size() || !isDigit(s[i])))
        return std::nullopt;
    const qsizetype digits = i;
    qint64 row = 0;
    while (i < s.size() && isDigit(s[i])) {
        row = row * 10 + (s[i].unicode() - u'0');
        if (row > MaxRows)
            return std::nullopt;
        ++i;
    }
    const bool hasRow = i > digits;
    // Rejects leftovers such as "B2x", a reference with neither part, and "A0".
    if (i != s.size() || (!hasCol && !hasRow) || (hasRow && row == 0))
        return std::nullopt;
    // "$" before the digits without letters ("$5") is a row reference, as in "$1:$3".
    r.row = hasRow ? int(row) : 0;
    r.col = hasCol ? int(col) : 0;
    return r;
}

// A presence flag goes before the value, so an unset field and a field set to its default give
// different bytes.
void writeOptional(QDataStream &out, const auto &v)
{
    out << bool(v.has_value());
    if (v)
        out << *v;
}

template<typename E> void writeEnum(QDataStream &out, const std::optional<E> &v)
{
    out << bool(v.has_value());
    if (v)
        out << int(*v);
}

} // namespace

// Each comma-separated part is "first:second", or a single reference used as both ends. Both ends
// must give the same parts, so "A1:B" fails. Ends are sorted: "B3:A1" becomes rows 1–3, columns
// 1–2. Column areas span rows 1..MaxRows and row areas span all columns. Empty text fails as one
// empty part.
QList<Area> parseRange(QStringView text)
{
    QList<Area> areas;
    for (QStringView part : text.split(u',')) {
        part = part.trimmed();
        const qsizetype colon = part.indexOf(u':');
        const QStringView first = colon < 0 ? part : part.left(colon);
        const QStringView second = colon < 0 ? part : part.mid(colon + 1);
        const auto a = parseRef(first);
        const auto b = parseRef(second);
        if (!a || !b || (a->row == 0) != (b->row == 0) || (a->col == 0) != (b->col == 0))
            badRange(text);
        Area area;
        if (a->row == 0) {
            area = {1, std::min(a->col, b->col), MaxRows, std::max(a->col, b->col), Area::Kind::Columns};
        } else if (a->col == 0) {
            area = {std::min(a->row, b->row), 1, std::max(a->row, b->row), MaxColumns, Area::Kind::Rows};
        } else {
            area = {std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                    std::max(a->col, b->col), Area::Kind::Cells};
        }
        // A lone column or row ("A", "5") is no range.
        if (colon < 0 && area.kind != Area::Kind::Cells)
            badRange(text);
        areas.append(area);
    }
    return areas;
}

// Inverse of the letter parsing: 28 gives d=1 ('B'), then col=1 gives 'A', so the result is "AB".
// Out-of-range input gives an empty string.
QString columnLetters(int col)
{
    if (col < 1 || col > MaxColumns)
        return {};
    QString s;
    while (col > 0) {
        const int d = (col - 1) % 26;
        s.prepend(QChar(u'A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

// Prints without "$", and a one-cell area as a single reference, so parseRange reads the text back
// as the same area.
QString areaText(const Area &a)
{
    switch (a.kind) {
    case Area::Kind::Rows:
        return QStringLiteral("%1:%2").arg(a.top).arg(a.bottom);
    case Area::Kind::Columns:
        return columnLetters(a.left) + u':' + columnLetters(a.right);
    case Area::Kind::Cells:
        break;
    }
    const QString first = columnLetters(a.left) + QString::number(a.top);
    if (a.top == a.bottom && a.left == a.right)
        return first;
    return first + u':' + columnLetters(a.right) + QString::number(a.bottom);
}

// Only fields set in later overwrite this format's fields; unset fields leave the current values.
void CellFormat::apply(const CellFormat &later)
{
    auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    take(fontName, later.fontName);
    take(fontSize, later.fontSize);
    take(bold, later.bold);
    take(hAlign, later.hAlign);
    take(vAlign, later.vAlign);
    take(wrap, later.wrap);
    take(shrink, later.shrink);
    take(indent, later.indent);
    take(top, later.top);
    take(bottom, later.bottom);
    take(left, later.left);
    take(right, later.right);
    take(numberFormat, later.numberFormat);
}

// Every field is serialised in a fixed order, with enums as int, so formats with equal fields give
// equal keys.
QByteArray CellFormat::key() const
{
    QByteArray k;
    QDataStream out(&k, QIODevice::WriteOnly);
    writeOptional(out, fontName);
    writeOptional(out, fontSize);
    writeOptional(out, bold);
    writeEnum(out, hAlign);
    writeEnum(out, vAlign);
    writeOptional(out, wrap);
    writeOptional(out, shrink);
    writeOptional(out, indent);
    writeEnum(out, top);
    writeEnum(out, bottom);
    writeEnum(out, left);
    writeEnum(out, right);
    writeOptional(out, numberFormat);
    return k;
}

// True only when some 0 or # appears outside quotes and not right after \, _ or *, and no @ text
// code appears. For example, "0.00" and "\"No.\" 0" are true, while "\\0" and "@" are false.
bool isNumberFormat(const QString &format)
{
    if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    bool quoted = false, placeholder = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i; // the next character is shown or padded, not a code
        else if (c == u'@')
            return false;
        else if (c == u'0' || c == u'#')
            placeholder = true;
    }
    return placeholder;
}

// Accepts an optional sign, digits with optional thousands commas, and an optional fraction, with
// no exponent. "-1,234.5" is rebuilt as "-1234.5" and gives -1234.5. ".5" and "5." pass. "12,34",
// "1234,567" and a lone "+" fail.
std::optional<double> plainDecimal(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    QString digits;
    digits.reserve(text.size());
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            digits += u'-';
        ++i;
    }
    // The integer part: plain digits, or groups of three after one to three digits.
    const qsizetype start = i;
    qsizetype run = 0;
    bool grouped = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == u','); ++i) {
        if (text[i] == u',') {
            // run == 0 catches a leading comma or two commas in a row. A first group longer than
            // three, or a later group of any size but three, fails.
            if (run == 0 || (grouped && run != 3) || (!grouped && run > 3))
                return std::nullopt;
            grouped = true;
            run = 0;
        } else {
            digits += text[i];
            ++run;
        }
    }
    if (grouped && run != 3)
        return std::nullopt;
    // Commas only follow digits, so any character consumed here means at least one digit.
    const bool intDigits = i > start;
    bool fracDigits = false;
    if (i < text.size() && text[i] == u'.') {
        digits += u'.';
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            digits += text[i];
            fracDigits = true;
        }
    }
    if (i != text.size() || (!intDigits && !fracDigits))
        return std::nullopt;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

SheetModel::SheetModel(QString name) : m_name(std::move(name)) {}

void SheetModel::setName(const QString &name)
{
    m_name = name;
    ++m_changes;
}

// The grid grows only as far as a non-empty text needs. m_lastColumn only grows, so clearing cells
// never lowers it.
void SheetModel::setValue(int row, int col, const QString &text)
{
    if (row < 1 || row > MaxRows || col < 1 || col > MaxColumns)
        throw AppError(QStringLiteral("儲存格 (%1, %2) 超出工作表。").arg(row).arg(col));
    ++m_changes;
    if (size_t(row) > m_rows.size()) {
        if (text.isEmpty())
            return;
        m_rows.resize(row);
    }
    auto &cells = m_rows[row - 1];
    if (size_t(col) > cells.size()) {
        if (text.isEmpty())
            return;
        cells.resize(col);
    }
    cells[col - 1] = text;
    if (!text.isEmpty())
        m_lastColumn = std::max(m_lastColumn, col);
}

void SheetModel::setValue(const Area &area, const QString &text)
{
    if (area.kind != Area::Kind::Cells)
        throw AppError(QStringLiteral("不能把內容填入整列或整欄（%1）。").arg(areaText(area)));
    for (int r = area.top; r <= area.bottom; ++r)
        for (int c = area.left; c <= area.right; ++c)
            setValue(r, c, text);
}

QString SheetModel::value(int row, int col) const
{
    if (row < 1 || size_t(row) > m_rows.size())
        return {};
    const auto &cells = m_rows[row - 1];
    return col >= 1 && size_t(col) <= cells.size() ? cells[col - 1] : QString();
}

// Rows are never trimmed when cleared, so the scan runs from the end to the last non-empty cell.
// An empty sheet gives 0.
int SheetModel::lastRow() const
{
    for (size_t r = m_rows.size(); r > 0; --r)
        for (const QString &c : m_rows[r - 1])
            if (!c.isEmpty())
                return int(r);
    return 0;
}

// Formats are stored as operations rather than per cell, so a whole-column format costs one entry.
// A format that is empty is dropped without counting a change.
void SheetModel::format(const Area &area, const CellFormat &format)
{
    if (format.isEmpty())
        return;
    ++m_changes;
    m_ops.push_back({area, format});
}

void SheetModel::format(const QList<Area> &areas, const CellFormat &f)
{
    for (const Area &a : areas)
        format(a, f);
}

// Replays every operation in the order it was added, so the cost grows with the number of format
// calls.
CellFormat SheetModel::formatAt(int row, int col) const
{
    CellFormat f;
    for (const FormatOp &op : m_ops)
        if (op.area.contains(row, col))
            f.apply(op.format);
    return f;
}

// Absorbs each existing merge that the area touches. The scan restarts after each one because the
// grown area may now touch merges earlier in the list. For example, B2:C3 with A1:B2 already
// merged becomes A1:C3. Every value except the top-left is then cleared.
void SheetModel::merge(const Area &area)
{
    if (area.kind != Area::Kind::Cells)
        throw AppError(QStringLiteral("不能合併整列或整欄（%1）。").arg(areaText(area)));
    ++m_changes;
    Area merged = area;
    // Grow over every merged area it touches until none sticks out.
    for (bool grew = true; grew;) {
        grew = false;
        for (qsizetype i = 0; i < m_merges.size(); ++i) {
            const Area &m = m_merges[i];
            if (!m.intersects(merged))
                continue;
            merged = {std::min(merged.top, m.top), std::min(merged.left, m.left), std::max(merged.bottom, m.bottom),
                      std::max(merged.right, m.right), Area::Kind::Cells};
            m_merges.removeAt(i);
            grew = true;
            break;
        }
    }
    // A single cell is left unmerged; this happens only when no existing merge was touched.
    if (merged.top == merged.bottom && merged.left == merged.right)
        return;
    for (int r = merged.top; r <= merged.bottom; ++r)
        for (int c = merged.left; c <= merged.right; ++c)
            if ((r != merged.top || c != merged.left) && !value(r, c).isEmpty())
                setValue(r, c, QString());
    m_merges.append(merged);
}

// Drops every merge that touches the area even partly, not just the cells inside it.
void SheetModel::unmerge(const Area &area)
{
    ++m_changes;
    m_merges.removeIf([&](const Area &m) { return m.intersects(area); });
}

// Widths run from 0 to 255 and are stored per column. columnWidth returns nullopt for a column
// never set.
void SheetModel::setColumnWidth(int col, double width)
{
    if (col < 1 || col > MaxColumns || width < 0 || width > 255)
        throw AppError(QStringLiteral("欄寬 %1（第 %2 欄）不正確。").arg(width).arg(col));
    ++m_changes;
    m_widths[col] = width;
}

std::optional<double> SheetModel::columnWidth(int col) const
{
    const auto it = m_widths.find(col);
    return it == m_widths.end() ? std::nullopt : std::optional<double>(it->second);
}

// Heights run from 0 to 409 points, stored per row.
void SheetModel::setRowHeight(int row, double points)
{
    if (row < 1 || row > MaxRows || points < 0 || points > 409)
        throw AppError(QStringLiteral("列高 %1（第 %2 列）不正確。").arg(points).arg(row));
    ++m_changes;
    m_heights[row] = points;
}

// The last row is refused because it has no row after it. The set stores a repeated row only once.
void SheetModel::keepWithNext(int row)
{
    if (row < 1 || row >= MaxRows)
        throw AppError(QStringLiteral("第 %1 列超出工作表。").arg(row));
    ++m_changes;
    m_keptWithNext.insert(row);
}

} // namespace sheet
