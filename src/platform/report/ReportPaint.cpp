/*
 * Paints report pages from the render model and writes a whole run as PDF. Each band's background
 * is filled before its items, which then draw in list order over it. The PDF path lays out every
 * page first, scales the painter from points by pointScale, and paints one PDF page per report
 * page; the save file is committed only after painting has ended.
 */
#include "ReportPaint.h"

#include "ReportText.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

qreal pointScale(const QPaintDevice &device)
{
    // The logical resolution in dots per inch over 72 points per inch: at 600 dpi one point is 600
    // / 72 ≈ 8.33 device units.
    return device.logicalDpiX() / 72.0;
}

namespace {

void paintItem(QPainter &p, const RenderItem &i)
{
    switch (i.kind) {
    case ReportItem::Kind::Shade:
        p.fillRect(i.rect, i.background);
        return;
    case ReportItem::Kind::Line:
        p.setPen(QPen(i.colour, i.penWidth, i.penStyle, Qt::FlatCap));
        p.drawLine(i.rect.topLeft(), i.rect.bottomRight());
        return;
    case ReportItem::Kind::Frame: {
        if (i.background.isValid())
            p.fillRect(i.rect, i.background);
        // Square caps reach half a pen width past each end, so edges drawn one by one meet at the
        // corners.
        p.setPen(QPen(i.colour, i.penWidth, i.penStyle, Qt::SquareCap));
        const QRectF r = i.rect;
        if (i.edges & ReportItem::Top)
            p.drawLine(r.topLeft(), r.topRight());
        if (i.edges & ReportItem::Bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (i.edges & ReportItem::Left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (i.edges & ReportItem::Right)
            p.drawLine(r.topRight(), r.bottomRight());
        return;
    }
    case ReportItem::Kind::Text:
        if (i.background.isValid())
            p.fillRect(i.rect, i.background);
        paintText(p, i.rect, i.text, {i.font, i.colour, i.alignment, i.wordWrap, i.richText});
        return;
    }
}

} // namespace

void paintReportPage(QPainter &painter, const RenderPage &page)
{
    // Undoes the pens that items set, so the caller's painter is left as it was.
    painter.save();
    for (const RenderBand &b : page.bands) {
        if (b.background.isValid())
            painter.fillRect(b.rect, b.background);
        for (const RenderItem &i : b.items)
            paintItem(painter, i);
    }
    painter.restore();
}

bool writeReportPdf(ReportRun &run, const QString &fileName, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, why);
        return false;
    };
    // QSaveFile would write through a link to its target; a planted link is removed instead.
    if (QFileInfo(fileName).isSymLink() && !QFile::remove(fileName))
        return fail(QStringLiteral("無法移除連結"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    run.paginateAll();
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("cash"));
        // The render model carries its margins: the writer's origin is the paper's corner.
        QPageLayout layout = run.definition().page;
        layout.setUnits(QPageLayout::Point);
        layout.setMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageLayout(layout);
        QPainter painter;
        // An uncommitted QSaveFile is discarded when it leaves scope, so an existing file stays
        // untouched.
        if (!painter.begin(&pdf))
            return fail(QStringLiteral("PDF"));
        const qreal scale = pointScale(pdf);
        painter.scale(scale, scale);
        const int pages = run.pageCount();
        for (int n = 0; n < pages; ++n) {
            // The writer starts on its first page; each later page is opened before it is painted.
            if (n > 0)
                pdf.newPage();
            paintReportPage(painter, run.page(n));
        }
        // The painter ends inside the writer's scope, so the PDF is finished before commit renames
        // the file.
        painter.end();
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace report
