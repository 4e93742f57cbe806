// The total reports (by subject, by payer, by tag) over a journal of 100,000 entries behind the real data
// module: for each, the time until the preview shows its first page, the time to write the PDF and the
// workbook (rows selected anew each time, as a run does), and the peak memory of the process.
// Targets: first page under 1 s, PDF under 10 s, workbook under 5 s, under 500 MB.
//   bench_report_totals [entries] [subjects] [payers] [tags]
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"
#include "reports/CodeTotalsReport.h"
#include "reports/ExcelLayer.h"
#include "reports/TInPayRep6F.h"
#include "support/DataModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <functional>

#include "ResidentMemory.h"

namespace {

void build(Database &db, int entries, int subjects, int payers, int tags)
{
    // Counts travel as parameters: the statements hold printf patterns.
    const auto upTo = [](const QString &insert) {
        // This prefixes a recursive count from 1 to :n, so each insert below creates exactly n
        // rows.
        return QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < :n) ") + insert;
    };
    db.execute(upTo(QStringLiteral("insert into subjid(subjno, subjnm, indexs) select printf('S%04d', x), '科目名稱' || x, x from c")),
               {{QStringLiteral("n"), subjects}});
    db.execute(upTo(QStringLiteral("insert into empl(busno, busnm) select printf('P%05d', x), '收付款人' || x from c")),
               {{QStringLiteral("n"), payers}});
    // Tags are named with 1 to :t, the same names the entries' stab refers to. Each tag there is
    // wrapped in the 0xFF character passed as :d. x % 3 gives no tags, one or two: x 5 with 60
    // tags gives tag 6, then tag 1.
    db.execute(upTo(QStringLiteral("insert into inpaytag(tagnm, indexs) select '標籤' || x, x from c")), {{QStringLiteral("n"), tags}});
    // Each entry carries up to three tags (a third of them none).
    db.execute(upTo(QStringLiteral("insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, stab, indexs) "
                                   "select date('2021-01-01', '+' || (x / 100) || ' days'), printf('%012d', x), "
                                   "printf('S%04d', x % :s + 1), '摘要 ' || x, (x % 7) * 10.5, (x % 3) * 2.25, 0, "
                                   "printf('P%05d', x % :p + 1), "
                                   "case x % 3 when 0 then '' when 1 then :d || '標籤' || (x % :t + 1) || :d "
                                   "else :d || '標籤' || (x % :t + 1) || :d || '標籤' || ((x / 7) % :t + 1) || :d end, x from c")),
               {{QStringLiteral("n"), entries}, {QStringLiteral("s"), subjects}, {QStringLiteral("p"), payers},
                {QStringLiteral("t"), tags}, {QStringLiteral("d"), QString(QChar(0xFF))}});
}

// Each of the three blocks makes and selects the report anew and destroys it at its closing brace,
// so each timing includes its own selection.
void bench(const char *name, const std::function<std::unique_ptr<ReportFrame>()> &make, QApplication &app)
{
    // The database is reached through the global data module that the fixture created.
    Database &db = DaM1->DB1;
    QElapsedTimer t;
    t.start();
    {
        auto r = make();
        r->selectRows(db);
        const qint64 selected = t.elapsed();
        ReportPreview preview(r->definition());
        preview.show();
        preview.grab();
        // first is measured from before make(), so it includes preparing and selecting the rows.
        const qint64 first = t.elapsed();
        while (!preview.pageCountComplete())
            app.processEvents();
        std::printf("%s: %d lines; selected in %lld ms, preview first page after %lld ms, %d pages\n", name, r->rowCount(),
                    selected, first, preview.knownPageCount());
    }
    t.restart();
    {
        auto r = make();
        r->selectRows(db);
        report::ReportRun run(r->definition());
        const QString pdf = QDir::temp().filePath(QStringLiteral("bench_report_totals.pdf"));
        QString error;
        if (!report::writeReportPdf(run, pdf, &error))
            std::printf("%s: PDF failed: %s\n", name, qPrintable(error));
        // The elapsed time covers making, selecting, laying out and writing.
        std::printf("%s: PDF %d pages in %lld ms\n", name, run.pageCount(), t.elapsed());
        QFile::remove(pdf);
    }
    t.restart();
    {
        auto r = make();
        r->selectRows(db);
        r->exportToExcel();
        // The file size is read from the saved workbook before ExcelQuit closes it.
        std::printf("%s: workbook %lld KB in %lld ms\n", name, QFileInfo(ExcelSavedFile()).size() / 1024, t.elapsed());
        ExcelQuit(false);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installFontSubstitutions();
    const auto arg = [&](int i, int fallback) { return argc > i ? QByteArray(argv[i]).toInt() : fallback; };
    // Missing or non-numeric arguments fall back to these defaults. A non-numeric one reads as 0.
    const int entries = arg(1, 100000), subjects = arg(2, 300), payers = arg(3, 5000), tags = arg(4, 60);

    DataModuleFixture fx;
    fx.create();
    QElapsedTimer t;
    t.start();
    build(DaM1->DB1, entries, subjects, payers, tags);
    std::printf("built %d entries, %d subjects, %d payers, %d tags in %lld ms\n", entries, subjects, payers, tags, t.elapsed());
    Settings.CorpName = QStringLiteral("測試有限公司");
    Settings.DateSep = QStringLiteral("/");
    RepDateFrom = QStringLiteral("2021/01/01");
    RepDateTo = QStringLiteral("2024/12/31");

    bench("by subject", [] { return std::unique_ptr<ReportFrame>(PrepareInPayRep4()); }, app);
    bench("by payer", [] { return std::unique_ptr<ReportFrame>(PrepareInPayRep5()); }, app);
    bench("by tag", [] { return std::unique_ptr<ReportFrame>(PrepareInPayRep6()); }, app);
    // The filter is one tag wrapped in 0xFF delimiters, the same form as the entries' stab. It is
    // set only before the last benchmark.
    RepTagFilter = QString(QChar(0xFF)) + QStringLiteral("標籤1") + QChar(0xFF);
    bench("by payer, tag 標籤1", [] { return std::unique_ptr<ReportFrame>(PrepareInPayRep5TAG()); }, app);
    std::printf("peak memory: %ld MB\n", peakKiB() / 1024);
    return 0;
}
