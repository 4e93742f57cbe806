#include "core/DatabaseBackup.h"

#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/PasswordHash.h"
#include "platform/db/SqliteFile.h"
#include "support/Crash.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/TestRoutines.h"
#include "support/UnwritableFile.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
const QDate Today(2024, 1, 15);
const QDateTime Now(Today, QTime(10, 30));

void writeAll(const QString &file, const QByteArray &data)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

int journalRows(const QString &file)
{
    SqliteFile db(file);
    return db.rows("select count(*) from inpay").value(0).value(0).toInt();
}

// The program's database with three journal rows, and a backup folder beside it.
struct Program {
    Program()
    {
        fx.create();
        addJournalRows(db(), {{QDate(2024, 1, 2), "a1", 10.0, 0.0, 10, 1},
                              {QDate(2024, 1, 3), "a2", 20.0, 0.0, 30, 2},
                              {QDate(2024, 1, 4), "a3", 0.0, 5.0, 25, 3}});
        backups = fx.folder.file("Backup");
        QDir().mkpath(backups);
    }
    Database &db() { return fx.dm().DB1; }
    QString database() const { return fx.folder.file("db1.mdb"); }
    QString backup() { return DatabaseBackup::takeBackup(database(), backups, Today); }
    // Everything in the program folder but the database, its lock and the settings file.
    QStringList strayFiles() const
    {
        QStringList names = QDir(fx.folder.path()).entryList(QDir::Files);
        names.removeAll("db1.mdb");
        names.removeAll("db1.ldb");
        names.removeAll("vosksys.ini");
        return names;
    }

    DataModuleFixture fx;
    QString backups;
};

// Runs statements on a database file through a connection of its own.
void alter(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "alter");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("alter");
}

// A backup as an older version of the program wrote it: passwords in the clear and no column for
// their hashes, no tag table, no balance column.
QStringList olderVersion()
{
    return {"alter table user1 drop column pass_hash", "update user1 set user_pass = 'pw1'", "drop table inpaytag",
            "alter table inpay drop column amoney1"};
}

// Posts journal rows through a connection of its own, one transaction each: an entry row and the
// running total in inpaytot, so that a copy caught between the two would show.
class Poster : public QThread {
public:
    explicit Poster(QString file) : m_file(std::move(file)) {}
    QAtomicInt committed, stop;
    QString failure;

protected:
    void run() override
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "poster");
            db.setDatabaseName(m_file);
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
            if (!db.open()) {
                failure = db.lastError().text();
                return;
            }
            QSqlQuery q(db);
            q.exec("PRAGMA synchronous = OFF"); // speed only: the locking is what matters here
            q.exec("delete from inpaytot");
            q.exec("insert into inpaytot(amoney, indexs) values(0, 0)");
            for (int i = 1; !stop.loadAcquire() && failure.isEmpty(); ++i) {
                db.transaction();
                q.prepare("insert into inpay(sdate, mno, imoney, omoney, amoney, indexs) values('2024-02-01', ?, 1, 0, 0, ?)");
                q.addBindValue(QStringLiteral("p%1").arg(i));
                q.addBindValue(100 + i);
                const bool ok = q.exec() && q.exec("update inpaytot set amoney = amoney + 1, indexs = indexs + 1");
                if (!ok || !db.commit()) {
                    failure = q.lastError().text() + db.lastError().text();
                    db.rollback();
                } else {
                    committed.storeRelease(i);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("poster");
    }

private:
    QString m_file;
};
} // namespace

class TestDatabaseBackup : public QObject {
    Q_OBJECT
private slots:
    void backupNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of the day") << QStringList{"20240114_01.mdb"} << "20240115_01.mdb";
        QTest::newRow("second") << QStringList{"20240115_01.mdb"} << "20240115_02.mdb";
        QTest::newRow("a gap is filled") << QStringList{"20240115_01.mdb", "20240115_03.mdb"} << "20240115_02.mdb";
        QStringList hundred;
        for (int i = 1; i <= 99; ++i)
            hundred << QStringLiteral("20240115_%1.mdb").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("after 99") << hundred << "20240115_100.mdb";
    }
    void backupNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, next);
        QTemporaryDir dir;
        for (const QString &name : present)
            writeAll(QDir(dir.path()).filePath(name), "x");
        QCOMPARE(DatabaseBackup::nextBackupName(dir.path(), Today), next);
    }

    void backupFolderIsMadeOneLevelDeep()
    {
        QTemporaryDir dir;
        const QString removed = QDir(dir.path()).filePath("Backup");
        DatabaseBackup::ensureFolder(removed);
        QVERIFY(QFileInfo(removed).isDir());
        QCOMPARE(appErrorOf([&] { DatabaseBackup::ensureFolder(QDir(dir.path()).filePath("no/such")); }),
                 uiText(Txt::CannotCreateBackupFolder));
    }

    // Entries committed by another connection before the backup starts are all in it, and every entry
    // in it is whole (its row and its share of the total), while the posting goes on throughout.
    void backupWhilePostingHoldsEveryCommittedEntry()
    {
        Program p;
        Poster poster(p.database());
        poster.start();
        QTRY_VERIFY_WITH_TIMEOUT(poster.committed.loadAcquire() >= 30 || poster.isFinished(), 20000);
        const int before = poster.committed.loadAcquire();
        const QString copy = p.backup();
        const int after = poster.committed.loadAcquire();
        // Still posting after the backup, so it ran in the middle of the posting.
        QTRY_VERIFY_WITH_TIMEOUT(poster.committed.loadAcquire() > after + 5 || poster.isFinished(), 20000);
        poster.stop.storeRelease(1);
        QVERIFY(poster.wait(20000));
        QVERIFY2(poster.failure.isEmpty(), qPrintable(poster.failure));

        SqliteFile db(copy);
        QVERIFY(db.isIntact());
        const int posted = db.rows("select count(*) from inpay where mno like 'p%'").value(0).value(0).toInt();
        QVERIFY2(posted >= before && posted <= after, qPrintable(QStringLiteral("%1 not in %2..%3").arg(posted).arg(before).arg(after)));
        QCOMPARE(db.rows("select max(indexs) from inpay").value(0).value(0).toInt(), posted ? 100 + posted : 3);
        QCOMPARE(db.rows("select indexs from inpaytot").value(0).value(0).toInt(), posted);
        QCOMPARE(journalRows(copy), posted + 3);
    }

    void uncommittedEditIsNotBackedUp()
    {
        Program p;
        p.db().beginTransaction();
        addJournalRows(p.db(), {{QDate(2024, 1, 5), "open", 1.0, 0.0, 26, 4}});
        const QString copy = p.backup();
        p.db().rollback();
        QCOMPARE(journalRows(copy), 3);
    }

    void backupHoldsNoClearTextPassword()
    {
        Program p;
        // As an older database kept it, and a deleted row that held another.
        p.db().execute("update user1 set user_pass = 'Zq8secr'");
        p.db().execute("insert into user1(user_number, user_name, user_pass, indexs) values('OLD', 'x', 'Wk3gone', 9)");
        p.db().execute("delete from user1 where user_number = 'OLD'");
        const QString copy = p.backup();
        const QByteArray bytes = readAll(copy);
        QVERIFY(!bytes.contains("Zq8secr"));
        QVERIFY(!bytes.contains("Wk3gone"));
        SqliteFile db(copy);
        const auto user = db.rows("select user_pass, pass_hash from user1").value(0);
        QCOMPARE(user.value(0).toString().trimmed(), QString());
        QVERIFY(verifyPassword("Zq8secr", user.value(1).toString()));
    }

    void failedBackupLeavesNoFile()
    {
        Program p;
        QVERIFY(!appErrorOf([&] { DatabaseBackup::takeBackup(p.fx.folder.file("missing.mdb"), p.backups, Today); }).isEmpty());
        QCOMPARE(QDir(p.backups).entryList(QDir::Files), QStringList());
    }

    void restoreListShowsEveryMdbFile()
    {
        QTemporaryDir dir;
        for (const char *name : {"20240115_02.mdb", "mine.mdb", "20240115_01.mdb", "notes.txt", "x.partial"})
            writeAll(QDir(dir.path()).filePath(name), "x");
        QCOMPARE(DatabaseBackup::backupFiles(dir.path()), (QStringList{"20240115_01.mdb", "20240115_02.mdb", "mine.mdb"}));
    }

    // A good backup replaces the database whole and the old one stays beside it; anything else leaves
    // the database file as it was, to the byte, and nothing behind.
    void restore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good backup") << "good" << true;
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("garbled pages") << "garbled" << false;
        QTest::newRow("another program's database") << "foreign" << false;
        QTest::newRow("another product version") << "version" << false;
        QTest::newRow("not a database") << "text" << false;
    }
    void restore()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        Program p;
        QString chosen = p.backup();
        // The live journal moves on after the backup.
        addJournalRows(p.db(), {{QDate(2024, 1, 6), "later", 1.0, 0.0, 26, 4}});
        if (kind == "truncated") {
            writeAll(chosen, readAll(chosen).left(int(QFileInfo(chosen).size() / 2)));
        } else if (kind == "garbled") {
            QByteArray bytes = readAll(chosen);
            for (int i = 4096 + 100; i < bytes.size(); i += 7)
                bytes[i] = char(0xA5);
            writeAll(chosen, bytes);
        } else if (kind == "foreign" || kind == "version") {
            chosen = QDir(p.backups).filePath("other.mdb");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
                db.setDatabaseName(chosen);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("create table customers(id int, name text)"));
                if (kind == "version")
                    for (const char *t : {"user1", "empl", "subjid", "inpay", "inpaytot", "commonset", "setsys", "inpaytag", "prga"})
                        QVERIFY(q.exec(QStringLiteral("create table %1(x int)").arg(t)));
                db.close();
            }
            QSqlDatabase::removeDatabase("other");
        } else if (kind == "text") {
            chosen = QDir(p.backups).filePath("readme.mdb");
            writeAll(chosen, QByteArray("just some text\n").repeated(500));
        }
        const QByteArray before = readAll(p.database());

        const QString error = appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now); });

        QCOMPARE(error.isEmpty(), accepted);
        if (accepted) {
            QCOMPARE(journalRows(p.database()), 3);
            QVERIFY(SqliteFile(p.database()).isIntact());
            // The program works on the restored file at once.
            QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 3);
            const QStringList stray = p.strayFiles();
            QCOMPARE(stray.size(), 1);
            QCOMPARE(journalRows(p.fx.folder.file(stray.first())), 4);
        } else {
            QCOMPARE(readAll(p.database()), before);
            QCOMPARE(p.strayFiles(), QStringList());
            QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 4);
        }
    }

    // An older database of this program is restored and brought up to date as a start would: the program
    // works on it at once, its users and journal too.
    void restoreBringsAnOlderDatabaseUpToDate()
    {
        Program p;
        const QString chosen = p.backup();
        alter(chosen, olderVersion());
        addJournalRows(p.db(), {{QDate(2024, 1, 6), "later", 1.0, 0.0, 26, 4}});

        QCOMPARE(appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now); }), QString());

        SqliteFile restored(p.database());
        QVERIFY(restored.tableNames().contains("inpaytag"));
        QVERIFY(restored.columnNames("inpay").contains("amoney1"));
        QCOMPARE(restored.rows("select user_pass, length(pass_hash) > 0 from user1"), (QList<QVariantList>{{"", 1}}));
        TDaM1 &dm = p.fx.dm();
        QVERIFY(dm.QyUser.isActive());
        QCOMPARE(dm.QyUser.fieldByName("user_number").asString(), QString("VOSK"));
        QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 3);
        QCOMPARE(p.strayFiles().size(), 1); // the old database, kept
    }

    // When the restored file cannot be brought up to date, the old one takes its place again: the
    // failure is told with the database as it was, and nothing is left beside it.
    void failedUpgradePutsTheOldDatabaseBack()
    {
        Program p;
        const QString chosen = p.backup();
        alter(chosen, olderVersion() << "create trigger keep before update on user1 begin select raise(abort, 'refused'); end");
        addJournalRows(p.db(), {{QDate(2024, 1, 6), "later", 1.0, 0.0, 26, 4}});
        const QByteArray before = readAll(p.database());

        const QString error = appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now); });

        QVERIFY2(error.contains("refused") && error.contains(QStringLiteral("資料庫維持回復前的內容")), qPrintable(error));
        QCOMPARE(readAll(p.database()), before);
        QCOMPARE(p.strayFiles(), QStringList());
        QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 4);
        QVERIFY(p.fx.dm().QyUser.isActive());
    }

    // A restore that a kill stopped midway is undone by the next start, also for a backup whose
    // preparation fails (a start that went on with it could not begin): the database is the old one
    // again, whole, and the start says so. A write the restored file had half done is not played into
    // the old one.
    void startUndoesARestoreStoppedMidway_data()
    {
        QTest::addColumn<QString>("step"); // where the kill comes
        QTest::addColumn<bool>("halfDone");
        QTest::newRow("before the new file takes the name") << "kept" << false;
        QTest::newRow("before the preparation") << "reconnected" << false;
        QTest::newRow("new file's write half done") << "reconnected" << true;
    }
    void startUndoesARestoreStoppedMidway()
    {
        QFETCH(QString, step);
        QFETCH(bool, halfDone);
        Program p;
        const QString chosen = p.backup();
        alter(chosen, olderVersion() << "create trigger keep before update on user1 begin select raise(abort, 'boom'); end");
        addJournalRows(p.db(), {{QDate(2024, 1, 6), "later", 1.0, 0.0, 26, 4}});
        p.fx.destroy();
        QVERIFY(diesInChild([&] {
            p.fx.create();
            DatabaseBackup::setStepHookForTest([&step](const char *reached) {
                if (step == QLatin1String(reached))
                    killHere();
            });
            DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now);
        }));
        if (halfDone)
            QVERIFY(leaveHalfDoneWrite(p.database()));

        TDaM1 &dm = p.fx.create();

        QCOMPARE(dm.InterruptedRestore(), QStringLiteral("上次的備份回復沒有完成，資料庫維持回復前的內容。"));
        QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 4);
        QVERIFY(SqliteFile(p.database()).isIntact());
        QCOMPARE(p.strayFiles(), QStringList());
        p.fx.destroy();
        QCOMPARE(p.fx.create().InterruptedRestore(), QString()); // told once
    }

    // When the old file cannot take the database's name back (the restored file turned immutable under
    // the preparation, which leaves its write half done), the restored file keeps its journal and the
    // old one waits under its own name: no second restore starts over it, and the next start that can
    // puts it back.
    void putBackThatCannotRenameKeepsTheJournal()
    {
        Program p;
        const QString chosen = p.backup();
        alter(chosen, olderVersion());
        addJournalRows(p.db(), {{QDate(2024, 1, 6), "later", 1.0, 0.0, 26, 4}});
        std::unique_ptr<UnwritableFile> unwritable;
        DatabaseBackup::setStepHookForTest([&](const char *step) {
            if (QByteArray(step) == "reconnected")
                unwritable = std::make_unique<UnwritableFile>(p.database());
        });
        const auto noHook = qScopeGuard([] { DatabaseBackup::setStepHookForTest({}); });

        const QString error = appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now); });

        QVERIFY(unwritable);
        if (unwritable->how() != QLatin1String("immutable"))
            QSKIP("the file cannot be made immutable here");
        const QString kept = p.fx.folder.file("db1_before_restore_20240115_103000.restoring");
        QVERIFY(QFileInfo(p.database() + "-journal").size() > 0);
        QVERIFY2(error.contains(kept), qPrintable(error));
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now.addSecs(60)); })
                    .contains(kept));

        unwritable.reset();
        p.fx.destroy();
        TDaM1 &dm = p.fx.create();
        QVERIFY(!dm.InterruptedRestore().isEmpty());
        QCOMPARE(p.db().scalar("select count(*) from inpay").toInt(), 4);
        QVERIFY(SqliteFile(p.database()).isIntact());
        QCOMPARE(p.strayFiles(), QStringList());
    }

    // A database file that cannot be replaced (immutable) refuses the restore as often as it is tried,
    // and leaves no copy of itself behind.
    void restoreThatCannotReplaceLeavesNothing()
    {
        Program p;
        const QString chosen = p.backup();
        UnwritableFile unwritable(p.database());
        if (unwritable.how() != QLatin1String("immutable"))
            QSKIP("the file cannot be made immutable here");
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString error = appErrorOf([&] { DatabaseBackup::restore(p.fx.dm(), chosen, p.database(), Now); });
            QVERIFY2(error.contains(p.database()), qPrintable(error));
            QCOMPARE(p.strayFiles(), QStringList());
        }
    }

    // The file backup and restore work on is the one the connection uses; a data source that names
    // another folder's database is refused for both, and the start keeps the reason to tell.
    void onlyTheOpenDatabaseIsBackedUp()
    {
        DataModuleFixture fx;
        fx.create();
        const QString own = fx.folder.file("db1.mdb");
        QCOMPARE(QFileInfo(DatabaseBackup::liveDatabaseFile(fx.dm())).canonicalFilePath(), QFileInfo(own).canonicalFilePath());
        QCOMPARE(fx.dm().BackupRefusal(), QString());
        fx.destroy();
        QTemporaryDir other;
        const QString theirs = QDir(other.path()).filePath("db1.mdb");
        SqliteFile(own).copyTo(theirs);
        fx.odbc.addDataSource(fx.dsn, theirs);

        TDaM1 &dm = fx.create();

        const QString refusal = dm.BackupRefusal();
        QVERIFY2(refusal.contains(theirs) && refusal.contains(fx.folder.path()), qPrintable(refusal));
        QCOMPARE(appErrorOf([&] { DatabaseBackup::liveDatabaseFile(dm); }), refusal);
    }

    // The restore waits for an open transaction, and for a row being typed: also one that waits as typed
    // after its save failed, with no transaction open.
    void restoreWaitsForAnOpenEdit_data()
    {
        QTest::addColumn<bool>("typedRow");
        QTest::newRow("row typed, transaction open") << false;
        QTest::newRow("row typed after a failed save") << true;
    }
    void restoreWaitsForAnOpenEdit()
    {
        QFETCH(bool, typedRow);
        Program p;
        TDaM1 &dm = p.fx.dm();
        const QString chosen = p.backup();
        Dataset &subjects = dm.QySubjId;
        if (typedRow) {
            p.db().execute("create trigger refuse before insert on subjid begin select raise(rollback, 'disk full'); end");
            subjects.open();
            subjects.append();
            subjects.fieldByName("subjno").setValue("S9");
            QVERIFY(appErrorOf([&] { dm.SaveCodedRow(subjects, "subjno", true); }).contains("disk full"));
            QVERIFY(!p.db().inTransaction());
        } else {
            subjects.open();
            subjects.append();
            QVERIFY(p.db().inTransaction());
        }
        const QByteArray before = readAll(p.database());
        QCOMPARE(appErrorOf([&] { DatabaseBackup::restore(dm, chosen, p.database(), Now); }),
                 QStringLiteral("資料正在編輯中，請先儲存或取消後再回復"));
        QCOMPARE(readAll(p.database()), before);
        if (typedRow) {
            QCOMPARE(subjects.state(), Dataset::State::Insert);
            QCOMPARE(subjects.fieldByName("subjno").asString(), QString("S9"));
            QVERIFY(dm.edit.ownedBy(subjects));
        } else {
            subjects.cancel();
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_DatabaseBackup.moc"
