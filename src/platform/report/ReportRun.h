#pragma once
// One pass of a band report (a preview, a print-out, a PDF) and its render model: pages of placed bands
// whose items carry their final text, rectangle, font and colour. Pages are laid out on demand, so the
// first page of a long report is ready long before the last; page texts that need the page count show
// it once pagination has reached the end.
#include "ReportDefinition.h"

#include <QSizeF>

#include <chrono>
#include <memory>

namespace report {

struct RenderItem {
    ReportItem::Kind kind = ReportItem::Kind::Text;
    QRectF rect;       // points, on the page (paper corner is 0,0); for a line, from top-left to bottom-right
    QString text;
    QFont font;
    QColor colour;
    QColor background; // invalid: none
    Qt::Alignment alignment;
    bool wordWrap = false;
    bool richText = false;
    qreal penWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int edges = 0;
};

struct RenderBand {
    BandKind kind;
    int row = -1;
    QRectF rect;       // on the page
    QColor background;
    QList<RenderItem> items;
};

struct RenderPage {
    int number = 0;    // 1-based
    QSizeF size;       // the paper, in points
    QList<RenderBand> bands;
};

// Hands the memory freed since back to the system; a run does so when it ends, and so does whatever
// holds a report's rows when it lets them go.
void releaseFreedMemory();

class ReportRun {
public:
    // Starts a pass: the definition's beforePass runs here.
    explicit ReportRun(ReportDefinition definition);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    const ReportDefinition &definition() const;
    QSizeF pageSize() const;    // points
    QRectF printableRect() const;

    // Lays out pages until `pages` are finished (or the report ends).
    void paginateTo(int pages);
    // Lays out pages for about the given time; true once the whole report is laid out.
    bool paginateFor(std::chrono::milliseconds budget);
    void paginateAll();
    bool isComplete() const;
    int pagesReady() const;     // pages laid out to the end
    int pageCount();            // lays out the whole report

    // The page with its final texts (0-based index; lays out pages up to it). Empty when the report has
    // fewer pages.
    RenderPage page(int index);

    // For text callbacks.
    QVariant value(int row, int column) const;
    // The text and font an item of this report prints with, for a band's beforePrint that sizes the band
    // by its items.
    QString itemText(const ReportItem &item, const ItemContext &context) const;
    QFont itemFont(const ReportItem &item) const;
    double sum(int column, int firstRow, int lastRow) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace report
