/*
 * Helpers shared by the column reports: they turn column designs into report items and into
 * spreadsheet cells and headings, and adjust a built definition by item name. A sheet column's
 * letter comes from the design's position in the span, while its column field selects the data
 * column, so a design with a negative column keeps its letter and stays empty. The adjusting
 * functions look items up with findReportItem and do nothing when a name is not found.
 */
#include "ReportColumns.h"

#include "ExcelLayer.h"
#include "ReportFrame.h"
#include "OfficeOutput.h"
#include "ReportLayoutAdapter.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/office/SheetModel.h"
#include "platform/report/ReportText.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace report;

namespace {
constexpr int CellTop = 4;
constexpr int TextHeight = 17;
} // namespace

// Every trailing character up to U+0020 goes, so blanks, tabs and line breaks at the end are
// removed while leading ones stay; a value with no text gives an empty string.
QString trimmedText(const QVariant &value)
{
    QString s = value.toString();
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].unicode() <= 0x20)
        --end;
    s.truncate(end);
    return s;
}

// Dates and money go through their formatters; text and wrapped cells only lose their trailing
// blanks and control characters.
QString sheetCellText(const QVariant &value, CellKind kind)
{
    switch (kind) {
    case CellKind::Date:
        return reportDateText(value);
    case CellKind::Money:
        return sheetNumberText(value);
    case CellKind::Text:
    case CellKind::Wrapped:
        break;
    }
    return trimmedText(value);
}

// Turns the zero-based position into the one-based number columnLetters takes.
QString sheetColumnLetter(qsizetype index) { return sheet::columnLetters(int(index) + 1); }

// Cells whose text comes out empty are not written, so the sheet cell is left untouched.
void excelRowCells(const ReportRows &rows, int row, std::span<const SheetColumnDesign> columns, int sheetRow)
{
    const QString at = QString::number(sheetRow);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].column < 0)
            continue;
        const QString text = sheetCellText(rows.value(row, columns[c].column), columns[c].kind);
        if (!text.isEmpty())
            ExcelValue(sheetColumnLetter(qsizetype(c)) + at, text);
    }
}

// Formats and alignment are set on their ranges first. The title block then fills rows 1 to 4 up
// to the last design's column, and row 5 takes each caption while each column takes its design's
// width.
void excelSheetHeading(std::span<const SheetColumnDesign> columns, const SheetHeading &heading)
{
    const QString last = sheetColumnLetter(qsizetype(columns.size()) - 1);
    ExcelPrintTitleColumns(QStringLiteral("A:B"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelHAlign(heading.rightAligned, XlRight);
    ExcelNumberFormat(heading.moneyFormat, Settings.MoneyFormat);
    ExcelNumberFormat(heading.textFormat, QStringLiteral("@"));
    ExcelVAlign(QStringLiteral("A:") + last, XlCenter);
    ExcelHeaderAlign(QStringLiteral("A5:") + last + QStringLiteral("5"));

    QString rowText;
    int row = 1;
    ExcelTitleBlock(last, heading.thirdLine, excelPeriodText(), heading.title, rowText, row);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ExcelValue(sheetColumnLetter(qsizetype(c)) + QStringLiteral("5"), columnTitle(columns[c].title));
        ExcelColumnWidth(int(c) + 1, columns[c].width);
    }
}

QString columnTitle(int title)
{
    // PayerAndDateTitle gives the payer-name and date captions joined by a slash; any other value
    // is used as a text id.
    if (title == PayerAndDateTitle)
        return uiText(Txt::PayerName) + QStringLiteral("/") + uiText(Txt::Date);
    return uiText(title);
}

ReportItem columnLabel(const ReportColumnDesign &c)
{
    // Labels are sized to their text unless the cell is wider; amounts' labels end where their cells end.
    const QString text = columnTitle(c.title);
    if (c.kind == CellKind::Money)
        return ReportItem::label(reportRect(c.cellLeft, 5, c.cellWidth, TextHeight), text)
            .aligned(Qt::AlignRight | Qt::AlignVCenter)
            .named(QLatin1String(c.label));
    // Other labels get at least 14 pixels per character: a 4-character title over a 40-pixel cell
    // gets 56.
    const int width = std::max(c.cellWidth, 14 * int(text.size()));
    return ReportItem::label(reportRect(c.labelLeft, 5, width, TextHeight), text).named(QLatin1String(c.label));
}

ReportItem amountCaption(int left, const QString &text, const QFont &font)
{
    // The width is the text's measured advance on the layout device, so the right-aligned caption
    // is exactly as wide as its text.
    const qreal width = QFontMetricsF(font, layoutDevice()).horizontalAdvance(text);
    return ReportItem::label(QRectF(reportPoints(left), reportPoints(5), width, reportPoints(TextHeight)), text)
        .aligned(Qt::AlignRight | Qt::AlignVCenter);
}

// Wrapped cells reach from CellTop down to rowHeight; the others are one 17-pixel line at CellTop,
// and money cells also shrink to fit their width.
ReportItem columnCell(const ReportColumnDesign &c, int rowHeight)
{
    const QRectF line = reportRect(c.cellLeft, CellTop, c.cellWidth, TextHeight);
    ReportItem cell;
    switch (c.kind) {
    case CellKind::Wrapped:
        cell = richTextCell(reportRect(c.cellLeft, CellTop, c.cellWidth, rowHeight - CellTop), c.column);
        break;
    case CellKind::Money:
        cell = ReportItem::field(line, c.column).aligned(Qt::AlignRight | Qt::AlignTop).formatted(reportMoneyText).shrunkToFit();
        break;
    case CellKind::Date:
        cell = ReportItem::field(line, c.column).aligned(Qt::AlignLeft | Qt::AlignTop).formatted(reportDateText);
        break;
    case CellKind::Text:
        cell = ReportItem::field(line, c.column).aligned(Qt::AlignLeft | Qt::AlignTop).formatted(trimmedText);
        break;
    }
    return cell.named(QLatin1String(c.cell));
}

void addTotals(ReportBand &band, const TotalDesign &t, int label, int income, int expense)
{
    const Qt::Alignment rightMiddle = Qt::AlignRight | Qt::AlignVCenter;
    band.items << ReportItem::label(reportRect(t.labelLeft, 4, 64, 17), uiText(label)).named(QLatin1String(t.label))
               << amountTotal(reportRect(t.incomeLeft, 4, t.incomeWidth, 17), income)
                      .aligned(rightMiddle).shrunkToFit().named(QLatin1String(t.income))
               << amountTotal(reportRect(t.expenseLeft, 4, t.expenseWidth, 17), expense)
                      .aligned(rightMiddle).shrunkToFit().named(QLatin1String(t.expense));
}

// Only enabled, non-empty, not right-aligned text items are fitted. Each gets the room up to the
// nearest enabled text item starting to its right, less 2, never under 8 pixels' worth; label at
// 100 and next at 160 gives 58. A label with nothing to its right is left alone. A text wider than
// the room in its own font (else the band's) is set to wrap, and no width ever grows.
void fitHeaderLabels(ReportBand &header, const QFont &font)
{
    for (ReportItem &label : header.items) {
        if (label.kind != ReportItem::Kind::Text || label.text.isEmpty() || !label.enabled ||
            (label.alignment & Qt::AlignRight))
            continue;
        qreal next = -1;
        for (const ReportItem &other : header.items)
            if (&other != &label && other.kind == ReportItem::Kind::Text && other.enabled &&
                other.rect.left() > label.rect.left() && (next < 0 || other.rect.left() < next))
                next = other.rect.left();
        if (next < 0)
            continue;
        const qreal room = std::max(next - label.rect.left() - 2, reportPoints(8));
        const QFont face = label.fontSet ? label.font : font;
        // In the size of the other captions, on as many lines as it takes: the header grows to hold them.
        if (measureText(label.text, TextStyle{face}, room).width > room)
            label.wrapped(true);
        label.rect.setWidth(std::min(label.rect.width(), room));
    }
}

// The total takes the cell's left edge, width and enabled state, so a hidden column hides its
// total as well.
void followColumn(ReportDefinition &def, const QString &total, const QString &cell)
{
    ReportItem *t = findReportItem(def, total);
    const ReportItem *c = findReportItem(def, cell);
    if (!t || !c)
        return;
    t->rect.moveLeft(c->rect.left());
    t->rect.setWidth(c->rect.width());
    t->enabled = c->enabled;
}

// The offset is given in pixels and converted to points before moving the label.
void placeLeftOf(ReportDefinition &def, const QString &label, const QString &item, int pixels)
{
    ReportItem *l = findReportItem(def, label);
    const ReportItem *i = findReportItem(def, item);
    if (l && i)
        l->rect.moveLeft(i->rect.left() - reportPoints(pixels));
}

// The income total has to follow its cell first, so the label is then placed against the total's
// new position.
void followTotals(ReportDefinition &def, const TotalDesign &t, int labelGap)
{
    followColumn(def, QLatin1String(t.income), QStringLiteral("QRDBIMoney"));
    followColumn(def, QLatin1String(t.expense), QStringLiteral("QRDBOMoney"));
    placeLeftOf(def, QLatin1String(t.label), QLatin1String(t.income), labelGap);
}
