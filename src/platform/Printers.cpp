/*
 * Holds three process-wide hooks in function-local statics: an injected name list for tests, an
 * installed source of printer names, and an installed source of printer paper. Lookups prefer the
 * injected list, then the installed source. With neither, they give an empty list or no paper.
 */
#include "Printers.h"

namespace {
std::optional<QStringList> &injected()
{
    static std::optional<QStringList> names;
    return names;
}
std::function<QStringList()> &source()
{
    static std::function<QStringList()> f;
    return f;
}
std::function<std::optional<QPageSize>(const QString &)> &paperSource()
{
    static std::function<std::optional<QPageSize>(const QString &)> f;
    return f;
}
} // namespace

QStringList systemPrinterNames()
{
    // An injected list wins even when it is empty. Passing nullopt to setSystemPrinterNamesForTest
    // hands control back to the source.
    if (injected())
        return *injected();
    return source() ? source()() : QStringList();
}

void setSystemPrinterNamesForTest(std::optional<QStringList> names) { injected() = std::move(names); }
void setSystemPrinterSource(std::function<QStringList()> s) { source() = std::move(s); }

std::optional<QPageSize> systemPrinterPaper(const QString &printerName)
{
    return paperSource() ? paperSource()(printerName) : std::nullopt;
}

void setSystemPrinterPaperSource(std::function<std::optional<QPageSize>(const QString &)> s)
{
    paperSource() = std::move(s);
}
