/*
 * Checks how voucher numbers are made. VoucherNo::prefix turns a date into a prefix under either
 * date convention, and nextSequence steps a zero-padded counter. VoucherNo::next joins the two: it
 * finds the largest number already stored for the day and steps it. The last test reads SQLite's
 * query plan to see that this day lookup goes through the number index.
 */
#include "core/TDaM1.h"
#include "journal/VoucherNo.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"

#include <QTest>

class TestVoucherNo : public QObject {
    Q_OBJECT
private slots:
    // A dateValue of 1 gives the Gregorian yyyyMMdd prefix; 0 gives the era year, which these rows
    // put at the Gregorian year less 1911 (2021 → 110), then MMdd. Era years 90 to 99 are padded
    // to three digits ("099"), while 89 stays two ("890305"); an invalid date gives an empty
    // prefix.
    void prefixFollowsTheDateConvention_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("dateValue");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("Gregorian") << QDate(2024, 3, 5) << 1 << "20240305";
        QTest::newRow("era 110") << QDate(2021, 3, 5) << 0 << "1100305";
        QTest::newRow("era 99: leading zero") << QDate(2010, 12, 31) << 0 << "0991231";
        QTest::newRow("era 90: leading zero") << QDate(2001, 1, 1) << 0 << "0900101";
        QTest::newRow("era 89") << QDate(2000, 3, 5) << 0 << "890305";
        QTest::newRow("no date") << QDate() << 1 << "";
    }
    void prefixFollowsTheDateConvention()
    {
        QFETCH(QDate, date);
        QFETCH(int, dateValue);
        QFETCH(QString, prefix);
        QCOMPARE(VoucherNo::prefix(date, dateValue), prefix);
    }

    // The counter keeps its width and carries leftward as in hand addition, so 0199 becomes 0200;
    // a counter of all nines has no successor and comes back empty.
    void sequenceCarries_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("next");
        QTest::newRow("first") << "0000" << "0001";
        QTest::newRow("19 to 20") << "0019" << "0020";
        QTest::newRow("carry over two digits") << "0199" << "0200";
        QTest::newRow("six digits") << "000009" << "000010";
        QTest::newRow("used up") << "9999" << "";
    }
    void sequenceCarries()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, next);
        QCOMPARE(VoucherNo::nextSequence(sequence), next);
    }

    // Numbers already in the journal (date, mno) and the number the next entry of 5 March gets.
    void nextNumberOfTheDay_data()
    {
        QTest::addColumn<int>("dateValue");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected"); // empty: refused
        const QDate d(2024, 3, 5);
        QTest::newRow("first of the day") << 1 << d << QStringList{"2024-03-04|202403040007"} << "202403050001";
        QTest::newRow("after the largest") << 1 << d
                                           << QStringList{"2024-03-05|202403050002", "2024-03-05|202403050019",
                                                          "2024-03-05|202403050003"}
                                           << "202403050020";
        QTest::newRow("carry") << 1 << d << QStringList{"2024-03-05|202403050099"} << "202403050100";
        QTest::newRow("day full") << 1 << d << QStringList{"2024-03-05|202403059999"} << "";
        // A row whose date was changed after it got its number still holds that number.
        QTest::newRow("number of a moved row") << 1 << d << QStringList{"2024-03-09|202403050004"}
                                               << "202403050005";
        // Every number is twelve digits and the sequence takes what the prefix leaves: four digits
        // after an eight-digit Gregorian prefix, five after a seven-digit era prefix such as
        // 1130305, six after the six-digit 890305.
        QTest::newRow("era 113") << 0 << d << QStringList() << "113030500001";
        QTest::newRow("era 113 second") << 0 << d << QStringList{"2024-03-05|113030500041"} << "113030500042";
        QTest::newRow("era 99") << 0 << QDate(2010, 3, 5) << QStringList() << "099030500001";
        QTest::newRow("era 89") << 0 << QDate(2000, 3, 5) << QStringList{"2000-03-05|890305000009"}
                                << "890305000010";
        // The largest number is sought by its digits, not by the row's date (as the moved row
        // above shows), so a Gregorian number is no part of the era day and the era count starts
        // at 00001.
        QTest::newRow("other convention's numbers") << 0 << d << QStringList{"2024-03-05|202403050008"}
                                                    << "113030500001";
    }
    void nextNumberOfTheDay()
    {
        QFETCH(int, dateValue);
        QFETCH(QDate, day);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        DataModuleFixture f;
        Database &db = f.create().DB1;
        // Each entry is "date|number": the part before the bar becomes sdate as an ISO date, the
        // rest becomes mno.
        for (const QString &row : existing)
            db.execute("insert into inpay (sdate, mno, indexs) values (:d, :m, 1)",
                       {{"d", QDate::fromString(row.section('|', 0, 0), Qt::ISODate)}, {"m", row.section('|', 1)}});
        // An empty expectation means the day's sequence is used up, and next must throw AppError
        // rather than return a number.
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, VoucherNo::next(db, day, dateValue));
            return;
        }
        QCOMPARE(VoucherNo::next(db, day, dateValue), expected);
    }

    void dayQueryUsesTheNumberIndex()
    {
        DataModuleFixture f;
        Database &db = f.create().DB1;
        if (db.dialect().name() != QLatin1String("SQLite"))
            QSKIP("query plans are read from SQLite");
        // EXPLAIN QUERY PLAN reports how SQLite would run the query without running it; its fourth
        // column (index 3) is the detail text, which names any index used.
        QSqlQuery plan = db.query("EXPLAIN QUERY PLAN " + VoucherNo::largestQuery(),
                                  {{"low", "202403050000"}, {"high", "202403059999"}});
        QString text;
        while (plan.next())
            text += plan.value(3).toString() + '\n';
        QVERIFY2(text.contains("mnoind"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestVoucherNo)
#include "tst_VoucherNo.moc"
