#include "platform/ui/Guarded.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>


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

    void lockFileThatCannotBeTakenEndsStart_data()
    {
        QTest::addColumn<bool>("symlink");
        QTest::newRow("folder") << false;
        QTest::newRow("symlink") << true;
    }
    void lockFileThatCannotBeTakenEndsStart()
    {
        // Root opens any file, so these stand for one that another user's program keeps to itself:
        // it may be in use, and is neither deleted nor passed by.
        QFETCH(bool, symlink);
        DataModuleFixture f;
        const QString ldb = f.folder.file("db1.ldb");
        QVERIFY(symlink ? QFile::link(f.folder.file("elsewhere"), ldb) : QDir().mkdir(ldb));
        QVERIFY(!guarded([&] { f.create(); }));
        QCOMPARE(f.boxes.texts(), QStringList({QString::fromUtf8("無法2個人同時使用...")}));
        QVERIFY(symlink ? QFileInfo(ldb).isSymLink() : QFileInfo(ldb).isDir());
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

    void standardDataSourceReadsUncommitted()
    {
        DataModuleFixture f;
        f.odbc.addDataSource("STANDARD", f.folder.file("db1.mdb"));
        programIni().writeString("Main", "DriveType", "STANDARD");
        TDaM1 &dm = f.create();
        QCOMPARE(dm.DB1.isolation(), Database::Isolation::ReadUncommitted);
        QVERIFY(dm.DB1.userName().isEmpty());
    }
};

QTEST_MAIN(TestTDaM1)
#include "tst_TDaM1.moc"
