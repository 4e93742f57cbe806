#pragma once
#include "reports/ReportLayoutPrinter.h"
// The layout-file and band routines applied to a band report of the report engine. The routines work in
// band pixels at 96 dpi, the engine in points: the conversion between the two is made here and nowhere
// else in the reports.
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportText.h"

#include <QRectF>
#include <QString>

// A length of a report design (band pixels) in points, and back, rounded to whole pixels.
qreal reportPoints(qreal pixels);
int reportPixels(qreal points);
// A rectangle of a report design, in points.
QRectF reportRect(qreal left, qreal top, qreal width, qreal height);

// The first item of the definition with that name (compared without regard to case), looking through
// the page header, column header, group headers, detail band and its children, group footers, summary
// and page footer in that order; null when there is none. The item stays owned by the definition.
report::ReportItem *findReportItem(report::ReportDefinition &definition, const QString &name);

// Applies a layout file to the named items of a report before its passes: the header labels and detail
// cells the file names get their left position and width, and a column the 706-pixel rule switches off
// is not printed. Returns false, changing nothing, when the file's label and data lists differ in length.
// Unnamed items and names the file leaves out keep their designed place.
bool applyReportLayout(report::ReportDefinition &definition, const QString &iniPath);

// ShadeDetailRow for a band about to print: with shaded rows switched on, the band takes its turn's
// colour and the program-wide counter moves on; every pass of a report goes on counting where the last
// one stopped. For the beforePrint of detail and group footer bands.
void shadeBandPrint(report::BandPrint &print);

// A wrapping text cell of a detail band showing a column's text with trailing blanks removed, as tall as
// its band: the cell the rich-text fitting sizes its band by. It has no background, so that the band's
// shading shows through.
report::ReportItem richTextCell(const QRectF &rect, int column);

// FitRichTextBand3 and FitRichTextBand for a band about to print: the named cells of the band get their
// texts, and the band is as tall as the tallest of them, measured with the texts, fonts and widths they
// paint with (textBandHeight). A name the band lacks, or a cell switched off, counts as an empty cell.
void fitRichTextBand3(report::BandPrint &print, const QString &cell1, const QString &cell2, const QString &cell3);
void fitRichTextBand(report::BandPrint &print, const QString &cell1, const QString &cell2);
// After those: a further wrapping cell (a payer's name in a narrow column) makes the band taller where its
// lines need more room than the others'. A name the band lacks, or a cell switched off, changes nothing.
void fitWrappedCell(report::BandPrint &print, const QString &cell);

// The height of a band whose wrapping cell, `top` points below the band's top, holds `text`: the band's
// one-line height (BandHeightForLines(1) and `extraPixels`), grown by exactly the lines the text adds, so
// that every row keeps a one-line row's room under its last line. The row table's heights would leave
// blank lines under the faces the reports print in, whose lines are shorter than the table allows for.
qreal textBandHeight(const QString &text, const report::TextStyle &style, qreal width, qreal top, int extraPixels = 0);

// The page header's print-date text (PrintDateText), worked out whenever a page is built.
report::ReportItem printDateItem(const QRectF &rect);

// The report's page takes the report printer's paper (A4 when it reports none), keeping the report's own
// orientation and margins; set before each pass, since a pass lays out pages with the page it starts with.
void applyReportPrinterPaper(report::ReportDefinition &definition, const ReportPrinterSetup &setup);
