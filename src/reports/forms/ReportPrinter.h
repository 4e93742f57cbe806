#pragma once
#include "reports/ReportLayoutPrinter.h"

#include <QPageLayout>

#include <memory>

class QPrinter;

// A printer for the report printer of the setup: its queue (the system's default one when the setup
// names none) with the setup's paper (A4 when it has none) in the given orientation. Printing a report
// on it (printReport) still lays the report's own page, margins and all, on that paper.
std::unique_ptr<QPrinter> reportPrinter(const ReportPrinterSetup &setup,
                                        QPageLayout::Orientation orientation = QPageLayout::Portrait);
