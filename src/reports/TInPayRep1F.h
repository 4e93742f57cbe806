#pragma once
#include "ReportFrame.h"

#include <memory>

// Report 1, the journal detail report: the entries of the period in date order, each with the running
// balance, and a grand total of income and expense.
class TInPayRep1F : public ReportFrame {
public:
    TInPayRep1F();

    // Columns of rows().
    enum Column { RowId, Sdate, Mno, Subjno, Remark, Imoney, Omoney, Busno, Note1, Subjnm, Busnm, Amoney };

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void afterLayout(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("F"); }

    // The header texts of the nine columns, in column order.
    QStringList columnTitles() const;
};

// The balance of each row of `rows`: income less expense summed over the whole journal in voucher order
// (rows of one voucher number in the order they were written), from zero, unrounded, a missing amount
// counting as 0. The journal itself is only read. `rowIdColumn` holds each row's row id.
void journalBalances(Database &db, ReportRows &rows, int rowIdColumn, int balanceColumn);

// The factory routine: the report with its company and title; the layout file of ReportIniName.
std::unique_ptr<TInPayRep1F> PrepareInPayRep1();
