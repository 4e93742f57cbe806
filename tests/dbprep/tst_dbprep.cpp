#include "support/OdbcFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QString Install = QStringLiteral("apt-get install -y --no-install-recommends libsqliteodbc odbcinst");
const QString Policy = QStringLiteral("apt-cache policy libsqliteodbc odbcinst");
const QString Update = QStringLiteral("apt-get update");

QString sqliteSection(const QString &library)
{
    return QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n").arg(library);
}

void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stand-ins of apt-get and apt-cache in the folder: they log each call to "calls" there.
// lists: what apt-cache policy knows ("known", "unknown", "no candidate") and whether apt-get update
// works ("offline": it fails and the packages stay unknown); install: "registers" the driver the way
// the package does, does "nothing", or "fails".
void writeFakeApt(const QString &dir, const QString &lists, const QString &install, const QString &ini)
{
    const QByteArray log = QDir(dir).filePath("calls").toUtf8();
    QByteArray policy;
    for (const char *package : {"libsqliteodbc", "odbcinst"}) {
        if (lists == "known")
            policy += QByteArray(package) + ":\n  Installed: (none)\n  Candidate: 1.0-1\n  Version table:\n"
                      "     1.0-1 500\n        500 http://archive.example/ubuntu noble/universe amd64 Packages\n";
        else if (lists == "no candidate")
            policy += QByteArray(package) + ":\n  Installed: (none)\n  Candidate: (none)\n  Version table:\n";
    }
    QByteArray script = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log + "'\n"
                        "case \"$(basename \"$0\") $1\" in\n"
                        "'apt-cache policy') printf '%s' '" + policy + "' ;;\n";
    if (lists == "offline")
        script += "'apt-get update') exit 100 ;;\n";
    if (install == "registers")
        script += "'apt-get install') printf '" + sqliteSection(OdbcFixture::sqliteDriverPath()).toUtf8().replace("\n", "\\n")
                  + "' >> '" + ini.toUtf8() + "' ;;\n";
    else if (install == "fails")
        script += "'apt-get install') exit 1 ;;\n";
    script += "esac\n";
    writeFile(QDir(dir).filePath("apt-get"), script, true);
    writeFile(QDir(dir).filePath("apt-cache"), script, true);
}

QStringList calls(const QString &dir)
{
    const QByteArray log = readFile(QDir(dir).filePath("calls")).trimmed();
    return log.isEmpty() ? QStringList() : QString::fromUtf8(log).split(u'\n');
}

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// Runs a build of dbprep on the odbcinst.ini in odbcDir; aptDir is where the test build takes its
// stand-ins of the package tools from.
Run runDbprep(const QString &program, const QString &odbcDir, const QString &aptDir, const QStringList &prefix = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ODBCSYSINI", odbcDir);
    env.remove("ODBCINSTINI");
    env.remove("DBPREP_APT_DIR");
    if (!aptDir.isEmpty()) {
        env.insert("DBPREP_APT_DIR", aptDir);
        env.insert("DBPREP_INSTALLER", QDir(aptDir).filePath("apt-get")); // what the shipped program once obeyed
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = prefix + QStringList{program};
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(20000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
} // namespace

// dbprep is run as its own process on an odbcinst.ini of the test's. The tests run its test build, which
// takes stand-ins of apt-get and apt-cache from a folder; the shipped build runs only the system's.
class TestDbprep : public QObject {
    Q_OBJECT
private slots:
    void prepares_data()
    {
        QTest::addColumn<QString>("before"); // odbcinst.ini: "driver", "none", "unloadable", "absent"
        QTest::addColumn<QString>("lists"); // see writeFakeApt
        QTest::addColumn<QString>("install");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected"); // the calls of the package tools, in order
        QTest::addColumn<QString>("message");
        QTest::newRow("present: nothing to do") << "driver" << "unknown" << "fails" << 0 << QStringList() << "is installed";
        QTest::newRow("missing, package known: installed")
            << "none" << "known" << "registers" << 0 << QStringList({Policy, Install}) << "is installed";
        QTest::newRow("fresh machine: lists refreshed, installed")
            << "absent" << "unknown" << "registers" << 0 << QStringList({Policy, Update, Install}) << "is installed";
        QTest::newRow("no candidate: lists refreshed")
            << "none" << "no candidate" << "registers" << 0 << QStringList({Policy, Update, Install})
            << "do not know the packages yet; refreshing them";
        QTest::newRow("refresh fails: installing is still tried")
            << "none" << "offline" << "nothing" << 3 << QStringList({Policy, Update, Install})
            << "refreshing the package lists failed with exit code 100";
        QTest::newRow("still missing") << "none" << "known" << "nothing" << 3 << QStringList({Policy, Install})
                                       << "still missing: the driver SQLite3 is not listed";
        QTest::newRow("library gone, installer fails")
            << "unloadable" << "known" << "fails" << 3 << QStringList({Policy, Install}) << "failed with exit code 1";
    }
    void prepares()
    {
        QFETCH(QString, before);
        QFETCH(QString, lists);
        QFETCH(QString, install);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        if (geteuid() != 0)
            QSKIP("installing needs root");
        QTemporaryDir dir;
        const QString ini = dir.filePath("odbcinst.ini");
        const QByteArray other = "[PostgreSQL]\nDriver=psqlodbcw.so\n\n";
        if (before == "driver")
            writeFile(ini, other + sqliteSection(OdbcFixture::sqliteDriverPath()).toUtf8());
        else if (before == "none")
            writeFile(ini, other);
        else if (before == "unloadable")
            writeFile(ini, other + sqliteSection(dir.filePath("gone/libsqlite3odbc.so")).toUtf8());
        const QByteArray original = readFile(ini);
        writeFakeApt(dir.path(), lists, install, ini);

        const Run run = runDbprep(QStringLiteral(DBPREP_TEST_PROGRAM), dir.path(), dir.path());
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(calls(dir.path()), expected);
        if (install != "registers") // read, never written
            QCOMPARE(readFile(ini), original);
    }

    void refusals()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther));
        writeFile(dir.filePath("odbcinst.ini"), "[PostgreSQL]\nDriver=psqlodbcw.so\n");
        writeFakeApt(dir.path(), "known", "registers", dir.filePath("odbcinst.ini"));

        // The test build runs nothing without its stand-ins.
        Run run = runDbprep(QStringLiteral(DBPREP_TEST_PROGRAM), dir.path(), {});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.output.contains("DBPREP_APT_DIR"), qPrintable(run.output));

        // Without root nothing is installed; as root the test drops to another user to see it. The
        // shipped program would run the system's own apt-get, whatever its environment names.
        const QStringList asOther = geteuid() == 0 ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                                                   : QStringList();
        for (const char *program : {DBPREP_TEST_PROGRAM, DBPREP_PROGRAM}) {
            run = runDbprep(QString::fromUtf8(program), dir.path(), dir.path(), asOther);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.output.contains("only root can install it"), qPrintable(run.output));
        }
        QVERIFY2(run.output.contains("/usr/bin/apt-get update") && run.output.contains("/usr/bin/" + Install),
                 qPrintable(run.output));
        QVERIFY2(!run.output.contains(QDir(dir.path()).filePath("apt-get")), qPrintable(run.output));
        QVERIFY(calls(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestDbprep)
#include "tst_dbprep.moc"
