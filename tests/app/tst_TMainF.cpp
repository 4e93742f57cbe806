/*
 * Tests the main window: the menu tree and the caption and look that FormCreate sets up, which
 * items are enabled depending on where the database folder lies, the picture loaded when the
 * window is shown, the exit question and how a child window can stop the exit, coming back from a
 * minimise while a modal dialog waits, the help opener, and what the report items write into the
 * global ReportNo and ReportIniName. init gives each test a fresh TestProgramFolder and
 * MessageRecorder and points both Settings.ProgramDir and Settings.OdbcName at that folder.
 * cleanup drops the recorder before the folder. Most tests build the window through
 * shownMainWindow, so FormCreate has run before the show-time handling looks at the settings.
 */
#include "core/TDaM1.h"
#include "core/ProgramSettings.h"
#include "app/ReportMenu.h"
#include "app/TMainF.h"
#include "platform/DesktopOpen.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {

// A child window that may refuse to close, as one with an unfinished edit does.
class ChildForm : public QWidget {
public:
    // When true, closeEvent ignores the close, so the subwindow holding this child stays open;
    // addChild sets it before the child is shown.
    bool refuse = false;

protected:
    // Ignoring the event is how a QWidget vetoes its close; the subwindow frame and the main
    // window's close both see the refusal.
    void closeEvent(QCloseEvent *e) override { refuse ? e->ignore() : e->accept(); }
};

// "name=caption" for every item of a menu, hidden ones marked.
QStringList items(const QList<QAction *> &actions)
{
    QStringList out;
    // isVisible is the action's own flag, so a hidden item is still listed, only marked, and
    // menuTree can check it. For example AccessOdbc comes out as its name, its caption and "
    // (hidden)".
    for (QAction *a : actions)
        out << a->objectName() + QLatin1Char('=') + a->text() + (a->isVisible() ? "" : " (hidden)");
    return out;
}

// Writes a real 120x80 JPEG, creating its folder first, so the window has a readable picture to
// load. QVERIFY returns only from this helper, so a failed save fails the test while the caller
// carries on.
void writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QVERIFY(img.save(path, "JPG"));
}

} // namespace

class TestTMainF : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // Records the message boxes the window raises and supplies the answers queued with answer();
    // tests read them back through boxes() and texts().
    std::unique_ptr<MessageRecorder> boxes;

    // A main window as start-up leaves it after a login, shown on the test's program folder.
    std::unique_ptr<TMainF> shownMainWindow()
    {
        auto f = std::make_unique<TMainF>();
        // FormCreate runs before show, as start-up does, so the show handling sees the menus and
        // the settings.
        f->FormCreate();
        f->show();
        // Lets the show handling run, such as clearing the status text and loading the picture,
        // before the test looks at the window.
        QCoreApplication::processEvents();
        return f;
    }

    QMdiSubWindow *addChild(TMainF &f, bool refuse)
    {
        auto *child = new ChildForm;
        child->refuse = refuse;
        QMdiSubWindow *sub = f.mdiArea()->addSubWindow(child);
        // With WA_DeleteOnClose, a child that accepts its close is deleted later; tests see this
        // through a QPointer going null once DeferredDelete events are delivered.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return sub;
    }

private slots:
    // The login routine answers false in every test of this class; creationStateAndCaption expects
    // LoginOK to stay false.
    void initTestCase() { setLoginRoutine([] { return false; }); } // nobody logs in here

    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        boxes = std::make_unique<MessageRecorder>();
        // Program and database folder are the same path, which backupNeedsTheDatabaseHost shows is
        // what keeps Backup1 and ReBackup enabled.
        Settings.ProgramDir = folder->path();
        Settings.OdbcName = folder->path();
    }
    void cleanup()
    {
        boxes.reset();
        folder.reset();
    }

    // FormCreate alone builds the menus, so no show is needed; each menu is compared as a whole
    // list, in order.
    void menuTree()
    {
        TMainF f;
        f.FormCreate();
        QCOMPARE(items(f.MainMenu1->actions()),
                 QStringList({"Basic=基本資料", "InPay=收入支出管理", "Report=報表管理", "SysSet=系統設定",
                              "N4=說明"}));
        QCOMPARE(items(f.Basic->actions()), QStringList({"Empl=收付款人資料管理", "SubjId=科目資料管理"}));
        QCOMPARE(items(f.Report->actions()),
                 QStringList({"InPayRep1=收支明細表", "InPayRep1Tag=收支明細表TAG",
                              "InPayRep2=收支明細表(依科目)", "InPayRep2TAG=收支明細表(依科目)TAG",
                              "InPayRep3=收支明細表(依收付款人)", "InPayRep3TAG=收支明細表(依收付款人)TAG",
                              "InPayRep4=收支匯總表(依科目)", "InPayRep4TAG=收支匯總表(依科目)TAG",
                              "InPayRep5=收支匯總表(依收付款人)", "InPayRep5TAG=收支匯總表(依收付款人)TAG",
                              "InPayRep6=收支匯總表(依TAG)"}));
        QCOMPARE(items(f.SysSet->actions()),
                 QStringList({"SysDataSet=公司資料設定", "UserSet=USER權限設定", "Basicset=基本設定",
                              "PrintSet=報表設定", "FileDel=檔案資料刪除", "Backup1=資料備份",
                              "ReBackup=備份回復作業", "AccessOdbc=連接服務器設定 (hidden)", "N1=檢查更新",
                              "Exit1=結束作業"}));
        QCOMPARE(items(f.N4->actions()), QStringList({"Nhelp=說明主題", "Nabout=關於"}));
    }

    void creationStateAndCaption()
    {
        Settings.AppTitle = QStringLiteral("流水帳記帳管理系統");
        Settings.CorpName = QStringLiteral("大同商行");
        TDaM1 dm; // its edit state only; no database
        TMainF f;
        f.FormCreate();
        // The caption joins AppTitle, the version text and, after two spaces, CorpName.
        QCOMPARE(f.windowTitle(), QStringLiteral("流水帳記帳管理系統2.120 版  大同商行"));
        QVERIFY(!f.LoginOK);
        // The tooltip font is application-wide, so FormCreate changes it for every widget, not
        // just this window.
        QCOMPARE(QToolTip::font().pointSize(), 12);
        QVERIFY(f.windowState() & Qt::WindowMaximized);
        QCOMPARE(f.mdiArea()->background().color(), QColor(163, 223, 193));
    }

    void backupNeedsTheDatabaseHost_data()
    {
        // An empty odbcName means the same path as ProgramDir, "upper" means ProgramDir
        // upper-cased, and anything else is used as given.
        QTest::addColumn<QString>("odbcName");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("same folder") << QString() << true;
        QTest::newRow("letter case differs") << QStringLiteral("upper") << false;
        QTest::newRow("shared folder") << QStringLiteral("/mnt/host/cash") << false;
    }
    void backupNeedsTheDatabaseHost()
    {
        QFETCH(QString, odbcName);
        QFETCH(bool, enabled);
        // The comparison is case-sensitive: "/opt/Cash" against "/OPT/CASH" disables the backup
        // items just as a shared folder does.
        Settings.ProgramDir = QStringLiteral("/opt/Cash");
        Settings.OdbcName = odbcName.isEmpty() ? Settings.ProgramDir
                            : odbcName == "upper"  ? Settings.ProgramDir.toUpper()
                                                   : odbcName;
        auto f = shownMainWindow();
        QCOMPARE(f->Backup1->isEnabled(), enabled);
        QCOMPARE(f->ReBackup->isEnabled(), enabled);
        // Empl is enabled in every row, so only the two backup items depend on the database host.
        QVERIFY(f->Empl->isEnabled());
    }

    void showingClearsStatusAndLoadsPicture_data()
    {
        QTest::addColumn<QByteArray>("file"); // "" no file, "jpg" a picture, anything else as content
        QTest::addColumn<bool>("picture");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("unreadable") << QByteArray("not a picture") << false;
        QTest::newRow("picture") << QByteArray("jpg") << true;
    }
    void showingClearsStatusAndLoadsPicture()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, picture);
        // The picture is looked for at bmp/cash-desk.jpg under the program folder; the
        // "unreadable" row writes text bytes under that name so the load fails.
        const QString path = folder->file("bmp/cash-desk.jpg");
        if (file == "jpg") {
            writePicture(path);
        } else if (!file.isEmpty()) {
            QDir().mkpath(folder->file("bmp"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        TMainF f;
        f.FormCreate();
        // The status text is static and program-wide; setting it before show proves that show
        // clears it.
        TMainF::setStatusText(QStringLiteral("收入支出管理"));
        f.show();
        QCoreApplication::processEvents();
        QCOMPARE(TMainF::statusText(), QString());
        QCOMPARE(!f.Image1().isNull(), picture);
        // A loaded picture is placed in the middle of the MDI viewport.
        if (picture)
            QCOMPARE(f.Image1Rect().center(), f.mdiArea()->viewport()->rect().center());
        // Neither a missing nor an unreadable picture raises a message box.
        QVERIFY(boxes->boxes().isEmpty());
    }

    void exitQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes closes") << true;
        QTest::newRow("no keeps") << false;
    }
    void exitQuestion()
    {
        QFETCH(bool, yes);
        auto f = shownMainWindow();
        QPointer<QMdiSubWindow> child = addChild(*f, false);
        // The queued answer decides the outcome: Yes hides the main window, No keeps it shown.
        boxes->answer(yes ? QMessageBox::Yes : QMessageBox::No);
        f->Exit1->trigger();
        QCOMPARE(boxes->boxes().size(), 1);
        const MessageBox::Box box = boxes->boxes().first();
        QCOMPARE(box.text, QStringLiteral("確定要離開本系統?"));
        QCOMPARE(box.kind, MessageBox::Kind::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f->isVisible(), !yes);
        // The children closed before the question stay closed whatever the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!child);
    }

    // The close stops at the refusing child: the child closed before it is gone, the refusing one
    // and the one after it stay visible, no question is asked and the main window stays shown.
    void refusingChildStopsTheExit()
    {
        auto f = shownMainWindow();
        QPointer<QMdiSubWindow> first = addChild(*f, false);
        QPointer<QMdiSubWindow> refusing = addChild(*f, true);
        QPointer<QMdiSubWindow> last = addChild(*f, false);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(boxes->boxes().isEmpty());
        QVERIFY(f->isVisible());
        QVERIFY(!first);
        QVERIFY(refusing && refusing->isVisible());
        QVERIFY(last && last->isVisible());
    }

    // A window manager may minimise the main window while a modal dialog waits (its title bar stays
    // live), taking the dialog with it: on a desktop without a task bar nothing would show any more.
    // While a dialog waits the main window comes back at once; without one it stays minimised.
    void minimisedUnderAModalDialogComesBack()
    {
        auto f = shownMainWindow();
        // Starting maximised lets the test check that the window comes back to maximised, not
        // merely to normal.
        f->setWindowState(Qt::WindowMaximized);
        bool minimisedWhileAsked = true;
        // Runs once the dialog shows. It minimises the main window, waits 20 ms for the state
        // change to be handled, records the result, then rejects the dialog to end exec.
        onNextModal("question", [&](QWidget *modal) {
            f->setWindowState(f->windowState() | Qt::WindowMinimized);
            QTest::qWait(20);
            minimisedWhileAsked = f->isMinimized();
            static_cast<QDialog *>(modal)->reject();
        });
        QDialog question(f.get());
        question.setObjectName("question");
        question.exec();
        QVERIFY(!minimisedWhileAsked);
        QVERIFY(f->isMaximized());
        // Once no dialog waits, a minimise is kept.
        f->setWindowState(f->windowState() | Qt::WindowMinimized);
        QTest::qWait(20);
        QVERIFY(f->isMinimized());
    }

    void rightClickExits_data()
    {
        QTest::addColumn<bool>("onPicture");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("asks");
        // A right press asks the exit question on the background and on the picture alike; a left
        // press on the picture asks nothing.
        QTest::newRow("right on background") << false << Qt::RightButton << true;
        QTest::newRow("right on picture") << true << Qt::RightButton << true;
        QTest::newRow("left on picture") << true << Qt::LeftButton << false;
    }
    void rightClickExits()
    {
        QFETCH(bool, onPicture);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, asks);
        writePicture(folder->file("bmp/cash-desk.jpg"));
        auto f = shownMainWindow();
        const QRect picture = f->Image1Rect();
        QVERIFY(!picture.isEmpty());
        // The point (2, 2) is taken as lying outside the picture; the next line verifies this for
        // each row.
        const QPoint at = onPicture ? picture.center() : QPoint(2, 2);
        QVERIFY(picture.contains(at) == onPicture);
        // Yes is queued so that an asked question closes the window, which the isVisible check
        // then shows.
        boxes->answer(QMessageBox::Yes);
        // The press goes to the viewport, the widget the picture is drawn on.
        QTest::mousePress(f->mdiArea()->viewport(), button, {}, at);
        QCOMPARE(boxes->texts(), asks ? QStringList({"確定要離開本系統?"}) : QStringList());
        QCOMPARE(f->isVisible(), !asks);
    }

    void helpOpensOnlyAnExistingFile()
    {
        QStringList opened;
        // The opener is replaced by one that records the path and reports success; the previous
        // opener is returned and put back after the checks.
        const auto previous = DesktopOpen::setOpener([&opened](const QString &p) {
            opened << p;
            return true;
        });
        auto f = shownMainWindow();
        // help.chm does not exist yet, so nothing is opened.
        f->Nhelp->trigger();
        QVERIFY(opened.isEmpty());
        // An empty file is enough for the second trigger to open it.
        QFile help(folder->file("help.chm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        f->Nhelp->trigger();
        QCOMPARE(opened, QStringList({folder->file("help.chm")}));
        DesktopOpen::setOpener(previous);
        QCOMPARE(TMainF::statusText(), QString());
        QVERIFY(boxes->boxes().isEmpty());
    }

    void reportItemsSetKindAndLayout_data()
    {
        // Rows give the menu item, the ReportNo it should set and the ReportIniName expected
        // afterwards; rows with kept expect earlier.ini, so those items leave the layout name
        // alone.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("reportNo");
        QTest::addColumn<QString>("iniName");
        const QString kept = QStringLiteral("earlier.ini");
        QTest::newRow("1") << "InPayRep1" << 1 << "rep/InPayRep1.ini";
        QTest::newRow("1 tag") << "InPayRep1Tag" << 1 << "rep/InPayRep1TAG.ini";
        QTest::newRow("2 tag takes the plain layout") << "InPayRep2TAG" << 2 << "rep/InPayRep2.ini";
        QTest::newRow("3 tag takes the plain layout") << "InPayRep3TAG" << 3 << "rep/InPayRep3.ini";
        QTest::newRow("4 keeps the layout") << "InPayRep4TAG" << 4 << kept;
        QTest::newRow("6 opens the dialog of 5") << "InPayRep6" << 5 << kept;
        QTest::newRow("purge") << "FileDel" << 6 << kept;
    }
    void reportItemsSetKindAndLayout()
    {
        QFETCH(QString, item);
        QFETCH(int, reportNo);
        QFETCH(QString, iniName);
        auto f = shownMainWindow();
        // Both globals are set to known values first, so the test sees exactly what the item
        // writes.
        ReportNo = 0;
        ReportIniName = QStringLiteral("earlier.ini");
        auto *action = f->findChild<QAction *>(item);
        QVERIFY(action);
        // An item that asks for its period is cancelled there.
        QTimer cancel;
        // Every 20 ms the timer rejects whatever modal dialog is active, so a period dialog opened
        // inside trigger is cancelled and trigger can return; the timer is stopped right after.
        QObject::connect(&cancel, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        cancel.start(20);
        action->trigger();
        cancel.stop();
        QCOMPARE(ReportNo, reportNo);
        QCOMPARE(ReportIniName, iniName);
        // The status text becomes the triggered item's caption.
        QCOMPARE(TMainF::statusText(), action->text());
    }

    void reportRunsOnlyForAPeriod()
    {
        auto f = shownMainWindow();
        QList<bool> widthsAsked;
        int runs = 0;
        bool period = false;
        // The first callable asks for the period and returns period; the comma expression appends
        // the flag to widthsAsked and then yields period. The second callable counts runs.
        const ReportRun run{[&](bool widths) { return widthsAsked << widths, period; }, [&] { ++runs; }};
        // The period answer is false, so the report is not run.
        RunReportItem(QStringLiteral("收支明細表"), {1, QStringLiteral("rep/InPayRep1.ini")}, run);
        QCOMPARE(runs, 0);
        period = true;
        // With period true the report runs once. This call's third field is false and widthsAsked
        // records false for it, while the first call, with that field left out, recorded true.
        RunReportItem(QStringLiteral("收支匯總表(依科目)"), {4, {}, false}, run);
        QCOMPARE(runs, 1);
        QCOMPARE(widthsAsked, QList<bool>({true, false}));
    }
};

QTEST_MAIN(TestTMainF)
#include "tst_TMainF.moc"
