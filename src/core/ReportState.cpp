/*
 * Defines the report filter and period texts, all empty at start.
 */
#include "ReportState.h"

QString RepTagFilter;
QString RepDateFrom;
QString RepDateTo;
