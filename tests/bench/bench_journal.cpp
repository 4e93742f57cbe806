// Builds a 1,000,000-row journal behind the real data module and reports the time to post a new row at
// its end through QyInPay, and to change the first row's income (carried into every later row).
#include "core/TDaM1.h"
#include "support/DataModuleFixture.h"

#include <QDate>

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 1000000);

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    dm.DB1.execute(QStringLiteral("insert into subjid(subjno, subjnm, indexs) values('A1', 'rent', 1)"));
    JournalSeries series;
    series.amoney = QStringLiteral("(x / 7) * 21 + 0");
    buildJournal(dm.DB1, rows, series);

    QElapsedTimer t;
    t.start();
    dm.QyInPay.open();
    dm.QyInPay.last();
    std::printf("open journal and go to its last row: %lld ms\n", t.elapsed());

    // The part of the post that the balance rule costs: the sum of every earlier row.
    t.restart();
    dm.DB1.scalar(QStringLiteral("SELECT coalesce(sum(imoney),0) - coalesce(sum(omoney),0) from inpay where indexs<:k"),
                  {{QStringLiteral("k"), double(rows + 1)}});
    std::printf("earlier sum over the whole journal: %lld ms\n", t.elapsed());

    t.restart();
    dm.QyInPay.append();
    dm.QyInPay.fieldByName(QStringLiteral("sdate")).setValue(QDate(2024, 5, 1));
    dm.QyInPay.fieldByName(QStringLiteral("subjno")).setValue(QStringLiteral("A1"));
    dm.QyInPay.fieldByName(QStringLiteral("remark")).setValue(QStringLiteral("new row"));
    dm.QyInPay.fieldByName(QStringLiteral("imoney")).setText(QStringLiteral("1,234.5"));
    dm.QyInPay.post();
    std::printf("post a new row at the end: %lld ms (balance %s, row %d of %d)\n", t.elapsed(),
                qPrintable(dm.QyInPay.fieldByName(QStringLiteral("amoney")).displayText().trimmed()),
                dm.QyInPay.currentRow() + 1, dm.QyInPay.recordCount());

    t.restart();
    dm.QyInPay.first();
    dm.QyInPay.edit();
    dm.QyInPay.fieldByName(QStringLiteral("imoney")).setText(QStringLiteral("100"));
    dm.QyInPay.post();
    std::printf("edit the first row's income, carried into %d rows: %lld ms\n", rows, t.elapsed());
    return DaM1->DB1.inTransaction() ? 1 : 0;
}
