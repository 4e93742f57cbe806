/*
 * Checks BalanceRule's money arithmetic. It checks that balances come out exact in decimal units,
 * which amounts the bound admits, and that the SQL unit expression counts every amount as toUnits
 * does at 0 to 3 decimals. It also checks how the opening balance is read from inpaytot. Each
 * data-driven slot pairs a _data table with a fetching slot, and each database test builds its own
 * DatabaseFixture, so no state passes between slots.
 */
#include "core/BalanceRule.h"
#include "core/Schema.h"
#include "platform/Errors.h"
#include "support/DatabaseFixture.h"

#include <QSqlQuery>
#include <QTest>

#include <limits>
#include <random>

class TestBalanceRule : public QObject {
    Q_OBJECT
private slots:
    void unitsAndBalances_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::addColumn<double>("after"); // compared exactly
        QTest::newRow("0.1 + 0.2 is 0.3") << 2 << 0.1 << 0.2 << 0.0 << 0.3;
        QTest::newRow("1.005 rounds up in decimal") << 2 << 0.0 << 1.005 << 0.0 << 1.01;
        QTest::newRow("half away from zero below zero") << 0 << 0.0 << 0.0 << 2.5 << -3.0;
        // Each amount is rounded on its own before the sum: 50.004 gives 50.00 and 20.006 gives
        // 20.01, so the balance is 100 + 50.00 - 20.01 = 129.99. Rounding the raw sum 129.998
        // would give 130.00 instead.
        QTest::newRow("both amounts count") << 2 << 100.0 << 50.004 << 20.006 << 129.99;
        // 0.0005 is half a unit at three places and rounds away from zero to 0.001, so the balance
        // is 0.002.
        QTest::newRow("three places") << 3 << 0.001 << 0.0005 << 0.0 << 0.002;
        QTest::newRow("large amounts") << 2 << 12345678901.23 << 0.07 << 0.0 << 12345678901.3;
    }
    void unitsAndBalances()
    {
        QFETCH(int, decimals);
        QFETCH(double, before);
        QFETCH(double, income);
        QFETCH(double, expense);
        QFETCH(double, after);
        const double got = BalanceRule::balanceAfter(before, income, expense, decimals);
        // Exact double equality is the point here; the message prints 17 significant digits so a
        // miss shows the stray low bits.
        QVERIFY2(got == after, qPrintable(QString::number(got, 'g', 17)));
    }

    // Twelve whole digits with the three stored places are the most that stays exact.
    void amountLimit_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("within");
        QTest::newRow("twelve nines and three places") << 999999999999.999 << true;
        QTest::newRow("below zero") << -999999999999.999 << true;
        QTest::newRow("10^12") << 1e12 << false;
        QTest::newRow("-10^12") << -1e12 << false;
        QTest::newRow("seventeen digits") << 99999999999999999.0 << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    }
    void amountLimit()
    {
        QFETCH(double, amount);
        QFETCH(bool, within);
        QCOMPARE(BalanceRule::withinLimit(amount), within);
        // Inside the bound, going to units at three places and back returns the same double.
        if (within)
            QCOMPARE(BalanceRule::fromUnits(BalanceRule::toUnits(amount, 3), 3), amount);
    }

    // The statements count an amount as the entry path counts it, at every size the bound admits and
    // every number of decimals: the largest amounts, halves at each place, both signs, and amounts
    // with more places than the journal stores.
    void statementsCountAsTheEntryPath()
    {
        QList<double> amounts = {0.0, 0.0049, 1.0005, 1.005, 2.675, 0.125, 35493.556, 999999900000.0,
                                 600000000000.123, 400000000000.782};
        const qint64 units[] = {999999999999999, 999999999998995, 999999999998500, 999999999999950, 999999999999499,
                                500000000000500, 123456789012345, 5, 15, 25, 499, 500, 1500, 2500};
        for (qint64 u : units)
            amounts << BalanceRule::fromUnits(u, 3);
        // A fixed seed keeps the 3000 drawn amounts the same on every run.
        std::mt19937_64 random(20241218);
        for (int i = 0; i < 3000; ++i) {
            // u starts below 10^15 and is divided by ten 15 - digits times, so it keeps at most
            // digits digits. With digits 4, eleven divisions leave at most 9999 units, which is
            // 9.999 at three places, so the draws spread over every size.
            const int digits = 1 + int(random() % 15);
            qint64 u = qint64(random() % 1000000000000000ULL);
            for (int d = digits; d < 15; ++d)
                u /= 10;
            amounts << BalanceRule::fromUnits(u, 3);
        }
        // n is taken before the loop, so only the original amounts are negated and the list
        // doubles once.
        for (int i = 0, n = int(amounts.size()); i < n; ++i)
            amounts << -amounts[i];

        DatabaseFixture t;
        t.db.execute("create table amounts (k integer, v float)");
        t.db.beginTransaction();
        for (int i = 0; i < amounts.size(); ++i)
            t.db.execute("insert into amounts values (:k, :v)", {{"k", i}, {"v", amounts[i]}});
        t.db.commit();
        // This row sorts first by its key of -1, and its NULL amount is expected as 0 units.
        t.db.execute("insert into amounts values (-1, NULL)");
        for (int decimals = 0; decimals <= 3; ++decimals) {
            // Read as integer text: the driver hands integers over in 32 bits.
            const QString sql = "select k, " + t.db.dialect().integerText(BalanceRule::unitsSql(t.db.dialect(), "v", "a"))
                              + " from amounts order by k";
            QSqlQuery q = t.db.query(sql, BalanceRule::sqlParams(decimals, {"a"}));
            qsizetype rows = 0;
            while (q.next()) {
                const int k = q.value(0).toInt();
                const double amount = k < 0 ? 0.0 : amounts[k];
                // The SQL count must equal toUnits of the same amount at the same decimals.
                QVERIFY2(q.value(1).toString().toLongLong() == BalanceRule::toUnits(amount, decimals),
                         qPrintable(QStringLiteral("%1 at %2 decimals: %3")
                                        .arg(QString::number(amount, 'f', 4)).arg(decimals).arg(q.value(1).toString())));
                ++rows;
            }
            // The + 1 is the NULL row, so every stored row must come back.
            QCOMPARE(rows, amounts.size() + 1);
        }
    }

    void nanAndInfinityCountAsNothing()
    {
        QCOMPARE(BalanceRule::toUnits(std::numeric_limits<double>::quiet_NaN(), 2), 0);
        QCOMPARE(BalanceRule::toUnits(std::numeric_limits<double>::infinity(), 2), 0);
    }

    // The opening balance is read as an amount of the journal is: rounded to the places it is counted
    // in, a missing amount as 0, one beyond the limit refused.
    void openingIsReadAsAnAmount_data()
    {
        QTest::addColumn<QString>("rows"); // amoney|indexs, ";" between rows
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("units");
        // qint64's minimum is never an expected count here, so it marks rows where openingUnits
        // must throw AppError.
        constexpr qint64 refused = std::numeric_limits<qint64>::min();
        QTest::newRow("no row") << "" << 2 << qint64(0);
        // The row with the highest indexs wins: 1000 at key 3 is 100000 units at two decimals.
        QTest::newRow("highest key") << "5|1;1000|3;7|2" << 2 << qint64(100000);
        QTest::newRow("only unkeyed rows") << "5|NULL;8|NULL" << 0 << qint64(8);
        // The highest key, 2, holds a NULL amount, which counts as 0 even though key 1 holds 5.
        QTest::newRow("no amount") << "NULL|2;5|1" << 2 << qint64(0);
        QTest::newRow("rounded half away from zero") << "-1.005|1" << 2 << qint64(-101);
        // 1234.5675 giving 1234568 units shows StoredPlaces counts three places, with the half
        // rounded up.
        QTest::newRow("stored places") << "1234.5675|1" << BalanceRule::StoredPlaces << qint64(1234568);
        QTest::newRow("beyond the limit") << "1e13|1" << 2 << refused;
        QTest::newRow("far beyond the limit") << "-1e300|1" << BalanceRule::StoredPlaces << refused;
    }
    void openingIsReadAsAnAmount()
    {
        QFETCH(QString, rows);
        QFETCH(int, decimals);
        QFETCH(qint64, units);
        DatabaseFixture t;
        Schema::CreateMissingTables(t.db);
        // SkipEmptyParts turns the empty "no row" string into no inserts. Each value is pasted
        // into the SQL as written, so NULL stays an SQL NULL.
        for (const QString &row : rows.split(u';', Qt::SkipEmptyParts))
            t.db.execute(QStringLiteral("insert into inpaytot(amoney, indexs) values (%1, %2)")
                             .arg(row.section(u'|', 0, 0), row.section(u'|', 1, 1)));
        if (units == std::numeric_limits<qint64>::min())
            QVERIFY_THROWS_EXCEPTION(AppError, BalanceRule::openingUnits(t.db, decimals));
        else
            QCOMPARE(BalanceRule::openingUnits(t.db, decimals), units);
    }
};

QTEST_GUILESS_MAIN(TestBalanceRule)
#include "tst_BalanceRule.moc"
