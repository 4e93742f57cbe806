// Fills a report-shaped sheet of 100,000 rows x 10 columns through the spreadsheet layer, cell by cell as
// the exports do, and saves it as .xlsx: the time to fill, the time to save, and the peak memory.
// A second run formats every row on its own (borders per row), the costliest shape of formats.
#include "reports/ExcelLayer.h"

#include <QTemporaryDir>

#include "BenchSupport.h"

namespace {

void run(const QString &dir, int rows, bool bordersPerRow)
{
    // The fill time starts before ExcelOpen, so opening the sheet is included.
    QElapsedTimer t;
    t.start();
    ExcelOpen();
    ExcelValue(QStringLiteral("A1"), QStringLiteral("公司名稱"));
    ExcelMerge(QStringLiteral("A1:J1"), true);
    ExcelHAlign(QStringLiteral("A1"), XlCenter);
    ExcelRangeFontSize(QStringLiteral("1:2"), 18);
    // Row 5 holds the column titles, and data rows start at row 6.
    const int head = 5;
    for (int c = 0; c < 10; ++c) {
        ExcelColumnWidth(c + 1, 12);
        // The column letter is 'A' + c, so c = 3 gives D5.
        ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(head), QStringLiteral("欄%1").arg(c + 1));
    }
    ExcelHeaderAlign(QStringLiteral("A5:J5"));
    ExcelNumberFormat(QStringLiteral("A:C"), QStringLiteral("@"));
    ExcelNumberFormat(QStringLiteral("D:G"), QStringLiteral("#,##0.00_ "));
    ExcelHAlign(QStringLiteral("D:G"), XlRight);
    ExcelVAlign(QStringLiteral("A:J"), XlCenter);
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(head + 1 + r);
        ExcelValue(u'A' + n, QStringLiteral("2024/%1/%2").arg(r % 12 + 1).arg(r % 28 + 1));
        ExcelValue(u'B' + n, QStringLiteral("A%1").arg(r, 8, 10, QChar(u'0')));
        ExcelValue(u'C' + n, QStringLiteral("摘要 %1 =不是公式").arg(r));
        ExcelValue(u'D' + n, QString::number(r % 1000 * 1.25, 'f', 2));
        ExcelValue(u'E' + n, QString::number(r % 777, 'f', 2));
        ExcelValue(u'F' + n, QStringLiteral("1,234.50"));
        ExcelValue(u'G' + n, QString::number(r * 0.5, 'f', 2));
        ExcelValue(u'H' + n, QStringLiteral("收款人%1").arg(r % 300));
        ExcelValue(u'I' + n, QStringLiteral("標籤%1").arg(r % 17));
        ExcelValue(u'J' + n, QStringLiteral("備註"));
        if (bordersPerRow)
            ExcelBorders(QStringLiteral("A%1:J%1").arg(n), XlContinuous);
    }
    if (!bordersPerRow)
        ExcelBorders(QStringLiteral("A5:J%1").arg(head + rows), XlContinuous);
    const qint64 fillMs = t.elapsed();
    // Resident memory is read after filling and before saving, to set apart what the save itself
    // adds to the peak.
    const long filledKiB = residentKiB();
    t.restart();
    ExcelSaveAs(dir, bordersPerRow ? QStringLiteral("per-row") : QStringLiteral("one-range"), XlWorkbookFormat);
    const qint64 saveMs = t.elapsed();
    std::printf("%s: %d rows x 10 columns: fill %lld ms, save %lld ms, total %lld ms; resident after fill %ld MiB, "
                "peak %ld MiB; file %lld KiB\n",
                bordersPerRow ? "borders per row" : "borders as one range", rows, fillMs, saveMs, fillMs + saveMs,
                filledKiB / 1024, peakKiB() / 1024, QFileInfo(ExcelSavedFile()).size() / 1024);
    // Closing the workbook makes the second run fill a new sheet.
    ExcelQuit(false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 100000);
    QTemporaryDir dir;
    // Both runs save into the same temporary directory under different names, and the directory is
    // removed when dir goes out of scope.
    run(dir.path(), rows, false);
    run(dir.path(), rows, true);
    return 0;
}
