#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "support/FileSizeLimit.h"
#include "support/OdbcFixture.h"
#include "support/OtherUser.h"
#include "support/SourceTree.h"
#include "support/TestRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sql.h>
#include <odbcinst.h>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeFile(const QString &file, const QByteArray &data)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

ino_t inode(const QString &file)
{
    struct stat st{};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// The copies a write makes beside odbc.ini.
QStringList copiesBeside(const QString &file)
{
    return QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".cash-*"}, QDir::Files | QDir::Hidden);
}

QByteArray otherDataSources(int bytes)
{
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("[Other%1]\nDriver=PostgreSQL\nDatabase=/srv/data/%1\n\n").arg(i).toUtf8();
    return text;
}

// Other programs' data sources, written as the installer would not write them.
const QByteArray Others = "# the user's own notes\n[ODBC Data Sources]\nPg = PostgreSQL\n\n"
                          "[Pg]\r\nDriver   =  PostgreSQL\r\n  Servername=db.example\r\nPassword=se;cret#x\r\n\n"
                          "; kept as written\n";
const QByteArray Tail = "[Tail]\nA=1\nB\n";

QByteArray crlf(QByteArray text) { return text.replace("\r\n", "\n").replace("\n", "\r\n"); }

QByteArray runStartScript(const QString &prog, int *exitCode = nullptr)
{
    QProcess p;
    p.start("bash", {sourceFile(QStringLiteral("tools/define-data-source.sh")), prog});
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardError();
}

// The start script's own copies beside odbc.ini, which the program's start leaves alone.
QStringList scriptCopiesBeside(const QString &file)
{
    return QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".define-*"}, QDir::Files | QDir::Hidden);
}
} // namespace

class TestOdbcConfig : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { OdbcConfig::failInstallerWriteForTest(0); }

    // The start defines its data sources every time: one that is already so defined writes nothing.
    void unchangedDefinitionWritesNothing()
    {
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/p/db1.mdb"}, {"Timeout", "2000"}}));
        const QByteArray before = readAll(odbc.odbcIni());
        const ino_t written = inode(odbc.odbcIni());
        QVERIFY(OdbcConfig::defineDataSource("Cash", {{"timeout", "2000"}, {"DRIVER", "SQLite3"}, {"Database", "/p/db1.mdb"}}));
        QVERIFY(OdbcConfig::defineDataSource("Gone", {}));
        QCOMPARE(inode(odbc.odbcIni()), written);
        QCOMPARE(readAll(odbc.odbcIni()), before);
        QVERIFY(copiesBeside(odbc.odbcIni()).isEmpty());
    }

    // Only the data source's own section changes: every other byte of the file stays as it was, and so
    // do its permissions and a link that names it.
    void otherSectionsKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("database"); // empty: the data source is removed
        QTest::addColumn<QByteArray>("after");
        const QByteArray cash = "[Cash]\nDriver=SQLite3\nDatabase=/new/db1.mdb\n\n";
        const QByteArray old = "[cash]\nDriver=SQLite3\n# old notes\nDatabase=/old/db1.mdb\nExtra=1\n\n";
        // The section keeps the name's spelling the file gives it.
        QTest::newRow("redefined between others") << Others + old + Tail << "/new/db1.mdb"
                                                  << Others + "[cash]" + cash.mid(6) + Tail;
        QTest::newRow("defined anew") << Others + Tail << "/new/db1.mdb" << Others + Tail + "\n" + cash;
        QTest::newRow("no line end at the end") << Others + "[Tail]\nA=1" << "/new/db1.mdb"
                                                << Others + "[Tail]\nA=1\n\n" + cash;
        QTest::newRow("removed") << Others + old + Tail << "" << Others + Tail;
        // The installer finds a header with blanks before it once the file's first section began.
        QTest::newRow("header after blanks") << Others + "  [cash]\nDriver=SQLite3\nDatabase=/old/db1.mdb\n\n" + Tail
                                             << "/new/db1.mdb" << Others + "[cash]" + cash.mid(6) + Tail;
        // Comments after the last key speak of what follows.
        const QByteArray notes = "; [Tail] is the old ledger's\n# keep it\n\n";
        QTest::newRow("notes on the next section") << Others + old + notes + Tail << "/new/db1.mdb"
                                                   << Others + "[cash]" + cash.mid(6) + notes + Tail;
        QTest::newRow("notes at the end") << Others + old + notes << "" << Others + notes;
        QTest::newRow("CR LF file") << crlf(Others + old + Tail) << "/new/db1.mdb"
                                    << crlf(Others + "[cash]" + cash.mid(6) + Tail);
        QTest::newRow("defined anew in a CR LF file") << crlf(Others + Tail) << "/new/db1.mdb"
                                                      << crlf(Others + Tail + "\n" + cash);
    }
    void otherSectionsKeepTheirBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, database);
        QFETCH(QByteArray, after);
        OdbcFixture odbc;
        const QString real = QDir(odbc.dir()).filePath("dotfiles-odbc.ini");
        writeFile(real, before);
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(real, permissions));
        QVERIFY(QFile::remove(odbc.odbcIni()) && QFile::link(real, odbc.odbcIni()));

        QString error;
        const OdbcConfig::Attributes definition = database.isEmpty()
            ? OdbcConfig::Attributes{}
            : OdbcConfig::Attributes{{"Driver", "SQLite3"}, {"Database", database}};
        QVERIFY2(OdbcConfig::defineDataSource("Cash", definition, &error), qPrintable(error));
        QCOMPARE(readAll(real), after);
        QVERIFY(QFileInfo(odbc.odbcIni()).isSymLink());
        QCOMPARE(QFile::permissions(real), permissions);
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Database"), database);
        QCOMPARE(OdbcConfig::dataSourceAttribute("Pg", "Password"), QString("se;cret#x"));
        QVERIFY(copiesBeside(real).isEmpty());
    }

    // A full disk (a file-size limit stands for it) while the new file is written: the old one stays
    // whole, and the reason is told.
    void fullDiskLeavesTheFileWhole()
    {
        OdbcFixture odbc;
        writeFile(odbc.odbcIni(), otherDataSources(256 * 1024) + "[Cash]\nDriver=SQLite3\nDatabase=/old/db1.mdb\n");
        const QByteArray before = readAll(odbc.odbcIni());

        FileSizeLimit full(64 * 1024);
        QVERIFY(full.set());
        QString error;
        const bool written = OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/new/db1.mdb"}}, &error);
        full.lift();

        QVERIFY(!written);
        QVERIFY2(error.contains(odbc.odbcIni()), qPrintable(error));
        QCOMPARE(readAll(odbc.odbcIni()), before);
        QVERIFY(copiesBeside(odbc.odbcIni()).isEmpty());
    }

    // Killed at any moment of a write, the file is the old one or the new one, whole; the next start
    // removes the copy a kill left.
    void killedWriteLeavesOneWholeFile()
    {
        OdbcFixture odbc;
        writeFile(odbc.odbcIni(), otherDataSources(2 * 1024 * 1024));
        QSet<QByteArray> whole;
        for (const char *db : {"/b/db1.mdb", "/a/db1.mdb"}) {
            QVERIFY(OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", db}}));
            whole << readAll(odbc.odbcIni());
        }
        int killed = 0;
        const QString temp = QDir(odbc.dir()).filePath("tmp");
        QVERIFY(QDir().mkpath(temp));
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("CASH_ODBC_WRITER", odbc.odbcIni());
            env.insert("TMPDIR", temp); // its private folders, which a kill leaves, go with ours
            writer.setProcessEnvironment(env);
            writer.start(QCoreApplication::applicationFilePath(), {"-silent", "writerForKillTest"});
            QByteArray said;
            while (!said.contains("write 2\n") && writer.waitForReadyRead(20000))
                said += writer.readAllStandardOutput();
            QVERIFY2(said.contains("write 2\n"), said.constData()); // its writes are under way
            QThread::msleep(QRandomGenerator::global()->bounded(200)); // about two writes' time
            writer.kill();
            QVERIFY(writer.waitForFinished(20000));
            killed += writer.exitStatus() == QProcess::CrashExit;
            QVERIFY2(whole.contains(readAll(odbc.odbcIni())), qPrintable(QString("round %1").arg(round)));
        }
        QVERIFY(killed > 0);
        OdbcConfig::removeInterruptedWrites();
        QVERIFY(copiesBeside(odbc.odbcIni()).isEmpty());
        QCOMPARE(QDir(temp).entryList({"cash-dsn-*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Run as a process of its own by the test above, which kills it.
    void writerForKillTest()
    {
        const QString file = qEnvironmentVariable("CASH_ODBC_WRITER");
        if (file.isEmpty())
            QSKIP("the writer that the kill test runs");
        qputenv("ODBCINI", QFile::encodeName(file));
        QTextStream out(stdout);
        for (int i = 0;; ++i) {
            out << "write " << i << Qt::endl;
            QVERIFY(OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", i % 2 ? "/b/db1.mdb" : "/a/db1.mdb"}}));
        }
    }

    void writesAndRedefines()
    {
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/p/commondb/commondb.mdb"}, {"Timeout", "2000"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Database"), QString("/p/commondb/commondb.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Driver"), QString("SQLite3"));
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/q/c.mdb"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Database"), QString("/q/c.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Timeout"), QString());
    }

    // A write of a redefinition that fails at any point leaves the old definition as it was; one of a
    // new name leaves nothing behind.
    void failedWriteKeepsTheOldDefinition_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("driver") << 1;
        QTest::newRow("first attribute") << 2;
        QTest::newRow("last attribute") << 3;
        QTest::newRow("dropping an old attribute") << 4;
    }
    void failedWriteKeepsTheOldDefinition()
    {
        QFETCH(int, failing);
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/old/db1.mdb"}, {"Timeout", "2000"}, {"Extra", "1"}}));
        QFile file(odbc.odbcIni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        OdbcConfig::failInstallerWriteForTest(failing);
        QString error;
        QVERIFY(!OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/new/db1.mdb"}, {"Timeout", "5"}}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Driver"), QString("SQLite3"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Database"), QString("/old/db1.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Timeout"), QString("2000"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Extra"), QString("1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();

        OdbcConfig::failInstallerWriteForTest(qMin(failing, 3)); // a new name has nothing to drop
        QVERIFY(!OdbcConfig::writeDataSource("Other", "SQLite3", {{"Database", "/new/db1.mdb"}, {"Timeout", "5"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Other", "Driver"), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The start script keeps a definition only when it names this program's database: the db1.mdb of
    // the data folder chosen in the program, else of the program folder. It touches no other section.
    void startScriptDefinesThisProgramsDatabase_data()
    {
        QTest::addColumn<QString>("dataFolder"); // odbc_name; empty: none
        QTest::addColumn<QString>("defined");    // the data source's database before; empty: undefined
        QTest::addColumn<bool>("big5");          // the settings file is written in code page 950
        QTest::addColumn<QString>("expected");   // "prog": the program folder's
        QTest::addColumn<QByteArray>("stray");   // a line of bytes of neither code page
        QTest::newRow("undefined") << "" << "" << false << "prog" << QByteArray();
        QTest::newRow("another clone's database") << "" << "/other/clone/db1.mdb" << false << "prog" << QByteArray();
        QTest::newRow("the program's own") << "" << "prog" << false << "prog" << QByteArray();
        QTest::newRow("the chosen data folder's") << "/chosen" << "/chosen/db1.mdb" << false << "/chosen/db1.mdb" << QByteArray();
        QTest::newRow("not yet the chosen folder's") << "/chosen" << "prog" << false << "/chosen/db1.mdb" << QByteArray();
        QTest::newRow("chosen folder named in Big5") << QString::fromUtf8("/共用/資料") << QString::fromUtf8("/共用/資料/db1.mdb")
                                                     << true << QString::fromUtf8("/共用/資料/db1.mdb") << QByteArray();
        const QByteArray stray = "; caf\xe9 au lait\r\n";
        QTest::newRow("stray byte") << QString::fromUtf8("/共用/資料") << "" << false << QString::fromUtf8("/共用/資料/db1.mdb")
                                    << stray;
        QTest::newRow("stray byte in Big5") << QString::fromUtf8("/共用/資料") << "" << true
                                            << QString::fromUtf8("/共用/資料/db1.mdb") << stray;
    }
    void startScriptDefinesThisProgramsDatabase()
    {
        QFETCH(QString, dataFolder);
        QFETCH(QString, defined);
        QFETCH(bool, big5);
        QFETCH(QString, expected);
        QFETCH(QByteArray, stray);
        OdbcFixture odbc;
        QTemporaryDir prog;
        const QString own = QDir(prog.path()).filePath("db1.mdb");
        QString settings = "[Main]\r\nDriveType=CashStart\r\n";
        if (!dataFolder.isEmpty())
            settings += "[SYSTEM]\r\nodbc_name=" + dataFolder + "\r\n";
        QStringEncoder cp950("windows-950");
        writeFile(QDir(prog.path()).filePath("vosksys.ini"),
                  (big5 ? QByteArray(cp950.encode(settings)) : settings.toUtf8()) + stray);
        QByteArray before = Others + Tail;
        if (!defined.isEmpty())
            before += "\n[CashStart]\nDriver=SQLite3\nDatabase=" + (defined == "prog" ? own : defined).toUtf8() + "\nTimeout=2000\n";
        writeFile(odbc.odbcIni(), before);

        QProcess p;
        p.start("bash", {sourceFile(QStringLiteral("tools/define-data-source.sh")), prog.path()});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
        const QByteArray after = readAll(odbc.odbcIni());
        // Read from the file: the installer library keeps what it read of it before another program wrote it.
        QCOMPARE(IniFile(odbc.odbcIni()).readString("CashStart", "Database"), expected == "prog" ? own : expected);
        QVERIFY(after.startsWith(Others + Tail));
        if (defined == expected)
            QCOMPARE(after, before);
        QVERIFY(copiesBeside(odbc.odbcIni()).isEmpty());
    }

    // A header with blanks before it, before the file's first section began, keeps the installer from
    // finding any data source in the file: told, not written.
    void fileTheInstallerCannotReadIsNotWritten()
    {
        OdbcFixture odbc;
        const QByteArray before = "  [Pg]\nDriver=PostgreSQL\n";
        writeFile(odbc.odbcIni(), before);
        QString error;
        QVERIFY(!OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/new/db1.mdb"}}, &error));
        QVERIFY2(error.contains(odbc.odbcIni()) && error.contains(QString::fromUtf8("第 1 行")), qPrintable(error));
        QCOMPARE(readAll(odbc.odbcIni()), before);
    }

    // odbc.ini that its mode makes read-only is not replaced by the rename. Root may write anything:
    // another user's program stands for the program.
    void readOnlyFileIsNotReplaced()
    {
        if (!OtherUser::canRun())
            QSKIP("only root can run a child as another user");
        OdbcFixture odbc;
        const QByteArray before = Others + "[Cash]\nDriver=SQLite3\nDatabase=/old/db1.mdb\n";
        writeFile(odbc.odbcIni(), before);
        const QByteArray file = QFile::encodeName(odbc.odbcIni());
        QVERIFY(::chown(QFile::encodeName(odbc.dir()).constData(), OtherUser::Id, OtherUser::Id) == 0);
        QVERIFY(::chown(file.constData(), OtherUser::Id, OtherUser::Id) == 0 && ::chmod(file.constData(), 0444) == 0);
        const ino_t was = inode(odbc.odbcIni());
        const int seen = OtherUser::run(odbc.dir(), [&] {
            QString error;
            if (OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/new/db1.mdb"}}, &error))
                return 1;
            // unixODBC reads nothing from such a file: the start says why.
            if (!OdbcConfig::dataSourcesUnreadable().contains(odbc.odbcIni()))
                return 3;
            return error.contains(odbc.odbcIni()) ? 0 : 2;
        });
        if (seen == OtherUser::CannotRun)
            QSKIP("the user nobody cannot reach the test folder");
        QCOMPARE(seen, 0);
        QCOMPARE(inode(odbc.odbcIni()), was);
        QCOMPARE(readAll(odbc.odbcIni()), before);
    }

    // Two clones' start scripts and a program write odbc.ini at the same moment, the program's start
    // removing what an interrupted write left meanwhile: every data source is there afterwards.
    void startScriptsAndProgramAtOnceLoseNothing()
    {
        OdbcFixture odbc;
        QTemporaryDir progA, progB;
        writeFile(QDir(progA.path()).filePath("vosksys.ini"), "[Main]\nDriveType=CashA\n");
        writeFile(QDir(progB.path()).filePath("vosksys.ini"), "[Main]\nDriveType=CashB\n");
        for (int round = 0; round < 3; ++round) {
            writeFile(odbc.odbcIni(), Others + Tail);
            QProcess a, b;
            for (auto [p, prog] : {std::pair{&a, &progA}, std::pair{&b, &progB}})
                p->start("bash", {sourceFile(QStringLiteral("tools/define-data-source.sh")),
                                  prog->path()});
            for (int i = 0; a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning; ++i) {
                QVERIFY(OdbcConfig::writeDataSource("Prog", "SQLite3", {{"Database", i % 2 ? "/b/db1.mdb" : "/a/db1.mdb"}}));
                OdbcConfig::removeInterruptedWrites();
                a.waitForFinished(5);
                b.waitForFinished(5);
            }
            QVERIFY2(a.exitCode() == 0 && b.exitCode() == 0, a.readAllStandardError() + b.readAllStandardError());
            const IniFile after(odbc.odbcIni());
            QCOMPARE(after.readString("CashA", "Database"), QDir(progA.path()).filePath("db1.mdb"));
            QCOMPARE(after.readString("CashB", "Database"), QDir(progB.path()).filePath("db1.mdb"));
            QVERIFY(!after.readString("Prog", "Database").isEmpty());
            QVERIFY(readAll(odbc.odbcIni()).startsWith(Others + Tail));
            QVERIFY(copiesBeside(odbc.odbcIni()).isEmpty());
            QVERIFY(scriptCopiesBeside(odbc.odbcIni()).isEmpty());
        }
    }

    // The script finds and replaces its section as the program does: headers as the installer finds
    // them, comments on the next section kept, the file's line ends.
    void startScriptReplacesItsSectionOnly_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after"); // @DB@ stands for the program folder's database
        const QByteArray ours = "[CashStart]\nDriver=SQLite3\nDatabase=@DB@\nTimeout=2000\n\n";
        const QByteArray old = "[CashStart]\nDriver=SQLite3\nDatabase=/other/clone/db1.mdb\n\n";
        const QByteArray notes = "; [Tail] is the old ledger's\n\n";
        QTest::newRow("defined anew") << Others + Tail << Others + Tail + "\n" + ours;
        QTest::newRow("header after blanks") << Others + " " + old + Tail << Others + ours + Tail;
        QTest::newRow("notes on the next section") << Others + old + notes + Tail << Others + ours + notes + Tail;
        QTest::newRow("CR LF file") << crlf(Others + old + Tail) << crlf(Others + ours + Tail);
        QTest::newRow("no line end at the end") << Others + "[Tail]\nA=1" << Others + "[Tail]\nA=1\n\n" + ours;
    }
    void startScriptReplacesItsSectionOnly()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        OdbcFixture odbc;
        QTemporaryDir prog;
        writeFile(QDir(prog.path()).filePath("vosksys.ini"), "[Main]\nDriveType=CashStart\n");
        writeFile(odbc.odbcIni(), before);
        int exitCode = 0;
        const QByteArray said = runStartScript(prog.path(), &exitCode);
        QVERIFY2(exitCode == 0, said.constData());
        QCOMPARE(readAll(odbc.odbcIni()), after.replace("@DB@", QFile::encodeName(QDir(prog.path()).filePath("db1.mdb"))));
        QVERIFY(scriptCopiesBeside(odbc.odbcIni()).isEmpty());
    }

    // A settings file that is text in neither code page stops the script with its reason; odbc.ini stays.
    void startScriptStopsOnAnUnreadableSettingsFile()
    {
        OdbcFixture odbc;
        QTemporaryDir prog;
        QByteArray junk;
        for (int i = 0; i < 2048; ++i)
            junk += char((i * 7919 + 13) % 256);
        writeFile(QDir(prog.path()).filePath("vosksys.ini"), junk);
        writeFile(odbc.odbcIni(), Others + Tail);
        QProcess p;
        p.start("bash", {sourceFile(QStringLiteral("tools/define-data-source.sh")), prog.path()});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(p.readAllStandardError().contains("vosksys.ini"));
        QCOMPARE(readAll(odbc.odbcIni()), Others + Tail);
    }

    void driversStillSeeSystemDataSources()
    {
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/p/c.mdb"}}));
        // Drivers read their attributes in whatever mode the installer library was left in.
        UWORD mode = 0;
        QVERIFY(SQLGetConfigMode(&mode));
        QCOMPARE(mode, UWORD(ODBC_BOTH_DSN));
    }

    void refusesWhatCouldAddSections_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("value");
        QTest::newRow("bracket in name") << "a]\n[b" << "/x";
        QTest::newRow("newline in value") << "ok" << "/x\n[evil]\nDriver=y";
        QTest::newRow("empty name") << "" << "/x";
    }
    void refusesWhatCouldAddSections()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, value);
        OdbcFixture odbc;
        QString error;
        QVERIFY(!OdbcConfig::writeDataSource(dsn, "SQLite3", {{"Database", value}}, &error));
        QVERIFY(!error.isEmpty());
        QFile f(odbc.odbcIni());
        f.open(QIODevice::ReadOnly);
        QVERIFY(!f.readAll().contains("evil"));
    }
};

QTEST_GUILESS_MAIN(TestOdbcConfig)
#include "tst_OdbcConfig.moc"
