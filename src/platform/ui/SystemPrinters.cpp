/*
 * Connects the program's printer sources to Qt's print support: printer names come from the
 * available queues, and each queue's paper comes from queuePaper, which gives its default page
 * size.
 */
#include "SystemPrinters.h"

#include "platform/Printers.h"

#include <QPrinterInfo>

std::optional<QPageSize> queuePaper(const QString &printerName)
{
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return std::nullopt;
    const QPageSize paper = info.defaultPageSize();
    if (!paper.isValid())
        return std::nullopt;
    return paper;
}

void installSystemPrinters()
{
    setSystemPrinterSource([] { return QPrinterInfo::availablePrinterNames(); });
    setSystemPrinterPaperSource(queuePaper);
}
