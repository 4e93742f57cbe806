/*
 * Builds one spreadsheet in memory through a set of office-style calls and writes it as an xlsx
 * file. ExcelOpen creates the single Workbook in App. Every other call reaches it through app(),
 * which throws until a workbook is open and again after ExcelQuit. Range strings are parsed into
 * areas, and most calls become a CellFormat applied to those areas. ExcelSaveAs writes the file
 * and records the sheet's change count, so ExcelShow rewrites the file only when the sheet has
 * changed since, then opens it on the desktop.
 */
#include "ExcelLayer.h"

#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "platform/FileInUse.h"
#include "platform/office/SheetWidths.h"
#include "platform/office/XlsxWriter.h"

#include <QDir>

#include <algorithm>
#include <memory>

using namespace sheet;

const QString DefaultSheetName = QStringLiteral("工作表1");
// ExcelOpen sets this back to 1; nothing else in this file changes it.
int CurrentSheet = 1;

namespace {

struct Workbook {
    SheetModel sheet{DefaultSheetName};
    // The areas of the last ExcelCopy, replaced by each new copy.
    QList<Area> copied;
    QString savedFile;
    QString requestedFile; // what the save was asked for, before a name beside one in use was taken
    // The sheet's change count at the last write of the file; ExcelShow compares it with the
    // current count.
    quint64 savedAt = 0;
};

// At most one workbook exists at a time; it is null before ExcelOpen and after ExcelQuit.
std::unique_ptr<Workbook> App;

Workbook &app()
{
    if (!App)
        throw AppError(QStringLiteral("試算表尚未開啟。"));
    return *App;
}

SheetModel &sheetModel() { return app().sheet; }

void formatRange(const QString &range, const CellFormat &f) { sheetModel().format(parseRange(range), f); }

// Maps the numeric alignment codes that callers pass to HAlign; any other code throws with the
// value in the message.
HAlign hAlignOf(int align)
{
    switch (align) {
    case XlGeneral: return HAlign::General;
    case XlLeft: return HAlign::Left;
    case XlCenter: return HAlign::Center;
    case XlRight: return HAlign::Right;
    case 5: return HAlign::Fill;
    case XlJustify: return HAlign::Justify;
    case 7: return HAlign::CenterAcross;
    case XlDistributed: return HAlign::Distributed;
    }
    throw AppError(QStringLiteral("水平對齊方式 %1 不正確。").arg(align));
}

VAlign vAlignOf(int align)
{
    switch (align) {
    case XlTop: return VAlign::Top;
    case XlCenter: return VAlign::Center;
    case XlBottom: return VAlign::Bottom;
    case XlJustify: return VAlign::Justify;
    case XlDistributed: return VAlign::Distributed;
    }
    throw AppError(QStringLiteral("垂直對齊方式 %1 不正確。").arg(align));
}

// Maps the numeric border style codes to Line; any code not listed throws with the value in the
// message.
Line lineOf(int style)
{
    switch (style) {
    case XlContinuous: return Line::Thin;
    case XlLineStyleNone: return Line::None;
    case -4115: return Line::Dashed;
    case -4118: return Line::Dotted;
    case -4119: return Line::Double;
    case 4: return Line::DashDot;
    case 5: return Line::DashDotDot;
    case 13: return Line::SlantDashDot;
    }
    throw AppError(QStringLiteral("框線樣式 %1 不正確。").arg(style));
}

// The first and last row (or column) of a title range: one area of whole rows (columns).
std::pair<int, int> titleSpan(const QString &text, Area::Kind kind)
{
    const QList<Area> areas = parseRange(text);
    // More than one area, or an area of the other kind (columns "A:B" asked for as rows), is
    // refused.
    if (areas.size() != 1 || areas.first().kind != kind)
        throw AppError(QStringLiteral("列印標題「%1」不正確。").arg(text));
    const Area &a = areas.first();
    return kind == Area::Kind::Rows ? std::pair(a.top, a.bottom) : std::pair(a.left, a.right);
}

// A title may hold characters a file name cannot.
QString fileTitle(const QString &name)
{
    QString t = name;
    // Only '/' and NUL are changed; every other character stays as given.
    t.replace(u'/', u'_');
    t.remove(QChar(0));
    return t;
}

} // namespace

void ExcelOpen()
{
    // Any previous workbook is dropped first, so opening again starts over with a blank sheet.
    App.reset();
    App = std::make_unique<Workbook>();
    CurrentSheet = 1;
    // These defaults go through app(), so they must follow the assignment above.
    ExcelRowsFontSize(10);
    ExcelDefaultPageSetup();
    ExcelRowsFontName(Settings.DefaultFontName);
}

// The argument is ignored; the workbook is dropped whether or not it was saved.
void ExcelQuit(bool)
{
    App.reset();
}

// The third argument is ignored; the folder is created when it is missing, and the call throws if
// that fails.
void ExcelSaveAs(const QString &dir, const QString &name, int)
{
    Workbook &wb = app();
    if (!QDir().mkpath(dir))
        throw AppError(QStringLiteral("無法建立資料夾 %1。").arg(dir));
    const QString requested = QDir(dir).filePath(fileTitle(name) + QStringLiteral(".xlsx"));
    // An office suite that still shows the earlier file would only bring that window forward.
    const QString file = fileNameNotInUse(requested);
    // Every save sets the sheet's paper to the same fixed value, whatever an earlier call set.
    wb.sheet.page().paper = 9;
    fitColumnsToNumbers(wb.sheet);
    writeXlsx(wb.sheet, file);
    wb.savedFile = file;
    // savedFile can differ from requested when the requested name was in use; ExcelSavedFile and
    // ExcelRequestedFile return the two.
    wb.requestedFile = requested;
    wb.savedAt = wb.sheet.changeCount();
}

void ExcelPrintTitleRows(const QString &rows)
{
    const auto span = titleSpan(rows, Area::Kind::Rows);
    sheetModel().page().titleRows = span;
}

void ExcelPrintTitleColumns(const QString &cols)
{
    const auto span = titleSpan(cols, Area::Kind::Columns);
    sheetModel().page().titleColumns = span;
}

// The scale is clamped to 10–400 percent: 5 becomes 10 and 500 becomes 400.
void ExcelZoom(int percent) { sheetModel().page().scale = std::clamp(percent, 10, 400); }
void ExcelCenterFooter(const QString &text) { sheetModel().page().centerFooter = text; }
void ExcelCenterHorizontally() { sheetModel().page().centerHorizontally = true; }
void ExcelFooterMargin(double cm) { sheetModel().page().footerMargin = cm; }
void ExcelHeaderMargin(double cm) { sheetModel().page().headerMargin = cm; }
void ExcelLeftMargin(double cm) { sheetModel().page().leftMargin = cm; }
void ExcelRightMargin(double cm) { sheetModel().page().rightMargin = cm; }
void ExcelTopMargin(double cm) { sheetModel().page().topMargin = cm; }
void ExcelBottomMargin(double cm) { sheetModel().page().bottomMargin = cm; }

void ExcelDefaultPageSetup()
{
    ExcelFooterMargin(0.0);
    ExcelHeaderMargin(2.8);
    ExcelLeftMargin(1.0);
    ExcelRightMargin(1.0);
    ExcelTopMargin(1.5);
    ExcelBottomMargin(2.5);
    ExcelCenterHorizontally();
    // Column widths count in characters of the workbook's default font, and a face standing in for it
    // makes every column wider: the print shrinks to one page across, as long as it needs.
    PageSetup &page = sheetModel().page();
    page.fitWidth = 1;
    page.fitHeight = 0;
}

void ExcelRowsFontSize(int size)
{
    // The range covers every row from 1 to MaxRows, that is, the whole sheet.
    ExcelRangeFontSize(QStringLiteral("1:%1").arg(MaxRows), size);
}

void ExcelRowsFontName(const QString &name)
{
    // No font chosen yet (the program's default font is set at start-up): the sheet keeps its own.
    if (name.isEmpty())
        return;
    CellFormat f;
    f.fontName = name;
    formatRange(QStringLiteral("1:%1").arg(MaxRows), f);
}

void ExcelRangeFontSize(const QString &range, int size)
{
    // Sizes outside 1–409 throw before anything is formatted; 0 and 410 both fail.
    if (size < 1 || size > 409)
        throw AppError(QStringLiteral("字型大小 %1 不正確。").arg(size));
    CellFormat f;
    f.fontSize = size;
    formatRange(range, f);
}

void ExcelHAlign(const QString &range, int align)
{
    CellFormat f;
    f.hAlign = hAlignOf(align);
    formatRange(range, f);
}

void ExcelVAlign(const QString &range, int align)
{
    CellFormat f;
    f.vAlign = vAlignOf(align);
    formatRange(range, f);
}

void ExcelHeaderAlign(const QString &range)
{
    CellFormat f;
    f.hAlign = HAlign::Distributed;
    // Header cells are spread across their width, with an indent of 1.
    f.indent = 1;
    formatRange(range, f);
}

void ExcelNumberFormat(const QString &range, const QString &format)
{
    CellFormat f;
    f.numberFormat = format;
    formatRange(range, f);
}

void ExcelMerge(const QString &range, bool merge)
{
    SheetModel &s = sheetModel();
    // A range made of several areas is merged or unmerged area by area.
    for (const Area &a : parseRange(range)) {
        if (merge)
            s.merge(a);
        else
            s.unmerge(a);
    }
}

void ExcelWrapText(const QString &range)
{
    CellFormat f;
    f.wrap = true;
    formatRange(range, f);
}

void ExcelShrinkToFit(const QString &range)
{
    CellFormat f;
    f.shrink = true;
    formatRange(range, f);
}

void ExcelColumnWidth(int col, double width) { sheetModel().setColumnWidth(col, width); }

void ExcelValue(const QString &range, const QString &value)
{
    SheetModel &s = sheetModel();
    for (const Area &a : parseRange(range))
        s.setValue(a, value);
}

void ExcelBorders(const QString &range, int lineStyle)
{
    CellFormat f;
    const Line l = lineOf(lineStyle);
    f.top = f.bottom = f.left = f.right = l;
    formatRange(range, f);
}

void ExcelKeepWithNext(int row) { sheetModel().keepWithNext(row); }

void ExcelCopy(const QString &range)
{
    // A copy also marks its range shrink-to-fit.
    ExcelShrinkToFit(range);
    app().copied = parseRange(range);
}

void ExcelDeleteSheet(int index)
{
    // The call to app() throws when no workbook is open. With one sheet, index 1 is refused as the
    // last sheet and any other index as absent, so this always throws.
    app();
    if (index == 1)
        throw AppError(QStringLiteral("活頁簿至少要有一張工作表。"));
    throw AppError(QStringLiteral("沒有第 %1 張工作表。").arg(index));
}

// Unlike the calls above, these accessors return null or empty values instead of throwing when no
// workbook is open.
SheetModel *ExcelSheet() { return App ? &App->sheet : nullptr; }
QList<Area> ExcelCopiedAreas() { return App ? App->copied : QList<Area>(); }
QString ExcelSavedFile() { return App ? App->savedFile : QString(); }
QString ExcelRequestedFile() { return App ? App->requestedFile : QString(); }
// The temporary folder depends only on the settings, not on an open workbook.
QString ExcelTempDir() { return QDir(Settings.ProgramDir).filePath(QStringLiteral("temp")); }

void ExcelShow()
{
    Workbook &wb = app();
    // Showing needs an earlier ExcelSaveAs, because the file name comes from it.
    if (wb.savedFile.isEmpty())
        throw AppError(QStringLiteral("試算表尚未儲存。"));
    // Changes made after the save are written to the same file again before it is opened.
    if (wb.sheet.changeCount() != wb.savedAt) {
        writeXlsx(wb.sheet, wb.savedFile);
        wb.savedAt = wb.sheet.changeCount();
    }
    DesktopOpen::openOrThrow(wb.savedFile);
}
