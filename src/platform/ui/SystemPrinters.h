#pragma once
#include <QPageSize>
#include <QString>

#include <optional>

// Makes the system's print queues (as Qt's print support lists them) the program's printer list, and
// their papers the papers the report printer is looked up with.
void installSystemPrinters();

// The paper a queue is set to; the empty name asks for the default queue. Nothing for a queue the
// system does not have or that reports no paper.
std::optional<QPageSize> queuePaper(const QString &printerName);
