/*
 * Works out the printer and paper a report prints on. The printer is taken by position from the
 * system's printer list, and its paper comes from the given lookup or from the system. The paper
 * stays A4 when none is known, and its size is kept in millimetres to a tenth.
 */
#include "ReportLayoutPrinter.h"

#include "core/ProgramSettings.h"
#include "platform/Printers.h"

#include <QSizeF>
#include <QtMath>

namespace {
// Printers report their paper in tenths of a millimetre.
double tenthsOfMm(qreal mm) { return qRound(mm * 10.0) / 10.0; }
} // namespace

ReportPrinterSetup SetupReportPrinter(int printerIndex, const PrinterPaperLookup &paperOf)
{
    ReportPrinterSetup setup;
    const QStringList printers = systemPrinterNames();
    // An index outside the list leaves -1 and an empty name, which asks for the default printer.
    if (printerIndex >= 0 && printerIndex < printers.size()) {
        setup.printerIndex = printerIndex;
        setup.printerName = printers[printerIndex];
    }
    const std::optional<QPageSize> paper =
        paperOf ? paperOf(setup.printerName) : systemPrinterPaper(setup.printerName);
    // A missing or invalid paper leaves the A4 default.
    if (paper && paper->isValid())
        setup.paperSize = *paper;
    const QSizeF mm = setup.paperSize.size(QPageSize::Millimeter);
    // Example: a width of 210.02 mm is stored as 210.0.
    setup.pageWidthMm = tenthsOfMm(mm.width());
    setup.pageLengthMm = tenthsOfMm(mm.height());
    return setup;
}

ReportPrinterSetup SetupReportPrinter(const PrinterPaperLookup &paperOf)
{
    return SetupReportPrinter(Settings.Print4PrinterIndex, paperOf);
}
