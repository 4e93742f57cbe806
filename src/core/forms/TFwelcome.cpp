/*
 * Builds the start-up splash: a borderless, fixed 300 by 130 window whose only child is a label.
 * The label shows a picture painted in code, and the window is centred on the primary screen's
 * available area.
 */
#include "TFwelcome.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFwelcome::TFwelcome(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // Not kept on top: start-up's error and version boxes appear over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(300, 130);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture());
    Image1->setGeometry(0, 0, 300, 130);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QPixmap TFwelcome::picture()
{
    // The gradient fills the whole pixmap, so its uninitialised contents never show; adjusted(4,
    // 4, -5, -5) insets the frame 4 pixels on every side, because a 1-pixel pen rectangle covers
    // one pixel more than its size.
    QPixmap pm(300, 130);
    QPainter p(&pm);
    QLinearGradient bg(0, 0, 0, 130);
    bg.setColorAt(0, QColor(28, 84, 140));
    bg.setColorAt(1, QColor(12, 44, 84));
    p.fillRect(pm.rect(), bg);
    p.setPen(QColor(240, 200, 90));
    p.drawRect(pm.rect().adjusted(4, 4, -5, -5));
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("細明體"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 22, 300, 40), Qt::AlignCenter, QStringLiteral("流水帳記帳管理系統"));
    QFont line(QStringLiteral("細明體"));
    line.setPixelSize(14);
    p.setFont(line);
    p.setPen(QColor(220, 230, 240));
    p.drawText(QRect(0, 78, 300, 30), Qt::AlignCenter, QStringLiteral("系統啟動中，請稍候..."));
    return pm;
}
