/*
 * Runs a created report to the output the user picks, and holds the replaceable print job.
 * RunReport selects the rows and stops with a warning when none are found. Otherwise it shows the
 * output choice and dispatches on PrintChoice to the preview, the printer, the workbook or Word.
 * Direct printing uses the installed job when one is set, and PrintOnReportPrinter otherwise.
 */
#include "ReportOutput.h"

#include "ReportPrinter.h"
#include "TPrintF.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "platform/Errors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportPreview.h"
#include "reports/PrintChoice.h"
#include "reports/ReportFrame.h"
#include "reports/ReportLayoutPrinter.h"

#include <QPrinter>

namespace {

ReportPrintJob &printJob()
{
    // Function-local, so it exists on first use; empty until setReportPrintJob installs one.
    static ReportPrintJob job;
    return job;
}

void printOnReportPrinter(const report::ReportDefinition &definition)
{
    if (printJob())
        printJob()(definition);
    else
        PrintOnReportPrinter(definition);
}

void preview(const report::ReportDefinition &definition, const QString &title)
{
    // The printer lives until the modal preview closes, since the preview gets only its raw
    // pointer.
    const std::unique_ptr<QPrinter> printer = reportPrinter(SetupReportPrinter());
    ReportPreview window(definition, printer.get(), factoryFrame());
    window.setWindowTitle(title);
    window.exec();
}

} // namespace

void PrintOnReportPrinter(const report::ReportDefinition &definition)
{
    const std::unique_ptr<QPrinter> printer = reportPrinter(SetupReportPrinter());
    if (!printReport(definition, *printer))
        throw AppError(QStringLiteral("印表機無法列印。"));
}

void setReportPrintJob(ReportPrintJob job)
{
    printJob() = std::move(job);
}

void RunReport(ReportFrame &report)
{
    report.selectRows(DaM1->DB1);
    // Zero rows end the run before the output choice is ever shown.
    if (report.rowCount() == 0) {
        MessageBox::warning(uiText(Txt::NothingFound), {}, QMessageBox::Yes);
        return;
    }
    ShowPrintOptions();
    switch (PrintChoice) {
    case ChoiceScreen:
        preview(report.definition(), report.title);
        break;
    case ChoicePrinter:
        printOnReportPrinter(report.definition());
        break;
    case ChoiceExcel:
        report.outputToExcel();
        break;
    case ChoiceWord:
        report.outputToWord();
        break;
    // A cancelled or unknown choice gives no output.
    default:
        break;
    }
}
