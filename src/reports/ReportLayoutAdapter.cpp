/*
 * Connects the layout-file and band-fitting routines, which work in 96-dpi pixels, to the report
 * engine's definitions and band prints, which work in points. applyReportLayout copies the named
 * items of every band into a LayoutForm in one fixed order. It runs ApplyReportLayout on that
 * form, then writes back only the lefts and widths that changed. The fitting helpers run while a
 * band is about to print: they fill cells with their texts and set the band's print height from
 * measured text. textBandHeight is their shared rule for that height. The remaining helpers build
 * cells and the print-date item, shade a band, and put the printer's paper on the page.
 */
#include "ReportLayoutAdapter.h"

#include "ReportLayout.h"
#include "ReportLayoutBands.h"
#include "core/TextRoutines.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"

#include <algorithm>
#include <array>

using namespace report;

qreal reportPoints(qreal pixels)
{
    return pointsFromPixels(pixels);
}

int reportPixels(qreal points)
{
    // 72 points are 96 pixels: 75 points gives 100 pixels.
    return qRound(points * 96.0 / 72.0);
}

QRectF reportRect(qreal left, qreal top, qreal width, qreal height)
{
    return QRectF(reportPoints(left), reportPoints(top), reportPoints(width), reportPoints(height));
}

namespace {

// The bands of a definition in the order a report form lists its components.
template <typename F>
void forEachBand(ReportDefinition &def, F f)
{
    // findReportItem and applyReportLayout both walk this order, so the first match by name is the
    // same item in both.
    f(def.pageHeader);
    f(def.columnHeader);
    for (ReportGroup &g : def.groups)
        f(g.header);
    f(def.detail);
    for (ReportBand &child : def.detail.children)
        f(child);
    for (ReportGroup &g : def.groups)
        f(g.footer);
    f(def.summary);
    f(def.pageFooter);
}

// The first item of that name; works on a band of a pass and on one of a definition being set up.
template <typename Band>
auto itemOf(Band &band, const QString &name) -> decltype(&band.items.first())
{
    // An empty name matches nothing, not even unnamed items.
    if (name.isEmpty())
        return nullptr;
    for (auto &i : band.items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// N == 3 goes to FitRichTextBand3; any other N goes to the two-cell routine.
template <std::size_t N>
void fitCells(BandPrint &print, const std::array<QString, N> &names)
{
    if (!print.band || !print.context.run)
        return;
    const ReportBand &band = *print.band;
    const ReportRun &run = *print.context.run;

    std::array<const ReportItem *, N> items{};
    std::array<LayoutRichText, N> cells{};
    std::array<QString, N> texts{};
    for (std::size_t i = 0; i < N; ++i) {
        items[i] = itemOf(band, names[i]);
        if (items[i] && items[i]->enabled) {
            texts[i] = run.itemText(*items[i], print.context);
            cells[i].width = reportPixels(items[i]->rect.width());
        } else {
            // A missing or disabled cell stays null with empty text, and is skipped when the
            // height is measured.
            items[i] = nullptr;
        }
    }
    // The texts and colours only: the band's height follows the texts themselves, not the row table.
    LayoutBand layout{reportPixels(print.height), print.background.isValid() ? print.background : QColor(Qt::white)};
    // No line counter is passed, so the band routine counts one line per cell. Of its results only
    // the trimmed texts it puts into cells are used below.
    if constexpr (N == 3)
        FitRichTextBand3(cells[0], cells[1], cells[2], layout, texts[0], texts[1], texts[2], {});
    else
        FitRichTextBand(cells[0], cells[1], layout, texts[0], texts[1], {});

    // The band is never less than one line's height, in points.
    qreal height = reportPoints(BandHeightForLines(1));
    for (std::size_t i = 0; i < N; ++i) {
        const ReportItem *item = items[i];
        // Only cells that stretch or can grow decide the band's height.
        if (!item || !(item->stretch || item->canGrow))
            continue;
        const TextStyle style{run.itemFont(*item), item->colour, item->alignment, true, item->richText};
        // A stretching cell reaches the band's bottom. Any other cell keeps the space its design
        // leaves below it.
        const qreal below = item->stretch ? 0 : band.height - item->rect.bottom();
        height = std::max(height, textBandHeight(cells[i].text, style, item->rect.width(), item->rect.top()) + below);
    }
    // Replaces the print height outright, so it can end below the height the band had before.
    print.height = height;
}

} // namespace

qreal textBandHeight(const QString &text, const TextStyle &style, qreal width, qreal top, int extraPixels)
{
    const qreal oneLineBand = reportPoints(BandHeightForLines(1) + extraPixels);
    // The height measureText gives for an empty text serves as one line's height.
    const qreal oneLine = measureText(QString(), style, width).height;
    // Example: a 15-point one-line band, a cell 2 points down and 10-point lines leave 3 points of
    // room. A three-line text (30 points) then gives 2 + 30 + 3 = 35.
    const qreal room = std::max<qreal>(0, oneLineBand - top - oneLine);
    return std::max(oneLineBand, top + measureText(text, style, width).height + room);
}

ReportItem *findReportItem(ReportDefinition &definition, const QString &name)
{
    ReportItem *found = nullptr;
    forEachBand(definition, [&](ReportBand &band) {
        // Keeps the first match; later bands are still visited but ignored.
        if (!found)
            found = itemOf(band, name);
    });
    return found;
}

bool applyReportLayout(ReportDefinition &definition, const QString &iniPath)
{
    QList<ReportItem *> items;
    LayoutForm form;
    forEachBand(definition, [&](ReportBand &band) {
        for (ReportItem &i : band.items) {
            if (i.name.isEmpty())
                continue;
            // Items and components are appended in step, so index k pairs a ReportItem with its
            // LayoutComponent.
            items << &i;
            form.components << LayoutComponent{i.name, reportPixels(i.rect.left()), reportPixels(i.rect.width()), i.enabled};
        }
    });
    // Copy of the designed values, used to tell which fields ApplyReportLayout changed.
    const LayoutForm designed = form;
    if (!ApplyReportLayout(form, iniPath))
        return false;
    // Only what the layout changed is written back, so that the rest keeps its exact place in points.
    for (qsizetype k = 0; k < items.size(); ++k) {
        const LayoutComponent &was = designed.components[k];
        const LayoutComponent &now = form.components[k];
        ReportItem &item = *items[k];
        if (now.left != was.left)
            item.rect.moveLeft(reportPoints(now.left));
        if (now.width != was.width)
            item.rect.setWidth(reportPoints(now.width));
        // Enabled is always written back, including for components the file never named.
        item.enabled = now.enabled;
    }
    return true;
}

void shadeBandPrint(BandPrint &print)
{
    const QColor designed = print.background.isValid() ? print.background : QColor(Qt::white);
    LayoutBand band{reportPixels(print.height), designed};
    ShadeDetailRow(band);
    // The background is replaced only when shading gave a different colour, so with shading off an
    // unset background stays unset.
    if (band.color != designed)
        print.background = band.color;
}

ReportItem richTextCell(const QRectF &rect, int column)
{
    ReportItem cell = ReportItem::field(rect, column).aligned(Qt::AlignLeft | Qt::AlignTop);
    cell.wrapped(false);
    cell.stretch = true;
    // Trailing blanks are dropped from the displayed text.
    cell.format = [](const QVariant &v) { return TrimRight(v.toString()); };
    return cell;
}

void fitRichTextBand3(BandPrint &print, const QString &cell1, const QString &cell2, const QString &cell3)
{
    fitCells<3>(print, {cell1, cell2, cell3});
}

void fitRichTextBand(BandPrint &print, const QString &cell1, const QString &cell2)
{
    fitCells<2>(print, {cell1, cell2});
}

void fitWrappedCell(BandPrint &print, const QString &cell)
{
    if (!print.band || !print.context.run)
        return;
    const ReportItem *item = itemOf(*print.band, cell);
    if (!item || !item->enabled)
        return;
    const ReportRun &run = *print.context.run;
    const TextStyle style{run.itemFont(*item), item->colour, item->alignment, true, item->richText};
    const qreal below = item->stretch ? 0 : print.band->height - item->rect.bottom();
    const QString text = TrimRight(run.itemText(*item, print.context));
    // Only ever raises the height set by the earlier fitting.
    print.height = std::max(print.height, textBandHeight(text, style, item->rect.width(), item->rect.top()) + below);
}

ReportItem printDateItem(const QRectF &rect)
{
    // The text is recomputed each time the item is evaluated, using the settings in force then.
    return ReportItem::computed(rect, [](const ItemContext &) {
        QString s;
        PrintDateText(s);
        return s;
    });
}

void applyReportPrinterPaper(report::ReportDefinition &definition, const ReportPrinterSetup &setup)
{
    // Passing the current margins keeps them while the paper changes.
    definition.page.setPageSize(setup.paperSize.isValid() ? setup.paperSize : QPageSize(QPageSize::A4),
                                definition.page.margins());
}
