/*
 * Lays report text out for a width in one of two ways: plain text as a QTextLayout, rich text as
 * an HTML QTextDocument. Both are laid out on a shared 1×1 image set to 72 dots per inch.
 * Measuring, line counting, font fitting and painting all call layOut, so the breaks counted while
 * paginating are the breaks that get painted. fittedFont measures the text again at shrinking
 * sizes. paintText lays the text out afresh for its rectangle's width and places it vertically
 * from the measured height.
 */
#include "ReportText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace report {

// The image is built on the first call only. 72 dots per inch over 0.0254 metres per inch is about
// 2834.6 dots per metre, rounded to 2835.
const QPaintDevice *layoutDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(72 / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}

namespace {

// Hinting fits glyphs to device pixels, which differ between screen, printer and PDF; without it
// the advances stay alike on each.
QFont unhinted(QFont f)
{
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Only the horizontal alignment goes into the option, because paintText places the text vertically
// itself. Rich text wraps even without wordWrap.
QTextOption optionFor(const TextStyle &style)
{
    QTextOption o(style.alignment & Qt::AlignHorizontal_Mask);
    o.setWrapMode(style.wordWrap || style.richText ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                   : QTextOption::NoWrap);
    o.setUseDesignMetrics(true);
    return o;
}

// One text laid out for a width: either a plain layout or a rich-text document.
struct LaidOut {
    std::unique_ptr<QTextLayout> plain;
    std::unique_ptr<QTextDocument> doc;
    TextMeasure measure;
};

LaidOut layOut(const QString &text, const TextStyle &style, qreal width)
{
    LaidOut out;
    const QTextOption option = optionFor(style);
    if (style.richText) {
        out.doc = std::make_unique<QTextDocument>();
        // Without its own device the document would lay out at the screen's resolution;
        // setPaintDevice takes a non-const pointer, hence the cast.
        out.doc->documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(layoutDevice()));
        out.doc->setDefaultFont(unhinted(style.font));
        // With no margin the measured size is the text alone, as in the plain branch.
        out.doc->setDocumentMargin(0);
        out.doc->setDefaultTextOption(option);
        out.doc->setHtml(text);
        out.doc->setTextWidth(width);
        out.measure.height = out.doc->size().height();
        out.measure.width = out.doc->idealWidth();
        for (QTextBlock b = out.doc->begin(); b.isValid(); b = b.next())
            out.measure.lines += b.layout() ? b.layout()->lineCount() : 0;
        return out;
    }
    // QTextLayout breaks lines only at the Unicode line separator, not at newlines. "\r\n" is
    // replaced first so it becomes one break rather than two: "a\r\nb" lays out as two lines.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    out.plain = std::make_unique<QTextLayout>(t, unhinted(style.font), layoutDevice());
    out.plain->setTextOption(option);
    out.plain->setCacheEnabled(true);
    out.plain->beginLayout();
    // Each line is set to the full width and stacked below the previous one; including the leading
    // makes the summed height match the line spacing.
    qreal y = 0;
    for (QTextLine line = out.plain->createLine(); line.isValid(); line = out.plain->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        out.measure.width = std::max(out.measure.width, line.naturalTextWidth());
    }
    out.plain->endLayout();
    out.measure.lines = out.plain->lineCount();
    out.measure.height = y;
    return out;
}

} // namespace

TextMeasure measureText(const QString &text, const TextStyle &style, qreal width)
{
    return layOut(text, style, width).measure;
}

int wrappedLineCount(const QString &text, const QFont &font, qreal width, bool richText)
{
    // Wrapping is switched on so the count is the number of lines at `width`, not the number of
    // forced breaks.
    TextStyle s;
    s.font = font;
    s.wordWrap = true;
    s.richText = richText;
    return measureText(text, s, width).lines;
}

QFont fittedFont(const QString &text, const QFont &font, qreal width)
{
    // At a width of a million points nothing wraps, so this is the text's one-line width.
    const auto widthAt = [&text](const QFont &f) {
        TextStyle s;
        s.font = f;
        return measureText(text, s, 1e6).width;
    };
    const qreal size = font.pointSizeF();
    // A font sized in pixels reports a point size of -1 and is returned as it is.
    if (text.isEmpty() || size <= 0 || width <= 0)
        return font;
    // Most figures fit by far: the font's advances tell without laying the text out.
    if (QFontMetricsF(unhinted(font), layoutDevice()).horizontalAdvance(text) < width * 0.9)
        return font;
    // The full layout runs only when the quick estimate is within a tenth of the width.
    const qreal natural = widthAt(font);
    if (natural <= width)
        return font;
    // Advances scale with the size nearly but not exactly: from the proportional size down, a tenth of a
    // point at a time.
    QFont f = font;
    // Example: size 10, width 90, natural width 100 gives floor(10·90/100·10) = 90 tenths. So 9.0
    // is tried first, then 8.9, and so on. If no size down to 0.2 point fits, the font comes back
    // at 0.2 point.
    for (int tenths = int(std::floor(size * width / natural * 10)); tenths > 1; --tenths) {
        f.setPointSizeF(tenths / 10.0);
        if (widthAt(f) <= width)
            return f;
    }
    return f;
}

void paintText(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style)
{
    if (text.isEmpty())
        return;
    LaidOut l = layOut(text, style, rect.width());
    qreal top = rect.top();
    // Example: a rectangle 20 points high with text 12 high leaves 8 spare. AlignVCenter lowers
    // the text by 4, AlignBottom by 8, and any other alignment keeps it at the top.
    const qreal spare = rect.height() - l.measure.height;
    if (spare > 0) {
        if (style.alignment & Qt::AlignVCenter)
            top += spare / 2;
        else if (style.alignment & Qt::AlignBottom)
            top += spare;
    }
    // The small tolerance keeps a rounding difference from turning on clipping.
    const bool cut = spare < -0.01;
    if (l.doc) {
        painter.save();
        if (cut)
            painter.setClipRect(rect, Qt::IntersectClip);
        painter.translate(rect.left(), top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, style.colour);
        // The clip is in the translated coordinates: it ends at the rectangle's bottom, measured
        // from the text's top.
        ctx.clip = QRectF(0, 0, rect.width(), rect.bottom() - top);
        l.doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
        return;
    }
    // Saving the painter's state costs a state block per item in PDF: only a cut text needs it.
    if (cut) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // The pen is reset only when it differs, which also drops a dashed style left by an earlier
    // item.
    if (painter.pen().color() != style.colour || painter.pen().style() != Qt::SolidLine)
        painter.setPen(style.colour);
    l.plain->draw(&painter, QPointF(rect.left(), top));
    if (cut)
        painter.restore();
}

} // namespace report
