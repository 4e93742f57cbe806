#pragma once
// Text of report items, laid out the same way for measuring and for painting: at 72 dots per inch (one
// layout pixel is one point), without hinting and with design metrics, so that a line count measured
// while paginating holds on the screen, the printer and in PDF alike.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace report {

// The 72-dpi device every report text is laid out on.
const QPaintDevice *layoutDevice();

struct TextStyle {
    QFont font;
    QColor colour = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool richText = false; // HTML, always wrapped
};

struct TextMeasure {
    int lines = 0;
    qreal height = 0; // of all lines, in points
    qreal width = 0;  // of the widest line as laid out, in points
};

// Lines and height of the text wrapped at `width` points. An empty text is one empty line, as a cell
// that holds one line with nothing on it.
TextMeasure measureText(const QString &text, const TextStyle &style, qreal width);
int wrappedLineCount(const QString &text, const QFont &font, qreal width, bool richText);

// The face to draw a one-line text in so that it is no wider than `width` points: `font` itself when the
// text fits, else the same face at the largest size (in tenths of a point) at which it does. A figure
// drawn so stays whole instead of running over its neighbours.
QFont fittedFont(const QString &text, const QFont &font, qreal width);

// Paints the text in `rect` (points, in the painter's coordinates, which must map a point to a unit).
// Lines below the rectangle are cut off.
void paintText(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style);

} // namespace report
