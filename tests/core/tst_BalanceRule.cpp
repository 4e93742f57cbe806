#include "core/BalanceRule.h"

#include <QTest>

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
        QTest::newRow("both amounts count") << 2 << 100.0 << 50.004 << 20.006 << 129.99;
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
        if (within)
            QCOMPARE(BalanceRule::fromUnits(BalanceRule::toUnits(amount, 3), 3), amount);
    }

    void nanAndInfinityCountAsNothing()
    {
        QCOMPARE(BalanceRule::toUnits(std::numeric_limits<double>::quiet_NaN(), 2), 0);
        QCOMPARE(BalanceRule::toUnits(std::numeric_limits<double>::infinity(), 2), 0);
    }
};

QTEST_GUILESS_MAIN(TestBalanceRule)
#include "tst_BalanceRule.moc"
