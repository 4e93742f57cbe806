#include "core/Schema.h"
#include "platform/PasswordHash.h"
#include "support/OdbcDatabase.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT

    static void prepare(QSqlDatabase &db)
    {
        Schema::CreateMissingTables(db);
        Schema::UpgradeSchema(db);
    }
    static QStringList columns(OdbcDatabase &t, const QString &table)
    {
        QSqlQuery q(t.db());
        q.exec("select * from " + table + " where 1=2");
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        return names;
    }
    static QString dump(OdbcDatabase &t)
    {
        QStringList all = t.rows("select type, name, tbl_name, sql from sqlite_master order by name");
        for (const auto &table : Schema::tableNames())
            all << t.rows("select * from " + table + " order by rowid");
        return all.join('\n');
    }
    // A journal as an older version left it: no amoney1, balances and keys out of order.
    static void oldJournal(OdbcDatabase &t)
    {
        Schema::CreateMissingTables(t.db());
        t.exec("insert into inpaytot values (999, 1)");
        t.exec("insert into inpaytot values (100, 5)"); // the highest key is the opening balance
        const QVariantList rows[] = {
            {QDate(2024, 3, 2), "2024030200001", 0.0, 30.0, 9.0},
            {QDate(2024, 3, 1), "2024030100002", 50.0, QVariant(), 3.0},
            {QDate(2024, 3, 1), "2024030100001", 10.0, 0.0, 7.0},
            {QDate(2024, 3, 2), "2024030200001", 5.5, 0.0, 1.0}, // shares its voucher number
            {QDate(2024, 3, 1), QVariant(), QVariant(), 2.0, 4.0},  // no voucher number
        };
        for (const auto &r : rows)
            t.exec("insert into inpay (sdate, mno, imoney, omoney, indexs, amoney) values (?, ?, ?, ?, ?, -1)", r);
    }

private slots:
    void newDatabaseGetsEverything()
    {
        OdbcDatabase t;
        prepare(t.db());
        QStringList tables = t.rows("select name from sqlite_master where type = 'table' order by rowid");
        QCOMPARE(tables, QStringList({"user1", "empl", "subjid", "inpay", "inpaytot", "commonset", "setsys", "inpaytag"}));
        QCOMPARE(columns(t, "inpay"), QStringList({"sdate", "mno", "subjno", "remark", "imoney", "omoney", "amoney",
                                                    "busno", "note1", "stab", "indexs", "amoney1"}));
        QCOMPARE(columns(t, "empl").size(), 21);
        QCOMPARE(columns(t, "user1"), QStringList({"user_number", "user_name", "user_pass", "busno", "busnm", "indexs",
                                                    "pass_hash"}));
        QCOMPARE(t.rows("select name from sqlite_master where type = 'index' order by name"),
                 QStringList({"indexind", "mnoind"}));

        const QString before = dump(t);
        prepare(t.db()); // a restart changes nothing
        QCOMPARE(dump(t), before);
    }

    void tablesInOtherCaseArePresent()
    {
        OdbcDatabase t;
        t.exec("CREATE TABLE USER1 (user_number CHAR(8), user_name CHAR(10), user_pass CHAR(8), busno CHAR(8), busnm CHAR(10), indexs float)");
        t.exec("CREATE TABLE InPay (sdate date, mno CHAR(12), subjno CHAR(6), remark CHAR(254), imoney float, omoney float, "
               "amoney float, busno CHAR(8), note1 CHAR(254), stab CHAR(254), indexs float)");
        t.exec("CREATE INDEX MNOIND ON InPay (mno)");
        prepare(t.db());
        QCOMPARE(t.rows("select count(*) from sqlite_master where type = 'table'"), QStringList({"8"}));
        QCOMPARE(t.rows("select name from sqlite_master where type = 'index' order by name"),
                 QStringList({"MNOIND", "indexind"}));
    }

    void oldJournalIsRebuiltOnce()
    {
        OdbcDatabase t;
        oldJournal(t);
        Schema::UpgradeSchema(t.db());
        // Date, then voucher number (none first), then old key; each row keeps its own balance.
        QCOMPARE(t.rows("select indexs, mno, amoney from inpay order by indexs"),
                 QStringList({"1|NULL|98", "2|2024030100001|108", "3|2024030100002|158",
                              "4|2024030200001|163.5", "5|2024030200001|133.5"}));
        t.exec("update inpay set amoney = 0");
        Schema::UpgradeSchema(t.db()); // amoney1 exists now: no second rebuild
        QCOMPARE(t.rows("select distinct amoney from inpay"), QStringList({"0"}));
    }

    void failedRebuildKeepsNothing()
    {
        OdbcDatabase t;
        oldJournal(t);
        t.exec("CREATE TRIGGER refuse BEFORE UPDATE OF amoney ON inpay BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(std::exception, Schema::UpgradeSchema(t.db()));
        QVERIFY(!columns(t, "inpay").contains("amoney1")); // the next start tries again
        t.exec("DROP TRIGGER refuse");
        Schema::UpgradeSchema(t.db());
        QCOMPARE(t.rows("select amoney from inpay where indexs = 5"), QStringList({"133.5"}));
    }

    void clearPasswordsAreHashed()
    {
        OdbcDatabase t;
        Schema::CreateMissingTables(t.db());
        t.exec("insert into user1 (user_number, user_pass, indexs) values ('A', 'Secret', 1)");
        t.exec("insert into user1 (user_number, user_pass, indexs) values ('B', '', 2)");
        Schema::UpgradeSchema(t.db());
        QCOMPARE(t.rows("select user_number, user_pass from user1 order by indexs"), QStringList({"A|", "B|"}));
        const QString hash = t.value("select pass_hash from user1 where user_number = 'A'").toString();
        QVERIFY(!hash.contains("Secret"));
        QVERIFY(verifyPassword("Secret", hash));
        QVERIFY(!verifyPassword("secret", hash));
        QVERIFY(t.value("select pass_hash from user1 where user_number = 'B'").isNull());
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
