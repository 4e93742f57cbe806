#include "journal/PeriodPurge.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"

#include <QTest>

namespace {

const SqlParams March{{QStringLiteral("from"), QDate(2024, 3, 1)}, {QStringLiteral("to"), QDate(2024, 3, 31)}};
const QString Carried = QString::fromUtf8("轉自上期金額");

struct Journal {
    Journal()
    {
        f.create();
        dm().QyInPay.open();
    }
    TDaM1 &dm() { return f.dm(); }
    Database &db() { return dm().DB1; }
    QStringList rows(const QString &where = {})
    {
        return queryRows(db(),
                         QStringLiteral("select sdate, mno, subjno, remark, imoney, omoney, amoney, indexs, busno "
                                        "from inpay %1 order by sdate, indexs")
                             .arg(where),
                         where.isEmpty() ? SqlParams() : March);
    }
    // A row each before and after March, March's rows with the given amounts on the 1st, 15th and
    // 31st, the last two on one row (a NULL beside an amount); a second row on the 31st, so that the
    // day's numbers are in use before the purge.
    void addMarch(QVariant in1, QVariant out15, QVariant in31 = 0.0, QVariant out31 = 0.0)
    {
        addJournalRows(db(), {{QDate(2024, 2, 29), "202402290001", 7.0, 0.0, 7, 1},
                              {QDate(2024, 3, 1), "202403010001", in1, 0.0, 0, 2},
                              {QDate(2024, 3, 15), "202403150001", 0.0, out15, 0, 3},
                              {QDate(2024, 3, 31), "202403310001", in31, out31, 0, 4},
                              {QDate(2024, 3, 31), "202403310002", 0.0, 0.0, 0, 5},
                              {QDate(2024, 4, 1), "202404010001", 0.0, 2.0, 5, 6}});
        dm().QyInPay.reopen();
    }
    bool transactionOpen() { return db().inTransaction(); }

    DataModuleFixture f;
};

const QString OutsideMarch = QStringLiteral("where sdate < :from or sdate > :to");

} // namespace

class TestPeriodPurge : public QObject {
    Q_OBJECT
private slots:
    // The period's rows go; a net other than zero comes back as one row on the last day, with the
    // first number of that day, key 0 and no balance; the rows outside the period stay as they were.
    void purgeCarriesTheNetForward_data()
    {
        QTest::addColumn<int>("dateValue");
        QTest::addColumn<double>("in1");
        QTest::addColumn<double>("out15");
        QTest::addColumn<QString>("carried"); // the row written, or empty for none
        QTest::newRow("income exceeds") << 1 << 800.0 << 300.0 << "2024-03-31|202403310001||" + Carried + "|500|0|NULL|0|";
        QTest::newRow("expense exceeds") << 1 << 300.0 << 800.0 << "2024-03-31|202403310001||" + Carried + "|0|500|NULL|0|";
        QTest::newRow("era year") << 0 << 800.0 << 300.0 << "2024-03-31|1130331" "0001||" + Carried + "|500|0|NULL|0|";
        QTest::newRow("nets to zero") << 1 << 300.0 << 300.0 << QString();
    }
    void purgeCarriesTheNetForward()
    {
        QFETCH(int, dateValue);
        QFETCH(double, in1);
        QFETCH(double, out15);
        QFETCH(QString, carried);
        Journal j;
        j.addMarch(in1, out15, 40.0, 40.0);
        const QStringList outside = j.rows(OutsideMarch);
        const PeriodPurge::Result r = PeriodPurge::purge(j.dm(), QDate(2024, 3, 1), QDate(2024, 3, 31), 2, dateValue);
        QCOMPARE(r.deleted, qint64(4));
        QCOMPARE(r.carried, !carried.isEmpty());
        QCOMPARE(j.rows(OutsideMarch), outside);
        QStringList expected = outside;
        if (!carried.isEmpty())
            expected.insert(1, carried);
        QCOMPARE(j.rows(), expected);
        QCOMPARE(qsizetype(j.dm().QyInPay.recordCount()), expected.size());
        QVERIFY(!j.transactionOpen());
    }

    // A period without rows changes nothing; the day's number is still the first.
    void emptyPeriodChangesNothing()
    {
        Journal j;
        j.addMarch(1.0, 2.0);
        const QStringList before = j.rows();
        const auto r = PeriodPurge::purge(j.dm(), QDate(2024, 5, 1), QDate(2024, 5, 31), 2, 0);
        QCOMPARE(r.deleted, qint64(0));
        QVERIFY(!r.carried);
        QCOMPARE(r.mno, QString("1130531" "0001"));
        QCOMPARE(j.rows(), before);
    }

    // The net follows the balance rule: every amount rounded to the decimals first, NULL as 0, and
    // summed in whole units, so 0.1 + 0.2 carries exactly 0.3.
    void netIsRoundedAsTheBalance_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("in1");
        QTest::addColumn<QVariant>("out15");
        QTest::addColumn<QVariant>("in31");
        QTest::addColumn<double>("imoney");
        QTest::addColumn<double>("omoney");
        QTest::newRow("tenths") << 2 << QVariant(0.1) << QVariant() << QVariant(0.2) << 0.3 << 0.0;
        QTest::newRow("nulls and a fraction below a cent")
            << 2 << QVariant() << QVariant(0.304) << QVariant(0.004) << 0.0 << 0.3;
        QTest::newRow("whole units") << 0 << QVariant(10.4) << QVariant(0.6) << QVariant(0.2) << 9.0 << 0.0;
        QTest::newRow("half a cent away from zero") << 2 << QVariant(1.005) << QVariant() << QVariant() << 1.01 << 0.0;
        QTest::newRow("rounds to nothing") << 2 << QVariant(0.004) << QVariant(0.003) << QVariant() << 0.0 << 0.0;
        QTest::newRow("the bound's largest income") << 3 << QVariant(999999900000.0) << QVariant() << QVariant(35493.556)
                                                    << 999999935493.556 << 0.0;
        QTest::newRow("thirteen digits and three places") << 3 << QVariant(600000000000.123) << QVariant()
                                                          << QVariant(35493.556) << 600000035493.679 << 0.0;
        QTest::newRow("the bound's largest expense") << 3 << QVariant() << QVariant(999999999999.999) << QVariant()
                                                     << 0.0 << 999999999999.999;
    }
    void netIsRoundedAsTheBalance()
    {
        QFETCH(int, decimals);
        QFETCH(QVariant, in1);
        QFETCH(QVariant, out15);
        QFETCH(QVariant, in31);
        QFETCH(double, imoney);
        QFETCH(double, omoney);
        Journal j;
        j.addMarch(in1, out15, in31, QVariant());
        const auto r = PeriodPurge::purge(j.dm(), QDate(2024, 3, 1), QDate(2024, 3, 31), decimals, 1);
        QCOMPARE(r.carried, imoney != 0 || omoney != 0);
        QCOMPARE(r.imoney, imoney);
        QCOMPARE(r.omoney, omoney);
        const QVariant stored = j.db().scalar("select imoney - omoney from inpay where sdate = :to", {{"to", QDate(2024, 3, 31)}});
        if (r.carried)
            QCOMPARE(stored.toDouble(), imoney - omoney); // exact: no binary drift
        else
            QVERIFY(stored.isNull());
    }

    // Missing dates, a first date after the last, an unfinished edit and a net that no amount of the
    // journal may hold are refused before anything is touched.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("editing"); // a subject typed, "transaction": with its transaction, "row": none open
        QTest::addColumn<double>("income");   // on the 1st and the 31st of March
        QTest::newRow("no first date") << QDate() << QDate(2024, 3, 31) << "" << 800.0;
        QTest::newRow("no last date") << QDate(2024, 3, 1) << QDate() << "" << 800.0;
        QTest::newRow("first after last") << QDate(2024, 3, 31) << QDate(2024, 3, 1) << "" << 800.0;
        QTest::newRow("an edit open") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "transaction" << 800.0;
        QTest::newRow("a row being typed") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "row" << 800.0;
        QTest::newRow("a net of 10^12") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "" << 500000000150.0;
    }
    void refusalsChangeNothing()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, editing);
        QFETCH(double, income);
        Journal j;
        j.addMarch(income, 300.0, income);
        const QStringList before = j.rows();
        if (!editing.isEmpty()) {
            j.dm().QySubjId.open();
            j.dm().QySubjId.append();
        }
        if (editing == "row")
            j.dm().RollbackTrans(); // as a failed save leaves the row it puts back
        try {
            PeriodPurge::purge(j.dm(), from, to, 2, 1);
            QFAIL("the purge ran");
        } catch (const AppError &e) {
            QCOMPARE(e.kind(), AppError::Kind::Warning);
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(j.transactionOpen(), editing == "transaction");
        QCOMPARE(j.dm().QySubjId.isEditing(), !editing.isEmpty());
        j.dm().RollbackTrans();
        QCOMPARE(j.rows(), before);
    }

    // A carried-forward row the database refuses takes the deletion back with it, whether the
    // database undoes the statement alone or ends the whole transaction (as a full disk does);
    // nothing is left pending, and the purge runs once the fault is gone.
    void failedInsertRestoresThePeriod_data()
    {
        QTest::addColumn<QString>("raise");
        QTest::newRow("statement refused") << "abort";
        QTest::newRow("transaction ended") << "rollback";
    }
    void failedInsertRestoresThePeriod()
    {
        QFETCH(QString, raise);
        Journal j;
        j.addMarch(800.0, 300.0);
        const QStringList before = j.rows();
        j.db().execute(QString("create trigger refuse before insert on inpay "
                               "begin select raise(%1, 'refused by the test'); end").arg(raise));
        QVERIFY_THROWS_EXCEPTION(AppError, PeriodPurge::purge(j.dm(), QDate(2024, 3, 1), QDate(2024, 3, 31), 2, 1));
        QVERIFY(!j.transactionOpen());
        QCOMPARE(j.rows(), before);
        j.db().execute("drop trigger refuse");
        // A change begun now is held back until its commit, and a rollback takes it back.
        j.dm().StartTrans();
        j.db().execute("delete from inpay");
        j.dm().RollbackTrans();
        QCOMPARE(j.rows(), before);
        QVERIFY(PeriodPurge::purge(j.dm(), QDate(2024, 3, 1), QDate(2024, 3, 31), 2, 1).carried);
        j.db().reconnect(); // only what was committed
        QCOMPARE(j.rows().size(), qsizetype(3));
    }
};

QTEST_MAIN(TestPeriodPurge)
#include "tst_PeriodPurge.moc"
