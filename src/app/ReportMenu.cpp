/*
 * Runs a report menu item; an empty or unanswered date dialog stops it before the report.
 */
#include "ReportMenu.h"

#include "app/TMainF.h"

void RunReportItem(const QString &caption, const ReportItem &item, const ReportRun &run)
{
    TMainF::setStatusText(caption);
    ReportNo = item.reportNo;
    if (!item.iniName.isEmpty())
        ReportIniName = item.iniName;
    if (!run.askPeriod || !run.askPeriod(item.columnWidths))
        return;
    if (run.runReport)
        run.runReport();
}
