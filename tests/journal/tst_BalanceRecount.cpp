/*
 * Tests RecountJournal. It sorts the rows of inpay by date and voucher number, renumbers them, and
 * recomputes each running balance from the inpaytot opening balance. Schema::RebuildJournal and
 * RunBalanceRecalc are tested too. Each slot builds a fresh data module through DataModuleFixture,
 * and init zeroes RecalcPauseMs before every slot. The cases cover chunked passes, rounding each
 * amount before it is added, exactness near the amount bound, an empty journal, undoing a failed
 * run, refusing while a row is being appended, writing only changed rows, and keeping the order
 * indexes intact.
 */
#include "core/TDaM1.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/Schema.h"
#include "journal/BalanceRecount.h"
#include "journal/forms/TupinpayF.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/TestRoutines.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Every row falls in January 2024, so the day number alone orders the dates.
QDate day(int d) { return QDate(2024, 1, d); }

// Rows appended out of date order, a voucher number shared by three rows (one with an older key),
// a row without a number; the opening balance is the inpaytot row with the highest indexs.
void addWorkedJournal(Database &db)
{
    // The row with indexs 2 is the highest, so 1000 is the opening balance, not 5.
    db.execute("insert into inpaytot(indexs, amoney) values(1, 5)");
    db.execute("insert into inpaytot(indexs, amoney) values(2, 1000)");
    addJournalRows(db, {{day(5), "202401050001", 100.0, 0.0, 0, 1},
                        {day(5), "202401050002", 0.0, 30.0, 0, 2},
                        {day(2), "202401020001", 50.0, 0.0, 0, 3},
                        {day(2), "202401020001", 0.0, 20.0, 0, 4},
                        {day(3), QVariant(), 10.0, 0.0, 0, 5},
                        {day(2), "202401020001", 7.0, 0.0, 0, 0.5}});
}

// The worked journal after a recount: indexs|mno|imoney|omoney|amoney in the new order.
const QStringList WorkedResult = {"1|202401020001|7|0|1007",   "2|202401020001|50|0|1057",
                                  "3|202401020001|0|20|1037",  "4|NULL|10|0|1047",
                                  "5|202401050001|100|0|1147", "6|202401050002|0|30|1117"};

QStringList journal(Database &db)
{
    // Rows come back as indexs|mno|imoney|omoney|amoney, with a missing voucher shown as NULL.
    return queryRows(db, "select indexs, mno, imoney, omoney, amoney from inpay order by indexs");
}

// The order indexes are there and agree with the rows they index.
void verifyOrderIndexes(Database &db)
{
    QVERIFY(!Schema::IndexMissing(db, "inpay", "indexind"));
    QVERIFY(!Schema::IndexMissing(db, "inpay", "balanceind"));
    // "ok" means the index entries agree with the table rows, not only that the indexes exist.
    QCOMPARE(db.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
}

} // namespace

class TestBalanceRecount : public QObject {
    Q_OBJECT
private slots:
    // Runs before every slot so that chunked recounts do not pause between chunks.
    void init() { RecalcPauseMs = 0; }

    void recountsInDateAndVoucherOrder_data()
    {
        QTest::addColumn<int>("chunkRows");
        QTest::addColumn<bool>("gaps");
        QTest::newRow("one pass") << 20000 << false;
        QTest::newRow("a row per chunk") << 1 << false;
        // The gaps row first inserts and deletes two rows, and only then adds the worked journal.
        QTest::newRow("two rows per chunk, row ids with gaps") << 2 << true;
    }
    void recountsInDateAndVoucherOrder()
    {
        QFETCH(int, chunkRows);
        QFETCH(bool, gaps);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        if (gaps) {
            addJournalRows(dm.DB1, {{day(9), "x1", 1.0, 0.0, 0, 90}, {day(9), "x2", 1.0, 0.0, 0, 91}});
            dm.DB1.execute("delete from inpay");
        }
        addWorkedJournal(dm.DB1);
        QList<qint64> progress;
        // RecountJournal returns the number of rows it ordered. The callback receives (done,
        // total), starting at (0, 6) and ending at (6, 6).
        QCOMPARE(RecountJournal(dm, 2, [&](qint64 done, qint64 total) { progress << done << total; }, chunkRows), 6);
        QCOMPARE(journal(dm.DB1), WorkedResult);
        QCOMPARE(progress.mid(0, 2), QList<qint64>({0, 6}));
        QCOMPARE(progress.mid(progress.size() - 2), QList<qint64>({6, 6}));
        QVERIFY(!DaM1->DB1.inTransaction());
        verifyOrderIndexes(dm.DB1);
    }

    void roundsEachAmountBeforeAdding_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("income");
        QTest::addColumn<QVariant>("expense");
        QTest::addColumn<double>("balance");
        // Each amount is rounded first: 10.4→10 and 0.6→1, so 10 − 1 = 9, not the 10 that rounding
        // 9.8 would give.
        QTest::newRow("0 decimals: 10.4 - 0.6 = 10 - 1") << 0 << QVariant(10.4) << QVariant(0.6) << 9.0;
        // 1.005 is rounded as a decimal value and gives 1.01.
        QTest::newRow("2 decimals: 1.005 rounds up in decimal") << 2 << QVariant(1.005) << QVariant(0.0) << 1.01;
        QTest::newRow("2 decimals: 2.675 - 0.125") << 2 << QVariant(2.675) << QVariant(0.125) << 2.68 - 0.13;
        QTest::newRow("3 decimals: 1.0005") << 3 << QVariant(1.0005) << QVariant(0.0) << 1.001;
        // −2.5 rounds away from zero, to −3.
        QTest::newRow("half away from zero below zero") << 0 << QVariant(-2.5) << QVariant(0.0) << -3.0;
        QTest::newRow("just under a half stays down") << 2 << QVariant(0.0049) << QVariant(0.0) << 0.0;
        // A missing income counts as 0, so the balance is 0 − 5 = −5.
        QTest::newRow("no amounts count as 0") << 2 << QVariant() << QVariant(5.0) << -5.0;
    }
    void roundsEachAmountBeforeAdding()
    {
        QFETCH(int, decimals);
        QFETCH(QVariant, income);
        QFETCH(QVariant, expense);
        QFETCH(double, balance);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        addJournalRows(dm.DB1, {{day(1), "a", income, expense, 0, 1}, {day(2), "b", 0.25, 0.0, 0, 2}});
        RecountJournal(dm, decimals);
        const double first = dm.DB1.scalar("select amoney from inpay where mno = 'a'").toDouble();
        QCOMPARE(first, balance);
        QCOMPARE(first, RoundAmount(decimals, income.toDouble()) - RoundAmount(decimals, expense.toDouble()));
        // The sum is not rounded again: the next row adds its own rounded amount only.
        QCOMPARE(dm.DB1.scalar("select amoney from inpay where mno = 'b'").toDouble(),
                 first + RoundAmount(decimals, 0.25));
    }

    // The largest amounts the bound admits count to the last place, each rounded as the entry path
    // rounds it.
    void countsTheLargestAmountsExactly_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QList<double>>("amounts"); // income above 0, expense below
        QTest::addColumn<QList<double>>("balances");
        // With 3 decimals: 35493.556 + 999999900000 = 999999935493.556, which must land on that
        // exact double.
        QTest::newRow("an income of 999,999,900,000") << 3 << QList<double>{35493.556, 999999900000.0}
                                                      << QList<double>{35493.556, 999999935493.556};
        QTest::newRow("thirteen digits and three places") << 3 << QList<double>{35493.556, 600000000000.123}
                                                          << QList<double>{35493.556, 600000035493.679};
        // The two amounts nearly cancel, and the balance must be exactly the double 0.001.
        QTest::newRow("the bound both ways") << 3 << QList<double>{999999999999.999, -999999999999.998}
                                             << QList<double>{999999999999.999, 0.001};
        QTest::newRow("2 decimals: a half at the bound") << 2 << QList<double>{999999999998.995, -999999999998.995}
                                                         << QList<double>{999999999999.0, 0.0};
        QTest::newRow("1 decimal: just under a half") << 1 << QList<double>{999999999999.949} << QList<double>{999999999999.9};
        QTest::newRow("0 decimals: a half below zero") << 0 << QList<double>{-999999999998.5} << QList<double>{-999999999999.0};
    }
    void countsTheLargestAmountsExactly()
    {
        QFETCH(int, decimals);
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, balances);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        QList<JournalRow> rows;
        for (int i = 0; i < amounts.size(); ++i)
            rows.append({day(i + 1), QString::number(i), std::max(amounts[i], 0.0), std::max(-amounts[i], 0.0), 0, double(i + 1)});
        addJournalRows(dm.DB1, rows);
        RecountJournal(dm, decimals);
        QSqlQuery q = dm.DB1.query("select amoney from inpay order by indexs");
        for (double want : balances) {
            QVERIFY(q.next());
            // Uses == rather than QCOMPARE, whose double comparison is fuzzy. A mismatch is
            // printed with four decimals.
            QVERIFY2(q.value(0).toDouble() == want, qPrintable(QString::number(q.value(0).toDouble(), 'f', 4)));
        }
    }

    // The recount and the one-time rebuild add rounded amounts exactly: each balance is the double
    // nearest its decimal value (summed in binary, 0.1 + 0.2 would give 0.30000000000000004).
    void balancesHaveNoBinaryDrift()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        // Running sums with no opening balance: 0.1, 0.3, 0.6, 1.3, then 1.3 − 0.3 = 1.0.
        const QList<double> expected = {0.1, 0.3, 0.6, 1.3, 1.0};
        // The same rows are run through the recount on the first pass and through the rebuild on
        // the second.
        for (int rebuild = 0; rebuild < 2; ++rebuild) {
            dm.DB1.execute("delete from inpay");
            addJournalRows(dm.DB1, {{day(1), "a", 0.1, 0.0, 0, 1}, {day(2), "b", 0.2, 0.0, 0, 2},
                                    {day(3), "c", 0.3, 0.0, 0, 3}, {day(4), "d", 0.7, 0.0, 0, 4},
                                    {day(5), "e", 0.0, 0.3, 0, 5}});
            if (rebuild)
                Schema::RebuildJournal(dm.DB1);
            else
                RecountJournal(dm, 2);
            QSqlQuery q = dm.DB1.query("select amoney from inpay order by indexs");
            for (double want : expected) {
                QVERIFY(q.next());
                // Printing 17 significant digits shows any binary drift in a failure message.
                QVERIFY2(q.value(0).toDouble() == want, qPrintable(QString::number(q.value(0).toDouble(), 'g', 17)));
            }
        }
    }

    void emptyJournalChangesNothing()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        int calls = 0;
        // An empty journal returns 0 and reports progress once, as (0, 0).
        QCOMPARE(RecountJournal(dm, 2, [&](qint64 done, qint64 total) { calls += done == 0 && total == 0; }), 0);
        QCOMPARE(calls, 1);
        QVERIFY(!DaM1->DB1.inTransaction());
    }

    void failureLeavesTheJournalAsItWas()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        addWorkedJournal(dm.DB1);
        const QStringList before = journal(dm.DB1);
        // The row that goes last makes its update fail, after the earlier ranges were written.
        dm.DB1.execute("create trigger refuse before update on inpay when new.indexs = 6 "
                       "begin select raise(abort, 'refused by the test'); end");
        // With one row per chunk, earlier ranges are written before the trigger aborts. The
        // journal still matches "before", so those writes were undone as well.
        QVERIFY_THROWS_EXCEPTION(AppError, RecountJournal(dm, 2, {}, 1));
        QVERIFY(!DaM1->DB1.inTransaction());
        QCOMPARE(journal(dm.DB1), before);
        verifyOrderIndexes(dm.DB1);
        // Nothing is left pending for a later commit to store, and a new recount starts clean.
        dm.DB1.execute("drop trigger refuse");
        // An empty transaction committed after the failure shows that nothing from the failed run
        // was still pending.
        dm.StartTrans();
        dm.CommitTrans();
        QCOMPARE(journal(dm.DB1), before);
        RecountJournal(dm, 2);
        QCOMPARE(journal(dm.DB1), WorkedResult);
    }

    // The recount commits as it goes: it waits for a row being typed in any window, with or without
    // a transaction open.
    void waitsForARowBeingTyped_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("transaction open") << true;
        QTest::newRow("no transaction open") << false;
    }
    void waitsForARowBeingTyped()
    {
        QFETCH(bool, transaction);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        addWorkedJournal(dm.DB1);
        const QStringList before = journal(dm.DB1);
        // Appending to QyEmpl leaves a row in Insert state. The transaction row expects a
        // transaction to be open at this point without an explicit start.
        dm.QyEmpl.open();
        dm.QyEmpl.append();
        if (!transaction)
            dm.RollbackTrans(); // as a failed save leaves the row it puts back
        // appErrorOf returns the message of the AppError thrown. A non-empty message means the
        // recount refused to run.
        const QString refused = appErrorOf([&] { RecountJournal(dm, 2); });
        QVERIFY(!refused.isEmpty());
        // The refusal leaves the transaction state and the appended row exactly as they were.
        QCOMPARE(dm.DB1.inTransaction(), transaction);
        QCOMPARE(dm.QyEmpl.state(), Dataset::State::Insert);
        dm.QyEmpl.cancel();
        QCOMPARE(journal(dm.DB1), before);
        RecountJournal(dm, 2);
        QCOMPARE(journal(dm.DB1), WorkedResult);
    }

    // A recount writes only what differs: nothing when nothing changed; from an edited amount on, the
    // balances alone (no row's place is assigned, so no order index is touched); every row once an
    // earlier one arrives.
    void writesOnlyTheRowsThatChange()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Database &db = dm.DB1;
        addWorkedJournal(db);
        RecountJournal(dm, 2);
        // The touched table records each update to amoney or indexs through two triggers.
        db.execute("create table touched (n float, what char(8))");
        db.execute("create trigger touched_amoney after update of amoney on inpay "
                   "begin insert into touched values(new.indexs, 'amoney'); end");
        db.execute("create trigger touched_indexs after update of indexs on inpay "
                   "begin insert into touched values(new.indexs, 'indexs'); end");
        // Returns the recorded updates as what|n and clears them for the next step.
        const auto touched = [&] {
            const QStringList rows = queryRows(db, "select what, n from touched order by what, n");
            db.execute("delete from touched");
            return rows;
        };

        RecountJournal(dm, 2);
        QCOMPARE(journal(db), WorkedResult);
        // A second recount over an unchanged journal updates no row.
        QCOMPARE(touched(), QStringList());

        // Income at place 4 goes from 10 to 12, so places 4 to 6 rise by 2 (1049, 1149, 1119).
        // Only their amoney changes, not indexs.
        db.execute("update inpay set imoney = 12 where indexs = 4");
        RecountJournal(dm, 2);
        QCOMPARE(touched(), QStringList({"amoney|4", "amoney|5", "amoney|6"}));
        QCOMPARE(queryRows(db, "select amoney from inpay order by indexs"),
                 QStringList({"1007", "1057", "1037", "1049", "1149", "1119"}));
        verifyOrderIndexes(db);

        // A day-1 row sorts before all the others, so every row gets a new place and a new
        // balance: 1000+1=1001, then +7=1008.
        addJournalRows(db, {{day(1), "202401010001", 1.0, 0.0, 0, 7}});
        RecountJournal(dm, 2);
        QStringList all;
        for (const char *what : {"amoney", "indexs"})
            for (int n = 1; n <= 7; ++n)
                all << QStringLiteral("%1|%2").arg(what).arg(n);
        QCOMPARE(touched(), all);
        QCOMPARE(queryRows(db, "select mno, amoney from inpay order by indexs").mid(0, 2),
                 QStringList({"202401010001|1001", "202401020001|1008"}));
        verifyOrderIndexes(db);
    }

    // In a long journal where few rows move, the order indexes stay and the moved rows are re-entered.
    void movesAFewRowsOfALongJournal()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Database &db = dm.DB1;
        const QDate start(2024, 1, 1);
        QList<JournalRow> rows;
        for (int i = 1; i <= 100; ++i)
            rows << JournalRow{start.addDays(i), QStringLiteral("v%1").arg(i, 3, 10, QChar(u'0')), double(i), 0.0, 0, double(i)};
        addJournalRows(db, rows);
        RecountJournal(dm, 2);
        // v050 now falls on v052's day, after v051.
        db.execute("update inpay set sdate = (select sdate from inpay where mno = 'v052') where mno = 'v050'");
        RecountJournal(dm, 2);

        QStringList expected;
        double balance = 0;
        for (int i = 1; i <= 100; ++i) {
            // Places 50 and 51 swap vouchers. The running sums from place 51 on are the same as
            // before the move.
            const int v = i == 50 ? 51 : i == 51 ? 50 : i;
            balance += v;
            expected << QStringLiteral("%1|v%2|%3").arg(i).arg(v, 3, 10, QChar(u'0')).arg(balance);
        }
        QCOMPARE(queryRows(db, "select indexs, mno, amoney from inpay order by indexs"), expected);
        verifyOrderIndexes(db);
    }

    void runBalanceRecalcReopensTheJournalOnItsLastRow()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        addWorkedJournal(dm.DB1);
        // Decimals are set to 2 for the recount that RunBalanceRecalc runs.
        Settings.Decimals = 2;
        dm.QyInPay.open();
        dm.QyInPay.first();
        RunBalanceRecalc();
        QVERIFY(!upinpayF);
        QCOMPARE(journal(dm.DB1), WorkedResult);
        QVERIFY(dm.QyInPay.isActive());
        // Row 5 is the last of the six rows, whose balance is 1117.
        QCOMPARE(dm.QyInPay.currentRow(), 5);
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), 1117.0);
    }
};

QTEST_MAIN(TestBalanceRecount)
#include "tst_BalanceRecount.moc"
