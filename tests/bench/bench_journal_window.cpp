// Builds a 1,000,000-row journal behind the real data module (rows appended out of date order) and
// reports the time from ShowInPayForm to the window showing its last rows, the memory the process holds
// with the window open, and the time of a full recount through RunBalanceRecalc. RECOUNT_PHASES=1 (with
// RECOUNT_CHUNK=rows) first times a direct recount chunk by chunk; a second recount, which finds
// nothing to write, is timed last.
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "journal/BalanceRecount.h"
#include "platform/ui/TDBGrid.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TupinpayF.h"
#include "support/DataModuleFixture.h"

#include <QLineEdit>
#include <QMdiArea>

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 1000000);

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    QMdiArea area;
    area.resize(1280, 800);
    area.show();
    setFactoryFrame(&area, &area);

    // Dates scattered over the rows, so the recount has rows to move.
    JournalSeries series;
    series.sdate = QStringLiteral("date('2020-01-01', '+' || ((x * 7919) % 1500) || ' days')");
    series.imoney = QStringLiteral("(x % 7) + 0.005");
    buildJournal(dm.DB1, rows, series);
    const long before = residentKiB();

    QElapsedTimer t;
    t.start();
    ShowInPayForm();
    QApplication::processEvents();
    const int lastRow = InPayF->DBGInPay->currentIndex().row();
    std::printf("ShowInPayForm to the last rows shown: %lld ms (current row %d of %d, balance %s)\n", t.elapsed(),
                lastRow + 1, dm.QyInPay.recordCount(), qPrintable(InPayF->EdTot->text().trimmed()));
    std::printf("memory: %ld KiB in all, %ld KiB more with the window open\n", residentKiB(), residentKiB() - before);

    if (qEnvironmentVariableIsSet("RECOUNT_PHASES")) {
        QElapsedTimer p;
        p.start();
        qint64 prev = 0;
        RecountJournal(dm, 2, [&](qint64 done, qint64 total) {
            std::printf("  %lld/%lld at %lld ms (+%lld)\n", done, total, p.elapsed(), p.elapsed() - prev);
            prev = p.elapsed();
        }, qEnvironmentVariableIntValue("RECOUNT_CHUNK"));
        std::printf("direct recount %lld ms\n", p.elapsed());
    }
    RecalcPauseMs = 0;
    t.restart();
    RunBalanceRecalc();
    InPayF->ShowBalance();
    std::printf("recount through RunBalanceRecalc: %lld ms (balance %s)\n", t.elapsed(),
                qPrintable(InPayF->EdTot->text().trimmed()));
    std::printf("memory after the recount: %ld KiB\n", residentKiB());
    t.restart();
    RecountJournal(dm, 2);
    std::printf("second recount, nothing to write: %lld ms\n", t.elapsed());
    const QVariant bad = dm.DB1.scalar(QStringLiteral("select count(*) from inpay where indexs <> cast(indexs as integer) "
                                                      "or indexs < 1 or indexs > :n"),
                                       {{QStringLiteral("n"), rows}});
    std::printf("rows outside 1..N after the recount: %s\n", qPrintable(bad.toString()));
    return 0;
}
