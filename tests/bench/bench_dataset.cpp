// Opens a 1,000,000-row journal-like table through the dataset layer and reports the time to open it
// and show its last rows, to post a new row at the end, and to locate by the leading order column.
#include "platform/db/Dataset.h"
#include "support/DatabaseFixture.h"

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 1000000);
    DatabaseFixture fx;
    QElapsedTimer t;
    t.start();
    // indexs is indexed and equals x, so the dataset's order by indexs follows row creation. Dates
    // advance a day per thousand rows.
    fx.run({QStringLiteral("create table inpay(sdate date, mno char(12), subjno char(6), remark char(254), "
                           "imoney float, omoney float, amoney float, busno char(8), note1 char(254), "
                           "stab char(254), indexs float, amoney1 float)"),
            QStringLiteral("create index indexind on inpay(indexs)"),
            QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < ")
                + QString::number(rows)
                + QStringLiteral(") insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, indexs) "
                                 "select date('2020-01-01', '+' || (x / 1000) || ' days'), printf('%012d', x), 'A1', "
                                 "'remark ' || x, x % 7, 0, x, 'B1', x from c")});
    std::printf("built %d rows in %lld ms\n", rows, t.elapsed());
    // Baseline taken after the build, so the last line's difference is roughly what opening and
    // using the dataset added.
    const long before = residentKiB();

    Dataset ds(fx.db);
    ds.setSql(QStringLiteral("select *\nfrom inpay\norder by indexs"));
    // Names the table append and post write to.
    ds.setUpdateTable(QStringLiteral("inpay"));
    t.restart();
    ds.open();
    const qint64 openMs = t.elapsed();
    ds.last();
    QString shown;
    Field &mno = ds.fieldByName(QStringLiteral("mno"));
    // Reads the display text of the last 30 rows, as a grid showing the end of the table would.
    for (int r = ds.recordCount() - 30; r < ds.recordCount(); ++r)
        shown = mno.displayTextAt(r); // a screenful of the last rows
    std::printf("open: %lld ms; open + last row + last 30 rows: %lld ms (last mno %s)\n", openMs, t.elapsed(),
                qPrintable(shown));

    t.restart();
    ds.append();
    // indexs = rows + 1 is above every existing value, so the new row belongs at the end of the
    // order.
    ds.fieldByName(QStringLiteral("indexs")).setValue(double(rows + 1));
    ds.fieldByName(QStringLiteral("remark")).setValue(QStringLiteral("new row"));
    ds.post();
    std::printf("append + post at the end: %lld ms (row %d of %d)\n", t.elapsed(), ds.currentRow(), ds.recordCount());

    t.restart();
    // Lands in the middle (row about rows / 2), so the 2000 next calls below start from there.
    const bool found = ds.locate(QStringLiteral("indexs"), rows / 2);
    std::printf("locate on the order column: %lld ms (found %d at row %d)\n", t.elapsed(), found, ds.currentRow());

    t.restart();
    for (int i = 0; i < 2000; ++i)
        ds.next();
    std::printf("2000 x next from the middle: %lld ms\n", t.elapsed());

    t.restart();
    // Times a reopen that keeps the current row; the printed row shows where it ended.
    ds.reopen(true);
    std::printf("reopen keeping the position: %lld ms (row %d)\n", t.elapsed(), ds.currentRow());
    std::printf("memory held by the dataset: about %ld KiB\n", residentKiB() - before);
    return 0;
}
