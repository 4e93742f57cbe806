#include "support/OdbcFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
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

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

Run runDbprep(const QString &odbcDir, const QString &installer, const QStringList &prefix = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ODBCSYSINI", odbcDir);
    env.remove("ODBCINSTINI");
    env.insert("DBPREP_INSTALLER", installer);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = prefix + QStringList{QStringLiteral(DBPREP_PROGRAM)};
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(20000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
} // namespace

// dbprep is run as its own process on an odbcinst.ini of the test's, with a stand-in for the package
// manager that records its arguments and may register the driver the way the package does.
class TestDbprep : public QObject {
    Q_OBJECT
private slots:
    void prepares_data()
    {
        QTest::addColumn<QString>("before"); // odbcinst.ini: "driver", "none", "unloadable", "absent"
        QTest::addColumn<QString>("installer"); // "registers", "nothing", "fails"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("message");
        QTest::newRow("present: nothing to do") << "driver" << "fails" << 0 << false << "is installed";
        QTest::newRow("missing: installed") << "none" << "registers" << 0 << true << "is installed";
        QTest::newRow("no driver list: installed") << "absent" << "registers" << 0 << true << "is installed";
        QTest::newRow("still missing") << "none" << "nothing" << 3 << true << "still missing: the driver SQLite3 is not listed";
        QTest::newRow("library gone, installer fails")
            << "unloadable" << "fails" << 3 << true << "failed with exit code 1";
    }
    void prepares()
    {
        QFETCH(QString, before);
        QFETCH(QString, installer);
        QFETCH(int, exitCode);
        QFETCH(bool, installed);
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
        const QByteArray original = before == "absent" ? QByteArray() : [&] {
            QFile f(ini);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        QByteArray script = "#!/bin/sh\necho \"$@\" > " + dir.filePath("installer-args").toUtf8() + "\n";
        if (installer == "registers")
            script += "printf '" + sqliteSection(OdbcFixture::sqliteDriverPath()).toUtf8().replace("\n", "\\n")
                      + "' >> " + ini.toUtf8() + "\n";
        if (installer == "fails")
            script += "exit 1\n";
        writeFile(dir.filePath("installer"), script, true);

        const Run run = runDbprep(dir.path(), dir.filePath("installer"));
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
        QCOMPARE(run.exitCode, exitCode);
        QFile args(dir.filePath("installer-args"));
        QCOMPARE(args.exists(), installed);
        if (installed) {
            QVERIFY(args.open(QIODevice::ReadOnly));
            QCOMPARE(args.readAll().trimmed(), "install -y --no-install-recommends libsqliteodbc odbcinst");
        }
        if (installer != "registers") { // read, never written
            QFile f(ini);
            QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), original);
        }
    }

    void refusals()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther));
        writeFile(dir.filePath("odbcinst.ini"), "[PostgreSQL]\nDriver=psqlodbcw.so\n");
        writeFile(dir.filePath("installer"), "#!/bin/sh\ntouch " + dir.filePath("ran").toUtf8() + "\n", true);

        Run run = runDbprep(dir.path(), "installer");
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.output.contains("must be an absolute path"), qPrintable(run.output));

        // Without root nothing is installed; as root the test drops to another user to see it.
        const QStringList asOther = geteuid() == 0 ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                                                   : QStringList();
        run = runDbprep(dir.path(), dir.filePath("installer"), asOther);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains("only root can install it"), qPrintable(run.output));
        QVERIFY(!QFile::exists(dir.filePath("ran")));
    }
};

QTEST_MAIN(TestDbprep)
#include "tst_dbprep.moc"
