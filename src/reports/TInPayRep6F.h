#pragma once
#include "ReportFrame.h"

#include <memory>

// Report 6, the totals by tag: one line per named tag of the tag master in name order, with the sums
// of income and expense of the period's entries whose tag text contains the tag's name. An entry with
// several tags counts under each, so there is no grand total.
class TInPayRep6F : public ReportFrame {
public:
    TInPayRep6F();

    // Columns of rows(); a sum (an exact count of whole units of the finest stored place, see
    // storedUnitsValue) is empty when no entry of the period carries the tag.
    enum Column { Tagnm, P1, P2 };

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("D"); }

    // The tag, income and expense captions.
    QStringList columnTitles() const;
};

// The factory routine: the report with its company and title.
std::unique_ptr<TInPayRep6F> PrepareInPayRep6();
