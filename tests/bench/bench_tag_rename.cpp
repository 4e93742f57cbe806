// Builds a 1,000,000-row journal in which every tenth row carries tag A (others carry AB, B and C)
// and reports the time to rename A through the tag master's save, and to delete the tag again.
#include "app/FormRoutines.h"
#include "core/TDaM1.h"
#include "journal/TagService.h"
#include "support/DataModuleFixture.h"

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFormRoutines();
    const int rows = benchRows(argc, argv, 1000000);

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    // A and AB share a leading letter, so renaming A has to leave AB untouched.
    dm.DB1.execute(QStringLiteral("insert into inpaytag (tagnm, indexs) values ('A', 1), ('B', 2), ('AB', 3), ('C', 4)"));
    JournalSeries series;
    // By x % 10, value 0 carries A and B, value 1 carries AB and C, and the rest carry B and C. So
    // one row in ten has A.
    series.stab = QStringLiteral("case when x % 10 = 0 then char(255) || 'A' || char(255) || 'B' || char(255) "
                                 "     when x % 10 = 1 then char(255) || 'AB' || char(255) || 'C' || char(255) "
                                 "     else char(255) || 'B' || char(255) || 'C' || char(255) end");
    buildJournal(dm.DB1, rows, series);
    dm.QyInPay.open();
    // The open journal is left on a row in the middle while the tag is renamed.
    dm.QyInPay.moveTo(rows / 2);
    dm.Qyinpaytag.open();

    QElapsedTimer t;
    qint64 steps = 0;
    // The progress callback only counts how often it is called.
    TagService service(dm, [&steps](qint64, qint64) { ++steps; });
    dm.Qyinpaytag.locate(QStringLiteral("tagnm"), QStringLiteral("A"));
    dm.ResetEditState();
    // The tag row must be located and in edit mode before saveTag gets the new name.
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
    // The exit code is 0 only if exactly a tenth of the rows were renamed, none still hold XY
    // afterwards, and no transaction is left open.
    return renamed == rows / 10 && left == 0 && !dm.DB1.inTransaction() ? 0 : 1;
}
