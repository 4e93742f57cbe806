// Builds a 1,000,000-row journal in which every tenth row carries tag A (others carry AB, B and C)
// and reports the time to rename A through the tag master's save, and to delete the tag again.
#include "core/TDaM1.h"
#include "journal/TagService.h"
#include "support/DataModuleFixture.h"

#include <QApplication>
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
    dm.DB1.execute(QStringLiteral("insert into inpaytag (tagnm, indexs) values ('A', 1), ('B', 2), ('AB', 3), ('C', 4)"));
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < ")
                   + QString::number(rows)
                   + QStringLiteral(") insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, stab, indexs) "
                                    "select date('2020-01-01', '+' || (x / 1000) || ' days'), printf('%012d', x), 'A1', "
                                    "'remark ' || x, x % 7, x % 3, 0, '', "
                                    "case when x % 10 = 0 then char(255) || 'A' || char(255) || 'B' || char(255) "
                                    "     when x % 10 = 1 then char(255) || 'AB' || char(255) || 'C' || char(255) "
                                    "     else char(255) || 'B' || char(255) || 'C' || char(255) end, x from c"));
    std::printf("built %d rows in %lld ms\n", rows, t.elapsed());
    dm.QyInPay.open();
    dm.QyInPay.moveTo(rows / 2);
    dm.Qyinpaytag.open();

    qint64 steps = 0;
    TagService service(dm, [&steps](qint64, qint64) { ++steps; });
    dm.Qyinpaytag.locate(QStringLiteral("tagnm"), QStringLiteral("A"));
    dm.ResetEditState();
    dm.Qyinpaytag.edit();
    t.restart();
    service.saveTag(QStringLiteral("XY"));
    const qint64 renameMs = t.elapsed();
    const qint64 renamed = dm.DB1.scalar(QStringLiteral("select count(*) from inpay where stab like '%XY%'")).toLongLong();
    std::printf("rename A to XY, reaching %lld rows: %lld ms (%lld progress steps)\n", renamed, renameMs, steps);

    dm.Qyinpaytag.locate(QStringLiteral("tagnm"), QStringLiteral("XY"));
    t.restart();
    service.deleteTag();
    std::printf("delete XY from the same rows: %lld ms\n", t.elapsed());
    const qint64 left = dm.DB1.scalar(QStringLiteral("select count(*) from inpay where stab like '%XY%'")).toLongLong();
    return renamed == rows / 10 && left == 0 && !dm.edit.InTransaction ? 0 : 1;
}
