#pragma once

// Makes the system's print queues (as Qt's print support lists them) the program's printer list.
void installSystemPrinters();
