#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

void onNextModal(std::function<void(QWidget *modal)> act)
{
    auto *timer = new QTimer(qApp);
    auto *ticks = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (++*ticks > 400) {
                delete ticks;
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete ticks;
        QPointer<QWidget> guard = modal;
        act(modal);
        // A test that forgot to close it, or failed half-way, must not hang.
        QTimer::singleShot(2000, qApp, [guard] {
            if (guard && guard->isVisible())
                if (auto *d = qobject_cast<QDialog *>(guard.data()))
                    d->reject();
        });
    });
    timer->start(5);
}
