#include "OfficeOutput.h"

#include "ExcelLayer.h"
#include "PrintChoice.h"
#include "ReportLayoutBands.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "platform/FileInUse.h"
#include "platform/TextWidth.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace sheet;

void PrevColumnLetter(const QString &Col, QString &Prev)
{
    if (Col.size() != 1)
        return;
    const char16_t c = Col[0].unicode();
    if (c == u'A' || c == u'B')
        Prev = QStringLiteral("A");
    else if (c >= u'C' && c <= u'M')
        Prev = QString(QChar(c - 1));
}

int ColumnNumber(const QString &letter)
{
    if (letter.size() != 1 || letter[0] < u'A' || letter[0] > u'Z')
        return 0;
    return letter[0].unicode() - u'A' + 1;
}

void ExcelTitleBlock(const QString &LastCol, const QString &Line3, const QString &PeriodText,
                     const QString &Title, QString &RowText, int &Row)
{
    QString P, Q;
    PrevColumnLetter(LastCol, P);
    PrevColumnLetter(P, Q);
    const QString &L = LastCol;
    auto nextRow = [&](int step) {
        Row += step;
        RowText = QString::number(Row);
    };
    nextRow(0);

    const QString firstTwo = RowText + u':' + QString::number(Row + 1);
    ExcelWrapText(firstTwo);
    ExcelNumberFormat(firstTwo, QStringLiteral("@"));

    ExcelValue(u'A' + RowText, Settings.CorpName);
    ExcelMerge(u'A' + RowText + u':' + L + RowText, true);
    ExcelHAlign(u'A' + RowText, XlCenter);

    nextRow(1);
    ExcelValue(u'A' + RowText, Title);
    ExcelMerge(u'A' + RowText + u':' + L + RowText, true);
    ExcelHAlign(u'A' + RowText, XlCenter);

    const auto twoAreas = [&] { return u'A' + RowText + u':' + Q + RowText + u',' + P + RowText + u':' + L + RowText; };
    nextRow(1);
    ExcelMerge(twoAreas(), true);
    ExcelValue(u'A' + RowText, Line3);
    // A long tag line wraps within its merged cells instead of being cut at their edge.
    ExcelWrapText(u'A' + RowText);
    ExcelHAlign(P + RowText, XlRight);

    nextRow(1);
    ExcelMerge(twoAreas(), true);
    ExcelValue(u'A' + RowText, PeriodText);
    QString printDate;
    PrintDateText(printDate);
    ExcelValue(P + RowText, printDate);
    ExcelHAlign(P + RowText, XlRight);

    ExcelRangeFontSize(QString::number(Row - 3) + u':' + QString::number(Row - 2), 18);
}

void ExcelFinishOutput(int Zoom)
{
    ExcelCenterFooter(ExcelFooterText);
    ExcelZoom(Zoom);
    if (PrintChoice == ChoiceExcel)
        ExcelShow();
}

namespace {

// A4 portrait, in points.
constexpr double PageWidth = 595.3;

// The text of a number as the sheet shows it under the money formats ("#,##0.00_ "); under any other
// format the text as it stands.
QString shownNumber(const QString &text, double value, const QString &format)
{
    static const QRegularExpression money(QStringLiteral("^#,##0(?:\\.(0{1,3}))?(?:_ )?$"));
    const QRegularExpressionMatch m = money.match(format);
    if (!m.hasMatch())
        return text.trimmed();
    return formatAmount(int(m.capturedLength(1)), value);
}

Docx::Align alignOf(HAlign a, bool number)
{
    switch (a) {
    case HAlign::General: return number ? Docx::Align::Right : Docx::Align::Left;
    case HAlign::Left:
    case HAlign::Fill: return Docx::Align::Left;
    case HAlign::Center:
    case HAlign::CenterAcross: return Docx::Align::Centre;
    case HAlign::Right: return Docx::Align::Right;
    case HAlign::Justify: return Docx::Align::Justify;
    case HAlign::Distributed: return Docx::Align::Distribute;
    }
    return Docx::Align::Left;
}

// The sheet's default is the bottom of the cell.
Docx::VAlign vAlignOf(std::optional<VAlign> a)
{
    if (!a)
        return Docx::VAlign::Bottom;
    switch (*a) {
    case VAlign::Top:
    case VAlign::Justify: return Docx::VAlign::Top;
    case VAlign::Center:
    case VAlign::Distributed: return Docx::VAlign::Centre;
    case VAlign::Bottom: return Docx::VAlign::Bottom;
    }
    return Docx::VAlign::Bottom;
}

bool hasLine(const std::optional<Line> &l) { return l && *l != Line::None; }

// Indexes of the items whose rows cover each row 1..rows, in the items' order; formats are laid over
// each other in that order, and a report sheet has far more rows than operations per row.
template <typename Items, typename AreaOf>
std::vector<std::vector<int>> byRow(const Items &items, int rows, AreaOf areaOf)
{
    std::vector<std::vector<int>> out(size_t(rows) + 1);
    for (int i = 0; i < int(items.size()); ++i) {
        const Area &a = areaOf(items[i]);
        for (int r = std::max(a.top, 1); r <= std::min(a.bottom, rows); ++r)
            out[size_t(r)].push_back(i);
    }
    return out;
}

} // namespace

namespace {

// What the rows of the Word table are made from, while the document is written.
struct SheetRows {
    const SheetModel &sheet;
    int columns;
    double documentFontSize;
    std::vector<std::vector<int>> opsByRow, mergesByRow;
    mutable int keptRow = -1;
    mutable std::vector<std::optional<CellFormat>> kept; // the formats of keptRow's columns, once asked for

    SheetRows(const SheetModel &sheet, int columns, int rows, double documentFontSize)
        : sheet(sheet), columns(columns), documentFontSize(documentFontSize),
          opsByRow(byRow(sheet.formatOps(), rows, [](const FormatOp &op) -> const Area & { return op.area; })),
          mergesByRow(byRow(sheet.merges(), rows, [](const Area &a) -> const Area & { return a; }))
    {
    }

    CellFormat formatAt(int r, int c) const
    {
        // Every area is a rectangle, so rows that the same operations cover have the same formats
        // column by column: the rows of a report's body mostly do, and are worked out once.
        const std::vector<int> &rowOps = opsByRow[size_t(r)];
        if (keptRow < 0 || opsByRow[size_t(keptRow)] != rowOps)
            kept.assign(size_t(columns) + 1, std::nullopt);
        keptRow = r;
        std::optional<CellFormat> &k = kept[size_t(c)];
        if (!k) {
            const auto &ops = sheet.formatOps();
            k.emplace();
            for (int i : rowOps)
                if (ops[size_t(i)].area.contains(r, c))
                    k->apply(ops[size_t(i)].format);
        }
        return *k;
    }

    Docx::Row row(int r) const
    {
        const QList<Area> &merges = sheet.merges();
        const bool keptWithNext = sheet.rowsKeptWithNext().count(r) > 0;
        Docx::Row row;
        for (int c = 1; c <= columns;) {
            // Columns inside a merge come after the cell that begins it, and are skipped with it.
            int span = 1;
            for (int i : mergesByRow[size_t(r)]) {
                const Area &m = merges[i];
                if (m.contains(r, c)) {
                    span = std::min(m.right, columns) - c + 1;
                    break;
                }
            }
            const CellFormat f = formatAt(r, c);
            const QString text = sheet.value(r, c);
            const QString numberFormat = f.numberFormat.value_or(QString());
            const std::optional<double> number =
                isNumberFormat(numberFormat) ? plainDecimal(text) : std::optional<double>();

            Docx::Cell cell;
            cell.text = number ? shownNumber(text, *number, numberFormat) : text;
            cell.align = alignOf(f.hAlign.value_or(HAlign::General), number.has_value());
            cell.valign = vAlignOf(f.vAlign);
            cell.bold = f.bold.value_or(false);
            const double size = f.fontSize.value_or(documentFontSize);
            cell.fontSize = size == documentFontSize ? 0 : size;
            cell.span = span;
            cell.borders = hasLine(f.top) || hasLine(f.bottom) || hasLine(f.left) || hasLine(f.right);
            cell.keepWithNext = keptWithNext;
            row.append(std::move(cell));
            c += span;
        }
        return row;
    }
};

// Column widths in points for a table fitted to its contents, as an office suite fits one: each column as
// wide as its longest line, a cell over several columns widening them where it needs more; when that is
// wider than the room, the widest columns give way first, down to a common width but never below their
// longest unbreakable piece (a date, an amount), so that short captions and names stay on one line while
// long remarks wrap; only when even those pieces do not fit are all narrowed alike.
QList<double> fittedWidths(const SheetRows &source, int rows, const QString &fontName, double fontSize, double room)
{
    // The cell's margins (2.85 points each side) and its lines, with a little room for a face that
    // draws a touch wider than the one measured.
    constexpr double Padding = 5.7 + 1.5;
    constexpr double Slack = 1.03;
    const FontTextWidth regular(fontName, false), bold(fontName, true);

    const int columns = source.columns;
    std::vector<double> widest(size_t(columns), Padding), shortest(size_t(columns), Padding);
    struct Spanning {
        int first, span;
        double widest, shortest;
    };
    std::vector<Spanning> spanning;
    for (int r = 1; r <= rows; ++r) {
        int c = 0;
        for (const Docx::Cell &cell : source.row(r)) {
            if (!cell.text.isEmpty()) {
                const FontTextWidth &face = cell.bold ? bold : regular;
                const double size = cell.fontSize > 0 ? cell.fontSize : fontSize;
                const double w = face.width(cell.text, size) * Slack + Padding;
                const double u = face.unbreakableWidth(cell.text, size) * Slack + Padding;
                if (cell.span == 1) {
                    widest[size_t(c)] = std::max(widest[size_t(c)], w);
                    shortest[size_t(c)] = std::max(shortest[size_t(c)], u);
                } else {
                    spanning.push_back({c, cell.span, w, u});
                }
            }
            c += cell.span;
        }
    }
    // What a merged cell needs beyond its columns is shared among them by their widths.
    auto widen = [&](std::vector<double> &widths, int first, int span, double need) {
        double have = 0;
        for (int c = first; c < first + span; ++c)
            have += widths[size_t(c)];
        if (need <= have)
            return;
        for (int c = first; c < first + span; ++c)
            widths[size_t(c)] += (need - have) * (have > 0 ? widths[size_t(c)] / have : 1.0 / span);
    };
    for (const Spanning &s : spanning) {
        widen(widest, s.first, s.span, s.widest);
        widen(shortest, s.first, s.span, s.shortest);
    }

    double most = 0, least = 0;
    for (int c = 0; c < columns; ++c) {
        shortest[size_t(c)] = std::min(shortest[size_t(c)], widest[size_t(c)]);
        most += widest[size_t(c)];
        least += shortest[size_t(c)];
    }
    // Each column at most `cap` wide, yet never narrower than its unbreakable piece.
    auto capped = [&](int c, double cap) { return std::max(shortest[size_t(c)], std::min(widest[size_t(c)], cap)); };
    double cap = 0;
    if (most > room && least <= room) {
        // The total grows with the cap: the widest cap that fits, found by halving.
        double low = 0, high = *std::max_element(widest.begin(), widest.end());
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            double total = 0;
            for (int c = 0; c < columns; ++c)
                total += capped(c, mid);
            (total <= room ? low : high) = mid;
        }
        cap = low;
    }
    QList<double> out;
    for (int c = 0; c < columns; ++c) {
        if (most <= room)
            out.append(widest[size_t(c)]);
        else if (least <= room)
            out.append(capped(c, cap));
        else
            out.append(shortest[size_t(c)] * room / least);
    }
    return out;
}

} // namespace

Docx::Document WordDocument(const SheetModel &sheet, int lastColumn, int HeaderRows)
{
    const int columns = std::clamp(lastColumn, 0, MaxColumns);
    const int rows = sheet.lastRow();

    Docx::Document doc;
    const CellFormat sheetFormat = sheet.formatAt(MaxRows, MaxColumns);
    doc.fontName = sheetFormat.fontName.value_or(Settings.DefaultFontName);
    doc.fontSize = sheetFormat.fontSize.value_or(10);
    doc.orientation = Docx::Orientation::Portrait;
    doc.margins = {WordPageMargin, WordPageMargin, WordPageMargin, WordPageMargin, WordHeaderDistance,
                   WordFooterDistance};
    doc.footer = WordFooterText;
    doc.headingRows = std::max(0, HeaderRows);

    // A copy of every cell would cost as much as the sheet again: each row is made as it is written.
    auto source = std::make_shared<const SheetRows>(sheet, columns, rows, doc.fontSize);
    doc.columnWidths = fittedWidths(*source, rows, doc.fontName, doc.fontSize, PageWidth - 2 * WordPageMargin);
    doc.rowCount = rows;
    doc.rowAt = [source](qsizetype i) { return source->row(int(i) + 1); };
    return doc;
}

QString WordFileFor(const QString &workbookFile)
{
    QString f = workbookFile;
    if (f.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        f.chop(5);
    return f + QStringLiteral(".docx");
}

void WordExport(const QString &LastCol, int HeaderRows)
{
    try {
        ExcelCopy(QStringLiteral("A:") + LastCol);
        const QString saved = ExcelSavedFile();
        if (saved.isEmpty())
            throw AppError(QStringLiteral("試算表尚未儲存。"));
        int lastColumn = 0;
        for (const Area &a : ExcelCopiedAreas())
            lastColumn = std::max(lastColumn, a.right);

        const QString requested = WordFileFor(ExcelRequestedFile());
        // A document still open in the office suite keeps its window; the new one goes beside it.
        const QString file = fileNameNotInUse(requested);
        Docx::Document doc = WordDocument(*ExcelSheet(), lastColumn, HeaderRows);
        doc.title = QFileInfo(requested).completeBaseName();
        QString error;
        if (!Docx::write(doc, file, &error))
            throw AppError(error);
        // No application for it: the saved document is named, and the output ends there.
        DesktopOpen::openOrThrow(file);
    } catch (...) {
        ExcelQuit(false);
        throw;
    }
    ExcelQuit(false);
}
