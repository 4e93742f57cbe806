#pragma once
#include <QPageSize>
#include <QStringList>
#include <functional>
#include <optional>

// The system's printer names in list order; tests inject their own list.
QStringList systemPrinterNames();
void setSystemPrinterNamesForTest(std::optional<QStringList> names);
// Where the names come from; the printing layer installs the system's queues. Without a source there
// are no printers.
void setSystemPrinterSource(std::function<QStringList()> source);

// The paper a printer is set to (the empty name asks for the system's default printer); nothing when
// the printer or its paper is unknown, or when no printing layer installed a source.
std::optional<QPageSize> systemPrinterPaper(const QString &printerName);
void setSystemPrinterPaperSource(std::function<std::optional<QPageSize>(const QString &)> source);
