/*
 * Runs the program's version check two ways, each against a LocalHttpServer owned by the test:
 * through ProgramStartup, and through the main window's N1 action. For start-up, steps() stands in
 * for the data module, the main window and the message loop. init resets the globals the check
 * writes (NewVersionAvailable, DownloadLink, UpdateCheckFailed) and makes the online probe report
 * online. cleanup removes that probe again. Dialogs are answered by onNextModal callbacks and
 * message boxes are captured by MessageRecorder. The tests then compare the order of steps in
 * `ran` and the box texts.
 */
#include "app/ProgramStartup.h"
#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "core/VersionCheck.h"
#include "core/forms/TLiveConfirmF.h"
#include "core/forms/TaboutF.h"
#include "platform/Http.h"
#include "platform/IniFile.h"
#include "support/LocalHttpServer.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The update file's path on the test server; the start-up rows serve it, and menuItem checks that
// the menu never requests it again.
const QString FilePath = QStringLiteral("/dl/vosk3/cash/update.txt");
// The notice path the menu item posts to; in menuItem it is the only request the server sees,
// whether or not a notice is served.
const QString NoticePath = QStringLiteral("/apreg/nowver.py");
// The box text the "down" row expects when the connection to the update server is refused.
const QString Unreachable = QStringLiteral("更新失敗，無法與更新伺服器取得連線！\n請檢查網路連線與防火牆設定");
// The box the menu item ends with when no newer version is known and the check did not fail.
const QString Latest = QStringLiteral("已經是最新版本！！");
} // namespace

// The version check as start-up and the menu run it, against a server of the test's own.
class TestUpdateCheck : public QObject {
    Q_OBJECT
    QStringList ran;

    // Start-up with the program's version check; the data module only reads the settings file.
    StartupSteps steps()
    {
        StartupSteps s;
        // Reads the program's ini into Settings, so the ChkNewVer, UpdateServer and UpdateTimeout
        // each row writes are what the check uses.
        s.createDataModule = [] { readVersionCheckSettings(programIni(), Settings); };
        // Reports no database mismatch, so start-up goes on to the version check and the later
        // steps.
        s.dbVersionMismatch = [] { return false; };
        useVersionCheck(s);
        // Main window and loop only record their names, so `ran` shows whether the question came
        // before them.
        s.createMainWindow = [this] { ran << "main"; return true; };
        s.runMessageLoop = [this] { ran << "loop"; return 0; };
        return s;
    }

private slots:
    void initTestCase() { setLoginRoutine([] { return false; }); }
    // The check's results are globals; clearing them keeps one row's outcome from leaking into the
    // next.
    void init()
    {
        ran.clear();
        Http::setOnlineProbeForTest([] { return true; });
        NewVersionAvailable = false;
        DownloadLink.clear();
        UpdateCheckFailed = false;
    }
    // Drops the probe override, including the offline one menuItemOfflineOrWithAChildWindow
    // installs.
    void cleanup() { Http::setOnlineProbeForTest({}); }

    void startUp_data()
    {
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<QString>("server"); // "file": answers with the file, "moved" there, "down", "silent"
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QStringList>("boxes");
        const QByteArray newer = "[ver]2.1.21.0[/ver][link]http://x/cash.zip[/link]";
        QTest::newRow("newer: the question before the login") << true << "file" << newer << true << QStringList();
        QTest::newRow("file moved: the question") << true << "moved" << newer << true << QStringList();
        QTest::newRow("same: nothing") << true << "file" << QByteArray("[ver]2.1.20.0[/ver][link]x[/link]") << false
                                       << QStringList();
        // With ChkNewVer=0 the server must receive no request at all, checked at the end of
        // startUp.
        QTest::newRow("switched off: no request") << false << "file" << newer << false << QStringList();
        // A refused connection gives one box with the unreachable text, and main and loop still
        // run.
        QTest::newRow("server down: told, start goes on") << true << "down" << QByteArray() << false
                                                          << QStringList({Unreachable});
        // The server holds back its answer; with UpdateTimeout=1 and the 3000 ms bound below,
        // start-up must give up in time and show no box.
        QTest::newRow("server silent: start goes on") << true << "silent" << QByteArray() << false << QStringList();
    }
    void startUp()
    {
        QFETCH(bool, checkOn);
        QFETCH(QString, server);
        QFETCH(QByteArray, file);
        QFETCH(bool, asks);
        QFETCH(QStringList, boxes);
        TestProgramFolder folder;
        LocalHttpServer http;
        // Every row registers the file; only the "silent" row passes the flag that keeps the
        // answer back.
        http.answer(FilePath, {200, file, server == "silent"});
        // A 302 to another path that serves the same file; the row still expects the question, so
        // the redirect is followed.
        if (server == "moved") {
            http.redirect(FilePath, "/moved/update.txt", 302);
            http.answer("/moved/update.txt", {200, file});
        }
        const QString url = server == "down" ? LocalHttpServer::refusingUrl() : http.baseUrl();
        // ChkNewVer follows checkOn, and UpdateServer points at the test server or at the refusing
        // URL.
        folder.writeIni(QStringLiteral("[Main]\nDriveType=update-%1\n[SYSTEM]\nChkNewVer=%2\nUpdateServer=%3\nUpdateTimeout=1\n")
                            .arg(QTest::currentDataTag())
                            .arg(checkOn ? 1 : 0)
                            .arg(url));
        // Clicks Button2, the answer that lets start-up go on (Button1 is the one that ends the
        // program). It also records "question", so its place before "main" is checked.
        if (asks)
            onNextModal("LiveConfirmF", [this](QWidget *w) {
                ran << "question";
                qobject_cast<TLiveConfirmF *>(w)->Button2->click();
            });
        MessageRecorder recorder;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ProgramStartup(*qApp, steps()), 0);
        // Bounds the whole start-up, mostly for the silent server, where only the timeout ends the
        // wait.
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(ran, asks ? QStringList({"question", "main", "loop"}) : QStringList({"main", "loop"}));
        QCOMPARE(recorder.texts(), boxes);
        // Every box the start-up shows must offer only a Yes button.
        for (const MessageBox::Box &b : recorder.boxes())
            QCOMPARE(b.buttons, QMessageBox::Yes);
        if (!checkOn)
            QVERIFY(http.requests().isEmpty());
    }

    void menuItem_data()
    {
        QTest::addColumn<QByteArray>("notice");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QStringList>("boxes");
        // The notice body's first field decides: with 2.200 its text is shown before the latest
        // box, and with 2.120 only the latest box appears.
        QTest::newRow("notice, then latest") << QByteArray("2.200;請更新;Y") << false << false << false
                                             << QStringList({"請更新", Latest});
        QTest::newRow("old notice: latest") << QByteArray("2.120;請更新;Y") << false << false << false
                                            << QStringList({Latest});
        // No notice is served and the start-up check is marked failed, so no box claims the
        // program is up to date.
        QTest::newRow("check failed: no claim") << QByteArray() << false << true << false << QStringList();
        // A newer version already found at start-up makes the menu ask the question instead of
        // showing boxes.
        QTest::newRow("newer found at start-up") << QByteArray() << true << false << true << QStringList();
    }
    void menuItem()
    {
        QFETCH(QByteArray, notice);
        QFETCH(bool, newer);
        QFETCH(bool, failed);
        QFETCH(bool, asks);
        QFETCH(QStringList, boxes);
        TestProgramFolder folder;
        LocalHttpServer http;
        if (!notice.isEmpty())
            http.answer(NoticePath, {200, notice});
        // No ini is read here, so the server URL and the start-up results are set by hand.
        Settings.UpdateServer = http.baseUrl();
        NewVersionAvailable = newer;
        DownloadLink = newer ? QStringLiteral("http://x") : QString();
        UpdateCheckFailed = failed;
        bool asked = false;
        if (asks)
            onNextModal("LiveConfirmF", [&asked](QWidget *w) {
                asked = true;
                qobject_cast<TLiveConfirmF *>(w)->Button2->click();
            });
        MessageRecorder recorder;
        TMainF f;
        f.FormCreate();
        f.N1->trigger();
        QCOMPARE(recorder.texts(), boxes);
        QCOMPARE(asked, asks);
        QCOMPARE(http.requests(), QStringList({"POST " + NoticePath})); // the file is not read again
        QVERIFY(TMainF::statusText().isEmpty());
    }

    // With an MDI child open, the menu item does nothing visible. Offline, it shows a plain error
    // box titled 錯誤. In neither case is a request made.
    void menuItemOfflineOrWithAChildWindow()
    {
        TestProgramFolder folder;
        LocalHttpServer http;
        Settings.UpdateServer = http.baseUrl();
        MessageRecorder recorder;
        TMainF f;
        f.FormCreate();
        QMdiSubWindow *child = f.mdiArea()->addSubWindow(new QWidget);
        child->show();
        f.N1->trigger();
        QVERIFY(recorder.boxes().isEmpty());
        // Removing the child lets the second trigger reach the online check.
        delete child;

        // From here the probe reports offline, until cleanup resets it.
        Http::setOnlineProbeForTest([] { return false; });
        f.N1->trigger();
        QCOMPARE(recorder.texts(), QStringList({"無法連線，請檢查網路狀態"}));
        QCOMPARE(recorder.boxes()[0].title, "錯誤");
        QCOMPARE(recorder.boxes()[0].kind, MessageBox::Kind::Plain);
        QVERIFY(http.requests().isEmpty());
    }

    // Answering yes with an executable NewVer in the program folder must end the event loop with
    // 0. The `stuck` timer exits with 99 after 8 s, so a hang fails the compare instead of
    // blocking.
    void yesWithTheUpdaterEndsTheProgram()
    {
        TestProgramFolder folder;
        QFile script(folder.file("NewVer"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        Settings.UpdateServer = LocalHttpServer::refusingUrl(); // the notice fails silently
        NewVersionAvailable = true;
        DownloadLink = QStringLiteral("http://x");
        TMainF f;
        f.FormCreate();
        onNextModal("LiveConfirmF", [](QWidget *w) { qobject_cast<TLiveConfirmF *>(w)->Button1->click(); });
        // Deferred to the event loop, so the trigger and its modal run inside exec below.
        QTimer::singleShot(0, f.N1, &QAction::trigger);
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        stuck.start(8000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Nabout opens the modal aboutF; Button1 closes it, and the status text stays empty.
    void aboutItem()
    {
        TestProgramFolder folder;
        TMainF f;
        f.FormCreate();
        bool shown = false;
        onNextModal("aboutF", [&shown](QWidget *w) {
            shown = true;
            qobject_cast<TaboutF *>(w)->Button1->click();
        });
        f.Nabout->trigger();
        QVERIFY(shown);
        QVERIFY(TMainF::statusText().isEmpty());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
