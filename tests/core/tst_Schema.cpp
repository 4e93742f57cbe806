/*
 * Checks that Schema::CreateMissingTables followed by Schema::UpgradeSchema, run together as
 * prepare, bring a SQLite database to the current layout. Tables and indexes are found without
 * regard to case. The journal table inpay is rebuilt once with running balances in amoney, and the
 * amoney1 column marks that the rebuild happened. Plain passwords in user1 move into pass_hash. A
 * failing rebuild throws and leaves amoney1 absent, so the next start repeats it.
 */
#include "core/Schema.h"
#include "platform/PasswordHash.h"
#include "support/DatabaseFixture.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT

    static void prepare(Database &db)
    {
        Schema::CreateMissingTables(db);
        Schema::UpgradeSchema(db);
    }
    static QStringList columns(DatabaseFixture &t, const QString &table)
    {
        // The where clause matches no row, so only the column names come back, in table order.
        return t.db.columnNames("select * from " + table + " where 1=2");
    }
    static QString dump(DatabaseFixture &t)
    {
        // The dump joins sqlite_master with every table's rows in rowid order, so a repeated
        // prepare that changes layout or data shows up as a difference.
        QStringList all = queryRows(t.db, "select type, name, tbl_name, sql from sqlite_master order by name");
        for (const auto &table : Schema::tableNames())
            all << queryRows(t.db, "select * from " + table + " order by rowid");
        return all.join('\n');
    }
    // A journal as an older version left it: no amoney1, balances and keys out of order.
    static void oldJournal(DatabaseFixture &t)
    {
        Schema::CreateMissingTables(t.db);
        t.db.execute("insert into inpaytot values (999, 1)");
        t.db.execute("insert into inpaytot values (100, 5)"); // the highest key is the opening balance
        const QVariantList rows[] = {
            {QDate(2024, 3, 2), "2024030200001", 0.0, 30.0, 9.0},
            {QDate(2024, 3, 1), "2024030100002", 50.0, QVariant(), 3.0},
            {QDate(2024, 3, 1), "2024030100001", 10.0, 0.0, 7.0},
            {QDate(2024, 3, 2), "2024030200001", 5.5, 0.0, 1.0}, // shares its voucher number
            {QDate(2024, 3, 1), QVariant(), QVariant(), 2.0, 4.0},  // no voucher number
        };
        // Every row is inserted with amoney -1 and out of order, so correct balances can only come
        // from the rebuild.
        for (const auto &r : rows)
            t.db.execute("insert into inpay (sdate, mno, imoney, omoney, indexs, amoney) values (:d, :m, :i, :o, :x, -1)",
                         {{"d", r[0]}, {"m", r[1]}, {"i", r[2]}, {"o", r[3]}, {"x", r[4]}});
    }

private slots:
    void newDatabaseGetsEverything()
    {
        DatabaseFixture t;
        prepare(t.db);
        QStringList tables = queryRows(t.db, "select name from sqlite_master where type = 'table' order by rowid");
        QCOMPARE(tables, QStringList({"user1", "empl", "subjid", "inpay", "inpaytot", "commonset", "setsys", "inpaytag"}));
        QCOMPARE(columns(t, "inpay"), QStringList({"sdate", "mno", "subjno", "remark", "imoney", "omoney", "amoney",
                                                    "busno", "note1", "stab", "indexs", "amoney1"}));
        // empl is only counted, not checked column by column.
        QCOMPARE(columns(t, "empl").size(), 21);
        QCOMPARE(columns(t, "user1"), QStringList({"user_number", "user_name", "user_pass", "busno", "busnm", "indexs",
                                                    "pass_hash"}));
        QCOMPARE(queryRows(t.db, "select name from sqlite_master where type = 'index' order by name"),
                 QStringList({"balanceind", "indexind", "mnoind"}));

        const QString before = dump(t);
        prepare(t.db); // a restart changes nothing
        QCOMPARE(dump(t), before);
    }

    // Tables and an index created in other case count as present, so only the two missing indexes
    // are added and MNOIND keeps its own name. The table count stays at eight, with no second
    // user1 or inpay.
    void tablesInOtherCaseArePresent()
    {
        DatabaseFixture t;
        t.db.execute("CREATE TABLE USER1 (user_number CHAR(8), user_name CHAR(10), user_pass CHAR(8), busno CHAR(8), busnm CHAR(10), indexs float)");
        t.db.execute("CREATE TABLE InPay (sdate date, mno CHAR(12), subjno CHAR(6), remark CHAR(254), imoney float, omoney float, "
               "amoney float, busno CHAR(8), note1 CHAR(254), stab CHAR(254), indexs float)");
        t.db.execute("CREATE INDEX MNOIND ON InPay (mno)");
        prepare(t.db);
        QCOMPARE(queryRows(t.db, "select count(*) from sqlite_master where type = 'table'"), QStringList({"8"}));
        QCOMPARE(queryRows(t.db, "select name from sqlite_master where type = 'index' order by name"),
                 QStringList({"MNOIND", "balanceind", "indexind"}));
    }

    void oldJournalIsRebuiltOnce()
    {
        DatabaseFixture t;
        oldJournal(t);
        // The opening balance is the 100 stored with key 5. The balance then runs 100-2=98,
        // +10=108, and +50=158 with the NULL outgoing read as zero. The two rows sharing
        // 2024030200001 go by old key: +5.5 gives 163.5, then -30 gives 133.5.
        Schema::UpgradeSchema(t.db);
        // Date, then voucher number (none first), then old key; each row keeps its own balance.
        QCOMPARE(queryRows(t.db, "select indexs, mno, amoney from inpay order by indexs"),
                 QStringList({"1|NULL|98", "2|2024030100001|108", "3|2024030100002|158",
                              "4|2024030200001|163.5", "5|2024030200001|133.5"}));
        // Zeroing amoney shows whether a second upgrade would recompute it.
        t.db.execute("update inpay set amoney = 0");
        Schema::UpgradeSchema(t.db); // amoney1 exists now: no second rebuild
        QCOMPARE(queryRows(t.db, "select distinct amoney from inpay"), QStringList({"0"}));
    }

    // The rebuild adds the amounts as they are stored, none rounded first, exactly at any size the
    // bound admits.
    void rebuildAddsAmountsAsStored()
    {
        DatabaseFixture t;
        Schema::CreateMissingTables(t.db);
        const double incomes[] = {0.004, 0.004, 0.004, 35493.544, 999999900000.0};
        for (int i = 0; i < 5; ++i)
            t.db.execute("insert into inpay (sdate, mno, imoney, omoney, indexs) values (:d, :m, :i, 0, 0)",
                         {{"d", QDate(2024, 3, i + 1)}, {"m", QString::number(i)}, {"i", incomes[i]}});
        Schema::UpgradeSchema(t.db);
        QSqlQuery q = t.db.query("select amoney from inpay order by indexs");
        // With no inpaytot row the balance starts at zero. Each total is compared with ==, so it
        // must equal the double nearest the decimal sum: three 0.004 incomes give 0.012, and the
        // large income after 35493.544 gives 999999935493.556.
        for (double want : {0.004, 0.008, 0.012, 35493.556, 999999935493.556}) {
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toDouble() == want, qPrintable(QString::number(q.value(0).toDouble(), 'f', 4)));
        }
    }

    void failedRebuildKeepsNothing()
    {
        DatabaseFixture t;
        oldJournal(t);
        // The trigger makes every update of amoney fail, so the rebuild must throw.
        t.db.execute("CREATE TRIGGER refuse BEFORE UPDATE OF amoney ON inpay BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(std::exception, Schema::UpgradeSchema(t.db));
        QVERIFY(!columns(t, "inpay").contains("amoney1")); // the next start tries again
        t.db.execute("DROP TRIGGER refuse");
        Schema::UpgradeSchema(t.db);
        // Once the trigger is gone, the retried rebuild ends on the same last balance as an
        // untouched run, 133.5.
        QCOMPARE(queryRows(t.db, "select amoney from inpay where indexs = 5"), QStringList({"133.5"}));
    }

    // The upgrade blanks user_pass and leaves in pass_hash a value that does not contain the old
    // password and that verifyPassword accepts only with the exact case. An empty password leaves
    // pass_hash NULL.
    void clearPasswordsAreHashed()
    {
        DatabaseFixture t;
        Schema::CreateMissingTables(t.db);
        t.db.execute("insert into user1 (user_number, user_pass, indexs) values ('A', 'Secret', 1)");
        t.db.execute("insert into user1 (user_number, user_pass, indexs) values ('B', '', 2)");
        Schema::UpgradeSchema(t.db);
        QCOMPARE(queryRows(t.db, "select user_number, user_pass from user1 order by indexs"), QStringList({"A|", "B|"}));
        const QString hash = t.db.scalar("select pass_hash from user1 where user_number = 'A'").toString();
        QVERIFY(!hash.contains("Secret"));
        QVERIFY(verifyPassword("Secret", hash));
        QVERIFY(!verifyPassword("secret", hash));
        QVERIFY(t.db.scalar("select pass_hash from user1 where user_number = 'B'").isNull());
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
