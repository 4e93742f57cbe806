#pragma once
// The journal detail reports: the period's entries in date order, each row on one line, and a grand total
// of income and expense. Report 1 and its tag-filtered twin differ only in the design handed in here
// and in the tag filter. Rows are read as the pages ask for them, so the first page does not wait for
// the last row; the running balance is worked out only when a column shows it.
#include "ReportColumns.h"
#include "ReportFrame.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <memory>

struct JournalDetailDesign {
    QList<ReportColumnDesign> columns; // header labels and detail cells
    TotalDesign grandTotal;
    // The sheet: its columns from A. Amounts are right-aligned in the money format, the other columns
    // text; wrapped columns wrap in the detail rows.
    QList<SheetColumnDesign> sheet;
};

class JournalDetailReport : public ReportFrame {
public:
    // Columns of rows(); Amoney only where a column shows the balance.
    enum Column { RowId, Sdate, Mno, Subjno, Remark, Imoney, Omoney, Busno, Note1, Subjnm, Busnm, Amoney };

    // With `tagged` the rows are narrowed to the tags of RepTagFilter, the page header shows them and the
    // workbook's third title row names them.
    JournalDetailReport(const JournalDetailDesign &design, const QString &title, bool tagged);

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void afterLayout(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("F"); }

private:
    bool showsBalance() const;

    const JournalDetailDesign &m_design;
    bool m_tagged;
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
