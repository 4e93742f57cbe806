/*
 * Checks amount rounding, formatting and parsing at 0 to 3 decimals, plus the sheet and report
 * format strings derived from Settings.Decimals. Rounding is half away from zero and is decided on
 * the amount's decimal digits, so values such as 1.005, held in binary just below the half, still
 * round up. Formatting pads and groups with commas whatever the default locale, and counts of
 * thousandths held in a qint64 are formatted as well. Only formatsByDecimals writes the global
 * Settings, and no slot resets it.
 */
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"

#include <QTest>

#include <limits>

class TestMoneyRoutines : public QObject {
    Q_OBJECT
private slots:
    void rounding_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.345") << 2 << 2.345 << 2.35;
        QTest::newRow("-2.345") << 2 << -2.345 << -2.35;
        QTest::newRow("2.344") << 2 << 2.344 << 2.34;
        QTest::newRow("1.005 binary below half") << 2 << 1.005 << 1.01;
        QTest::newRow("0.285 binary below half") << 2 << 0.285 << 0.29;
        QTest::newRow("1.0005 at 3") << 3 << 1.0005 << 1.001;
        QTest::newRow("0.5 at 0") << 0 << 0.5 << 1.0;
        QTest::newRow("-0.5 at 0") << 0 << -0.5 << -1.0;
        QTest::newRow("carry over the point") << 1 << 9.96 << 10.0;
        // Rounding may carry through every digit: 999.995 at two places becomes 1000.00.
        QTest::newRow("carry into a new digit") << 2 << 999.995 << 1000.0;
        QTest::newRow("already short") << 3 << 12.5 << 12.5;
        QTest::newRow("large") << 2 << 123456789012.345 << 123456789012.35;
        QTest::newRow("tiny negative to zero") << 2 << -0.004 << 0.0;
        // Decimals are clamped to 0 through 3, so 7 acts as 3 and -1 as 0, and 2.5 then rounds to
        // 3.
        QTest::newRow("decimals above 3 count as 3") << 7 << 1.23456 << 1.235;
        QTest::newRow("negative decimals count as 0") << -1 << 2.5 << 3.0;
    }
    void rounding()
    {
        QFETCH(int, decimals);
        QFETCH(double, amount);
        QFETCH(double, rounded);
        const double got = RoundAmount(decimals, amount);
        QCOMPARE(got, rounded);
        // QCOMPARE treats -0.0 as equal to 0.0, so the sign bit is checked apart: a negative
        // amount that rounds to zero must come back as plain zero.
        QVERIFY(!std::signbit(got) || got != 0); // no negative zero
    }

    // FormatMoneyPadded rounds the text's value to the decimals, groups thousands with commas and
    // right-aligns it in width characters. A result wider than the field is returned whole, empty
    // text counts as zero, and text that is not a number is padded unchanged.
    void padded_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grid amount") << 2 << 14 << "1234567.5" << "  1,234,567.50";
        QTest::newRow("empty is zero") << 2 << 14 << "" << "          0.00";
        QTest::newRow("0 decimals") << 0 << 8 << "1234.5" << "   1,235";
        QTest::newRow("1 decimal") << 1 << 8 << "-1234.56" << "-1,234.6";
        QTest::newRow("3 decimals") << 3 << 10 << "1.0005" << "     1.001";
        QTest::newRow("1.005") << 2 << 6 << "1.005" << "  1.01";
        QTest::newRow("negative zero") << 2 << 6 << "-0.001" << "  0.00";
        QTest::newRow("negative thousands") << 2 << 14 << "-1000" << "     -1,000.00";
        QTest::newRow("wider than the field") << 2 << 14 << "123456789012.345" << "123,456,789,012.35";
        QTest::newRow("not a number") << 2 << 6 << "abc" << "   abc";
    }
    void padded()
    {
        QFETCH(int, decimals);
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FormatMoneyPadded(decimals, width, text), shown);
    }

    // A count of whole thousandths is shown exactly at any size, rounded as amounts are.
    void countsOfUnits_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("plain");
        // The 3 passed to formatUnits and unitsText matches the thousandths the counts hold.
        // unitsText keeps all three places without grouping, while formatUnits rounds to decimals
        // half away from zero, so -2500 is -2.5 and shows as -3.
        QTest::newRow("sixteen digits") << 3 << Q_INT64_C(1000000000000905) << "1,000,000,000,000.905" << "1000000000000.905";
        QTest::newRow("rounded to cents") << 2 << Q_INT64_C(2000000000000905) << "2,000,000,000,000.91" << "2000000000000.905";
        QTest::newRow("half below zero, 0 decimals") << 0 << Q_INT64_C(-2500) << "-3" << "-2.500";
        QTest::newRow("negative zero") << 2 << Q_INT64_C(-4) << "0.00" << "-0.004";
        QTest::newRow("carry over every nine") << 1 << Q_INT64_C(999999999999950) << "1,000,000,000,000.0" << "999999999999.950";
        // The qint64 minimum has no positive counterpart in its type, and the row expects its full
        // digits with the sign.
        QTest::newRow("the most negative count") << 3 << std::numeric_limits<qint64>::min()
                                                 << "-9,223,372,036,854,775.808" << "-9223372036854775.808";
    }
    void countsOfUnits()
    {
        QFETCH(int, decimals);
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        QFETCH(QString, plain);
        QCOMPARE(formatUnits(decimals, units, 3), shown);
        QCOMPARE(unitsText(units, 3), plain);
    }

    void formatIgnoresLocale()
    {
        // The default locale is restored before the comparisons, because a failing QCOMPARE
        // returns from the slot and would leave German as the default for later slots.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString shown = formatAmount(2, 1234.5);
        // German writes the comma as its decimal mark, so this parse shows the comma is still read
        // as a thousands separator.
        const auto parsed = parseAmount("1,234.5");
        QLocale::setDefault(before);
        QCOMPARE(shown, QString("1,234.50"));
        QCOMPARE(parsed, std::optional<double>(1234.5));
    }

    // Commas are dropped wherever they appear, so 1.234,5 reads as 1.2345. Blanks are trimmed only
    // at the ends, and empty text is zero. An exponent, a second point or a bare sign fails.
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands") << "1,234,567.25" << true << 1234567.25;
        QTest::newRow("blanks around") << "  -12.5 " << true << -12.5;
        QTest::newRow("plus") << "+3" << true << 3.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("commas removed anywhere") << "1.234,5" << true << 1.2345;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("inner blank") << "1 000" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const std::optional<double> got = parseAmount(text);
        QCOMPARE(got.has_value(), ok);
        if (ok)
            QCOMPARE(*got, value);
    }

    // SetMoneyFormat stores the sheet format in Settings.MoneyFormat, while ReportMoneyMask builds
    // its mask when called. Both gain one zero per decimal.
    void formatsByDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("report");
        QTest::newRow("0") << 0 << "#,##0_ " << "###,###,###,##0;";
        QTest::newRow("1") << 1 << "#,##0.0_ " << "###,###,###,##0.0;";
        QTest::newRow("2") << 2 << "#,##0.00_ " << "###,###,###,##0.00;";
        QTest::newRow("3") << 3 << "#,##0.000_ " << "###,###,###,##0.000;";
    }
    void formatsByDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, sheet);
        QFETCH(QString, report);
        // Decimals must be set before SetMoneyFormat, since MoneyFormat is a stored field filled
        // at that call.
        Settings.Decimals = decimals;
        SetMoneyFormat();
        QCOMPARE(Settings.MoneyFormat, sheet);
        QCOMPARE(ReportMoneyMask(), report);
    }
};

QTEST_GUILESS_MAIN(TestMoneyRoutines)
#include "tst_MoneyRoutines.moc"
