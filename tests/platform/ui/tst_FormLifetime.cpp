#include "platform/ui/FormLifetime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace FormLifetime;

namespace {

QStringList Log;
int Alive = 0;

// A window of the program in miniature: counts its instances, may refuse to close.
class DummyForm : public QDialog {
public:
    explicit DummyForm(QWidget *parent = nullptr) : QDialog(parent), search(new QLineEdit(this))
    {
        ++Alive;
        Log << "make";
    }
    ~DummyForm() override { --Alive; }
    QLineEdit *search;
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *e) override { refuseClose ? e->ignore() : e->accept(); }
};

class OtherForm : public DummyForm {
public:
    using DummyForm::DummyForm;
};

QPointer<DummyForm> FormA;
QPointer<OtherForm> FormB;

DatasetCycle loggedDataset(bool failOpen = false)
{
    return {[] { Log << "close"; },
            [failOpen] {
                Log << "open";
                if (failOpen)
                    throw AppError("cannot open");
            }};
}

void texts(DummyForm &f)
{
    Log << "texts";
    f.setWindowTitle("科目資料管理");
}

// Ends the modal run of the dialog in the variable once it is up.
template<class F>
void closeWhenShown(QPointer<F> &form, bool accept)
{
    QTimer::singleShot(0, [&form, accept] {
        QVERIFY(form && form->isVisible());
        accept ? form->accept() : form->reject();
    });
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestFormLifetime : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Log.clear();
        flushDeletes();
        QCOMPARE(Alive, 0);
    }

    void mdiChildIsCreatedOnceAndBroughtToFront()
    {
        QMdiArea area;
        area.show();
        showMdiChild(FormA, &area, texts, loggedDataset());
        QCOMPARE(Log, QStringList({"close", "make", "open", "texts"}));
        QVERIFY(FormA && FormA->isVisible());
        DummyForm *first = FormA;
        first->setWindowTitle("changed by the user");

        showMdiChild(FormB, &area, texts);
        QCOMPARE(area.activeSubWindow()->widget(), FormB.data());
        Log.clear();
        QCOMPARE(showMdiChild(FormA, &area, texts, loggedDataset()), first);
        QVERIFY(Log.isEmpty()); // no second window, no texts written again
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(area.activeSubWindow()->widget(), first);
        QCOMPARE(first->windowTitle(), QString("changed by the user"));

        // Closed, it frees itself; the variable is empty at once and the next call makes a fresh one.
        area.activeSubWindow()->close();
        QVERIFY(FormA.isNull());
        flushDeletes();
        QCOMPARE(Alive, 1);
        showMdiChild(FormA, &area, texts);
        QVERIFY(FormA && FormA.data() != first);
        QCOMPARE(area.subWindowList().size(), 2);
        discard(FormB);
        discard(FormA);
    }

    // Chosen again from the menu, an open window takes the keys at once: the control that had the
    // focus gets it back (or the first one that takes it), never the bare window.
    void broughtToFrontWithTheFocusWhereItsKeysAct()
    {
        QMdiArea area;
        area.resize(600, 400);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        showMdiChild(FormA, &area, texts);
        auto *cell = new QLineEdit(FormA);
        cell->show();
        showMdiChild(FormB, &area, texts);
        FormB->search->setFocus();

        showMdiChild(FormA, &area, texts); // nothing had the focus yet: the first field
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(FormA->search));
        cell->setFocus();
        showMdiChild(FormB, &area, texts);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(FormB->search));
        showMdiChild(FormA, &area, texts);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cell));

        // The control that had it is gone (a closed cell editor): the first field again.
        showMdiChild(FormB, &area, texts);
        delete cell;
        showMdiChild(FormA, &area, texts);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(FormA->search));
        discard(FormB);
        discard(FormA);
    }

    // Once a dialog opened from an MDI child closes (cancelled, or a box over it answered first), the
    // main window is active again and the child's control takes the keys, without a click.
    void keysGoBackToTheChildWhenADialogCloses_data()
    {
        QTest::addColumn<bool>("boxOverIt");
        QTest::newRow("dialog cancelled") << false;
        QTest::newRow("box over the dialog answered") << true;
    }
    void keysGoBackToTheChildWhenADialogCloses()
    {
        QFETCH(bool, boxOverIt);
        QWidget frame;
        auto *area = new QMdiArea(&frame);
        frame.resize(600, 400);
        area->resize(600, 400);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        showMdiChild(FormA, area, texts);
        auto *grid = new QLineEdit(FormA);
        grid->show();
        grid->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));

        QTimer::singleShot(0, [boxOverIt] {
            QVERIFY(FormB && FormB->isVisible());
            if (!boxOverIt) {
                FormB->reject();
                return;
            }
            // The dialog asks before it gives up its edit, then goes.
            QDialog box(FormB);
            QTimer::singleShot(0, &box, [&box] { box.accept(); });
            box.exec();
            FormB->reject();
        });
        execFreed(FormB, &frame, texts);
        QTRY_COMPARE(QApplication::activeWindow(), &frame);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        discard(FormA);
    }

    // A dialog owned by the main window but opened from a modeless window gives the keys back to that one.
    void keysGoBackToTheWindowADialogWasOpenedFrom()
    {
        QWidget frame;
        frame.show();
        DummyForm *window = showModeless(FormA, &frame, texts);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->search->setFocus();

        closeWhenShown(FormB, false);
        execFreed(FormB, &frame, texts);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window->search));
        window->close();
    }

    void mdiChildClosingItselfTakesItsFrame()
    {
        QMdiArea area;
        area.show();
        showMdiChild(FormA, &area, texts);
        QMdiSubWindow *sub = area.subWindowList().first();

        sub->showMinimized(); // folding the frame is no close
        QVERIFY(FormA);
        sub->showNormal();

        FormA->refuseClose = true; // an unfinished edit keeps the window
        QVERIFY(!sub->close());
        QVERIFY(FormA && sub->isVisible());

        FormA->refuseClose = false;
        FormA->close(); // e.g. its exit button
        QVERIFY(FormA.isNull());
        QVERIFY(sub->isHidden());
        flushDeletes();
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(Alive, 0);
    }

    // The frame of an MDI child carries the title bar and exactly the buttons its form asks for.
    void mdiFrameHasTheFormsButtons_data()
    {
        QTest::addColumn<Qt::WindowFlags>("asked");
        QTest::addColumn<Qt::WindowFlags>("shown");
        const Qt::WindowFlags close = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        QTest::newRow("close box only") << (Qt::Window | close) << close;
        QTest::newRow("and minimise") << (Qt::Window | close | Qt::WindowMinimizeButtonHint)
                                      << (close | Qt::WindowMinimizeButtonHint);
        QTest::newRow("nothing named") << Qt::WindowFlags(Qt::Window) << (close | Qt::WindowMinMaxButtonsHint);
    }
    void mdiFrameHasTheFormsButtons()
    {
        QFETCH(Qt::WindowFlags, asked);
        QFETCH(Qt::WindowFlags, shown);
        QMdiArea area;
        QPointer<QWidget> form = new QWidget;
        form->setWindowFlags(asked);
        adoptMdiChild(form, &area, [] {});
        const Qt::WindowFlags buttons = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                                      | Qt::WindowCloseButtonHint;
        QCOMPARE(area.subWindowList().first()->windowFlags() & buttons, shown | Qt::WindowTitleHint);
        delete form.data();
    }

    void failedCreationLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("making") << "make" << QStringList({"close", "open"});
        QTest::newRow("reopening") << "open" << QStringList({"close", "make", "open"});
        QTest::newRow("texts") << "texts" << QStringList({"close", "make", "open", "texts"});
    }

    void failedCreationLeavesNothingBehind()
    {
        QFETCH(QString, failAt);
        QFETCH(QStringList, log);
        auto make = [&]() -> DummyForm * {
            if (failAt == "make")
                throw AppError("no memory");
            return new DummyForm;
        };
        auto prepare = [&](DummyForm &f) {
            texts(f);
            if (failAt == "texts")
                throw AppError("bad text");
        };
        QVERIFY_THROWS_EXCEPTION(AppError, create(FormA, make, prepare, loggedDataset(failAt == "open")));
        QVERIFY(FormA.isNull());
        QCOMPARE(Alive, 0);
        QCOMPARE(Log, log); // the dataset it closed is open again, a failing open is not retried
    }

    void keptPickerKeepsItsState()
    {
        QWidget frame;
        closeWhenShown(FormA, false);
        QCOMPARE(execKept(FormA, &frame, texts, loggedDataset()), int(QDialog::Rejected));
        QCOMPARE(Log, QStringList({"close", "make", "open", "texts"}));
        DummyForm *picker = FormA;
        picker->search->setText("A01");

        Log.clear();
        closeWhenShown(FormA, true);
        QCOMPARE(execKept(FormA, &frame, texts, loggedDataset()), int(QDialog::Accepted));
        QVERIFY(Log.isEmpty());
        QCOMPARE(FormA.data(), picker);
        QCOMPARE(FormA->search->text(), QString("A01"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, requireChoice(false));
        requireChoice(true);
    }

    void modalDialogIsFreedWhenClosed()
    {
        QWidget frame;
        QString seen;
        closeWhenShown(FormA, true);
        const int result = execFreed(FormA, &frame, texts, {}, [&](DummyForm &f) { seen = f.windowTitle(); });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(seen, QString("科目資料管理"));
        QVERIFY(FormA.isNull());
        QCOMPARE(Alive, 0);
        closeWhenShown(FormA, false);
        QCOMPARE(execFreed(FormA, &frame, texts), int(QDialog::Rejected));
        QCOMPARE(Alive, 0);

        // Prepared here, shown by the caller, freed when that run ends.
        DummyForm *dialog = prepareFreed(FormA, &frame, texts);
        closeWhenShown(FormA, false);
        dialog->exec();
        QVERIFY(FormA.isNull());
        QCOMPARE(Alive, 0);
    }

    void modelessWindowShowsAgainUntilClosed()
    {
        DummyForm *window = showModeless(FormA, nullptr, texts);
        QVERIFY(window->isVisible());
        window->hide();
        QCOMPARE(showModeless(FormA, nullptr, texts), window);
        QVERIFY(window->isVisible());
        QCOMPARE(Log.count("texts"), 1);
        window->close();
        QVERIFY(FormA.isNull());
        flushDeletes();
        QCOMPARE(Alive, 0);
    }
};

QTEST_MAIN(TestFormLifetime)
#include "tst_FormLifetime.moc"
