// The period purge of one year out of a 1,000,000-row journal spread over four years, through the data
// module: the deletion and the carried-forward entry in one transaction. Target: under 5 s.
//   bench_purge [rows]
#include "core/TDaM1.h"
#include "journal/PeriodPurge.h"
#include "platform/db/Database.h"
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
    // Four years, each day's rows in voucher order.
    JournalSeries series;
    series.first = 0;
    series.sdate = QStringLiteral("date('2021-01-01', '+' || (x * 1461 / %1) || ' days')").arg(rows);
    series.mno = QStringLiteral("strftime('%Y%m%d', ") + series.sdate + QStringLiteral(") || printf('%04d', x % 1000)");
    buildJournal(dm.DB1, rows, series);
    dm.QyInPay.open();

    QElapsedTimer t;
    t.start();
    const PeriodPurge::Result r = PeriodPurge::purge(dm, QDate(2023, 1, 1), QDate(2023, 12, 31), 2, 1);
    std::printf("purge of 2023: %lld rows deleted, carried forward %s (%g / %g) in %lld ms\n", r.deleted,
                r.carried ? qPrintable(r.mno) : "nothing", r.imoney, r.omoney, t.elapsed());
    std::printf("rows left: %s\n", qPrintable(dm.DB1.scalar(QStringLiteral("select count(*) from inpay")).toString()));
    return 0;
}
