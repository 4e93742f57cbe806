// The detail reports on a journal of 100,000 entries (300 subjects, 200 payers, every entry tagged): the
// journal detail report, its tag-filtered twin with a tag every entry carries, and the reports by subject
// and by payer. For each, the time to select the rows, until the preview shows its first page, to write
// the whole PDF and to fill and save the workbook, and the peak memory. Targets: first page under 1 s,
// PDF under 10 s, workbook under 5 s, under 500 MB. The period is the whole journal, or one year of it
// (the journal starts in 2020 and holds 100 entries a day).
//   bench_detail_reports [entries] [1|1T|2|3] [year]   (a report runs alone, so that the peak memory is its own)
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
#include "reports/TInPayRep1TAGF.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "support/DataModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "ResidentMemory.h"

namespace {

const QString Delimiter(QChar(0xFF));
// The tag every entry carries; half of them carry a second one.
const QString Tagged = Delimiter + QStringLiteral("專案A") + Delimiter;

void bench(QApplication &app, const char *name, const std::function<std::unique_ptr<ReportFrame>()> &prepare)
{
    TDaM1 &dm = *DaM1;
    QElapsedTimer t;
    t.start();
    auto report = prepare();
    report->selectRows(dm.DB1);
    const qint64 selected = t.elapsed();
    qint64 first = 0;
    {
        report::ReportDefinition def = report->definition();
        ReportPreview preview(def);
        preview.show();
        preview.grab();
        first = t.elapsed();
        std::printf("%s: resident at the first page %ld MB\n", name, residentKiB() / 1024);
        while (!preview.pageCountComplete())
            app.processEvents();
        std::printf("%s: %d rows selected in %lld ms; preview first page at %lld ms, %d pages counted at %lld ms\n", name,
                    report->rowCount(), selected, first, preview.knownPageCount(), t.elapsed());
    }

    t.restart();
    const QString pdf = QDir::temp().filePath(QStringLiteral("bench_detail_report.pdf"));
    report::ReportRun run(report->definition());
    QString error;
    if (!report::writeReportPdf(run, pdf, &error))
        std::printf("PDF failed: %s\n", qPrintable(error));
    std::printf("%s: PDF of %d pages, %lld MB, in %lld ms\n", name, run.pageCount(), QFileInfo(pdf).size() / (1024 * 1024),
                t.elapsed());
    QFile::remove(pdf);

    t.restart();
    report->exportToExcel();
    std::printf("%s: workbook filled and saved in %lld ms (%lld KiB); resident %ld MB, peak so far %ld MB\n", name,
                t.elapsed(), QFileInfo(ExcelSavedFile()).size() / 1024, residentKiB() / 1024, peakKiB() / 1024);
    ExcelQuit(false);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installFontSubstitutions();
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    Settings.DateValue = 1;
    Settings.DateSep = QStringLiteral("/");
    Settings.Decimals = 2;
    Settings.DataU = 1;
    Settings.DataP = 1;
    SetMoneyFormat();
    QElapsedTimer t;
    t.start();
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 300) "
                                  "insert into subjid(subjno, subjnm, indexs) select printf('S%03d', x), '科目名稱' || x, x from c"));
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 200) "
                                  "insert into empl(busno, busnm) select printf('P%03d', x), '收付款人' || x from c"));
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < ") +
                   QString::number(rows) +
                   QStringLiteral(") insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, stab, indexs) "
                                  "select date('2020-01-01', '+' || (x / 100) || ' days'), printf('%012d', x), "
                                  "printf('S%03d', x % 301), "
                                  "case x % 4 when 0 then '三月份辦公室文具、碳粉匣與影印紙，共十二箱，含運費' else 'remark ' || x end, "
                                  "case when x % 3 = 0 then x % 1000 + 0.5 else 0 end, case when x % 3 = 0 then 0 else x % 700 + 0.25 end, "
                                  "0, printf('P%03d', x % 201), case x % 5 when 0 then '月結' else '' end, "
                                  "case x % 2 when 0 then :one else :two end, x from c"),
                   {{QStringLiteral("one"), Tagged}, {QStringLiteral("two"), Tagged + QStringLiteral("月結") + Delimiter}});
    std::printf("built %d entries in %lld ms\n", rows, t.elapsed());
    const QString year = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
    RepDateFrom = year.isEmpty() ? QStringLiteral("2000/01/01") : year + QStringLiteral("/01/01");
    RepDateTo = year.isEmpty() ? QStringLiteral("2099/12/31") : year + QStringLiteral("/12/31");

    const QByteArray only = argc > 2 ? QByteArray(argv[2]).toUpper() : QByteArray();
    const auto runs = [&only](const char *report) { return only.isEmpty() || only == report; };
    if (runs("1")) {
        ReportIniName = QStringLiteral("rep/InPayRep1.ini");
        bench(app, "journal", [] { return PrepareInPayRep1(); });
    }
    if (runs("1T")) {
        ReportIniName = QStringLiteral("rep/InPayRep1TAG.ini");
        RepTagFilter = Tagged;
        bench(app, "journal by tag", [] { return PrepareInPayRep1TAG(); });
        RepTagFilter.clear();
    }
    if (runs("2")) {
        ReportIniName = QStringLiteral("rep/InPayRep2.ini");
        bench(app, "by subject", [] { return PrepareInPayRep2(); });
    }
    if (runs("3")) {
        ReportIniName = QStringLiteral("rep/InPayRep3.ini");
        bench(app, "by payer", [] { return PrepareInPayRep3(); });
    }
    std::printf("peak memory: %ld MB\n", peakKiB() / 1024);
    return 0;
}
