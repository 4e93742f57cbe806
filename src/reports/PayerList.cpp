/*
 * Turns a payer dataset into the payer list and prints it in two ways. payerListColumns picks the
 * chosen columns the dataset has, then readPayerListRows fills one cell list per payer
 * (readPayerList does both in that order), and everything after works from that PayerList alone.
 * packListLines and printedText turn a payer's cells into its block of text. payerListReport shows
 * one block per detail band, keeping a payer count and shade in a state its band callbacks share.
 * exportPayerListSheet writes the blocks into column A of a sheet, one payer a row.
 */
#include "PayerList.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportLayoutAdapter.h"
#include "ReportLayoutBands.h"
#include "ReportPageNumber.h"
#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "journal/ColumnChoices.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/db/Dataset.h"
#include "platform/report/ReportText.h"

#include <memory>

using namespace report;

namespace {

// Counted columns a packed line may fill, the blank after each cell included.
constexpr int LineColumns = 100;
// A cell whose padded text is this wide or wider starts on a new line in listSheetText.
constexpr int SheetBreakColumns = 60;
// Band pixels of the report's design.
constexpr int BandWidth = 718;
constexpr int CellLeft = 8;
constexpr int CellTop = 8;
// 702 pixels: the cells leave CellLeft free on both sides of the band.
constexpr int CellWidth = BandWidth - 2 * CellLeft;

const QColor White = QColor(Qt::white);
// The shade of every second payer.
const QColor ShadedRow = QColor(197, 221, 250);

// big5Width decides, not size(), so a text already as wide as the width or wider comes back
// unchanged; a text counted as 2 padded to 6 gets four blanks.
QString padded(const QString &text, int width)
{
    const int missing = width - big5Width(text);
    return missing > 0 ? text + QString(missing, u' ') : text;
}

// Only U+0020 blanks are removed; tabs and other white space at the end stay.
QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// Lines as they show: each line (and each line of a remark) without its trailing blanks, which show
// nothing where they are and which a spreadsheet wraps onto lines of their own.
QString printedText(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        for (const QString &part : line.split(u'\n'))
            out << trimmedRight(part);
    return out.join(u'\n');
}

// CRLF has to become one LF before lone CRs are changed; in the other order each CRLF would turn
// into two breaks and leave an empty line in the block.
QString oneLineBreak(QString text)
{
    text.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QFont pixelFont(int pixels)
{
    QFont f(QStringLiteral("細明體"));
    f.setPointSizeF(reportPoints(pixels));
    return f;
}

QString payerListTitle() { return uiText(Txt::PayerManagement).left(4); }

} // namespace

// Walks the cells once, keeping the counted length of the open line. Widths 50, 48, 30: 51 fits,
// 51 + 49 = 100 fits, 100 + 31 does not, so the third cell opens a second line of length 31. A
// cell wider than LineColumns closes the open line and goes alone on the next one, and the cell
// after it starts a fresh line.
QStringList packListLines(const QList<ListCell> &cells)
{
    QStringList lines;
    QString line;
    int length = 0;
    for (const ListCell &cell : cells) {
        const QString t = padded(cell.text, cell.width) + u' ';
        if (length + cell.width + 1 <= LineColumns) {
            line += t;
            length += cell.width + 1;
        } else if (cell.width <= LineColumns) {
            lines << line;
            line = t;
            length = cell.width + 1;
        } else {
            lines << line << t;
            line.clear();
            length = 0;
        }
    }
    // The padded cell always ends in a blank, so the open line is empty only when no cell followed
    // the last wide one; with no cells the result is empty.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Unlike packListLines, the break depends on each cell's own padded width and not on the line so
// far: a remark of width 80 (81 padded) starts a new line, while cells of width 10 never do,
// however many follow.
QString listSheetText(const QList<ListCell> &cells)
{
    QString text;
    for (const ListCell &cell : cells) {
        const QString t = padded(cell.text, cell.width + 1);
        if (big5Width(t) >= SheetBreakColumns)
            text += u'\n';
        text += t;
    }
    // Drops the blanks at the end of each line, also those left before each inserted break.
    return printedText({text});
}

QList<ListCell> PayerList::headingCells() const
{
    QList<ListCell> cells;
    for (const PayerListColumn &c : columns)
        cells.append({c.label, c.width});
    return cells;
}

QStringList PayerList::headingLines() const { return printedText(packListLines(headingCells())).split(u'\n'); }

QString PayerList::headingText() const { return printedText(packListLines(headingCells())); }

// An index outside the payers gives an empty text, so a band asking for a row the list lacks
// prints nothing.
QString PayerList::payerText(int payer) const
{
    if (payer < 0 || payer >= payers.size())
        return {};
    return printedText(packListLines(payers[payer]));
}

PayerList payerListColumns(const Dataset &payers, const Database &db)
{
    if (!payers.isActive() || payers.isEmpty())
        throw AppError::refusal(uiText(Txt::NothingFound), AppError::Button::Yes);
    PayerList list;
    for (const ColumnChoice &choice : chosenColumns(db, PayerListKey)) {
        const Field *f = payers.findField(choice.fieldName);
        if (!f)
            continue;
        // A positive tag wins: a field tagged 12 gets 12 whatever its size; with tag 0 and size 20
        // the width is 20.
        const int width = f->tag() > 0 ? f->tag() : f->size();
        list.columns.append({f->name(), f->displayLabel(), width});
    }
    if (list.columns.isEmpty())
        throw AppError::refusal(uiText(Txt::PleaseChooseFields), AppError::Button::Yes);
    return list;
}

// The list's columns must name fields of this same dataset, because fieldByName is called for each
// and none is skipped here. Text is read by row index through displayTextAt, with line breaks
// reduced to LF. Payers already in the list are dropped first, so reading again replaces them.
void readPayerListRows(PayerList &list, Dataset &payers)
{
    QList<const Field *> fields;
    for (const PayerListColumn &c : std::as_const(list.columns))
        fields.append(&payers.fieldByName(c.fieldName));
    const int rows = payers.recordCount();
    list.payers.clear();
    list.payers.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QList<ListCell> cells;
        cells.reserve(fields.size());
        for (qsizetype c = 0; c < fields.size(); ++c)
            cells.append({oneLineBreak(fields[c]->displayTextAt(row)), list.columns[c].width});
        list.payers.append(std::move(cells));
    }
    // Leaves the dataset on its last record; an empty dataset is not moved.
    if (rows > 0)
        payers.last();
}

PayerList readPayerList(Dataset &payers, const Database &db)
{
    PayerList list = payerListColumns(payers, db);
    readPayerListRows(list, payers);
    return list;
}

QString payerListReportTitle() { return QStringLiteral("員工基本資料列印"); }

// The definition holds its own shared copy of the list, so it does not depend on the argument
// living on. Shading and rule settings are read once here.
ReportDefinition payerListReport(const PayerList &payerList)
{
    // What a pass counts while it lays out its pages: the payers printed, and the colour of the last one,
    // which a heading printed after it takes as well.
    struct Pass {
        int rows = 0;
        QColor colour;
    };
    auto pass = std::make_shared<Pass>();
    auto list = std::make_shared<const PayerList>(payerList);
    const bool shaded = Settings.DataP == 1;
    const bool dotted = Settings.DataU == 1;
    const QFont font = pixelFont(13);
    const qreal cellWidth = reportPoints(CellWidth);
    const int rowCount = int(list->payers.size());

    // A band as tall as the lines of its cell.
    auto bandHeight = [font, cellWidth](const QString &text, int extra) {
        return textBandHeight(text, TextStyle{font, Qt::black, Qt::AlignLeft | Qt::AlignTop, true, false}, cellWidth,
                              reportPoints(CellTop), extra);
    };
    auto cell = [cellWidth](std::function<QString(const ItemContext &)> text) {
        ReportItem i = ReportItem::computed(QRectF(reportPoints(CellLeft), reportPoints(CellTop), cellWidth, 0),
                                            std::move(text))
                           .aligned(Qt::AlignLeft | Qt::AlignTop);
        i.wordWrap = true;
        i.stretch = true;
        return i;
    };
    auto doubleRule = [] {
        return ReportItem::frame(reportRect(0, 0, BandWidth, 5), ReportItem::Top | ReportItem::Bottom).named("QRLabel21");
    };
    auto dottedLine = [] {
        return ReportItem::line(QLineF(0, 0, reportPoints(BandWidth), 0), 0.5, Qt::DotLine);
    };

    ReportDefinition def;
    def.font = font;
    // One data row per payer, but no value is read from it: the cells take their text from the
    // list by row index.
    def.data = {rowCount, [](int, int) { return QVariant(); }};
    // Resetting the count and colour at the start of every pass keeps shading and the closing band
    // from carrying over from an earlier layout pass.
    def.beforePass = [pass] { *pass = Pass{}; };

    def.pageHeader.height = reportPoints(91);
    def.pageHeader.items
        << ReportItem::computed(reportRect(0, 6, BandWidth, 24), [](const ItemContext &) { return Settings.CorpName; })
               .withFont(pixelFont(19))
               .aligned(Qt::AlignHCenter | Qt::AlignTop)
               .named("QRLabel3")
        << ReportItem::label(reportRect(0, 32, BandWidth, 24), payerListTitle())
               .withFont(pixelFont(19))
               .aligned(Qt::AlignHCenter | Qt::AlignTop)
               .named("QRLTitle")
        << ReportItem::computed(reportRect(556, 50, BandWidth - 556, 17),
                                [](const ItemContext &c) { return reportPageNumberText(c.page); })
               .named("QRExpr1")
        << ReportItem::computed(reportRect(556, 69, BandWidth - 556, 17), [](const ItemContext &) {
               return uiText(Txt::PrintDate) + u' ' + DateToStrCfg(currentDate());
           }).named("QRExpr2");

    const QString heading = list->headingText();
    // The heading band is as tall as the heading's packed lines need, with CellTop added.
    def.columnHeader.height = bandHeight(heading, CellTop);
    def.columnHeader.items << doubleRule() << cell([heading](const ItemContext &) { return heading; }).named("QRRichText1");
    // With dotted rules each payer draws its own line, so the heading's bottom edge is added only
    // without them.
    if (!dotted) {
        ReportItem edge = ReportItem::frame(reportRect(0, 0, BandWidth, 0), ReportItem::Bottom);
        edge.stretch = true;
        def.columnHeader.items << edge;
    }
    if (shaded)
        def.columnHeader.beforePrint = [pass](BandPrint &p) {
            if (pass->colour.isValid())
                p.background = pass->colour;
        };

    def.detail.height = reportPoints(BandHeightForLines(1) + 4);
    if (dotted)
        def.detail.items << dottedLine();
    def.detail.items << cell([list](const ItemContext &c) { return list->payerText(c.row); }).named("QRRichText2");
    // Each payer's band is sized to its block's lines. Shades alternate from the first payer of
    // the pass: counts 0, 2, 4 white, 1, 3, 5 shaded. The count rises also without shading because
    // the summary band depends on it.
    def.detail.beforePrint = [pass, list, shaded, bandHeight](BandPrint &p) {
        p.height = bandHeight(list->payerText(p.row), 4);
        if (shaded) {
            pass->colour = pass->rows % 2 == 0 ? White : ShadedRow;
            p.background = pass->colour;
        }
        ++pass->rows;
    };

    def.summary.height = reportPoints(24);
    if (dotted)
        def.summary.items << dottedLine();
    def.summary.items << ReportItem::label(reportRect(0, 6, BandWidth, 17),
                                           QStringLiteral("------------------以下 空白----------------"))
                             .aligned(Qt::AlignLeft | Qt::AlignTop)
                             .named("QRLabel16");
    // The closing line prints only once every payer of this pass has printed; with no payers it
    // prints at once.
    def.summary.beforePrint = [pass, rowCount](BandPrint &p) { p.print = pass->rows == rowCount; };

    def.pageFooter.height = reportPoints(8);
    def.pageFooter.items << doubleRule().named("QRLabel2");
    return def;
}

void exportPayerListSheet(const PayerList &list)
{
    // A single wide, wrapped column A holds each block; it is the print-title column too, and rows
    // 1 to 5 (title block and heading) repeat on every page.
    ExcelOpen();
    ExcelPrintTitleColumns(QStringLiteral("A:A"));
    ExcelColumnWidth(1, 90);
    ExcelWrapText(QStringLiteral("A:A"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));

    int row = 1;
    QString rowText;
    // With LastCol "A" the title block stays in column A and leaves row at 4, so the heading lands
    // in row 5.
    ExcelTitleBlock(QStringLiteral("A"), QString(), QString(), uiText(Txt::PayerDetails), rowText, row);
    ++row;

    // Indices of the columns other than photo, compared without case; sheetCells picks every row's
    // cells by these same indices, keeping heading and payers in step.
    QList<int> inSheet;
    for (qsizetype c = 0; c < list.columns.size(); ++c)
        if (list.columns[c].fieldName.compare(QLatin1String("photo"), Qt::CaseInsensitive) != 0)
            inSheet << int(c);
    auto sheetCells = [&inSheet](const QList<ListCell> &cells) {
        QList<ListCell> out;
        for (int c : inSheet)
            out << cells[c];
        return out;
    };

    ExcelValue(QStringLiteral("a%1").arg(row), listSheetText(sheetCells(list.headingCells())));
    for (const QList<ListCell> &payer : list.payers) {
        ++row;
        ExcelValue(QStringLiteral("A%1").arg(row), listSheetText(sheetCells(payer)));
    }
    // Rules from the heading to the last payer's row; with no payers only A5.
    ExcelBorders(QStringLiteral("A5:A%1").arg(row), XlContinuous);
    ExcelSaveAs(ExcelTempDir(), uiText(Txt::PayerDetails), XlWorkbookFormat);
}
