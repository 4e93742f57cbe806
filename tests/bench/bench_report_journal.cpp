// The journal detail report over a year of 100,000 entries in the real database: selecting its rows
// (names and running balance included), the preview's first page, the whole PDF, the workbook and the
// Word document, and the peak memory. Targets: first page under 1 s, PDF under 10 s, workbook under
// 5 s, under 500 MB.
//   bench_report_journal [rows]
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/DesktopOpen.h"
#include "platform/db/Database.h"
#include "platform/ui/FontSubstitution.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1F.h"
#include "support/DataModuleFixture.h"

#include <QDir>
#include <QSqlQuery>

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    // Unlike the other benchmarks, this always forces offscreen, even if the caller chose another
    // platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutions();
    const int rows = benchRows(argc, argv, 100000);

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    // The settings are filled in before SetMoneyFormat runs, so it sees the decimals and the other
    // values set here.
    Settings.CorpName = QStringLiteral("測試有限公司");
    Settings.DateValue = 1;
    Settings.DateSep = QStringLiteral("/");
    Settings.Decimals = 2;
    Settings.DataU = 1;
    Settings.DataP = 1;
    Settings.FontSizeSet = 10;
    SetMoneyFormat();
    // The opener is replaced by one that reports success without opening anything, so the Excel
    // and Word outputs launch no application.
    DesktopOpen::setOpener([](const QString &) { return true; });

    QElapsedTimer t;
    t.start();
    // This creates 50 subjects, S001 to S050, where every third one (x 3, 6, …) gets the long
    // name.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 50) "
                                  "insert into subjid(subjno, subjnm, indexs) select printf('S%03d', x), "
                                  "case x % 3 when 0 then '辦公用品費用及影印紙採購' else '科目' || x end, x from c"));
    // This creates 500 payers, P0001 to P0500, which the entries' busno values P0001 to P0500 all
    // match.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 500) "
                                  "insert into empl(busno, busnm) select printf('P%04d', x), '收付款人' || x from c"));
    // A year of entries, each day's in voucher order; a long remark every fourth row wraps.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 0 union all select x + 1 from c where x < %1) "
                                  "insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, stab, indexs) "
                                  "select date('2024-01-01', '+' || (x * 366 / %2) || ' days'), "
                                  "strftime('%Y%m%d', date('2024-01-01', '+' || (x * 366 / %2) || ' days')) || printf('%04d', x % 1000), "
                                  "printf('S%03d', 1 + x % 50), "
                                  "case x % 4 when 0 then '三月份辦公室文具、碳粉匣與影印紙，共十二箱，含運費' else '摘要' || x end, "
                                  "case x % 3 when 0 then (x % 1000) + 0.5 else 0 end, case x % 3 when 0 then 0 else (x % 700) + 0.25 end, "
                                  "0, printf('P%04d', 1 + x % 500), case x % 5 when 0 then '月結' else '' end, '', x from c")
                       .arg(rows - 1)
                       .arg(rows));
    // The entry insert runs x from 0 to rows − 1. Integer division x * 366 / rows spreads them
    // over 366 day offsets: with 100,000 rows, x 99,999 lands on offset 365. The voucher number is
    // the entry's date followed by x % 1000.
    std::printf("built %d entries in %lld ms\n", rows, t.elapsed());

    // These report-state globals pick report 1 and its ini, and set a period that covers every
    // generated date.
    ReportNo = 1;
    ReportIniName = QStringLiteral("rep/InPayRep1.ini");
    RepDateFrom = QStringLiteral("2024/01/01");
    RepDateTo = QStringLiteral("2024/12/31");

    // What the selection is made of: the count, the sorted period query and the journal in voucher order
    // up to their first rows.
    {
        // Each part is timed on its own by restarting the timer. periodParams supplies the :from
        // and :to values.
        t.restart();
        dm.DB1.scalar(QStringLiteral("select count(*) from inpay where sdate between :from and :to"), periodParams());
        const qint64 counted = t.elapsed();
        t.restart();
        QSqlQuery q = dm.DB1.query(QStringLiteral("select rowid, sdate, mno, subjno, remark, imoney, omoney, busno, note1 "
                                                  "from inpay where sdate between :from and :to order by sdate, mno, rowid"),
                                   periodParams());
        // Only the first row is fetched, so this measures the time until the sorted result starts,
        // not a full scan.
        q.next();
        const qint64 period = t.elapsed();
        t.restart();
        // The journal query has no period filter and orders the whole table by voucher number.
        QSqlQuery j = dm.DB1.query(QStringLiteral("select rowid, sdate, imoney, omoney from inpay order by mno, rowid"));
        j.next();
        std::printf("parts: count %lld ms, period's first row %lld ms, journal's first row %lld ms\n", counted, period,
                    t.elapsed());
    }

    // The timer restarts before the report is prepared and is passed on to timePreview. So
    // firstPage includes the selection, and subtracting selected gives the time after the rows.
    t.restart();
    auto report = PrepareInPayRep1();
    report->selectRows(dm.DB1);
    const qint64 selected = t.elapsed();
    std::printf("rows counted and their query started: %d in %lld ms; RSS %ld MB\n", report->rowCount(), selected,
                residentKiB() / 1024);
    const PreviewTimes preview = timePreview(report->definition(), t);
    std::printf("preview: first page shown %lld ms after the menu's OK (%lld ms after the rows)\n", preview.firstPage,
                preview.firstPage - selected);
    std::printf("preview: all %d pages counted after %lld ms; RSS %ld MB\n", preview.pages, preview.allPages,
                residentKiB() / 1024);

    // The PDF is written as report.pdf in the program directory and is left there.
    if (!writePdfTimed(report->definition(), QDir(Settings.ProgramDir).filePath(QStringLiteral("report.pdf"))))
        return 1;

    // PrintChoice is set before each output. ExcelQuit closes the workbook before the Word run
    // begins.
    PrintChoice = ChoiceExcel;
    t.restart();
    report->outputToExcel();
    std::printf("workbook: %lld KB, filled and saved in %lld ms; RSS %ld MB\n", QFileInfo(ExcelSavedFile()).size() / 1024,
                t.elapsed(), residentKiB() / 1024);
    ExcelQuit(false);

    // This peak is printed before the Word output, so comparing it with the final peak shows what
    // the Word step added.
    std::printf("peak memory before the Word document: %ld MB\n", peakKiB() / 1024);
    PrintChoice = ChoiceWord;
    t.restart();
    report->outputToWord();
    std::printf("Word document (workbook included) in %lld ms\n", t.elapsed());

    std::printf("peak memory: %ld MB\n", peakKiB() / 1024);
    return 0;
}
