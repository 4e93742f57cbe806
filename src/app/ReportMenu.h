#pragma once
#include "reports/ReportRunState.h"

#include <QString>

#include <functional>

// What a report or purge menu item sets.
struct ReportItem {
    int reportNo = 0;
    QString iniName;         // empty: ReportIniName keeps its value
    bool columnWidths = true; // the date dialog's column-width button is enabled
};

// The windows a report item runs, supplied by the report family. Either may be empty.
struct ReportRun {
    // Creates the date dialog (column-width button enabled or not), shows it modally and returns
    // whether it left both dates of the period set.
    std::function<bool(bool columnWidths)> askPeriod;
    // Creates the report form, runs it and discards it.
    std::function<void()> runReport;
};

// A report menu item's sequence: its caption into the status bar, ReportNo and ReportIniName set,
// the date dialog, and the report only when the dialog left a period.
void RunReportItem(const QString &caption, const ReportItem &item, const ReportRun &run);
