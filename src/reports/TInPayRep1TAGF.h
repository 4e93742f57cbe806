#pragma once
#include "ReportFrame.h"

#include <memory>

// The journal detail report narrowed to the tags of RepTagFilter: the entries of the period in date order
// with a grand total, without the balance column; the page header and the workbook name the tags.
class TInPayRep1TAGF : public ReportFrame {
public:
    TInPayRep1TAGF();

    // Columns of rows().
    enum Column { RowId, Sdate, Mno, Subjno, Remark, Imoney, Omoney, Busno, Note1, Subjnm, Busnm };

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void afterLayout(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("F"); }
};

// The factory routine: the report with its company and title; the layout file of ReportIniName.
std::unique_ptr<TInPayRep1TAGF> PrepareInPayRep1TAG();
