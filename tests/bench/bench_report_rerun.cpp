// One report run several times in one process, as a user previews, prints and exports in one session:
// for each run the time to select the rows, to show the preview's first page and count its pages, to
// write the whole PDF and to fill and save the workbook, and the resident memory once the run's report
// is gone. A later run should take no longer than the first and leave the memory where it was.
//   bench_report_rerun [entries] [report 1|2|3] [runs] [steps: p preview, f PDF, w workbook]
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPaint.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1F.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "support/DataModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "ResidentMemory.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installFontSubstitutions();
    // toInt yields 0 for a missing number. Because the recursive count starts at 1, zero or fewer
    // entries still inserts one entry, and zero runs skips the loop.
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int reportNo = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    const QByteArray steps = argc > 4 ? QByteArray(argv[4]) : QByteArray("pfw");

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    Settings.CorpName = QStringLiteral("測試有限公司");
    Settings.DateValue = 1;
    Settings.DateSep = QStringLiteral("/");
    Settings.Decimals = 2;
    Settings.DataU = 1;
    Settings.DataP = 1;
    SetMoneyFormat();
    // Entries take subjno from x % 301 and busno from x % 201. So every multiple of 301 refers to
    // S000 and every multiple of 201 to P000, and neither insert creates those.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 300) "
                                  "insert into subjid(subjno, subjnm, indexs) select printf('S%03d', x), '科目名稱' || x, x from c"));
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 200) "
                                  "insert into empl(busno, busnm) select printf('P%03d', x), '收付款人' || x from c"));
    // Entries are numbered x = 1 to entries, 100 to a day, with the voucher number padded to
    // twelve digits. For example, x 250 is on day offset 2 with voucher 000000000250.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                                  "insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, stab, indexs) "
                                  "select date('2020-01-01', '+' || (x / 100) || ' days'), printf('%012d', x), "
                                  "printf('S%03d', x % 301), "
                                  "case x % 4 when 0 then '三月份辦公室文具、碳粉匣與影印紙，共十二箱，含運費' else 'remark ' || x end, "
                                  "case when x % 3 = 0 then x % 1000 + 0.5 else 0 end, case when x % 3 = 0 then 0 else x % 700 + 0.25 end, "
                                  "0, printf('P%03d', x % 201), case x % 5 when 0 then '月結' else '' end, '', x from c")
                       .arg(entries));
    // The period is wide enough to take in every generated date.
    RepDateFrom = QStringLiteral("2000/01/01");
    RepDateTo = QStringLiteral("2099/12/31");
    ReportNo = reportNo;
    // The ini name follows the number given. The switch below prepares report 3 for any number
    // other than 1 or 2.
    ReportIniName = QStringLiteral("rep/InPayRep%1.ini").arg(reportNo);
    auto prepare = [reportNo]() -> std::unique_ptr<ReportFrame> {
        switch (reportNo) {
        case 1: return PrepareInPayRep1();
        case 2: return PrepareInPayRep2();
        default: return PrepareInPayRep3();
        }
    };
    std::printf("report %d over %d entries, %d runs; resident before the first %ld MB\n", reportNo, entries, runs,
                residentKiB() / 1024);

    // Each run keeps its report inside the inner block, so the report is destroyed before the
    // run's memory is read.
    for (int n = 1; n <= runs; ++n) {
        QElapsedTimer t;
        // A value of -1 marks a step not chosen in the steps argument, and it prints as -1.
        qint64 selected = 0, first = -1, counted = -1, pdfMs = -1, sheetMs = -1;
        int pages = 0;
        long peakResident = 0;
        // This starts at the end of the block, so its elapsed time covers only the destructors run
        // at the closing brace.
        QElapsedTimer freeing;
        {
            t.start();
            auto report = prepare();
            report->selectRows(dm.DB1);
            selected = t.elapsed();
            if (steps.contains('p')) {
                // The preview lives only inside this if-block and is gone before the PDF step.
                ReportPreview preview(report->definition());
                preview.show();
                // grab forces the first page to be painted. first and counted are measured from
                // the end of selection.
                preview.grab();
                first = t.elapsed() - selected;
                // The event loop is pumped until the preview reports that its page count is
                // complete.
                while (!preview.pageCountComplete())
                    app.processEvents();
                counted = t.elapsed() - selected;
                pages = preview.knownPageCount();
                // Resident memory is sampled only at the end of each step, so peakResident is the
                // largest of these samples, not a true peak.
                peakResident = std::max(peakResident, residentKiB());
            }
            if (steps.contains('f')) {
                // The restart makes pdfMs exclude selection and preview.
                t.restart();
                const QString pdf = QDir(Settings.ProgramDir).filePath(QStringLiteral("rerun.pdf"));
                {
                    // The inner block destroys the ReportRun before pdfMs is read, so the run's
                    // teardown is included.
                    report::ReportRun run(report->definition());
                    QString error;
                    if (!report::writeReportPdf(run, pdf, &error))
                        std::printf("PDF failed: %s\n", qPrintable(error));
                    // When both p and f are chosen, the PDF's page count replaces the preview's.
                    pages = run.pageCount();
                    peakResident = std::max(peakResident, residentKiB());
                }
                pdfMs = t.elapsed(); // the run's end included
                QFile::remove(pdf);
            }
            if (steps.contains('w')) {
                t.restart();
                report->exportToExcel();
                sheetMs = t.elapsed();
                peakResident = std::max(peakResident, residentKiB());
                // ExcelQuit closes the workbook inside the run, so the next run starts without it.
                ExcelQuit(false);
            }
            freeing.start();
        }
        const qint64 freedMs = freeing.elapsed();
        app.processEvents(); // deferred deletions of the preview's widgets
        std::printf("run %d: select %lld ms, first page %lld ms, %d pages counted %lld ms, PDF %lld ms, workbook %lld ms; "
                    "resident during %ld MB, after %ld MB (freed in %lld ms)\n",
                    n, selected, first, pages, counted, pdfMs, sheetMs, peakResident / 1024, residentKiB() / 1024, freedMs);
        // Flushing after each run makes its line appear at once, even when stdout is piped.
        std::fflush(stdout);
    }
    return 0;
}
