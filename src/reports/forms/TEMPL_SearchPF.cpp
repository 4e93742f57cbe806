/*
 * Prints the payer list of DaM1->QyEmpl through a report object that lives for a single run.
 * PrintEmplList reads the columns, asks for the output, reads the rows and creates EMPL_SearchPF.
 * Preview and direct print build the report through QuickRep1, while the workbook and Word outputs
 * write the sheet from the object's list. The printer comes from a replaceable factory, so tests
 * can supply their own.
 */
#include "TEMPL_SearchPF.h"

#include "ReportPrinter.h"
#include "TPrintF.h"
#include "core/TDaM1.h"
#include "core/forms/CashGB.h"
#include "platform/Errors.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/OfficeOutput.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/ReportLayoutPrinter.h"

#include <QPrinter>

// A QPointer, so it reads null once the object is deleted.
QPointer<TEMPL_SearchPF> EMPL_SearchPF;

namespace {

ListPrinterFactory &printerFactory()
{
    static ListPrinterFactory factory;
    return factory;
}

std::unique_ptr<QPrinter> listPrinter()
{
    // A factory set by a test takes precedence over the settings' report printer.
    if (printerFactory())
        return printerFactory()();
    return reportPrinter(SetupReportPrinter());
}

// The spreadsheet's zoom for the Excel output, and the Word output's column and heading rows.
constexpr int ExcelZoomPercent = 98;
constexpr int WordHeadingRows = 5;

} // namespace

void setListPrinterFactory(ListPrinterFactory factory) { printerFactory() = std::move(factory); }

TEMPL_SearchPF::TEMPL_SearchPF(const PayerList &list, QObject *parent) : QObject(parent), m_list(list)
{
    setObjectName(QStringLiteral("EMPL_SearchPF"));
}

report::ReportDefinition TEMPL_SearchPF::QuickRep1() const
{
    // Built anew on each call, so its paper follows the printer setup as it stands at that moment.
    report::ReportDefinition def = payerListReport(m_list);
    applyReportPrinterPaper(def, SetupReportPrinter());
    return def;
}

void TEMPL_SearchPF::preview()
{
    const std::unique_ptr<QPrinter> printer = listPrinter();
    ReportPreview preview(QuickRep1(), printer.get(), factoryFrame());
    preview.setWindowTitle(payerListReportTitle());
    preview.exec();
}

void TEMPL_SearchPF::print()
{
    const std::unique_ptr<QPrinter> printer = listPrinter();
    // The print job is named with the list's title; a failed print throws with the printer's name
    // in the message.
    printer->setDocName(payerListReportTitle());
    if (!printReport(QuickRep1(), *printer))
        throw AppError(printFailedText(printer->printerName()));
}

void PrintEmplList()
{
    PayerList list = payerListColumns(DaM1->QyEmpl, DaM1->DB1);
    ShowPrintOptions();
    // Any result other than 1 ends the run before the rows are read or the object is made.
    if (PrintDlgResult != 1)
        return;
    readPayerListRows(list, DaM1->QyEmpl);
    // The destructor discards the object on every exit, a thrown AppError included, so the form
    // never outlives the run.
    struct Discard {
        ~Discard() { FormLifetime::discard(EMPL_SearchPF); }
    } discard;
    // A form left over from an earlier run is discarded before the new one takes the global.
    FormLifetime::discard(EMPL_SearchPF);
    EMPL_SearchPF = new TEMPL_SearchPF(list);
    switch (PrintChoice) {
    case ChoiceScreen:
        EMPL_SearchPF->preview();
        break;
    case ChoiceExcel:
        // The Excel and Word outputs both write the same sheet first; Word then takes column A and
        // five heading rows.
        exportPayerListSheet(EMPL_SearchPF->list());
        ExcelFinishOutput(ExcelZoomPercent);
        break;
    case ChoiceWord:
        exportPayerListSheet(EMPL_SearchPF->list());
        WordExport(QStringLiteral("A"), WordHeadingRows);
        break;
    case ChoicePrinter:
        EMPL_SearchPF->print();
        break;
    default:
        break;
    }
}
