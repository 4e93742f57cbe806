#include "SystemPrinters.h"

#include "platform/Printers.h"

#include <QPrinterInfo>

void installSystemPrinters()
{
    setSystemPrinterSource([] { return QPrinterInfo::availablePrinterNames(); });
}
