#pragma once
#include "JournalDetailReport.h"

#include <memory>

// The journal detail report narrowed to the tags of RepTagFilter: the entries of the period in date order
// with a grand total, without the balance column; the page header and the workbook name the tags.
class TInPayRep1TAGF : public JournalDetailReport {
public:
    TInPayRep1TAGF();
};

// The factory routine: creates the report (the frame takes the company, the title and the layout file
// named by ReportIniName).
std::unique_ptr<TInPayRep1TAGF> PrepareInPayRep1TAG();
