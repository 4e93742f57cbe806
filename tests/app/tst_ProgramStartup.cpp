/*
 * Runs ProgramStartup with each step replaced by a recorder, so the order of steps, the exit code
 * and the message boxes can be checked. Every recorder appends its name to ran; the data module,
 * update question and main window steps first call splashVisibleDuring, which adds "<step>+splash"
 * when a TFwelcome window is visible at that moment. TestProgramFolder gives each test a program
 * folder with its own settings file, and MessageRecorder captures the boxes the user would see.
 * Single steps are swapped out to force a failure, a refusal or a warning.
 */
#include "app/ProgramStartup.h"
#include "core/ProgramSettings.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "support/MessageRecorder.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// Start-up runs its steps in order; these tests watch which ran and what the user saw.
class TestProgramStartup : public QObject {
    Q_OBJECT
    QStringList ran;
    // True when a visible TFwelcome top-level window exists; the comma expression records the step
    // with "+splash" before returning true.
    bool splashVisibleDuring(const char *step)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TFwelcome") && w->isVisible())
                return ran << QString("%1+splash").arg(step), true;
        return false;
    }
    // Steps of a normal start: no version mismatch, no update wanted, a main window that opens and
    // a message loop returning 0.
    StartupSteps recordingSteps()
    {
        StartupSteps s;
        s.createDataModule = [this] { splashVisibleDuring("dm"); ran << "dm"; };
        s.dbVersionMismatch = [this] { ran << "probe"; return false; };
        s.checkNewVersion = [this] { ran << "check"; };
        s.askForUpdate = [this] { splashVisibleDuring("ask"); ran << "ask"; return false; };
        s.createMainWindow = [this] { splashVisibleDuring("main"); ran << "main"; return true; };
        s.runMessageLoop = [this] { ran << "loop"; return 0; };
        return s;
    }

private slots:
    void init() { ran.clear(); }

    void fullSequence()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-a\n");
        MessageRecorder boxes;
        QCOMPARE(ProgramStartup(*qApp, recordingSteps()), 0);
        // ChkNewVer is off: no version check; the splash is gone before the update question and login.
        QCOMPARE(ran, QStringList({"dm+splash", "dm", "probe", "ask", "main", "loop"}));
        QVERIFY(boxes.boxes().isEmpty());
    }

    // Bytes that are no text of either code page the settings file may be in: told, never written over.
    void unreadableSettingsFileIsToldNotRewritten()
    {
        TestProgramFolder folder;
        // The multiplier is odd, so each run of 256 indices yields every byte value once; the 2048
        // bytes hold each value eight times.
        QByteArray junk;
        for (int i = 0; i < 2048; ++i)
            junk += char((i * 7919 + 13) % 256);
        QFile file(programIniPath(folder.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(junk);
        file.close();
        MessageRecorder boxes;
        // Exit code 1 before any step runs, one box naming the file, and the bytes read back
        // unchanged below.
        QCOMPARE(ProgramStartup(*qApp, recordingSteps()), 1);
        QVERIFY(ran.isEmpty());
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.texts()[0].contains(programIniPath(folder.path())), qPrintable(boxes.texts()[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    void secondStartIsRefused()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-b\n");
        const QString before = folder.readIni();
        // Holds the instance lock under the same DriveType the settings file names, as a running
        // copy would.
        InstanceGuard running;
        QVERIFY(running.acquire("startup-b"));
        MessageRecorder boxes;
        // Refusal ends with 0, runs no step and leaves the settings file as it was.
        QCOMPARE(ProgramStartup(*qApp, recordingSteps()), 0);
        QVERIFY(ran.isEmpty());
        QCOMPARE(boxes.texts(), QStringList({QString::fromUtf8("對不起，本程式正在執行中\n無法再執行!")}));
        QCOMPARE(folder.readIni(), before);
    }

    void failuresEndStartup()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-c\n");
        MessageRecorder boxes;
        StartupSteps s = recordingSteps();
        // A thrown AppError ends start-up with 1 and one error box, and the main window is never
        // made.
        s.createDataModule = [] { throw AppError(QString::fromUtf8("不能建立備份路徑")); };
        QCOMPARE(ProgramStartup(*qApp, s), 1);
        QVERIFY(!ran.contains("main"));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].kind, MessageBox::Kind::Error);

        ran.clear();
        boxes.clear();
        s = recordingSteps();
        // This replacement records nothing, so ran stops at the data module; the mismatch ends
        // with 0 and its box.
        s.dbVersionMismatch = [] { return true; };
        QCOMPARE(ProgramStartup(*qApp, s), 0);
        QCOMPARE(ran, QStringList({"dm+splash", "dm"}));
        QCOMPARE(boxes.texts(), QStringList({QString::fromUtf8("不同資料庫版本\n程式即將關閉")}));
    }

    // A database that refuses writes is told once the splash is gone, and the program goes on.
    void readOnlyDatabaseIsToldAndStartGoesOn()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-f\n");
        MessageRecorder boxes;
        StartupSteps s = recordingSteps();
        // Answers read-only only once the splash is gone; asked earlier, it answers false and
        // records "readonly+splash", so both checks below would fail.
        s.databaseReadOnly = [this] { return !splashVisibleDuring("readonly"); };
        QCOMPARE(ProgramStartup(*qApp, s), 0);
        QCOMPARE(ran, QStringList({"dm+splash", "dm", "probe", "ask", "main", "loop"}));
        QCOMPARE(boxes.texts(), QStringList({QString::fromUtf8("資料庫檔案為唯讀：可以查詢及列印，但無法存檔。")}));
        QCOMPARE(boxes.boxes()[0].kind, MessageBox::Kind::Warning);
    }

    // What the program cannot do with this database (backups of another folder's file) is told as a
    // warning after the splash, and the program goes on.
    void startWarningIsToldAndStartGoesOn()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-g\n");
        MessageRecorder boxes;
        StartupSteps s = recordingSteps();
        // An empty string means no warning, so a call made under the splash shows nothing.
        s.startWarning = [this] { return splashVisibleDuring("warning") ? QString() : QStringLiteral("無法備份"); };
        QCOMPARE(ProgramStartup(*qApp, s), 0);
        QCOMPARE(ran, QStringList({"dm+splash", "dm", "probe", "ask", "main", "loop"}));
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("無法備份")}));
        QCOMPARE(boxes.boxes()[0].kind, MessageBox::Kind::Warning);
    }

    void boxesDuringStartupAreNotCoveredBySplash()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-e\n");
        MessageRecorder boxes;
        StartupSteps s = recordingSteps();
        bool onTop = true;
        // onTop starts true and only a visible splash can clear it, so the check also needs the
        // splash shown during this step.
        s.createDataModule = [&onTop] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("TFwelcome") && w->isVisible())
                    onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        };
        ProgramStartup(*qApp, s);
        QVERIFY(!onTop);
    }

    void loginFailureAndUpdateEndTheProgram()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=startup-d\n[SYSTEM]\nChkNewVer=1\n");
        StartupSteps s = recordingSteps();
        // Turns the version check on through Settings in place of the data module step, which
        // records nothing here.
        s.createDataModule = [] { Settings.ChkNewVer = true; };
        s.askForUpdate = [this] { ran << "ask"; return true; };
        QCOMPARE(ProgramStartup(*qApp, s), 0);
        // With ChkNewVer on, check runs before the update question, and a yes ends start-up with 0
        // before the main window.
        QCOMPARE(ran, QStringList({"probe", "check", "ask"}));

        ran.clear();
        s = recordingSteps();
        // A main window step that reports false ends start-up with 0 without entering the message
        // loop.
        s.createMainWindow = [this] { ran << "main"; return false; };
        QCOMPARE(ProgramStartup(*qApp, s), 0);
        QVERIFY(!ran.contains("loop"));
    }
};

QTEST_MAIN(TestProgramStartup)
#include "tst_ProgramStartup.moc"
