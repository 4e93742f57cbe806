#include "ReportState.h"

QString RepTagFilter;
