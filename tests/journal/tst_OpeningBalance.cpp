// The opening balance of inpaytot counts once in every balance, whichever routine wrote or shows it.
#include "core/ReportState.h"
#include "core/Schema.h"
#include "core/TDaM1.h"
#include "journal/BalanceRecount.h"
#include "journal/JournalService.h"
#include "reports/TInPayRep1F.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/ReportTestSupport.h"

#include <QTest>

#include <functional>

namespace {

using Path = std::function<QList<double>(TDaM1 &)>;

QDate day(int d) { return QDate(2024, 1, d); }

QList<double> storedBalances(TDaM1 &dm)
{
    QList<double> out;
    for (const QString &b : queryRows(dm.DB1, "select amoney from inpay order by indexs"))
        out << b.toDouble();
    return out;
}

// An entry as the entry dialog saves it: the dataset's own append or edit, a typed field, post.
QList<double> posted(TDaM1 &dm, int row, const char *field, const QString &text)
{
    dm.ResetEditState();
    if (row < 0) {
        dm.QyInPay.append();
        dm.QyInPay.fieldByName("sdate").setValue(day(3));
    } else {
        dm.QyInPay.moveTo(row);
        dm.QyInPay.edit();
    }
    dm.QyInPay.fieldByName(QString::fromLatin1(field)).setText(text);
    dm.QyInPay.post();
    return storedBalances(dm);
}

// Balances left wrong on purpose, for the paths that write every one of them again.
void spoil(TDaM1 &dm) { dm.DB1.execute("update inpay set amoney = -1"); }

} // namespace

class TestOpeningBalance : public QObject {
    Q_OBJECT
private slots:
    // A journal of +100 and -30, stored with the opening balance counted as a recount stores it. Each
    // path's balances are the figures without an opening balance, moved by the opening once. Of several
    // inpaytot rows the one with the highest key counts; one without a key counts only alone.
    void everyPathCountsItOnce_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<Path>("path");
        QTest::addColumn<QList<double>>("withoutOpening");

        const struct {
            const char *name;
            Path path;
            QList<double> balances;
        } paths[] = {
            {"new entry", [](TDaM1 &dm) { return posted(dm, -1, "imoney", "50"); }, {100, 70, 120}},
            {"edit of a remark alone", [](TDaM1 &dm) { return posted(dm, 0, "remark", "changed"); }, {100, 70}},
            {"edit of an income, carried", [](TDaM1 &dm) { return posted(dm, 0, "imoney", "150"); }, {150, 120}},
            {"edit of the last row's expense", [](TDaM1 &dm) { return posted(dm, 1, "omoney", "40"); }, {100, 60}},
            {"delete, carried",
             [](TDaM1 &dm) {
                 dm.QyInPay.moveTo(0);
                 dm.DeleteInPayRow();
                 return storedBalances(dm);
             },
             {-30}},
            {"recount",
             [](TDaM1 &dm) {
                 spoil(dm);
                 RecountJournal(dm, 2);
                 return storedBalances(dm);
             },
             {100, 70}},
            {"one-time rebuild",
             [](TDaM1 &dm) {
                 spoil(dm);
                 Schema::RebuildJournal(dm.DB1);
                 return storedBalances(dm);
             },
             {100, 70}},
            {"report 1 of a period after the first entry",
             [](TDaM1 &dm) {
                 RepDateFrom = QStringLiteral("2024/01/02");
                 RepDateTo = QStringLiteral("2024/01/31");
                 auto report = PrepareInPayRep1();
                 report->selectRows(dm.DB1);
                 QList<double> out;
                 for (int r = 0; r < report->rowCount(); ++r)
                     out << report->rows().value(r, TInPayRep1F::Amoney).toDouble();
                 return out;
             },
             {70}},
            {"balance box after a new entry",
             [](TDaM1 &dm) {
                 posted(dm, -1, "omoney", "5");
                 return QList<double>{JournalService(dm).currentBalance()};
             },
             {65}},
            {"balance box of an empty journal",
             [](TDaM1 &dm) {
                 dm.DB1.execute("delete from inpay");
                 dm.QyInPay.reopen();
                 return QList<double>{JournalService(dm).currentBalance()};
             },
             {0}},
        };
        for (const double opening : {1000.0, 0.0})
            for (const auto &p : paths)
                QTest::addRow("%s, opening %g", p.name, opening) << opening << p.path << p.balances;
    }
    void everyPathCountsItOnce()
    {
        QFETCH(double, opening);
        QFETCH(Path, path);
        QFETCH(QList<double>, withoutOpening);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        useReportSettings(2);
        if (opening != 0)
            dm.DB1.execute("insert into inpaytot(amoney, indexs) values (5, 1), (:o, 2), (7, NULL)", {{"o", opening}});
        addJournalRows(dm.DB1, {{day(1), "202401010001", 100.0, 0.0, opening + 100, 1},
                                {day(2), "202401020001", 0.0, 30.0, opening + 70, 2}});
        dm.QyInPay.open();

        QList<double> expected;
        for (const double b : withoutOpening)
            expected << b + opening;
        QCOMPARE(path(dm), expected);
        QVERIFY(!dm.DB1.inTransaction());
    }
};

QTEST_MAIN(TestOpeningBalance)
#include "tst_OpeningBalance.moc"
