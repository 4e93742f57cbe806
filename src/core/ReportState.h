#pragma once
#include <QString>

// Program-wide report state, set by the report criteria dialogs and read by the report forms.

// The tags a tag-filtered report must match, as a tag list (empty = every entry).
extern QString RepTagFilter;

// The report kind (ReportNo) of the period purge "檔案資料刪除": its menu item sets it, and the date dialog
// then purges the period on its OK instead of asking for a report's period.
inline constexpr int PurgeReportNo = 6;

// The period of a report, as Gregorian date texts joined by DateSep; both empty while no period is set.
extern QString RepDateFrom;
extern QString RepDateTo;
