#pragma once
#include "GroupedDetailReport.h"

#include <memory>

// Report 2, the detail report by subject, and its tag-filtered twin.
class TInPayRep2F : public GroupedDetailReport {
public:
    TInPayRep2F();

protected:
    TInPayRep2F(const QString &title, bool tagged);
};

class TInPayRep2TAGF : public TInPayRep2F {
public:
    TInPayRep2TAGF();
};

// The factory routines: the report with its company and title; the layout file of ReportIniName.
std::unique_ptr<TInPayRep2F> PrepareInPayRep2();
std::unique_ptr<TInPayRep2TAGF> PrepareInPayRep2TAG();
