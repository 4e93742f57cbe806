#pragma once
#include "JournalDetailReport.h"

#include <memory>

// Report 1, the journal detail report: the entries of the period in date order, each with the running
// balance, and a grand total of income and expense.
class TInPayRep1F : public JournalDetailReport {
public:
    TInPayRep1F();
};

// The factory routine: creates the report (the frame takes the company, the title and the layout file
// named by ReportIniName).
std::unique_ptr<TInPayRep1F> PrepareInPayRep1();
