#pragma once
#include <QStringList>
#include <functional>
#include <optional>

// The system's printer names in list order; tests inject their own list.
QStringList systemPrinterNames();
void setSystemPrinterNamesForTest(std::optional<QStringList> names);
// Where the names come from; the printing layer installs the system's queues. Without a source there
// are no printers.
void setSystemPrinterSource(std::function<QStringList()> source);
