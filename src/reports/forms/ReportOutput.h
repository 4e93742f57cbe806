#pragma once
#include "platform/report/ReportDefinition.h"

#include <functional>

class ReportFrame;

// The run of a created report (see reports/ReportFrame.h): its rows selected on the data module's
// connection; when there are none the warning "nothing found" and the run ends; otherwise the output
// choice (ShowPrintOptions) and, by PrintChoice, the preview (returns when it is closed), the print-out
// on the report printer, the workbook shown or the Word document opened; a cancelled choice gives
// nothing. Failures go on to the caller.
void RunReport(ReportFrame &report);

// Prints a report on the report printer of the settings; throws AppError when the printer cannot be
// started.
void PrintOnReportPrinter(const report::ReportDefinition &definition);
// The print-out a run makes (PrintOnReportPrinter, installed at start-up); tests put their own printing
// in its place. Empty falls back to PrintOnReportPrinter.
using ReportPrintJob = std::function<void(const report::ReportDefinition &)>;
void setReportPrintJob(ReportPrintJob job);
