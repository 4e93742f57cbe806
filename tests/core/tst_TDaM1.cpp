#include "platform/ui/Guarded.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "support/DataModuleFixture.h"
#include "support/Crash.h"
#include "support/DatabaseFixture.h"
#include "support/OtherUser.h"
#include "support/TestRoutines.h"
#include "support/UnwritableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTest>
#include <cerrno>
#include <functional>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int CannotMount = 100;

// Runs `job` in a forked child that sees `folder` as a medium mounted read-only, in a mount namespace of
// its own that ends with it. Returns the job's exit code, or CannotMount.
int onReadOnlyMedium(const QString &folder, const std::function<int()> &job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray path = QFile::encodeName(folder);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(CannotMount);
        ::_exit(job());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

class TestTDaM1 : public QObject {
    Q_OBJECT
private slots:
    void firstStartPreparesEverything()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        QVERIFY(f.boxes.boxes().isEmpty());
        for (const char *d : {"rep", "temp", "bmp", "Backup"})
            QVERIFY2(QFileInfo(f.folder.file(d)).isDir(), d);
        QVERIFY(QFileInfo::exists(f.folder.file("db1.ldb")));
        QCOMPARE(queryRows(dm.DB1, "select user_number, user_name, user_pass, indexs from user1"),
                 QStringList({QString::fromUtf8("VOSK|柯瑞||1")}));
        QCOMPARE(queryRows(dm.DB1, "select decimals, datevalue from setsys"), QStringList({"2|1"}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("vosk3cashcomdb", "Database"),
                 QDir(f.folder.path()).filePath("commondb/commondb.mdb"));
        QVERIFY(dm.QySubjId.isActive() && dm.QyEmpl.isActive() && dm.QyUser.isActive() && dm.QyCommonSet.isActive());
        QVERIFY(!dm.QyInPay.isActive()); // nothing at start-up reads the journal
        QCOMPARE(Settings.AppTitle, QString::fromUtf8("瑞禾-乙型版 流水帳記帳管理系統   [單機版] "));
        QCOMPARE(Settings.DefaultFontName, QString::fromUtf8("細明體"));
        QCOMPARE(dm.DB1.isolation(), Database::Isolation::ReadCommitted);
        QCOMPARE(dm.DB1.userName(), QString("kade"));

        f.destroy(); // a restart finds everything and adds no second user
        QVERIFY(!QFileInfo::exists(f.folder.file("db1.ldb")));
        TDaM1 &again = f.create();
        QCOMPARE(queryRows(again.DB1, "select count(*) from user1"), QStringList({"1"}));
    }

    void setsysWinsOverTheFile()
    {
        DataModuleFixture f("[SYSTEM]\nDecimals=3\nDateValue=1\n");
        f.create();
        QCOMPARE(Settings.Decimals, 3); // no row yet: the file's values are stored
        f.dm().DB1.execute("update setsys set decimals = 0, datevalue = 0");
        f.destroy();
        f.create();
        QCOMPARE(Settings.Decimals, 0);
        QCOMPARE(Settings.DateValue, 0);
        QCOMPARE(programIni().readInteger("SYSTEM", "Decimals", -1), 0);
        QCOMPARE(programIni().readInteger("SYSTEM", "DateValue", -1), 0);
    }

    // A number of decimals or a date style out of range, in the file or in setsys, is read as its
    // default, and only values in range are stored: setsys's first row from the file, the file from
    // setsys.
    void basicsOutOfRangeReadAsDefaults_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("setsys"); // changed before a restart
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("dateValue");
        QTest::newRow("file: date style 5") << "Decimals=1\nDateValue=5\n" << "" << 1 << 1;
        QTest::newRow("file: 7 decimals") << "Decimals=7\nDateValue=0\n" << "" << 2 << 0;
        QTest::newRow("file: -2 decimals") << "Decimals=-2\n" << "" << 2 << 1;
        QTest::newRow("setsys: 7 and 5") << "" << "decimals = 7, datevalue = 5" << 2 << 1;
        QTest::newRow("setsys: -2 and -1") << "" << "decimals = -2, datevalue = -1" << 2 << 1;
        QTest::newRow("setsys: NULL and text") << "" << "decimals = NULL, datevalue = 'x'" << 2 << 1;
        QTest::newRow("setsys: in range") << "" << "decimals = 0, datevalue = 0" << 0 << 0;
    }
    void basicsOutOfRangeReadAsDefaults()
    {
        QFETCH(QString, ini);
        QFETCH(QString, setsys);
        QFETCH(int, decimals);
        QFETCH(int, dateValue);
        DataModuleFixture f("[SYSTEM]\n" + ini);
        f.create();
        if (!setsys.isEmpty()) {
            f.dm().DB1.execute("update setsys set " + setsys);
            f.destroy();
            f.create();
            QCOMPARE(programIni().readInteger("SYSTEM", "Decimals", -1), decimals);
            QCOMPARE(programIni().readInteger("SYSTEM", "DateValue", -1), dateValue);
        } else {
            QCOMPARE(queryRows(f.dm().DB1, "select decimals, datevalue from setsys"),
                     QStringList{QStringLiteral("%1|%2").arg(decimals).arg(dateValue)});
        }
        QCOMPARE(Settings.Decimals, decimals);
        QCOMPARE(Settings.DateValue, dateValue);
    }

    void databaseInUseEndsStart()
    {
        DataModuleFixture f;
        FileLock other;
        QCOMPARE(other.lock(f.folder.file("db1.ldb")), FileLock::Result::Locked);
        QVERIFY(!guarded([&] { f.create(); }));
        QCOMPARE(f.boxes.texts(), QStringList({QString::fromUtf8("無法2個人同時使用...")}));
        QCOMPARE(f.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        other.unlock(); // now only a stale file, and the start goes on
        f.boxes.clear();
        f.create();
        QVERIFY(f.boxes.boxes().isEmpty());
    }

    void anotherUserSeesTheDatabaseInUse()
    {
        if (!OtherUser::canRun())
            QSKIP("only root can play another user");
        DataModuleFixture f;
        {
            const mode_t oldMask = ::umask(077); // the creator's umask must not shut the other user out
            const auto restore = qScopeGuard([=] { ::umask(oldMask); });
            f.create();
        }
        const QString ldb = f.folder.file("db1.ldb");
        const int seen = OtherUser::run(f.folder.path(), [&] {
            FileLock theirs;
            return int(theirs.lock(ldb, FileLock::Sharing::AllUsers));
        });
        if (seen == OtherUser::CannotRun)
            QSKIP("the user nobody cannot reach the test folder");
        QCOMPARE(FileLock::Result(seen), FileLock::Result::HeldElsewhere);
    }

    // A lock file that is no regular file can hold no lock: the start ends, saying what stands there,
    // and leaves it as it is.
    void lockFileThatIsNoFileEndsStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "資料夾";
        QTest::newRow("symlink") << "連結";
        QTest::newRow("named pipe") << "具名管道";
    }
    void lockFileThatIsNoFileEndsStart()
    {
        QFETCH(QString, kind);
        DataModuleFixture f;
        const QString ldb = f.folder.file("db1.ldb");
        const QByteArray path = QFile::encodeName(ldb);
        QVERIFY(kind == "資料夾" ? QDir().mkdir(ldb)
                : kind == "連結" ? QFile::link(f.folder.file("elsewhere"), ldb)
                                 : ::mkfifo(path.constData(), 0666) == 0);
        struct stat before{};
        QCOMPARE(::lstat(path.constData(), &before), 0);
        const QString error = appErrorOf([&] { f.create(); });
        QVERIFY2(error.contains(ldb) && error.contains("不是一般檔案") && error.contains(kind), qPrintable(error));
        struct stat after{};
        QCOMPARE(::lstat(path.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // Another user's lock file that this program may not open: only the system's list of locks tells
    // whether their program holds it, and only then is the database in use.
    void anotherUsersLockFile_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held by their program") << true;
        QTest::newRow("left behind") << false;
    }
    void anotherUsersLockFile()
    {
        QFETCH(bool, held);
        if (!OtherUser::canRun())
            QSKIP("only root can play another user");
        DataModuleFixture f;
        const QString ldb = f.folder.file("db1.ldb");
        QVERIFY(QFile(ldb).open(QIODevice::WriteOnly));
        const QByteArray path = QFile::encodeName(ldb);
        QCOMPARE(::chown(path.constData(), OtherUser::Id, OtherUser::Id), 0);
        QCOMPARE(::chmod(path.constData(), 0600), 0);
        FileLock theirs;
        if (held)
            QCOMPARE(theirs.lock(ldb), FileLock::Result::Locked);
        const QString told = f.folder.file("told.txt");
        const int code = OtherUser::runWithoutOverride([&] {
            const QString error = appErrorOf([&] { f.create(); });
            QFile out(told);
            return out.open(QIODevice::WriteOnly) && out.write(error.toUtf8()) >= 0 ? 0 : 1;
        });
        if (code == OtherUser::CannotRun)
            QSKIP("this process cannot give up its power over file modes");
        QCOMPARE(code, 0);
        const QString error = QString::fromUtf8(readAll(told));
        if (held)
            QCOMPARE(error, QString::fromUtf8("無法2個人同時使用..."));
        else
            QVERIFY2(error.contains(ldb) && error.contains("nobody") && error.contains("目前沒有程式使用它"),
                     qPrintable(error));
        QVERIFY(QFileInfo(ldb).isFile());
    }

    // A file system that grants no locks: the start ends saying so, and leaves no lock file that the
    // next start would take for one in use.
    void lockRefusedByTheFileSystemEndsStart()
    {
        DataModuleFixture f;
        FileLock::refuseLocksForTest(ENOLCK);
        const auto granted = qScopeGuard([] { FileLock::refuseLocksForTest(0); });
        const QString error = appErrorOf([&] { f.create(); });
        QVERIFY2(error.contains(f.folder.path()) && error.contains("不支援檔案鎖定") && !error.contains("無法寫入"),
                 qPrintable(error));
        QVERIFY(!QFileInfo::exists(f.folder.file("db1.ldb")));
    }

    // A database file that cannot be written, with a write a kill left half done beside it: the engine
    // cannot read the file before it has undone that write, and the start says so in words. Once the
    // file is writable the start undoes the write and goes on.
    void unwritableDatabaseWithAHalfDoneWriteIsToldInWords()
    {
        DataModuleFixture f;
        f.create();
        f.destroy();
        const QString db = f.folder.file("db1.mdb");
        QVERIFY(leaveHalfDoneWrite(db));
        auto unwritable = std::make_unique<UnwritableFile>(db);
        if (unwritable->how() != QLatin1String("immutable"))
            QSKIP("the file cannot be made immutable here");
        const QString error = appErrorOf([&] { f.create(); });
        QVERIFY2(error.contains(db) && error.contains(db + "-journal") && error.contains("無法寫入")
                     && !error.contains("readonly"),
                 qPrintable(error));
        unwritable.reset();
        TDaM1 &dm = f.create();
        QCOMPARE(queryRows(dm.DB1, "select user_number from user1"), QStringList({"VOSK"}));
        QVERIFY(!dm.DB1.tableNames().contains("halfdone"));
    }

    // A program folder on a medium mounted read-only: nobody can write there, so the start opens the
    // database read-only without a lock file of its own; a lock another program holds still stops it.
    void readOnlyMediumOpensReadOnly_data()
    {
        QTest::addColumn<QString>("lockFile"); // on the medium: "none", "left" by a program that ended, "held"
        QTest::newRow("no lock file") << "none";
        QTest::newRow("lock file left") << "left";
        QTest::newRow("lock file held") << "held";
    }
    void readOnlyMediumOpensReadOnly()
    {
        QFETCH(QString, lockFile);
        DataModuleFixture f;
        f.create();
        f.destroy();
        const QString ldb = f.folder.file("db1.ldb");
        FileLock other;
        if (lockFile != "none")
            QCOMPARE(other.lock(ldb, FileLock::Sharing::AllUsers), FileLock::Result::Locked);
        if (lockFile == "left")
            other.unlock();
        // What the start made of it, told by the child that saw the folder read-only.
        enum Seen { ReadOnly = 0, InUse, Refused, NotReadOnly, LockFileWrong };
        const int seen = onReadOnlyMedium(f.folder.path(), [&] {
            if (!guarded([&] { f.create(); }))
                return f.boxes.texts() == QStringList({QString::fromUtf8("無法2個人同時使用...")}) ? InUse : Refused;
            if (!f.dm().DatabaseReadOnly() || queryRows(f.dm().DB1, "select user_number from user1") != QStringList({"VOSK"}))
                return NotReadOnly;
            return QFileInfo::exists(ldb) == (lockFile == "left") ? ReadOnly : LockFileWrong;
        });
        if (seen == CannotMount)
            QSKIP("no read-only bind mounts here");
        QCOMPARE(seen, int(lockFile == "held" ? InUse : ReadOnly));
    }

    // A user odbc.ini that may not be written gives unixODBC none of its data sources: the start goes
    // on when the system's odbc.ini defines the data source, and says why when nothing does.
    void userOdbcIniThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("systemDefines");
        QTest::newRow("system data source") << true;
        QTest::newRow("no data source") << false;
    }
    void userOdbcIniThatCannotBeWritten()
    {
        QFETCH(bool, systemDefines);
        DataModuleFixture f;
        f.create();
        f.destroy();
        const QString system = QDir(qEnvironmentVariable("ODBCSYSINI")).filePath("odbc.ini");
        const QByteArray before = readAll(system);
        const auto putBack = qScopeGuard([&] {
            QFile file(system);
            if (file.open(QIODevice::WriteOnly))
                file.write(before);
        });
        if (systemDefines) {
            QFile file(system);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QStringLiteral("\n[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=2000\n")
                           .arg(f.dsn, f.folder.file("db1.mdb"))
                           .toUtf8());
        }
        UnwritableFile unwritable(f.odbc.odbcIni());
        if (unwritable.how() != QLatin1String("immutable"))
            QSKIP("the file cannot be made immutable here");

        const QString error = appErrorOf([&] { f.create(); });

        if (systemDefines) {
            QCOMPARE(error, QString());
            QCOMPARE(queryRows(f.dm().DB1, "select user_number from user1"), QStringList({"VOSK"}));
        } else {
            QVERIFY2(error.contains(f.odbc.odbcIni()), qPrintable(error));
        }
        f.destroy();
    }

    void staleLockFileIsTakenInPlace()
    {
        // Deleting it instead would race with another program that locks it meanwhile.
        DataModuleFixture f;
        const QString ldb = f.folder.file("db1.ldb");
        QFile left(ldb);
        QVERIFY(left.open(QIODevice::WriteOnly)); // stays open, so a new file cannot reuse its inode
        struct stat before{}, during{};
        QCOMPARE(::stat(QFile::encodeName(ldb).constData(), &before), 0);
        f.create();
        QVERIFY(f.boxes.boxes().isEmpty());
        QCOMPARE(::stat(QFile::encodeName(ldb).constData(), &during), 0);
        QCOMPARE(during.st_ino, before.st_ino);
        QCOMPARE(FileLock().lock(ldb), FileLock::Result::HeldElsewhere);
    }

    void foreignDatabaseStopsBeforeAnythingIsMade_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("prga") << "prga";
        QTest::newRow("PRGB") << "PRGB";
        QTest::newRow("schema prefix") << "public.prga";
    }
    void foreignDatabaseStopsBeforeAnythingIsMade()
    {
        QFETCH(QString, table);
        DataModuleFixture f;
        {
            Database db;
            db.open(f.dsn);
            db.execute(QStringLiteral("create table \"%1\" (x int)").arg(table));
        }
        f.create();
        QVERIFY(DbVersionMismatch);
        QVERIFY(!QFileInfo::exists(f.folder.file("rep")));
        Database db;
        db.open(f.dsn);
        QCOMPARE(db.tableNames().size(), 1);
    }

    void unmakeableFolderEndsStart()
    {
        DataModuleFixture f("[SYSTEM]\nBackupDir=/nonexistent-parent/Backup\n");
        try {
            f.create();
            QFAIL("start-up went on");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString::fromUtf8("不能建立備份路徑"));
        }
    }

    // The SQLite driver would make an empty database where the data source names a missing file, and the
    // journal would show empty: that is told, with the path, except at the first start in the program's
    // own folder.
    void missingDatabaseIsToldNotMade_data()
    {
        QTest::addColumn<QString>("database"); // "own": the program folder's db1.mdb
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<bool>("made");
        QTest::newRow("first start in the program's folder") << "own" << true << true;
        QTest::newRow("the program's folder, later") << "own" << false << false;
        QTest::newRow("another folder's") << "elsewhere/db1.mdb" << true << false;
        QTest::newRow("a path cut short") << "elsewhere/db1.m" << true << false;
    }
    void missingDatabaseIsToldNotMade()
    {
        QFETCH(QString, database);
        QFETCH(bool, firstStart);
        QFETCH(bool, made);
        DataModuleFixture f;
        if (!firstStart)
            programIni().writeString("SYSTEM", "odbc_name", f.folder.path());
        const QString file = database == "own" ? f.folder.file("db1.mdb") : f.folder.file(database);
        QDir().mkpath(f.folder.file("elsewhere"));
        f.odbc.addDataSource(f.dsn, file);
        const QString error = appErrorOf([&] { f.create(); });
        QCOMPARE(QFileInfo::exists(file), made);
        if (made)
            QVERIFY2(error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(error.contains(file), qPrintable(error));
    }

    // The address data source is defined at every start, under a header the installer reads with blanks
    // before it too. One that cannot be defined lets the start go on, and is kept for the address dialog
    // to tell.
    void addressDataSourceAtStart()
    {
        DataModuleFixture f("[SYSTEM]\nadrs_odbc=adrsblank\n");
        QFile odbc(f.odbc.odbcIni());
        QVERIFY(odbc.open(QIODevice::Append));
        odbc.write("\n  [adrsblank]\nDriver=SQLite3\nDatabase=/old/commondb.mdb\n");
        odbc.close();
        const QString ours = QDir(f.folder.path()).filePath("commondb/commondb.mdb");
        TDaM1 &dm = f.create();
        QCOMPARE(dm.AddressDsnFailure, QString());
        QCOMPARE(OdbcConfig::dataSourceAttribute("adrsblank", "Database"), ours);
        QCOMPARE(readAll(f.odbc.odbcIni()).count("[adrsblank]"), 1);
        f.destroy();

        QVERIFY(OdbcConfig::writeDataSource("adrsblank", "SQLite3", {{"Database", "/old/commondb.mdb"}}));
        OdbcConfig::failInstallerWriteForTest(1);
        const auto noFailing = qScopeGuard([] { OdbcConfig::failInstallerWriteForTest(0); });
        TDaM1 &again = f.create();
        QVERIFY(f.boxes.boxes().isEmpty());
        QVERIFY2(again.AddressDsnFailure.contains("adrsblank"), qPrintable(again.AddressDsnFailure));
        QVERIFY(again.DB1.isOpen());
    }

    // What a write, backup or restore killed midway left goes at the next start; what a finished one
    // made, and the user's own files, stay.
    void leftoversOfKilledStepsAreRemoved()
    {
        DataModuleFixture f;
        f.create();
        f.destroy();
        const QString db = f.folder.file("db1.mdb");
        auto make = [](const QString &file) { QVERIFY(QFile(file).open(QIODevice::WriteOnly)); };
        const QStringList leftovers = {f.folder.file("vosksys.ini.cash-Ab3xZ9"), f.odbc.odbcIni() + ".cash-q1W2e3",
                                       f.odbc.odbcIni() + ".define-Q9w8E7", // the start script's
                                       f.folder.file("Backup/20240115_01.partial"), f.folder.file("Backup/20240115_01_2.partial"),
                                       f.folder.file("Backup/20240115_01.partial-journal"),
                                       f.folder.file("db1_restoring_20240115_103000.tmp"),
                                       f.folder.file("db1_restoring_20240115_103000.tmp-journal"),
                                       f.folder.file("db1_before_restore_20240115_103000.mdb")};
        const QStringList kept = {f.folder.file("vosksys.ini.backup"), f.folder.file("vosksys.ini.b4Edit"),
                                  f.folder.file("Backup/20240115_01.mdb"), f.folder.file("Backup/notes.partial"),
                                  f.folder.file("db1_before_restore_20240114_090000.mdb")};
        for (const QString &file : leftovers.mid(0, 8) + kept.mid(0, 4))
            make(file);
        // The restore gave the old file its second name, and the kill came before the new file's rename.
        QCOMPARE(::link(QFile::encodeName(db).constData(), QFile::encodeName(leftovers[8]).constData()), 0);
        QVERIFY(QFile::copy(db, kept[4])); // a finished restore's old file

        f.create();
        for (const QString &file : leftovers)
            QVERIFY2(!QFileInfo::exists(file) && !QFileInfo(file).isSymLink(), qPrintable(file));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo(db).isFile());
    }

    // A start that cannot prepare the database names the old file a finished restore kept, which may be
    // what the user wants back.
    void failedPreparationNamesTheOldFileARestoreKept()
    {
        DataModuleFixture f;
        f.create().DB1.execute("create trigger refuse before insert on setsys begin select raise(abort, 'boom'); end");
        f.dm().DB1.execute("delete from setsys");
        f.destroy();
        const QString kept = f.folder.file("db1_before_restore_20240115_103000.mdb");
        QVERIFY(QFile::copy(f.folder.file("db1.mdb"), kept));
        const QString error = appErrorOf([&] { f.create(); });
        QVERIFY2(error.contains("boom") && error.contains(kept), qPrintable(error));
    }

    // An older settings file in Big5: the company's name and address keep their meaning, and the lines
    // the start does not change keep their bytes.
    void big5SettingsFileKeepsItsLines()
    {
        DataModuleFixture f;
        const QString name = QStringLiteral("瑞禾實業有限公司"), address = QStringLiteral("台北市中正區重慶南路一段１２２號");
        QStringEncoder cp950("windows-950");
        const QByteArray main = QStringLiteral("[Main]\r\nDriveType=%1\r\n\r\n").arg(f.dsn).toUtf8();
        const QByteArray corp = cp950.encode("[CORP]\r\nCORPNMC=" + name + "\r\nCORPADRS=" + address + "\r\n");
        QFile settings(programIniPath(f.folder.path()));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(main + corp);
        settings.close();
        programIni().reload();

        f.create();
        QCOMPARE(Settings.CorpName, name);
        QCOMPARE(Settings.CorpAdrs, address);
        const QByteArray after = readAll(programIniPath(f.folder.path()));
        QVERIFY(after.startsWith("[Main]\r\nDriveType=" + f.dsn.toUtf8() + "\r\nPROGRAM="));
        QVERIFY(after.contains(corp));
        IniFile again(programIniPath(f.folder.path()));
        QCOMPARE(again.readString("CORP", "CORPNMC"), name);
        QCOMPARE(again.readString("SYSTEM", "odbc_name"), f.folder.path());
    }

    void standardDataSourceReadsUncommitted()
    {
        DataModuleFixture f;
        f.odbc.addDataSource("STANDARD", f.folder.file("db1.mdb"));
        programIni().writeString("Main", "DriveType", "STANDARD");
        TDaM1 &dm = f.create();
        QCOMPARE(dm.DB1.isolation(), Database::Isolation::ReadUncommitted);
        QVERIFY(dm.DB1.userName().isEmpty());
    }

    // A database file the program may not write at start: the start says so and goes on, showing what
    // is stored; a save is refused while the file stays so, and the same row is saved once it is
    // writable, without a restart.
    void readOnlyDatabaseIsToldAndSavesOnceWritable()
    {
        DataModuleFixture f;
        QVERIFY(!f.create().DatabaseReadOnly());
        f.destroy();
        auto unwritable = std::make_unique<UnwritableFile>(f.folder.file("db1.mdb"));
        TDaM1 &dm = f.create();
        QVERIFY(dm.DatabaseReadOnly());
        QCOMPARE(queryRows(dm.DB1, "select user_number from user1"), QStringList({"VOSK"}));
        dm.QySubjId.append();
        dm.QySubjId.fieldByName("subjno").setValue(QStringLiteral("S1"));
        dm.QySubjId.fieldByName("subjnm").setValue(QStringLiteral("rent"));
        try {
            dm.SaveCodedRow(dm.QySubjId, "subjno", true);
            QFAIL("a read-only database took the row");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("readonly"), qPrintable(e.message()));
        }
        QCOMPARE(dm.QySubjId.state(), Dataset::State::Insert);
        unwritable.reset();
        QCOMPARE(dm.SaveCodedRow(dm.QySubjId, "subjno", true), TDaM1::RowSave::Saved);
        Database reader;
        reader.open(f.dsn);
        QCOMPARE(queryRows(reader, "select subjno, subjnm from subjid"), QStringList({"S1|rent"}));
    }
};

QTEST_MAIN(TestTDaM1)
#include "tst_TDaM1.moc"
