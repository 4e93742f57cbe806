#pragma once
#include <QStringList>
#include <optional>

// The system's printer names in list order; tests inject their own list.
QStringList systemPrinterNames();
void setSystemPrinterNamesForTest(std::optional<QStringList> names);
