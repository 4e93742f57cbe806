#pragma once
#include "ReportFrame.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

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

// The running balance of the journal: income less expense summed over the whole journal in voucher
// order (rows of one voucher number in the order they were written), from zero, unrounded, a missing
// amount counting as 0. The journal is only read, and only as far as the rows asked for: the balances of
// the period's rows met on the way are kept until they are asked for.
class JournalBalance {
public:
    JournalBalance(Database &db, const QDate &from, const QDate &to);
    ~JournalBalance();
    // The balance after the row with that row id (a row of the period); empty when the journal has no
    // such row.
    QVariant of(qint64 rowId);

private:
    std::unique_ptr<QSqlQuery> m_query;
    QDate m_from, m_to;
    double m_balance = 0;
    QHash<qint64, double> m_ahead;
};

// The factory routine: the report with its company and title; the layout file of ReportIniName.
std::unique_ptr<TInPayRep1F> PrepareInPayRep1();
