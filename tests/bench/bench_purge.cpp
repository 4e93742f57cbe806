// The period purge of one year out of a 1,000,000-row journal spread over four years, through the data
// module: the deletion and the carried-forward entry in one transaction. Target: under 5 s.
//   bench_purge [rows]
#include "core/TDaM1.h"
#include "journal/PeriodPurge.h"
#include "platform/db/Database.h"
#include "support/DataModuleFixture.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    QElapsedTimer t;
    t.start();
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 0 union all select x + 1 from c where x < %1) "
                                  "insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, stab, indexs) "
                                  "select date('2021-01-01', '+' || (x * 1461 / %2) || ' days'), "
                                  "strftime('%Y%m%d', date('2021-01-01', '+' || (x * 1461 / %2) || ' days')) || printf('%04d', x % 1000), "
                                  "'A1', 'remark ' || x, x % 7, x % 3, 0, '', '', x from c")
                       .arg(rows - 1)
                       .arg(rows));
    std::printf("built %d rows in %lld ms\n", rows, t.elapsed());
    dm.QyInPay.open();

    t.restart();
    const PeriodPurge::Result r = PeriodPurge::purge(dm, QDate(2023, 1, 1), QDate(2023, 12, 31), 2, 1);
    std::printf("purge of 2023: %lld rows deleted, carried forward %s (%g / %g) in %lld ms\n", r.deleted,
                r.carried ? qPrintable(r.mno) : "nothing", r.imoney, r.omoney, t.elapsed());
    std::printf("rows left: %s\n", qPrintable(dm.DB1.scalar(QStringLiteral("select count(*) from inpay")).toString()));
    return 0;
}
