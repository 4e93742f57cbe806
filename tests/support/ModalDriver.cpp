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
        // Acting before the dialog is active races its own focus handling on a loaded machine.
        if (!modal || !modal->isVisible() || QApplication::activeWindow() != modal) {
            if (++*ticks > 2000) {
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
