#include "Printers.h"

#include <QPrinterInfo>

namespace {
std::optional<QStringList> &injected()
{
    static std::optional<QStringList> names;
    return names;
}
} // namespace

QStringList systemPrinterNames()
{
    if (injected())
        return *injected();
    return QPrinterInfo::availablePrinterNames();
}

void setSystemPrinterNamesForTest(std::optional<QStringList> names) { injected() = std::move(names); }
