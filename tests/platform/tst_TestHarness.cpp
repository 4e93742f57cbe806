/*
 * This test program also serves as its own child program. Started with "--scenario <name>", main
 * runs just that slot of Scenarios; otherwise it runs TestTestHarness. runScenario starts that
 * child with stdout and stderr merged, and records whether it ended, its exit code, its output and
 * how long it took. Most TestTestHarness tests run a scenario and then check the child's QTest
 * FAIL lines, the folder variables it printed, and its run time against the parent's own
 * environment. driverWaitsForTheDialogItNames runs in the parent itself, nesting two onNextModal
 * drivers.
 */
#include "platform/FileLock.h"
#include "platform/ui/MessageBox.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

// foldersArePrivate checks each of these variables twice: it reads the parent's own value and the
// value that printFolders prints in a child program.
const QStringList PrivateVariables = {"XDG_RUNTIME_DIR", "HOME",       "XDG_CONFIG_HOME",
                                      "XDG_CACHE_HOME",  "ODBCSYSINI", "ODBCINI"};

// finished is false only when the 30 second wait ran out and the child was killed; ms counts from
// just before start until the wait ended.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
    qint64 ms = 0;
};

// Runs one function of Scenarios in a child test program.
ChildRun runScenario(const char *function)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), QString::fromLatin1(function)});
    ChildRun run;
    // The 30 second cap is twice the 15 seconds unansweredFailsAtOnce allows, so a child that
    // hangs shows up as finished == false instead of blocking the parent.
    run.finished = p.waitForFinished(30000);
    if (!run.finished) {
        // After kill, the second wait reaps the process before its exit code and output are read.
        p.kill();
        p.waitForFinished();
    }
    run.ms = clock.elapsed();
    run.exitCode = p.exitCode();
    // Because the channels are merged, QTest's FAIL lines and printFolders' lines arrive in one
    // stream for the tests to search.
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

} // namespace

// What the child programs of TestTestHarness run: each is a test that nobody answers.
class Scenarios : public QObject {
    Q_OBJECT
private slots:
    void unansweredBox() { MessageBox::confirm(QStringLiteral("Delete everything?")); }
    void unansweredDialog()
    {
        QDialog d;
        d.setObjectName("Forgotten");
        d.exec();
    }
    void dialogLeftOpen()
    {
        // The driver does nothing, so it neither accepts nor rejects Sticky, and exec would never
        // return unless the test support stops it.
        onNextModal("Sticky", [](QWidget *) {});
        QDialog d;
        d.setObjectName("Sticky");
        d.exec();
    }
    void printFolders()
    {
        for (const QString &v : PrivateVariables)
            std::printf("%s=%s\n", qPrintable(v), qPrintable(qEnvironmentVariable(v.toLatin1())));
        // Flushes so the printed lines reach the pipe without relying on how stdout is buffered
        // when the program exits.
        std::fflush(stdout);
    }
};

// The test support's promises: every test program has folders of its own, and a message box or dialog
// that no test answers fails the test within seconds instead of hanging it.
class TestTestHarness : public QObject {
    Q_OBJECT
private slots:
    void foldersArePrivate()
    {
        const ChildRun child = runScenario("printFolders");
        QVERIFY(child.finished);
        QCOMPARE(child.exitCode, 0);
        for (const QString &v : PrivateVariables) {
            const QString mine = qEnvironmentVariable(v.toLatin1());
            // Each variable in this program must point to an existing folder under the temp folder
            // with the cash-test- prefix.
            QVERIFY2(mine.startsWith(QDir::tempPath() + "/cash-test-"), qPrintable(v + "=" + mine));
            QVERIFY(QFileInfo::exists(mine));
            // The child must get a folder with the same prefix, but not this program's own folder;
            // the "\n" stops a longer path that merely starts with mine from counting as shared.
            QVERIFY2(child.output.contains(v + "=" + QDir::tempPath() + "/cash-test-"), qPrintable(child.output));
            QVERIFY2(!child.output.contains(v + "=" + mine + "\n"), qPrintable(v + " is shared with a child program"));
        }
        // The startup lock file must lie inside the private runtime folder, so parallel test
        // programs never share locks.
        QVERIFY(InstanceGuard::lockFileFor("startup").startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/"));
        // The runtime folder must be accessible to its owner only; on Unix the User flags match
        // the Owner flags when the owner is the current user.
        QVERIFY(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions()
                == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                    | QFile::ExeUser));
    }

    // Each row pairs a scenario with the message the test support must fail it with.
    void unansweredFailsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("failure");
        QTest::newRow("message box") << QByteArray("unansweredBox")
                                     << "A message box that no test answers: Delete everything?";
        QTest::newRow("dialog") << QByteArray("unansweredDialog") << "Nobody answers the dialog Forgotten";
        QTest::newRow("dialog its driver left open") << QByteArray("dialogLeftOpen")
                                                     << "The dialog Sticky \"\" was left open";
    }
    void unansweredFailsAtOnce()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, failure);
        const ChildRun child = runScenario(scenario.constData());
        QVERIFY2(child.finished, "the child program hung");
        QVERIFY2(child.exitCode != 0, qPrintable(child.output));
        // Builds QTest's failure line format, "FAIL!  : Scenarios::unansweredBox() " plus the
        // message, from the row's scenario name.
        QVERIFY2(child.output.contains("FAIL!  : Scenarios::" + scenario + "() " + failure), qPrintable(child.output));
        // "Within seconds" is checked as under 15 seconds of wall time for the whole child run.
        QVERIFY2(child.ms < 15000, qPrintable(QString::number(child.ms)));
    }

    // A driver set up while another dialog is on screen waits for its own.
    void driverWaitsForTheDialogItNames()
    {
        QDialog outer;
        outer.setObjectName("Outer");
        QStringList driven;
        // While Outer is on screen, this driver opens Inner modally from inside Outer and
        // registers Inner's driver only then.
        onNextModal("Outer", [&](QWidget *w) {
            driven << w->objectName();
            QDialog inner(w);
            inner.setObjectName("Inner");
            onNextModal("Inner", [&](QWidget *m) {
                driven << m->objectName();
                static_cast<QDialog *>(m)->accept();
            });
            // If a driver took whatever modal was showing, Inner's driver would fire on Outer
            // during this wait.
            QTest::qWait(100); // the outer dialog is the one on screen meanwhile
            QCOMPARE(inner.exec(), int(QDialog::Accepted));
            outer.accept();
        });
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        // Both drivers ran, outer first, each on the dialog it names.
        QCOMPARE(driven, QStringList({"Outer", "Inner"}));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // In child mode, argv[2] is handed to QTest as its only argument, which selects the one slot
    // to run.
    if (argc == 3 && qstrcmp(argv[1], "--scenario") == 0) {
        Scenarios scenarios;
        char *args[] = {argv[0], argv[2]};
        return QTest::qExec(&scenarios, 2, args);
    }
    TestTestHarness tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_TestHarness.moc"
