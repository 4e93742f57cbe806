// A journal-like band report of 100,000 detail rows (about 2,500 A4 pages): the time until the preview
// shows its first page, until the page count is known, the time to write the whole PDF, and the peak
// memory of the process. Targets: first page under 1 s, PDF under 10 s, under 500 MB.
//   bench_report [rows] [pdf-file]
#include "platform/ui/FontSubstitution.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "BenchSupport.h"

using namespace report;

namespace {

const QStringList Subjects = {QStringLiteral("現金收入"), QStringLiteral("辦公用品費用及影印紙採購"),
                              QStringLiteral("郵電費"), QStringLiteral("水電瓦斯費用"), QStringLiteral("薪資")};
const QStringList Remarks = {QStringLiteral("月結"), QStringLiteral("三月份辦公室文具、碳粉匣與影印紙，共十二箱，含運費"),
                             QStringLiteral("Office rent March"), QStringLiteral("員工聚餐")};

// Values made from the row number: the report copies nothing.
QVariant valueOf(int r, int c)
{
    // Column 0 moves the date on one day every 50 rows, so row 120 falls two days after the start.
    // Column 1 pads row + 1 to ten digits, so row 41 gives "0000000042". Income is only set on
    // rows divisible by 3: row 1500 gives 500.5. Expense is set on the other rows: row 1501 gives
    // 1501 % 700 + 0.25 = 101.25. Any column past 6 yields an empty QVariant.
    switch (c) {
    case 0: return QDate(2020, 1, 1).addDays(r / 50).toString(QStringLiteral("yyyy/MM/dd"));
    case 1: return QStringLiteral("%1").arg(r + 1, 10, 10, QLatin1Char('0'));
    case 2: return Subjects[r % Subjects.size()];
    case 3: return Remarks[r % Remarks.size()];
    case 4: return r % 3 ? 0.0 : (r % 1000) + 0.5;
    case 5: return r % 3 ? (r % 700) + 0.25 : 0.0;
    case 6: return double(r) * 1.5;
    default: return QVariant();
    }
}

// The detail rows are not stored: def.data pairs the row count with valueOf, which is called for
// each cell as it is laid out.
ReportDefinition journalReport(int rows)
{
    ReportDefinition def;
    def.font = QFont(QStringLiteral("細明體"), 9);
    def.data = {rows, valueOf};
    // Every band's full-width items and rules span this 190 mm width, converted to points.
    const qreal w = 190 * pointsPerMm;
    QFont big = def.font;
    big.setPointSize(14);
    big.setBold(true);
    // The two 22-point title lines fill 0 to 44. The page number and print-date row sits at 46 to
    // 62, inside the 64-point band.
    def.pageHeader.height = 64;
    def.pageHeader.items << ReportItem::label({0, 0, w, 22}, QStringLiteral("測試有限公司")).withFont(big).aligned(Qt::AlignCenter)
                         << ReportItem::label({0, 22, w, 22}, QStringLiteral("收支明細表")).withFont(big).aligned(Qt::AlignCenter)
                         << ReportItem::computed({w - 120, 46, 120, 16}, [](const ItemContext &c) {
                                // The page number is padded to four digits, so page 7 prints as
                                // 0007.
                                return QStringLiteral("頁　　次:%1").arg(c.page, 4, 10, QLatin1Char('0'));
                            })
                         << ReportItem::label({0, 46, 200, 16}, QStringLiteral("列印日期：2024/03/31"));
    def.columnHeader.height = 18;
    // The widths add up to 508 points. The running x gives left edges 0, 54, 108, 188, 318, 378
    // and 438.
    const QList<std::pair<QString, qreal>> columns = {{"日期", 54}, {"傳票號碼", 54}, {"科目", 80}, {"摘要", 130},
                                                      {"收入", 60}, {"支出", 60}, {"餘額", 70}};
    qreal x = 0;
    for (const auto &[title, width] : columns) {
        def.columnHeader.items << ReportItem::label({x, 0, width, 18}, title).aligned(Qt::AlignCenter);
        x += width;
    }
    // One frame across the full width draws only the rules above and below the header row.
    def.columnHeader.items << ReportItem::frame({0, 0, w, 18}, ReportItem::Top | ReportItem::Bottom);
    def.detail.height = 17;
    x = 0;
    // A zero amount prints as an empty cell, and any other amount gets two decimals, so 500.5
    // shows as 500.50.
    auto money = [](const QVariant &v) { return v.toDouble() == 0 ? QString() : QString::number(v.toDouble(), 'f', 2); };
    for (int c = 0; c < columns.size(); ++c) {
        // Field c reads data column c. It is inset by 1 on each side and is 15 high inside the
        // 17-high band, which keeps its text off the dotted rule at y 0.
        ReportItem item = ReportItem::field({x + 1, 1, columns[c].second - 2, 15}, c);
        // Subject and remark are the only columns whose values can outrun their widths, so they
        // wrap.
        if (c == 2 || c == 3)
            item.wrapped();
        // Columns 4 and up are the three amount columns: income, expense and balance.
        if (c >= 4)
            item.formatted(money).aligned(Qt::AlignRight | Qt::AlignVCenter);
        def.detail.items << item;
        x += columns[c].second;
    }
    // The dotted rule above every row, as the journal report draws it.
    def.detail.items << ReportItem::line({0, 0, w, 0}, 0.3, Qt::DotLine);
    // This runs for each detail row before it is drawn. Odd rows get the tinted background, so
    // rows alternate.
    def.detail.beforePrint = [](BandPrint &p) {
        if (p.row % 2)
            p.background = QColor(197, 221, 250);
    };
    // The two sums sit at x 318 and 378, the same left edges as the income and expense columns.
    def.summary.height = 20;
    def.summary.items << ReportItem::label({0, 0, 100, 20}, QStringLiteral("合計"))
                      << ReportItem::sum({318, 0, 60, 20}, 4).formatted(money).aligned(Qt::AlignRight | Qt::AlignVCenter)
                      << ReportItem::sum({378, 0, 60, 20}, 5).formatted(money).aligned(Qt::AlignRight | Qt::AlignVCenter);
    def.pageFooter.height = 16;
    def.pageFooter.items << ReportItem::pageOfPages({0, 0, w, 16}).aligned(Qt::AlignCenter);
    return def;
}

} // namespace

int main(int argc, char **argv)
{
    // Any platform the caller set is kept. Otherwise offscreen lets the benchmark run without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installFontSubstitutions();
    const int rows = benchRows(argc, argv, 100000);
    // When no second argument is given, the PDF goes to the temp directory and is deleted at the
    // end. A path the caller names is kept.
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath(QStringLiteral("bench_report.pdf"));
    const ReportDefinition def = journalReport(rows);

    // The same timer is handed to timePreview, so its times count from here.
    QElapsedTimer t;
    t.start();
    const PreviewTimes preview = timePreview(def, t);
    std::printf("preview: first page shown in %lld ms; all %d pages counted after %lld ms; RSS %ld MB\n",
                preview.firstPage, preview.pages, preview.allPages, residentKiB() / 1024);

    // A failed PDF write ends the run with exit code 1, before the peak memory is printed.
    if (!writePdfTimed(def, pdf))
        return 1;
    std::printf("peak memory: %ld MB\n", peakKiB() / 1024);
    if (argc <= 2)
        QFile::remove(pdf);
    return 0;
}
