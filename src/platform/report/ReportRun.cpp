#include "ReportRun.h"

#include "ReportText.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPageSize>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

QPageLayout defaultReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// ---- items ----

ReportItem ReportItem::label(const QRectF &r, const QString &t)
{
    ReportItem i;
    i.rect = r;
    i.text = t;
    return i;
}

ReportItem ReportItem::field(const QRectF &r, int c)
{
    ReportItem i;
    i.rect = r;
    i.source = Source::Column;
    i.column = c;
    return i;
}

ReportItem ReportItem::sum(const QRectF &r, int c)
{
    ReportItem i = field(r, c);
    i.source = Source::Sum;
    return i;
}

ReportItem ReportItem::pageOfPages(const QRectF &r)
{
    ReportItem i;
    i.rect = r;
    i.source = Source::PageOfPages;
    return i;
}

ReportItem ReportItem::pageNumber(const QRectF &r)
{
    ReportItem i;
    i.rect = r;
    i.source = Source::PageNumber;
    return i;
}

ReportItem ReportItem::computed(const QRectF &r, std::function<QString(const ItemContext &)> f)
{
    ReportItem i;
    i.rect = r;
    i.source = Source::Computed;
    i.compute = std::move(f);
    return i;
}

ReportItem ReportItem::line(const QLineF &l, qreal width, Qt::PenStyle style)
{
    ReportItem i;
    i.kind = Kind::Line;
    i.rect = QRectF(l.p1(), l.p2());
    i.penWidth = width;
    i.penStyle = style;
    return i;
}

ReportItem ReportItem::frame(const QRectF &r, int edges, qreal width)
{
    ReportItem i;
    i.kind = Kind::Frame;
    i.rect = r;
    i.edges = edges;
    i.penWidth = width;
    return i;
}

ReportItem ReportItem::shade(const QRectF &r, const QColor &c)
{
    ReportItem i;
    i.kind = Kind::Shade;
    i.rect = r;
    i.background = c;
    return i;
}

QVariant ItemContext::value(int column) const
{
    return run && row >= 0 ? run->value(row, column) : QVariant();
}

double ItemContext::sum(int column) const
{
    return run ? run->sum(column, firstRow, lastRow) : 0.0;
}

// ---- pagination ----

namespace {

struct Placement {
    const ReportBand *band;
    int row, first, last;
    qreal y, height;
    QColor background;
};

struct PageRecord {
    QList<Placement> bands;
    int firstRow = -1, lastRow = -1;
};

} // namespace

struct ReportRun::State {
    State(ReportRun *r, ReportDefinition definition) : run(r), def(std::move(definition)) {}
    ReportRun *run;
    // Placed bands point into it: never changed during the pass.
    const ReportDefinition def;
    QSizeF paper;
    QRectF area;
    QList<PageRecord> pages;
    bool started = false, rowsDone = false, complete = false;
    int row = 0;
    qreal y = 0;
    bool bodyOnPage = false;
    QList<QVariant> groupKey;
    QList<int> groupStart;
    QList<std::pair<int, int>> groupHeaderAt; // page and band index of each open group's header

    int rowCount() const { return def.data.value ? def.data.rowCount : 0; }
    qreal bottom() const { return area.bottom() - (def.pageFooter.present() ? def.pageFooter.height : 0); }

    QFont fontOf(const ReportItem &i) const { return i.fontSet ? i.font : def.font; }

    QString textOf(const ReportItem &i, const ItemContext &c) const
    {
        auto formatted = [&i](const QVariant &v) { return i.format ? i.format(v) : v.toString(); };
        switch (i.source) {
        case ReportItem::Source::Fixed: return i.text;
        case ReportItem::Source::Column: return formatted(c.value(i.column));
        case ReportItem::Source::Sum: return formatted(QVariant(c.sum(i.column)));
        case ReportItem::Source::PageNumber: return QString::number(c.page);
        case ReportItem::Source::PageOfPages:
            return c.pageCount > 0 ? QStringLiteral("%1 / %2").arg(c.page).arg(c.pageCount) : QString::number(c.page);
        case ReportItem::Source::Computed: return i.compute ? i.compute(c) : QString();
        }
        return {};
    }

    static TextStyle styleOf(const ReportItem &i, const QFont &f)
    {
        return {f, i.colour, i.alignment, i.wordWrap, i.richText};
    }

    // The band's height for this printing: grown so that every wrapped line of a growing item shows.
    qreal grownHeight(const ReportBand &b, const ItemContext &c) const
    {
        qreal h = b.height;
        for (const ReportItem &i : b.items) {
            if (!i.enabled || !i.canGrow || i.kind != ReportItem::Kind::Text)
                continue;
            const TextMeasure m = measureText(textOf(i, c), styleOf(i, fontOf(i)), i.rect.width());
            h = std::max(h, i.rect.top() + m.height + (b.height - i.rect.bottom()));
        }
        return h;
    }

    void openPage()
    {
        pages.append(PageRecord{});
        y = area.top();
        bodyOnPage = false;
        if (def.pageHeader.present())
            place(def.pageHeader, -1, -1, -1);
        if (def.columnHeader.present())
            place(def.columnHeader, -1, -1, -1);
    }

    void closePage()
    {
        if (!def.pageFooter.present())
            return;
        const ItemContext c{run, -1, pages.last().firstRow, pages.last().lastRow, int(pages.size()), 0};
        BandPrint p{BandKind::PageFooter, -1, int(pages.size()), def.pageFooter.height, def.pageFooter.background, true,
                    &def.pageFooter, c};
        if (def.pageFooter.beforePrint)
            def.pageFooter.beforePrint(p);
        if (p.print)
            pages.last().bands.append({&def.pageFooter, -1, -1, -1, area.bottom() - p.height, p.height, p.background});
    }

    // Places one printing of a band, moving to a new page when it does not fit. False when it is not
    // printed.
    bool place(const ReportBand &b, int row, int first, int last)
    {
        const bool pageBand = b.kind == BandKind::PageHeader || b.kind == BandKind::ColumnHeader;
        ItemContext c{run, row, first, last, int(pages.size()), 0};
        BandPrint p{b.kind, row, int(pages.size()), grownHeight(b, c), b.background, true, &b, c};
        if (b.beforePrint)
            b.beforePrint(p);
        if (!p.print)
            return false;
        // A band taller than an empty page goes on it all the same, cut off; so does a row under its group
        // headers that are all the page holds.
        const bool rowOfHeaders = b.kind == BandKind::Detail && headersAt(row) == firstBodyBand();
        if (!pageBand && bodyOnPage && !rowOfHeaders && y + p.height > bottom() + 1e-6) {
            const QList<Placement> headers = b.kind == BandKind::Detail ? takeHeadersOf(row) : QList<Placement>();
            closePage();
            openPage();
            for (Placement h : headers)
                replace(h);
        }
        PageRecord &page = pages.last();
        page.bands.append({&b, row, first, last, y, p.height, p.background});
        y += p.height;
        if (!pageBand)
            bodyOnPage = true;
        return true;
    }

    // Where the group headers of `row` at the foot of the page begin (the end of the page's bands when
    // there are none).
    qsizetype headersAt(int row) const
    {
        const QList<Placement> &bands = pages.last().bands;
        qsizetype from = bands.size();
        while (from > 0 && bands[from - 1].band->kind == BandKind::GroupHeader && bands[from - 1].row == row)
            --from;
        return from;
    }

    // Where the page's body begins, after its page and column headers.
    qsizetype firstBodyBand() const
    {
        const QList<Placement> &bands = pages.last().bands;
        qsizetype first = 0;
        while (first < bands.size() && (bands[first].band->kind == BandKind::PageHeader ||
                                        bands[first].band->kind == BandKind::ColumnHeader))
            ++first;
        return first;
    }

    // The group headers of `row` at the foot of the page, taken off it so that they go over with the row:
    // a header never stands alone under the last row of the page before.
    QList<Placement> takeHeadersOf(int row)
    {
        QList<Placement> &bands = pages.last().bands;
        const qsizetype from = headersAt(row);
        const QList<Placement> taken = bands.mid(from);
        bands.remove(from, bands.size() - from);
        return taken;
    }

    // Puts a band taken off the page before at the top of the new page's body.
    void replace(Placement pl)
    {
        pl.y = y;
        y += pl.height;
        pages.last().bands.append(pl);
        bodyOnPage = true;
        for (qsizetype g = 0; g < def.groups.size(); ++g)
            if (&def.groups[g].header == pl.band)
                groupHeaderAt[g] = {int(pages.size()) - 1, int(pages.last().bands.size()) - 1};
    }

    void noteRow(int r)
    {
        PageRecord &page = pages.last();
        if (page.firstRow < 0)
            page.firstRow = r;
        page.lastRow = r;
    }

    void closeGroups(int fromLevel, int lastRow)
    {
        for (int g = int(def.groups.size()) - 1; g >= fromLevel; --g) {
            const auto [pi, bi] = groupHeaderAt[g];
            if (pi >= 0)
                pages[pi].bands[bi].last = lastRow;
            if (def.groups[g].footer.present())
                place(def.groups[g].footer, lastRow, groupStart[g], lastRow);
        }
    }

    void openGroups(int fromLevel, int r)
    {
        for (int g = fromLevel; g < def.groups.size(); ++g) {
            groupKey[g] = def.groups[g].key ? def.groups[g].key(r) : QVariant();
            groupStart[g] = r;
            groupHeaderAt[g] = {-1, -1};
            if (def.groups[g].header.present() && place(def.groups[g].header, r, r, r))
                groupHeaderAt[g] = {int(pages.size()) - 1, int(pages.last().bands.size()) - 1};
        }
    }

    // Lays out one row with the group bands it opens or closes, or the end of the report.
    void step()
    {
        if (!started) {
            started = true;
            groupKey.resize(def.groups.size());
            groupStart.resize(def.groups.size());
            groupHeaderAt.resize(def.groups.size());
            openPage();
        }
        if (row < rowCount()) {
            const int r = row++;
            int changed = r == 0 ? 0 : -1;
            for (int g = 0; changed < 0 && g < def.groups.size(); ++g)
                if (!def.groups[g].key || def.groups[g].key(r) != groupKey[g])
                    changed = g;
            if (changed >= 0 && r > 0)
                closeGroups(changed, r - 1);
            if (changed >= 0)
                openGroups(changed, r);
            if (def.detail.present())
                place(def.detail, r, r, r);
            noteRow(r);
            for (const ReportBand &child : def.detail.children)
                place(child, r, r, r);
            return;
        }
        const int n = rowCount();
        if (n > 0)
            closeGroups(0, n - 1);
        if (def.summary.present())
            place(def.summary, n - 1, n > 0 ? 0 : -1, n - 1);
        closePage();
        complete = true;
    }

    int pagesReady() const { return complete ? int(pages.size()) : std::max(0, int(pages.size()) - 1); }
};

namespace {

// A PDF or a print-out takes two buffers of about 10 MB for every page and frees them again. Left to
// itself the C library raises its threshold for mapping large blocks as the process goes, and a later
// run found those buffers at the top of a heap that it then handed back to the system and took again
// on every page: the same PDF took twice as long the second time. Fixed where that adjustment would end
// up, every run allocates alike; what a run frees goes back to the system when it ends.
void holdAllocatorSteady()
{
#if defined(__GLIBC__)
    static const bool held = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)held;
#endif
}

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

ReportRun::ReportRun(ReportDefinition definition) : d(std::make_unique<State>(this, std::move(definition)))
{
    holdAllocatorSteady();
    d->paper = d->def.page.fullRect(QPageLayout::Point).size();
    d->area = d->def.page.paintRect(QPageLayout::Point);
    if (d->def.beforePass)
        d->def.beforePass();
}

ReportRun::~ReportRun()
{
    d.reset();
    releaseFreedMemory();
}

const ReportDefinition &ReportRun::definition() const { return d->def; }
QSizeF ReportRun::pageSize() const { return d->paper; }
QRectF ReportRun::printableRect() const { return d->area; }
bool ReportRun::isComplete() const { return d->complete; }
int ReportRun::pagesReady() const { return d->pagesReady(); }

void ReportRun::paginateTo(int pages)
{
    while (!d->complete && d->pagesReady() < pages)
        d->step();
}

bool ReportRun::paginateFor(std::chrono::milliseconds budget)
{
    QElapsedTimer t;
    t.start();
    while (!d->complete) {
        for (int i = 0; i < 32 && !d->complete; ++i)
            d->step();
        if (t.elapsed() >= budget.count())
            break;
    }
    return d->complete;
}

void ReportRun::paginateAll()
{
    while (!d->complete)
        d->step();
}

int ReportRun::pageCount()
{
    paginateAll();
    return int(d->pages.size());
}

QVariant ReportRun::value(int row, int column) const
{
    if (row < 0 || row >= d->rowCount())
        return {};
    return d->def.data.value(row, column);
}

double ReportRun::sum(int column, int firstRow, int lastRow) const
{
    // Compensated, so that many amounts with cents add up to what they show.
    double s = 0, c = 0;
    if (firstRow < 0)
        return 0;
    for (int r = firstRow; r <= lastRow && r < d->rowCount(); ++r) {
        const double v = d->def.data.value(r, column).toDouble();
        const double t = s + v;
        c += std::fabs(s) >= std::fabs(v) ? (s - t) + v : (v - t) + s;
        s = t;
    }
    return s + c;
}

QString ReportRun::itemText(const ReportItem &item, const ItemContext &context) const
{
    return d->textOf(item, context);
}

QFont ReportRun::itemFont(const ReportItem &item) const
{
    return d->fontOf(item);
}

namespace {

// A smaller face for a text too wide for its item; a text standing at the item's top keeps its baseline
// level with its neighbours'.
void shrinkToFit(RenderItem &item)
{
    const QFont fitted = fittedFont(item.text, item.font, item.rect.width());
    if (fitted == item.font)
        return;
    if (item.alignment & Qt::AlignTop)
        item.rect.setTop(item.rect.top() + QFontMetricsF(item.font, layoutDevice()).ascent()
                         - QFontMetricsF(fitted, layoutDevice()).ascent());
    item.font = fitted;
}

} // namespace

RenderPage ReportRun::page(int index)
{
    paginateTo(index + 1);
    RenderPage out;
    if (index < 0 || index >= d->pagesReady())
        return out;
    const PageRecord &rec = d->pages[index];
    out.number = index + 1;
    out.size = d->paper;
    const int count = d->complete ? int(d->pages.size()) : 0;
    out.bands.reserve(rec.bands.size());
    for (const Placement &pl : rec.bands) {
        const ReportBand &b = *pl.band;
        const bool pageBand = b.kind == BandKind::PageHeader || b.kind == BandKind::ColumnHeader ||
                              b.kind == BandKind::PageFooter;
        ItemContext c{this, pl.row, pageBand ? rec.firstRow : pl.first, pageBand ? rec.lastRow : pl.last,
                      out.number, count};
        RenderBand rb{b.kind, pl.row, QRectF(d->area.left(), pl.y, d->area.width(), pl.height), pl.background, {}};
        rb.items.reserve(b.items.size());
        for (const ReportItem &i : b.items) {
            if (!i.enabled)
                continue;
            RenderItem ri;
            ri.kind = i.kind;
            ri.rect = i.rect.translated(rb.rect.topLeft());
            if (i.stretch && i.kind == ReportItem::Kind::Line)
                ri.rect.translate(0, rb.rect.height() - b.height);
            else if (i.stretch)
                ri.rect.setBottom(rb.rect.bottom());
            else if (i.canGrow)
                ri.rect.setBottom(rb.rect.bottom() - (b.height - i.rect.bottom()));
            ri.colour = i.colour;
            ri.background = i.background;
            ri.penWidth = i.penWidth;
            ri.penStyle = i.penStyle;
            ri.edges = i.edges;
            if (i.kind == ReportItem::Kind::Text) {
                ri.text = d->textOf(i, c);
                ri.font = d->fontOf(i);
                ri.alignment = i.alignment;
                ri.wordWrap = i.wordWrap;
                ri.richText = i.richText;
                if (i.shrinkToFit && !i.wordWrap && !i.richText)
                    shrinkToFit(ri);
            }
            rb.items.append(std::move(ri));
        }
        out.bands.append(std::move(rb));
    }
    return out;
}

} // namespace report
