#pragma once
#include <QPageSize>
#include <QString>

#include <functional>
#include <optional>

// The printer and paper a report prints on, worked out before every printing pass. The printing layer
// selects that printer and gives the report page this paper; the page's margins stay as designed.
struct ReportPrinterSetup {
    int printerIndex = -1;  // position in systemPrinterNames(); -1 the system's default printer
    QString printerName;    // empty for the system's default printer
    QPageSize paperSize = QPageSize(QPageSize::A4);
    // The paper in millimetres, portrait, to a tenth of a millimetre as printers report it.
    double pageWidthMm = 210.0;
    double pageLengthMm = 297.0;
};

// The paper a printer is set to (the empty name asks for the system's default printer); nothing when
// the printer or its paper is unknown.
using PrinterPaperLookup = std::function<std::optional<QPageSize>(const QString &printerName)>;

// The report printer at a position of the system's printer list. -1, or a position no longer in the
// list, gives the system's default printer. The paper is the printer's, A4 when it reports none. Without
// a lookup the system's papers are asked (systemPrinterPaper: none in the engine without a printing
// layer).
ReportPrinterSetup SetupReportPrinter(int printerIndex, const PrinterPaperLookup &paperOf = {});
// The same for the report printer of the settings (Settings.Print4PrinterIndex).
ReportPrinterSetup SetupReportPrinter(const PrinterPaperLookup &paperOf = {});
