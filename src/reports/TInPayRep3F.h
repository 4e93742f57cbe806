#pragma once
#include "GroupedDetailReport.h"

#include <memory>

// Report 3, the detail report by payer, and its tag-filtered twin.
class TInPayRep3F : public GroupedDetailReport {
public:
    TInPayRep3F();

protected:
    TInPayRep3F(const QString &title, bool tagged);
};

class TInPayRep3TAGF : public TInPayRep3F {
public:
    TInPayRep3TAGF();
};

// The factory routines: the report with its company and title; the layout file of ReportIniName.
std::unique_ptr<TInPayRep3F> PrepareInPayRep3();
std::unique_ptr<TInPayRep3TAGF> PrepareInPayRep3TAG();
