/*
 * Drives and polices modal dialogs from timers parented to the application, because a dialog's
 * exec() loop blocks the test code. onNextModal polls every 5 ms for its named dialog and is tied
 * to the test function and data row it was made in. When the dialog is up, it runs `act` and
 * checks 2 s later that the dialog has closed. Two process-wide lists, the names still awaited and
 * the dialogs already handed to an act, are shared with failUnansweredDialogs. Its 50 ms watcher
 * therefore flags, after 3 s, only modal dialogs nobody handles.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Limits in milliseconds: how long a driver waits for its dialog, how long `act` has to close it,
// and how long an unhandled modal may stay active.
constexpr int ComeUpMs = 10000;
constexpr int CloseMs = 2000;
constexpr int UnansweredMs = 3000;

// The test function and data row that is running; empty outside them.
QByteArray runningTest()
{
    // For example, data row "empty" of testSave gives "testSave/empty", and a function without a
    // data tag gives "testSave/".
    const char *function = QTest::currentTestFunction();
    if (!function)
        return {};
    const char *tag = QTest::currentDataTag();
    return QByteArray(function) + '/' + (tag ? tag : "");
}

// Names that drivers wait for, once per driver.
QStringList &awaited()
{
    static QStringList names;
    return names;
}

// Dialogs handed to a driver's `act` that may still be open.
QList<QPointer<QWidget>> &driven()
{
    static QList<QPointer<QWidget>> dialogs;
    return dialogs;
}

QString describe(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, w->windowTitle());
}

void closeModal(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

struct Driver {
    QString name;
    QByteArray test;
    std::function<void(QWidget *)> act;
    QElapsedTimer waiting;
};

} // namespace

void failRunningTest(const QString &message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

void onNextModal(const QString &objectName, std::function<void(QWidget *modal)> act)
{
    auto driver = std::make_shared<Driver>(Driver{objectName, runningTest(), std::move(act), {}});
    driver->waiting.start();
    // A name is added once per driver, so two drivers for the same name add two copies and each
    // driver's stop removes one.
    awaited() << objectName;
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, driver] {
        const auto stop = [&] {
            timer->stop();
            timer->deleteLater();
            awaited().removeOne(driver->name);
        };
        // The test has moved on since the driver was made, so the driver is dropped with only a
        // warning and never acts on a later test's dialog.
        if (runningTest() != driver->test) {
            qWarning("The dialog %s awaited in %s never came up", qPrintable(driver->name), driver->test.constData());
            stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        const bool ours = modal && modal->objectName() == driver->name && modal->isVisible();
        // Acting before the dialog is active races its own focus handling on a loaded machine.
        if (!ours || QApplication::activeWindow() != modal) {
            if (driver->waiting.elapsed() > ComeUpMs) {
                stop();
                failRunningTest(QStringLiteral("The dialog %1 never came up").arg(driver->name));
                // The dialog is ours but never became active within the limit; it is closed after
                // the failure so that its exec() returns and the test goes on.
                if (ours)
                    closeModal(modal);
            }
            return;
        }
        // Stopping before `act` runs lets `act` set up another driver for a nested dialog without
        // this timer firing again meanwhile.
        stop();
        QPointer<QWidget> guard = modal;
        driven() << guard;
        // A kept dialog may be shown again, for another driver, before the check below.
        auto closed = std::make_shared<bool>(false);
        QMetaObject::Connection onClose;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            onClose = QObject::connect(dialog, &QDialog::finished, qApp, [guard, closed] {
                *closed = true;
                driven().removeOne(guard);
            });
        driver->act(modal);
        // The connection is dropped at check time, so a later showing of the same kept dialog for
        // another driver cannot mark this one closed or remove that driver's entry.
        QTimer::singleShot(CloseMs, qApp, [guard, closed, onClose, test = driver->test] {
            QObject::disconnect(onClose);
            if (!*closed)
                driven().removeOne(guard);
            // The failure is recorded only while the same test still runs; otherwise the dialog is
            // just closed.
            if (guard && !*closed && guard->isVisible()) {
                if (runningTest() == test)
                    failRunningTest(QStringLiteral("The dialog %1 was left open").arg(describe(guard)));
                closeModal(guard);
            }
        });
    });
    timer->start(5);
}

void failUnansweredDialogs()
{
    struct Watch {
        QPointer<QWidget> suspect;
        QElapsedTimer since;
    };
    auto watch = std::make_shared<Watch>();
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch] {
        // A program with only a QCoreApplication has no widgets, so the watcher stops for good.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            timer->stop(); // no widgets, no dialogs
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        const bool unanswered = qobject_cast<QDialog *>(modal) && modal->isVisible() && !driven().contains(modal)
            && !awaited().contains(modal->objectName());
        if (!unanswered) {
            watch->suspect = nullptr;
            return;
        }
        // A new suspect restarts the clock, so the same dialog must stay unanswered on every tick
        // for 3 s. Any tick on which it is handled resets the suspect.
        if (watch->suspect != modal) {
            watch->suspect = modal;
            watch->since.start();
            return;
        }
        if (watch->since.elapsed() < UnansweredMs)
            return;
        watch->suspect = nullptr;
        failRunningTest(QStringLiteral("Nobody answers the dialog %1").arg(describe(modal)));
        closeModal(modal);
    });
    timer->start(50);
}
