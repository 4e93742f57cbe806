#include "OfficeOutput.h"

#include "ExcelLayer.h"
#include "PrintChoice.h"
#include "ReportLayoutBands.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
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

// Excel's width of a column of no set width, in characters.
constexpr double DefaultColumnChars = 8.43;
// A4 portrait, in points.
constexpr double PageWidth = 595.3;

// A column's width on screen: characters of 7 pixels plus 5 pixels of padding, at 96 pixels per inch.
double columnPoints(double chars) { return (chars * 7 + 5) * 0.75; }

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

    SheetRows(const SheetModel &sheet, int columns, int rows, double documentFontSize)
        : sheet(sheet), columns(columns), documentFontSize(documentFontSize),
          opsByRow(byRow(sheet.formatOps(), rows, [](const FormatOp &op) -> const Area & { return op.area; })),
          mergesByRow(byRow(sheet.merges(), rows, [](const Area &a) -> const Area & { return a; }))
    {
    }

    CellFormat formatAt(int r, int c) const
    {
        const auto &ops = sheet.formatOps();
        CellFormat f;
        for (int i : opsByRow[size_t(r)])
            if (ops[size_t(i)].area.contains(r, c))
                f.apply(ops[size_t(i)].format);
        return f;
    }

    Docx::Row row(int r) const
    {
        const QList<Area> &merges = sheet.merges();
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
            row.append(std::move(cell));
            c += span;
        }
        return row;
    }
};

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

    double total = 0;
    for (int c = 1; c <= columns; ++c) {
        doc.columnWidths.append(columnPoints(sheet.columnWidth(c).value_or(DefaultColumnChars)));
        total += doc.columnWidths.last();
    }
    // Fitted to the page's width, as Word fits a pasted table to its window.
    const double room = PageWidth - 2 * WordPageMargin;
    if (total > room)
        for (double &w : doc.columnWidths)
            w *= room / total;

    // A copy of every cell would cost as much as the sheet again: each row is made as it is written.
    auto source = std::make_shared<const SheetRows>(sheet, columns, rows, doc.fontSize);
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

        const QString file = WordFileFor(saved);
        Docx::Document doc = WordDocument(*ExcelSheet(), lastColumn, HeaderRows);
        doc.title = QFileInfo(saved).completeBaseName();
        QString error;
        if (!Docx::write(doc, file, &error))
            throw AppError(error);
        // No application for it: an error box with no text, and the output ends there.
        if (!DesktopOpen::open(file))
            throw AppError(QString());
    } catch (...) {
        ExcelQuit(false);
        throw;
    }
    ExcelQuit(false);
}
