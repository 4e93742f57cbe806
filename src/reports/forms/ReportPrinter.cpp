/*
 * Makes a high-resolution printer from the report printer setup, falling back to the default queue
 * and A4 when the setup names no printer or no valid paper.
 */
#include "ReportPrinter.h"

#include <QPrinter>

std::unique_ptr<QPrinter> reportPrinter(const ReportPrinterSetup &setup, QPageLayout::Orientation orientation)
{
    // A new printer starts on the system's default queue.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!setup.printerName.isEmpty())
        printer->setPrinterName(setup.printerName);
    // An invalid paper size in the setup counts as none.
    printer->setPageSize(setup.paperSize.isValid() ? setup.paperSize : QPageSize(QPageSize::A4));
    printer->setPageOrientation(orientation);
    return printer;
}
