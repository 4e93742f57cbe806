// The Word output of a report-shaped sheet of 100,000 rows x 6 columns: the time to write the .docx
// from the sheet, by the writer alone and by the whole export, and the peak memory. Run once with the
// table's lines as one range and once with a line format per row, the costliest shape of formats for
// reading them back.
#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "reports/ExcelLayer.h"
#include "reports/OfficeOutput.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchSupport.h"

namespace {

void run(const QString &dir, int rows, bool bordersPerRow)
{
    ExcelOpen();
    QString rowText;
    int row = 1;
    ExcelTitleBlock(QStringLiteral("F"), QString(), QStringLiteral("日期:從: 2024/01/01 至: 2024/12/31"),
                    QStringLiteral("日記帳明細表"), rowText, row);
    for (int c = 0; c < 6; ++c) {
        ExcelColumnWidth(c + 1, 12);
        ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(5), QStringLiteral("欄%1").arg(c + 1));
    }
    ExcelHeaderAlign(QStringLiteral("A5:F5"));
    ExcelNumberFormat(QStringLiteral("A:C"), QStringLiteral("@"));
    ExcelNumberFormat(QStringLiteral("D:F"), QStringLiteral("#,##0.00_ "));
    ExcelVAlign(QStringLiteral("A:F"), XlCenter);
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(6 + r);
        ExcelValue(u'A' + n, QStringLiteral("2024/%1/%2").arg(r % 12 + 1).arg(r % 28 + 1));
        ExcelValue(u'B' + n, QStringLiteral("A%1").arg(r, 8, 10, QChar(u'0')));
        ExcelValue(u'C' + n, QStringLiteral("摘要 %1").arg(r));
        ExcelValue(u'D' + n, QString::number(r % 1000 * 1.25, 'f', 2));
        ExcelValue(u'E' + n, QString::number(r % 777, 'f', 2));
        ExcelValue(u'F' + n, QString::number(r * 0.5, 'f', 2));
        if (bordersPerRow)
            ExcelBorders(QStringLiteral("A%1:F%1").arg(n), XlContinuous);
    }
    if (!bordersPerRow)
        ExcelBorders(QStringLiteral("A5:F%1").arg(5 + rows), XlContinuous);
    ExcelSaveAs(dir, bordersPerRow ? QStringLiteral("per-row") : QStringLiteral("one-range"), XlWorkbookFormat);
    const QString docx = WordFileFor(ExcelSavedFile());

    const long before = peakKiB();
    QElapsedTimer t;
    t.start();
    {
        const Docx::Document doc = WordDocument(*ExcelSheet(), 6, 5);
        QString error;
        if (!Docx::write(doc, QDir(dir).filePath(QStringLiteral("writer.docx")), &error))
            std::printf("write failed: %s\n", qPrintable(error));
    }
    const qint64 writeMs = t.elapsed();
    t.restart();
    WordExport(QStringLiteral("F"), 5);
    const qint64 exportMs = t.elapsed();
    std::printf("%s: %d rows x 6 columns: the document from the sheet written %lld ms; the whole Word export "
                "%lld ms; peak %ld MiB (%ld MiB before the document); file %lld KiB\n",
                bordersPerRow ? "borders per row" : "borders as one range", rows, writeMs, exportMs,
                peakKiB() / 1024, before / 1024, QFileInfo(docx).size() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    // The document's columns are measured in its font, which needs the GUI side (offscreen will do).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 100000);
    DesktopOpen::setOpener([](const QString &) { return true; });
    QTemporaryDir dir;
    Settings.ProgramDir = dir.path();
    run(dir.path(), rows, false);
    run(dir.path(), rows, true);
    return 0;
}
