#pragma once
// What the benchmark programs share: the row count they run with, the journal they build, and the
// timing of a report's preview and PDF.
#include "platform/db/Database.h"
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "ResidentMemory.h"

// The first argument, else `fallback`.
inline int benchRows(int argc, char **argv, int fallback)
{
    return argc > 1 ? QByteArray(argv[1]).toInt() : fallback;
}

// Journal rows made in one statement over x = first, first + 1, ...: each value an SQL expression of x.
// The defaults give a plain journal of subject A1, a day's thousand rows after another.
struct JournalSeries {
    int first = 1;
    QString sdate = QStringLiteral("date('2020-01-01', '+' || (x / 1000) || ' days')");
    QString mno = QStringLiteral("printf('%012d', x)");
    QString imoney = QStringLiteral("x % 7");
    QString omoney = QStringLiteral("x % 3");
    QString amoney = QStringLiteral("0");
    QString stab = QStringLiteral("''");
};

// Writes `rows` journal rows (indexs = x) straight into inpay and prints how long that took.
inline void buildJournal(Database &db, int rows, const JournalSeries &s = {})
{
    QElapsedTimer t;
    t.start();
    db.execute(QStringLiteral("with recursive c(x) as (select %1 union all select x + 1 from c where x < %2) ")
                   .arg(s.first)
                   .arg(s.first + rows - 1)
               + QStringLiteral("insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, stab, indexs) select ")
               + s.sdate + QStringLiteral(", ") + s.mno + QStringLiteral(", 'A1', 'remark ' || x, ") + s.imoney
               + QStringLiteral(", ") + s.omoney + QStringLiteral(", ") + s.amoney + QStringLiteral(", '', ") + s.stab
               + QStringLiteral(", x from c"));
    std::printf("built %d rows in %lld ms\n", rows, t.elapsed());
}

// The preview of a report: when its first page was painted and when all its pages were counted, in ms
// of `t`.
struct PreviewTimes {
    qint64 firstPage = 0;
    int pages = 0;
    qint64 allPages = 0;
};

inline PreviewTimes timePreview(const report::ReportDefinition &def, const QElapsedTimer &t)
{
    PreviewTimes times;
    ReportPreview preview(def);
    preview.show();
    preview.grab(); // the first page painted
    times.firstPage = t.elapsed();
    while (!preview.pageCountComplete())
        QApplication::processEvents();
    times.pages = preview.knownPageCount();
    times.allPages = t.elapsed();
    return times;
}

// Writes the report's PDF and prints its pages, size and time; false (and the error printed) when it failed.
inline bool writePdfTimed(const report::ReportDefinition &def, const QString &pdf)
{
    QElapsedTimer t;
    t.start();
    report::ReportRun run(def);
    QString error;
    if (!report::writeReportPdf(run, pdf, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return false;
    }
    std::printf("PDF: %d pages, %lld MB, written in %lld ms\n", run.pageCount(), QFileInfo(pdf).size() / (1024 * 1024),
                t.elapsed());
    return true;
}
