/*
 * Converts between column widths and the points they span, shows numbers as their number formats
 * would, and uses both to widen columns. Both width conversions scale by the widest digit of the
 * default font, measured once and shared by every call. fitColumnsToNumbers scans the sheet for
 * plain decimals outside merges and keeps, per column, the two candidates most likely to be
 * widest. It shows each through shownNumber in its cell's font and compares the result with
 * columnPoints of the current width. columnWidthFor then turns any larger need back into a width.
 */
#include "SheetWidths.h"

#include "platform/TextWidth.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace sheet {
namespace {

// What a cell keeps clear of its edges, in points, and room for the face a reader picks to draw a bit
// wider than the one measured here.
constexpr double CellMargins = 3;
constexpr double Slack = 2;

// The widest digit of the default font, in points.
double digitPoints()
{
    // Measured on first use and kept for the rest of the process.
    static const double points = [] {
        const FontTextWidth font(DefaultFontName, false);
        double widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, font.width(QString(QLatin1Char(digit)), DefaultFontSize));
        return widest;
    }();
    return points;
}

// The sections of a number format, split at semicolons outside quotes.
QStringList sections(const QString &format)
{
    // Starts with one empty section, so an empty format still gives one section and parts[0]
    // always exists for shownNumber.
    QStringList out{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // The quote itself stays in the section, since shownNumber reads quoted literals from it.
        if (c == u'"')
            quoted = !quoted;
        // An escaped character is kept with its backslash, so an escaped semicolon stays inside
        // its section instead of splitting it.
        if (!quoted && c == u'\\' && i + 1 < format.size()) {
            out.last() += c;
            out.last() += format[++i];
        } else if (!quoted && c == u';') {
            out << QString();
        } else {
            out.last() += c;
        }
    }
    return out;
}

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

} // namespace

double columnPoints(double width)
{
    // Below one unit the width scales at 12 pixels a unit with no padding; from one unit up it is
    // 7-pixel digits plus 5 pixels. Example: 8.43 gives floor(59.51) + 5 = 64 pixels, that is 64/7
    // digit widths.
    const double pixels = width < 1 ? std::floor(width * 12 + 0.5) : std::floor(width * 7 + 0.5) + 5;
    return pixels / 7 * digitPoints();
}

double columnWidthFor(double points)
{
    // Inverts the wide case of columnPoints, rounded up to hundredths, then steps up by hundredths
    // while pixel rounding still leaves it short.
    double width = std::max(0.0, std::ceil((points / digitPoints() * 7 - 5) / 7 * 100) / 100);
    while (columnPoints(width) < points)
        width += 0.01;
    return width;
}

QString shownNumber(double value, const QString &format)
{
    const QStringList parts = sections(format);
    const bool negative = value < 0;
    // A negative number under a format with a second section takes that section and, below, no
    // minus sign.
    const QString section = negative && parts.size() > 1 ? parts[1] : parts[0];

    // The number's own pattern (placeholders, separators, the point) and the literal texts around it.
    QString before, after, pattern;
    bool inNumber = false, seenNumber = false, quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                literal = c;
        } else if (c == u'"') {
            quoted = true;
        } else if ((c == u'\\' || c == u'_') && i + 1 < section.size()) {
            literal = section[++i]; // shown, or padded with a blank as wide as it
        } else if (c == u'*') {
            ++i; // fills the cell: takes no room of its own
        } else if (c == u'[') {
            // Stops on the closing bracket, which the loop's increment then passes.
            while (i < section.size() && section[i] != u']')
                ++i; // a colour or a condition
        } else if (isPlaceholder(c) || ((c == u',' || c == u'.') && inNumber) || (c == u'.' && !seenNumber)) {
            pattern += c;
            inNumber = seenNumber = true;
            continue;
        } else {
            literal = c;
        }
        // A literal ends the run, so a later comma is shown rather than grouping; literals after
        // the first placeholder go after the number.
        inNumber = false;
        (seenNumber ? after : before) += literal;
    }
    if (!seenNumber)
        return QString::number(value, 'f');

    const qsizetype point = pattern.indexOf(u'.');
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const int decimals = point < 0 ? 0 : int(std::count_if(pattern.cbegin() + point + 1, pattern.cend(), isPlaceholder));
    const bool grouped = whole.contains(u',');
    // Only zeros before the point force digits; "#" and "?" add none.
    const int leastDigits = int(whole.count(u'0'));

    QString digits = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = digits.indexOf(u'.');
    QString integer = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot);
    // Example: 0.5 under "#.00" gives ".50", under "0.00" gives "0.50"; -1234.5 under "#,##0.00"
    // gives "-1,234.50".
    if (integer == u"0" && leastDigits == 0)
        integer.clear();
    integer = integer.rightJustified(leastDigits, u'0');
    if (grouped)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    const QString sign = negative && parts.size() == 1 ? QStringLiteral("-") : QString();
    return sign + before + integer + fraction + after;
}

void fitColumnsToNumbers(SheetModel &sheet)
{
    const int rows = sheet.lastRow();
    const int columns = sheet.lastColumn();
    // Per column the widest numbers by the digits before their point (of two with as many, a negative
    // one) and by their length: only those are shown under their formats and measured.
    struct Widest {
        int row = 0;
        qsizetype places = -1;
    };
    std::vector<Widest> byPlaces(columns + 1), byLength(columns + 1);
    // One key per cell within the used rows and columns; qint64 keeps the product from overflowing
    // int.
    const auto cell = [columns](int r, int c) { return qint64(r) * (columns + 1) + c; };
    QSet<qint64> merged;
    for (const Area &a : sheet.merges())
        for (int r = a.top; r <= std::min(a.bottom, rows); ++r)
            for (int c = a.left; c <= std::min(a.right, columns); ++c)
                merged.insert(cell(r, c));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QString v = sheet.value(r, c);
            if (v.isEmpty() || merged.contains(cell(r, c)) || !plainDecimal(v))
                continue;
            const QString t = v.trimmed();
            const qsizetype point = t.indexOf(u'.');
            const bool sign = t.startsWith(u'-') || t.startsWith(u'+');
            // Twice the digits before the point plus one for a minus, so a negative wins a tie.
            // Example: "-12.5" gives 5, "34" gives 4.
            const qsizetype places = ((point < 0 ? t.size() : point) - (sign ? 1 : 0)) * 2 + (t.startsWith(u'-') ? 1 : 0);
            if (places > byPlaces[c].places)
                byPlaces[c] = {r, places};
            // Here the places field holds the trimmed text's length.
            if (t.size() > byLength[c].places)
                byLength[c] = {r, t.size()};
        }
    }

    std::map<std::pair<QString, bool>, std::unique_ptr<FontTextWidth>> faces;
    for (int c = 1; c <= columns; ++c) {
        double needed = 0;
        // At most two rows per column; row 0 means the column has no plain decimal.
        for (const int r : {byPlaces[c].row, byLength[c].row}) {
            if (r == 0)
                continue;
            const CellFormat f = sheet.formatAt(r, c);
            // Only cells written as numbers count; a decimal in a text cell is shown as typed.
            if (!f.numberFormat || !isNumberFormat(*f.numberFormat))
                continue;
            auto &face = faces[{f.fontName.value_or(DefaultFontName), f.bold.value_or(false)}];
            if (!face)
                face = std::make_unique<FontTextWidth>(f.fontName.value_or(DefaultFontName), f.bold.value_or(false));
            const QString shown = shownNumber(*plainDecimal(sheet.value(r, c)), *f.numberFormat);
            const double indent = f.indent.value_or(0) * 3 * 3 * 0.75;
            needed = std::max(needed, face->width(shown, f.fontSize.value_or(DefaultFontSize)) + indent + CellMargins + Slack);
        }
        // Columns only grow; a column without a width counts at the default.
        if (needed > columnPoints(sheet.columnWidth(c).value_or(DefaultColumnWidth)))
            sheet.setColumnWidth(c, columnWidthFor(needed));
    }
}

} // namespace sheet
