// The windows as the main window opens them: where each appears, where the keys act when one is chosen
// again, and the icon every one of them shows.
#include "app/ProgramStartup.h"
#include "app/TMainF.h"
#include "core/TDaM1.h"
#include "core/forms/TAccessOdbc.h"
#include "core/forms/TBackupF.h"
#include "core/forms/TLoginF.h"
#include "core/forms/TsyssetF.h"
#include "journal/forms/TEMPLF.h"
#include "journal/forms/TEMPL_SF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TSubjIdF.h"
#include "journal/forms/TSubjId_SF.h"
#include "journal/forms/TprodtagF.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/TInPayScrR1TAGF.h"
#include "reports/forms/TPrintF.h"
#include "reports/forms/TPrintSetF.h"
#include "reports/forms/Tsetrepcol.h"
#include "reports/ReportRunState.h"
#include "platform/Errors.h"
#include "platform/ui/TDBGrid.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

enum class Where { MainWindow, Desktop };
constexpr int Modal = 0, Mdi = 1, Modeless = 2; // how a window is shown

// The centre of a window as the user sees it: its frame, an MDI child's frame in the area.
QPoint shownCentre(const QWidget *form)
{
    if (auto *sub = qobject_cast<const QMdiSubWindow *>(form->parentWidget()))
        return sub->mapToGlobal(sub->rect().center());
    return form->frameGeometry().center();
}

QPoint desktopCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }

} // namespace

class TestMainWindowChildren : public QObject {
    Q_OBJECT

    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<TMainF> main;

    // Where the window should stand: the main window (for an MDI child its client area) or the desktop.
    QPoint expectedCentre(const QWidget *form, Where where) const
    {
        if (where == Where::Desktop)
            return desktopCentre();
        if (qobject_cast<const QMdiSubWindow *>(form->parentWidget())) {
            const QWidget *client = main->mdiArea()->viewport();
            return client->mapToGlobal(client->rect().center());
        }
        return main->frameGeometry().center();
    }

private slots:
    void initTestCase()
    {
        setLoginRoutine([] { return true; });
        installProgramIcon();
    }
    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        dm.DB1.execute("insert into subjid (subjno, subjnm, indexs) values ('A1', 'cash', 1)");
        dm.DB1.execute("insert into empl (busno, busnm) values ('P1', 'Wang')");
        dm.DB1.execute("insert into inpaytag (tagnm, indexs) values ('T', 1)");
        dm.QySubjId.reopen();
        dm.QyEmpl.reopen();
        main = openMainWindow(*fx);
        // Not over the whole desktop, so that its centre and the desktop's differ.
        main->showNormal();
        main->setGeometry(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->availableSize() - QSize(100, 40)));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            delete sub;
        main.reset();
        fx.reset();
    }

    // Every window whose design gives it a place opens there.
    void windowsOpenWhereTheirDesignPlacesThem_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("where");
        QTest::addColumn<std::function<void()>>("open");
        QTest::addColumn<int>("kind");
        const auto menu = [this](const char *item) { return std::function<void()>([this, item] { triggerMenuItem(*main, item); }); };
        const auto modal = [](void (*open)()) {
            return std::function<void()>([open] {
                try {
                    open();
                } catch (const SilentAbort &) {
                    // a picker closed without a choice
                }
            });
        };
        const int M = int(Where::MainWindow), D = int(Where::Desktop);
        QTest::newRow("users") << "UserF" << M << menu("UserSet") << Mdi;
        QTest::newRow("subjects") << "SubjIdF" << M << menu("SubjId") << Mdi;
        QTest::newRow("company data") << "SysDataSetF" << M << menu("SysDataSet") << Mdi;
        QTest::newRow("print settings") << "PrintSetF" << D << menu("PrintSet") << Mdi;
        QTest::newRow("restore") << "ReBackupF" << D << std::function<void()>([] { ShowReBackupForm(); }) << Mdi;
        QTest::newRow("basic settings") << "syssetF" << M << std::function<void()>([] { PrepareSysSetForm()->exec(); }) << Modal;
        QTest::newRow("subject picker") << "SubjId_SF" << M << modal(&ShowSubjIdPicker) << Modal;
        QTest::newRow("payer picker") << "EMPL_SF" << D << modal(&ShowEmplPicker) << Modal;
        QTest::newRow("tag master") << "prodtagF" << M << modal(&ShowTagForm) << Modal;
        QTest::newRow("output choice") << "PrintF" << M << modal(&ShowPrintOptions) << Modal;
        QTest::newRow("report period") << "InPayScrR1F" << M
                                       << std::function<void()>([] { ShowReportDateDialog(false); }) << Modal;
        QTest::newRow("tag report criteria") << "InPayScrR1TAGF" << M
                                             << std::function<void()>([] { ShowTagReportDateDialog(false); }) << Modal;
        QTest::newRow("login") << "LoginF" << D << std::function<void()>([] { CreateLoginForm()->exec(); }) << Modal;
        QTest::newRow("data folder") << "AccessOdbc" << M << std::function<void()>([] { ShowAccessOdbcForm(); })
                                     << Modeless;
        QTest::newRow("column widths") << "setrepcol" << D << std::function<void()>([] {
            ReportIniName = QStringLiteral("rep/InPayRep1.ini");
            useShippedLayoutFile(ReportIniName);
            ShowColumnWidthDialog();
        }) << Modal;
    }
    void windowsOpenWhereTheirDesignPlacesThem()
    {
        QFETCH(QString, window);
        QFETCH(int, where);
        QFETCH(std::function<void()>, open);
        QFETCH(int, kind);
        QPoint shown, expected;
        bool seen = false;
        const auto look = [&](QWidget *w) {
            seen = true;
            shown = shownCentre(w);
            expected = expectedCentre(w, Where(where));
        };
        if (kind == Modal)
            onNextModal(window, [&look](QWidget *w) {
                look(w);
                w->close();
            });
        open();
        if (kind != Modal) {
            QWidget *form = main->findChild<QWidget *>(window);
            QVERIFY2(form && form->isVisible(), qPrintable(window));
            look(form);
            if (kind == Modeless)
                form->close();
        }
        QVERIFY2(seen, qPrintable(window));
        QVERIFY2((shown - expected).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1 at (%2, %3), its place (%4, %5)")
                                .arg(window).arg(shown.x()).arg(shown.y()).arg(expected.x()).arg(expected.y())));
        QVERIFY(main->frameGeometry().center() != desktopCentre());
    }

    // Chosen again from the menu, an open window takes the keys where it left them: its grid, the
    // field that had the focus, or the cell being typed in the middle of a new row.
    void chosenAgainTheWindowTakesTheKeysWhereItLeftThem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");  // clicked first, when named
        QTest::addColumn<QString>("focused"); // object name of the control that should have the keys
        QTest::newRow("subjects") << "SubjId" << "" << "DBGSubjid";
        QTest::newRow("journal") << "InPay" << "" << "DBGInPay";
        QTest::newRow("payer being changed") << "Empl" << "SBtnEdit" << "DBELin_k";
        QTest::newRow("users") << "UserSet" << "" << "DBGUser";
    }
    void chosenAgainTheWindowTakesTheKeysWhereItLeftThem()
    {
        QFETCH(QString, item);
        QFETCH(QString, button);
        QFETCH(QString, focused);
        triggerMenuItem(*main, item);
        QWidget *form = main->mdiArea()->activeSubWindow()->widget();
        if (!button.isEmpty())
            form->findChild<QAbstractButton *>(button)->click();
        auto *control = form->findChild<QWidget *>(focused);
        QVERIFY(control);
        control->setFocus();
        QCOMPARE(QApplication::focusWidget(), control);
        triggerMenuItem(*main, "SysDataSet"); // another window in front
        QVERIFY(!form->isAncestorOf(QApplication::focusWidget()));
        triggerMenuItem(*main, item);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), form);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // A window minimised in the middle of a new user comes back as it was, maximised or not, when it is
    // chosen again, and the row goes on.
    void minimisedWindowComesBackWhenChosenAgain_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void minimisedWindowComesBackWhenChosenAgain()
    {
        QFETCH(bool, maximised);
        triggerMenuItem(*main, "UserSet");
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        QWidget *users = sub->widget();
        if (maximised)
            sub->showMaximized();
        // The first key opens the cell's editor; the others go where the focus is then.
        const auto type = [](const char *text) {
            for (const char *c = text; *c; ++c)
                QTest::keyClick(QApplication::focusWidget(), *c);
        };
        QTest::keyClick(users->findChild<QWidget *>("DBGUser"), Qt::Key_A, Qt::AltModifier);
        type("B2");
        sub->showMinimized();
        QVERIFY(!users->isVisible());
        triggerMenuItem(*main, "UserSet");
        QVERIFY(!sub->isMinimized());
        QCOMPARE(sub->isMaximized(), maximised);
        QVERIFY(users->isVisible());
        QCOMPARE(main->mdiArea()->activeSubWindow(), sub);
        QVERIFY(users->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        type("LIN");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(queryRows(fx->dm().DB1, "select user_number, user_name from user1 where user_number = 'B2'"),
                 QStringList{"B2|LIN"});
    }

    // A fixed-size window opened over a maximised one, or chosen again after it, opens at its size in
    // front and takes the keys; the maximised one stays so behind it.
    void fixedSizeWindowOpensAtItsSizeOverAMaximisedOne_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("company data") << "SysDataSet";
        QTest::newRow("backup") << "Backup1";
        QTest::newRow("restore") << "ReBackup";
    }
    void fixedSizeWindowOpensAtItsSizeOverAMaximisedOne()
    {
        QFETCH(QString, item);
        QMdiArea *area = main->mdiArea();
        triggerMenuItem(*main, "InPay");
        QMdiSubWindow *journal = area->activeSubWindow();
        journal->showMaximized();
        for (int round = 0; round < 2; ++round) {
            triggerMenuItem(*main, item);
            QMdiSubWindow *fixed = area->activeSubWindow();
            QVERIFY(fixed && fixed != journal);
            QWidget *form = fixed->widget();
            QVERIFY(form->minimumSize() == form->maximumSize());
            QCoreApplication::processEvents();
            QVERIFY(!fixed->isMaximized());
            QCOMPARE(form->size(), form->minimumSize());
            QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), fixed);
            QVERIFY(form->isAncestorOf(QApplication::focusWidget()));
            QVERIFY(journal->isMaximized());
            triggerMenuItem(*main, "InPay"); // the journal in front again, then the fixed one chosen again
            QCOMPARE(area->activeSubWindow(), journal);
            QVERIFY(journal->isMaximized());
        }
    }

    // Minimising the maximised child shows the one before it maximised, in its place.
    void minimisedMaximisedChildLeavesTheNextMaximised()
    {
        QMdiArea *area = main->mdiArea();
        triggerMenuItem(*main, "SubjId");
        QMdiSubWindow *subjects = area->activeSubWindow();
        triggerMenuItem(*main, "Empl");
        QMdiSubWindow *payers = area->activeSubWindow();
        payers->showMaximized();
        triggerMenuItem(*main, "InPay");
        QMdiSubWindow *journal = area->activeSubWindow();
        QVERIFY(journal->isMaximized());
        journal->showMinimized();
        QTRY_COMPARE(area->activeSubWindow(), payers);
        QVERIFY(payers->isMaximized());
        QVERIFY(!subjects->isMaximized());
        payers->showMinimized();
        QTRY_COMPARE(area->activeSubWindow(), subjects);
        QVERIFY(subjects->isMaximized());
        QVERIFY(subjects->widget()->isAncestorOf(QApplication::focusWidget()));
    }

    // Closing the maximised child leaves the one that comes to the front maximised, as minimising it
    // does; a fixed-size one in front stays at its size, the one behind it maximised.
    void closedMaximisedChildLeavesTheNextMaximised_data()
    {
        QTest::addColumn<QStringList>("opened"); // menu items, the last one closed
        QTest::addColumn<QString>("front");      // the one active after the close
        QTest::addColumn<QString>("maximised");  // the one maximised after it
        QTest::newRow("journal under subjects") << QStringList{"InPay", "SubjId"} << "InPay" << "InPay";
        QTest::newRow("users under payers") << QStringList{"InPay", "UserSet", "Empl"} << "UserSet" << "UserSet";
        QTest::newRow("company data in front") << QStringList{"InPay", "SysDataSet", "SubjId"} << "SysDataSet"
                                               << "InPay";
    }
    void closedMaximisedChildLeavesTheNextMaximised()
    {
        QFETCH(QStringList, opened);
        QFETCH(QString, front);
        QFETCH(QString, maximised);
        QMdiArea *area = main->mdiArea();
        QHash<QString, QPointer<QMdiSubWindow>> subs;
        for (const QString &item : opened) {
            triggerMenuItem(*main, item);
            subs[item] = area->activeSubWindow();
        }
        QMdiSubWindow *closing = subs[opened.last()];
        if (!closing->isMaximized())
            closing->showMaximized();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(!subs[opened.last()]);
        QTRY_COMPARE(area->activeSubWindow(), subs[front].data());
        QTRY_VERIFY(subs[maximised]->isMaximized());
        QVERIFY(subs[front]->widget()->isAncestorOf(QApplication::focusWidget()));
        if (front != maximised) {
            QVERIFY(!subs[front]->isMaximized());
            QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), subs[front].data());
        }
        // Chosen again, the one left behind the fixed-size window comes to the front as it is.
        triggerMenuItem(*main, maximised);
        QVERIFY(subs[maximised]->isMaximized());
    }

    // The users window opens at its design size, all its columns in view.
    void usersWindowOpensAtItsDesignSize()
    {
        triggerMenuItem(*main, "UserSet");
        QWidget *users = main->mdiArea()->activeSubWindow()->widget();
        QCOMPARE(users->size(), QSize(558, 368));
        auto *grid = users->findChild<QTableView *>("DBGUser");
        const int last = grid->model()->columnCount() - 1;
        QVERIFY(grid->horizontalHeader()->sectionViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width());
    }

    // The subjects window left in the middle of a new row: chosen again, the name goes on into the
    // row's cell and Enter saves it.
    void newRowGoesOnAfterTheWindowIsChosenAgain()
    {
        triggerMenuItem(*main, "SubjId");
        TSubjIdF *subjects = SubjIdF;
        QTest::keyClick(subjects->DBGSubjid, Qt::Key_A, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), "b2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        triggerMenuItem(*main, "SysDataSet");
        triggerMenuItem(*main, "SubjId");
        QCOMPARE(QApplication::focusWidget(), subjects->cellEditor());
        QTest::keyClicks(QApplication::focusWidget(), "bank");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(queryRows(fx->dm().DB1, "select subjno, subjnm from subjid where subjno <> '' order by indexs"),
                 QStringList({"A1|cash", "B2|bank"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the next new row goes
        QVERIFY(!subjects->isEditing());
    }

    // Every window shows the program's own icon, not the toolkit's: the main window, the MDI children's
    // frames and the dialogs take it from the program.
    void everyWindowShowsTheProgramsIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        const QImage shipped(QStringLiteral(":/cash/cash.png"));
        QVERIFY(!shipped.isNull());
        QCOMPARE(icon.pixmap(shipped.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(main->windowIcon().cacheKey(), icon.cacheKey());
        for (const char *item : {"SubjId", "InPay", "Empl", "UserSet", "SysDataSet", "PrintSet"})
            triggerMenuItem(*main, item);
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList()) {
            QCOMPARE(sub->windowIcon().cacheKey(), icon.cacheKey());
            QCOMPARE(sub->widget()->windowIcon().cacheKey(), icon.cacheKey());
        }
        QIcon dialogIcon;
        onNextModal("syssetF", [&dialogIcon](QWidget *w) {
            dialogIcon = w->windowIcon();
            w->close();
        });
        PrepareSysSetForm()->exec();
        QCOMPARE(dialogIcon.cacheKey(), icon.cacheKey());
    }
};

QTEST_MAIN(TestMainWindowChildren)
#include "tst_MainWindowChildren.moc"
