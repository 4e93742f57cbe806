/*
 * The report kind stays 0 and the layout name empty until a menu item sets them.
 */
#include "ReportRunState.h"

int ReportNo = 0;
QString ReportIniName;
