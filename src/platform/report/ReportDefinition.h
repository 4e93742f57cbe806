#pragma once
// A band report: what it prints, not how a page looks after pagination (that is ReportRun's render model).
//
// Units: every length is in points (1/72 inch) as qreal. Item rectangles are relative to their band's
// top-left corner; a band spans the page's printable width. Fonts are given in points as usual and are
// laid out at 72 dots per inch, so a font's size and a rectangle's size are in the same unit.
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>

namespace report {

constexpr qreal pointsPerMm = 72.0 / 25.4;
// Layout files and designs speak in pixels at 96 per inch.
constexpr qreal pointsFromPixels(qreal px) { return px * 72.0 / 96.0; }

// The rows a report prints: a count and a value per row and column, read when a page is built, so that
// a large report copies nothing.
struct ReportData {
    int rowCount = 0;
    std::function<QVariant(int row, int column)> value;
};

class ReportRun;

// What a text callback may ask: the row of its band, the rows its band covers (a group, a page, the
// whole report) and the page. Text callbacks run whenever a page is built, in any order, and must not
// keep state between calls.
struct ItemContext {
    const ReportRun *run = nullptr;
    int row = -1;                  // the band's row; -1 for bands that belong to no row
    int firstRow = -1, lastRow = -1; // rows covered: the detail row, its group, the page's rows or all rows
    int page = 0;                  // 1-based
    int pageCount = 0;             // 0 while pagination has not reached the end
    QVariant value(int column) const;
    // Sum of a column over firstRow..lastRow; empty ranges sum to 0.
    double sum(int column) const;
};

struct ReportItem {
    enum class Kind { Text, Line, Frame, Shade };
    enum class Source { Fixed, Column, Sum, PageNumber, PageOfPages, Computed };
    enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8, AllEdges = 15 };

    Kind kind = Kind::Text;
    QRectF rect;              // in the band; a line runs from rect's top-left to its bottom-right
    // Text
    Source source = Source::Fixed;
    QString text;             // Fixed
    int column = -1;          // Column, Sum
    std::function<QString(const ItemContext &)> compute; // Computed
    std::function<QString(const QVariant &)> format;     // Column and Sum values; toString() without
    QFont font;               // an empty family takes the report's font
    bool fontSet = false;
    QColor colour = Qt::black;
    QColor background;        // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool richText = false;    // text is HTML; implies wrapping at the rectangle's width
    bool canGrow = false;     // the band grows so that every wrapped line shows
    bool stretch = false;     // the item's height follows its band's (cells of a grown row); a line
                              // keeps its distance from the band's foot (a rule under grown captions)
    bool shrinkToFit = false; // a one-line text wider than the rectangle is drawn smaller until it fits
    // Line, Frame, Shade
    qreal penWidth = 0.5;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int edges = AllEdges;     // Frame
    bool enabled = true;
    QString name;             // the design's name of the item, for layouts that address it

    static ReportItem label(const QRectF &r, const QString &text);
    static ReportItem field(const QRectF &r, int column);
    static ReportItem sum(const QRectF &r, int column);
    // "n / N"
    static ReportItem pageOfPages(const QRectF &r);
    static ReportItem pageNumber(const QRectF &r);
    static ReportItem computed(const QRectF &r, std::function<QString(const ItemContext &)> f);
    static ReportItem line(const QLineF &l, qreal width = 0.5, Qt::PenStyle style = Qt::SolidLine);
    static ReportItem frame(const QRectF &r, int edges = AllEdges, qreal width = 0.5);
    static ReportItem shade(const QRectF &r, const QColor &c);

    ReportItem &withFont(const QFont &f) { font = f; fontSet = true; return *this; }
    ReportItem &aligned(Qt::Alignment a) { alignment = a; return *this; }
    ReportItem &wrapped(bool grow = true) { wordWrap = true; canGrow = grow; return *this; }
    ReportItem &rich(bool grow = true) { richText = true; wordWrap = true; canGrow = grow; return *this; }
    ReportItem &formatted(std::function<QString(const QVariant &)> f) { format = std::move(f); return *this; }
    ReportItem &shrunkToFit() { shrinkToFit = true; return *this; }
    ReportItem &coloured(const QColor &c) { colour = c; return *this; }
    ReportItem &named(const QString &n) { name = n; return *this; }
};

struct ReportBand;

enum class BandKind { PageHeader, ColumnHeader, GroupHeader, Detail, Child, GroupFooter, Summary, PageFooter };

// Handed to a band's beforePrint while paginating, which may change the band for this one printing.
struct BandPrint {
    BandKind kind;
    int row = -1;             // the detail row, the group's first (header) or last (footer) row
    int page = 0;             // 1-based page the band is about to go on
    qreal height = 0;         // after growing items
    QColor background;        // invalid: none
    bool print = true;
    const ReportBand *band = nullptr; // the band as the pass prints it
    ItemContext context;      // what the band's items are given: their texts can be worked out here
};

struct ReportBand {
    explicit ReportBand(BandKind k = BandKind::Detail, qreal h = 0) : kind(k), height(h) {}
    BandKind kind;
    qreal height;
    QList<ReportItem> items;
    QColor background;
    // Runs once for each printing of the band, in print order, while pages are laid out: the place
    // for counters and per-row shading. Not called again when a page is only redrawn.
    std::function<void(BandPrint &)> beforePrint;
    QList<ReportBand> children; // printed after each printing of a detail band (child bands)
    bool present() const { return height > 0 || !items.isEmpty() || bool(beforePrint); }
};

// Rows with the same key form a group; a new key closes the group (footer) and opens one (header).
struct ReportGroup {
    std::function<QVariant(int row)> key;
    ReportBand header{BandKind::GroupHeader};
    ReportBand footer{BandKind::GroupFooter};
};

QPageLayout defaultReportPageLayout(); // A4 portrait, 10 mm margins

struct ReportDefinition {
    QPageLayout page = defaultReportPageLayout();
    QFont font;               // the report's font, for items that set none
    ReportData data;
    ReportBand pageHeader{BandKind::PageHeader};
    ReportBand columnHeader{BandKind::ColumnHeader};
    QList<ReportGroup> groups; // outermost first
    ReportBand detail{BandKind::Detail};
    ReportBand summary{BandKind::Summary};
    ReportBand pageFooter{BandKind::PageFooter};
    // Once at the start of every pass (preview, print, PDF), before any band.
    std::function<void()> beforePass;
};

} // namespace report
