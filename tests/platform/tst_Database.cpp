#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "support/DatabaseFixture.h"
#include "support/UnwritableFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <linux/magic.h>
#include <sys/vfs.h>

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void catalogue()
    {
        DatabaseFixture fx;
        fx.run({QStringLiteral("create table Alpha(a integer primary key autoincrement, b char(4))"),
                QStringLiteral("create table beta(x float)"),
                QStringLiteral("create index bx on beta(x)"),
                QStringLiteral("insert into Alpha(b) values ('q')")});
        QStringList tables = fx.db.tableNames();
        tables.sort(Qt::CaseInsensitive);
        QCOMPARE(tables, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")})); // no sqlite_sequence
        QCOMPARE(fx.db.indexNames(QStringLiteral("BETA")), QStringList{QStringLiteral("bx")});
        QVERIFY(fx.db.indexNames(QStringLiteral("alpha")).isEmpty());
        QCOMPARE(fx.db.columnNames(QStringLiteral("select b, a as n from alpha where a > :v"), {{QStringLiteral("v"), 0}}),
                 (QStringList{QStringLiteral("b"), QStringLiteral("n")}));
    }

    void boundValuesKeepTheirType()
    {
        DatabaseFixture fx;
        fx.run({QStringLiteral("create table t(d date, f float, s char(10), n integer)")});
        QCOMPARE(fx.db.execute(QStringLiteral("insert into t values (:d, :f, :s, :n)"),
                               {{QStringLiteral("d"), QDate(2023, 12, 31)}, {QStringLiteral(":f"), 0.1},
                                {QStringLiteral("s"), QStringLiteral("ÿ中文")}, {QStringLiteral("n"), QVariant()}}),
                 1);
        QCOMPARE(fx.db.scalar(QStringLiteral("select d from t")).toDate(), QDate(2023, 12, 31));
        QCOMPARE(fx.db.scalar(QStringLiteral("select typeof(f) || typeof(n) from t")).toString(), QStringLiteral("realnull"));
        QCOMPARE(fx.db.scalar(QStringLiteral("select count(*) from t where s = :s"), {{QStringLiteral("s"), QStringLiteral("ÿ中文")}}).toInt(), 1);
        QVERIFY(!fx.db.scalar(QStringLiteral("select d from t where 0")).isValid());
        QVERIFY_THROWS_EXCEPTION(AppError, fx.db.execute(QStringLiteral("insert into nosuch values (1)")));
    }

    void connectAndReconnect()
    {
        DatabaseFixture fx;
        fx.db.setIsolation(Database::Isolation::ReadUncommitted); // a driver that refuses it is not an error
        fx.run({QStringLiteral("create table t(x)")});
        fx.db.beginTransaction();
        fx.run({QStringLiteral("insert into t values (1)")});
        fx.db.reconnect(); // an open transaction is rolled back, not left half-done
        QVERIFY(fx.db.isOpen());
        QVERIFY(!fx.db.inTransaction());
        QCOMPARE(fx.db.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        fx.db.close();
        QVERIFY_THROWS_EXCEPTION(AppError, fx.db.scalar(QStringLiteral("select 1")));
    }

    // The engine may end a transaction by itself (a full disk, a trigger's RAISE(ROLLBACK)); a refusal
    // by RAISE(ABORT) undoes only its own statement. Either way the program's transaction ends only
    // when the program ends it, stores all or nothing of it, and the next one is a transaction again.
    void aFailedStatementNeverSplitsTheTransaction_data()
    {
        QTest::addColumn<QString>("raise");
        QTest::addColumn<QStringList>("keptByCommit");
        QTest::newRow("engine ends the transaction") << "ROLLBACK" << QStringList();
        QTest::newRow("engine undoes the statement") << "ABORT" << QStringList({"1", "3"});
    }
    void aFailedStatementNeverSplitsTheTransaction()
    {
        QFETCH(QString, raise);
        QFETCH(QStringList, keptByCommit);
        DatabaseFixture fx;
        fx.run({QStringLiteral("create table t(x)"),
                QStringLiteral("create trigger refuse before insert on t when new.x = 2 "
                               "begin select raise(%1, 'refused by test'); end").arg(raise)});
        Database reader; // sees what is stored, never what a transaction holds
        reader.open(QStringLiteral("testdb"));
        const auto stored = [&reader] { return queryRows(reader, QStringLiteral("select x from t order by x")); };
        const auto insert = [&fx](int x) { fx.db.execute(QStringLiteral("insert into t values (:x)"), {{QStringLiteral("x"), x}}); };

        // Commit after the failure: all of the transaction, or nothing of it and the failure thrown.
        fx.db.beginTransaction();
        insert(1);
        QVERIFY_THROWS_EXCEPTION(AppError, insert(2));
        QVERIFY(fx.db.inTransaction());
        insert(3);
        QCOMPARE(stored(), QStringList());
        if (keptByCommit.isEmpty()) {
            try {
                fx.db.commit();
                QFAIL("a transaction the engine ended was reported committed");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("refused by test")), qPrintable(e.message()));
            }
        } else {
            fx.db.commit();
        }
        QVERIFY(!fx.db.inTransaction());
        QCOMPARE(stored(), keptByCommit);

        // Rollback after the failure ends it quietly, and the next transactions commit and roll back.
        fx.run({QStringLiteral("delete from t")});
        fx.db.beginTransaction();
        insert(1);
        QVERIFY_THROWS_EXCEPTION(AppError, insert(2));
        fx.db.rollback();
        fx.db.beginTransaction();
        insert(4);
        QCOMPARE(stored(), QStringList());
        fx.db.commit();
        fx.db.beginTransaction();
        insert(5);
        fx.db.rollback();
        insert(6); // outside a transaction: stored at once
        QCOMPARE(stored(), QStringList({"4", "6"}));
    }

    // A commit that meets an I/O error leaves the engine holding the file in an error state, with the
    // journal of the half-written commit beside it. No statement runs on the connection until it reads
    // the file again; then the file holds what it held before the transaction, and work goes on.
    void aFailedWriteOfTheFileStopsTheConnectionUntilItReadsAgain()
    {
        DatabaseFixture fx;
        fx.run({QStringLiteral("create table t(x)"), QStringLiteral("insert into t values (1)")});
        QSignalSpy recovered(&fx.db, &Database::recovered);
        auto unwritable = std::make_unique<UnwritableFile>(fx.file());
        fx.db.beginTransaction();
        fx.db.execute(QStringLiteral("insert into t values (2)"));
        fx.db.execute(QStringLiteral("update t set x = x + 10"));
        QVERIFY_THROWS_EXCEPTION(AppError, fx.db.commit());
        QVERIFY(fx.db.inTransaction());
        QVERIFY_THROWS_EXCEPTION(AppError, fx.db.execute(QStringLiteral("insert into t values (3)")));
        fx.db.rollback();
        QVERIFY(QFile::exists(fx.file() + QStringLiteral("-journal")));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                fx.db.scalar(QStringLiteral("select count(*) from t"));
                QFAIL("a statement ran on the unfit connection");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(QString::fromUtf8("資料庫無法讀寫")), qPrintable(e.message()));
            }
        }
        QVERIFY_THROWS_EXCEPTION(AppError, fx.db.beginTransaction());
        QVERIFY(!fx.db.inTransaction());
        QCOMPARE(recovered.count(), 0);

        unwritable.reset();
        QCOMPARE(queryRows(fx.db, QStringLiteral("select x from t")), QStringList({"1"}));
        QCOMPARE(recovered.count(), 1);
        QVERIFY(!QFile::exists(fx.file() + QStringLiteral("-journal")));
        fx.db.beginTransaction();
        fx.db.execute(QStringLiteral("insert into t values (4)"));
        fx.db.commit();
        Database reader;
        reader.open(QStringLiteral("testdb"));
        QCOMPARE(queryRows(reader, QStringLiteral("select x from t order by x")), QStringList({"1", "4"}));
    }

    // A connection made while the file takes no writes may only read it, for as long as it lives. It
    // says so, and the next transaction after a refused write starts on a new connection, which writes
    // once the file allows it. The question itself changes nothing.
    // Wherever the file lies, the test's unwritable file refuses the writes of a connection opened
    // before it: on tmpfs, where the immutable flag lets such writes through, too.
    void anUnwritableFileRefusesAnOpenConnectionOnTmpfs()
    {
        struct statfs fs {};
        if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC)
            QSKIP("no tmpfs at /dev/shm");
        QTemporaryDir dir(QStringLiteral("/dev/shm/cash-test-XXXXXX"));
        QVERIFY(dir.isValid());
        OdbcFixture odbc;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        odbc.addDataSource(QStringLiteral("shm"), file);
        Database db;
        db.open(QStringLiteral("shm"));
        db.execute(QStringLiteral("create table t(x)"));
        {
            UnwritableFile unwritable(file);
            QVERIFY_THROWS_EXCEPTION(AppError, db.execute(QStringLiteral("insert into t values (1)")));
        }
        db.close();
        db.open(QStringLiteral("shm"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
    }

    void aConnectionThatMayOnlyReadConnectsAgainForItsNextTransaction()
    {
        DatabaseFixture fx;
        fx.run({QStringLiteral("create table t(x)")});
        QVERIFY(!fx.db.refusesWrites());
        QCOMPARE(fx.db.tableNames(), QStringList({"t"}));
        auto unwritable = std::make_unique<UnwritableFile>(fx.file());
        Database late;
        late.open(QStringLiteral("testdb"));
        QVERIFY(late.refusesWrites());
        QCOMPARE(queryRows(late, QStringLiteral("select count(*) from t")), QStringList({"0"})); // it still reads
        const auto insert = [&late] {
            late.beginTransaction();
            try {
                late.execute(QStringLiteral("insert into t values (1)"));
                late.commit();
            } catch (...) {
                quietly([&late] { late.rollback(); });
                throw;
            }
        };
        try {
            insert();
            QFAIL("a read-only connection wrote");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("readonly"), qPrintable(e.message()));
        }
        unwritable.reset();
        insert();
        QCOMPARE(queryRows(fx.db, QStringLiteral("select x from t")), QStringList({"1"}));
        QVERIFY(!late.refusesWrites());
    }

    void refusesUnknownOrForgedDataSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "nosuch";
        QTest::newRow("extra attributes") << "testdb;Database=/tmp/other.db";
        QTest::newRow("braces") << "{testdb}";
        QTest::newRow("empty") << "";
    }
    void refusesUnknownOrForgedDataSources()
    {
        QFETCH(QString, name);
        DatabaseFixture fx;
        Database other;
        QVERIFY_THROWS_EXCEPTION(AppError, other.open(name));
        QVERIFY(!other.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_Database.moc"
