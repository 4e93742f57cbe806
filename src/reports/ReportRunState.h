#pragma once
#include <QString>

// The report kind of the last report or purge menu item: 1 to 5 for reports 1 to 5 and their tag
// variants, 5 also for report 6, PurgeReportNo (core/ReportState.h) for the period purge. The date
// dialogs read it.
extern int ReportNo;
// The report's layout file relative to ProgramDir ("rep/InPayRep1.ini"); items without a layout
// leave it as it was.
extern QString ReportIniName;
