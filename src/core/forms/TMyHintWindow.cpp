/*
 * Installs one application-wide event filter that shows each widget's plain tool-tip for ShowMs,
 * in a PointSize font.
 */
#include "TMyHintWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

void TMyHintWindow::install()
{
    QFont font = QToolTip::font();
    font.setPointSize(PointSize);
    QToolTip::setFont(font);

    // The static pointer keeps repeated calls from adding a second filter, while the font is set
    // again on every call.
    static QPointer<TMyHintWindow> filter;
    if (!filter) {
        filter = new TMyHintWindow(qApp);
        qApp->installEventFilter(filter);
    }
}

bool TMyHintWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Views and widgets that compute their hint per position handle the event themselves.
    if (widget->toolTip().isEmpty() || widget->toolTipDuration() > 0)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), ShowMs);
    return true;
}
