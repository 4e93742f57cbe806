#pragma once
#include "ReportFrame.h"

#include <memory>

// The total reports by code: for the period, one line per subject (report 4) or per payer (report 5)
// with the sums of income and expense, in code order, and a grand total. The tag-filtered twins total
// only the entries carrying every tag of RepTagFilter and print the tag line under the title.
class CodeTotalsReport : public ReportFrame {
public:
    enum By { BySubject, ByPayer };
    // Columns of rows(): the code (empty for entries without one), the two sums (exact counts of whole
    // units of the finest stored place, see storedUnitsValue), the looked-up name.
    enum Column { Code, T1, T2, Name };

    CodeTotalsReport(By by, bool tagFiltered);

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("E"); }

    By by() const { return m_by; }
    bool tagFiltered() const { return m_tagFiltered; }
    // Code, name, income and expense captions.
    QStringList columnTitles() const;

private:
    By m_by;
    bool m_tagFiltered;
};

class TInPayRep4F : public CodeTotalsReport {
public:
    TInPayRep4F() : CodeTotalsReport(BySubject, false) {}
};
class TInPayRep5F : public CodeTotalsReport {
public:
    TInPayRep5F() : CodeTotalsReport(ByPayer, false) {}
};
class TInPayRep4TAGF : public CodeTotalsReport {
public:
    TInPayRep4TAGF() : CodeTotalsReport(BySubject, true) {}
};
class TInPayRep5TAGF : public CodeTotalsReport {
public:
    TInPayRep5TAGF() : CodeTotalsReport(ByPayer, true) {}
};

// The factory routines: each report with its company and title.
std::unique_ptr<TInPayRep4F> PrepareInPayRep4();
std::unique_ptr<TInPayRep5F> PrepareInPayRep5();
std::unique_ptr<TInPayRep4TAGF> PrepareInPayRep4TAG();
std::unique_ptr<TInPayRep5TAGF> PrepareInPayRep5TAG();
