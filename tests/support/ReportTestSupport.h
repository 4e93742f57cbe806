#pragma once
// What the report tests share: the report settings, desktop opens recorded instead of made, the output
// choice answered, the texts of rendered bands, and the main window with its menu items.
#include "platform/report/ReportRun.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataModuleFixture;
class ReportPreview;
class TMainF;

// Dates shown as yyyy/mm/dd and amounts with `decimals` decimals.
void useReportSettings(int decimals);
// Files the program opens on the desktop are added to `opened` (cleared first) instead.
void recordDesktopOpens(QStringList &opened);
// Undoes what a report run leaves behind: the workbook, the print job, the desktop opener, the tag filter.
void endReportTest();

// Copies the shipped layout file `name` (a path under the program folder, such as "rep/InPayRep1.ini") into
// the program folder.
void useShippedLayoutFile(const QString &name);

// Answers the next output choice dialog with `choice` (a PrintChoice value; ChoiceNone cancels it).
void chooseReportOutput(int choice);

// Answers the next output choice dialog with the preview and hands the preview to `look` before it is
// closed.
void previewNextReport(std::function<void(ReportPreview &)> look);

// The texts of a band's text items, in item order.
QStringList bandTexts(const report::RenderBand &band);
// One line per band of `kind` on the page: its texts joined by '|'.
QStringList bandLines(const report::RenderPage &page, report::BandKind kind);
// Where the text of the definition's item of that name begins, in band pixels (its alignment and the
// report's font applied); -1 when there is no such item.
int textLeftPixels(report::ReportDefinition &def, const QString &item);
// The box a rendered text item's lines are painted in, laid out as the engine paints them: its width
// and alignment across, cut at the item's foot.
QRectF paintedTextBox(const report::RenderItem &item);
// The first text below the page header that is painted wider than its item or over another text
// ("text: outside its cell", "text over text"); empty when every one keeps to its place.
QString strayText(const report::RenderPage &page);

// The main window over the fixture's data module, shown, with the boxes of its start forgotten.
std::unique_ptr<TMainF> openMainWindow(DataModuleFixture &fx);
// Triggers the main window's menu item of that object name; fails the test when there is none.
void triggerMenuItem(TMainF &main, const QString &item);
