#pragma once
// The journal detail reports: the period's entries in date order, each row on one line, and a grand total
// of income and expense. Report 1 and its tag-filtered twin differ only in the design handed in here
// and in the tag filter. Rows are read as the pages ask for them, so the first page does not wait for
// the last row; the running balance is worked out only when a column shows it.
#include "ReportColumns.h"
#include "ReportFrame.h"

#include <QDate>
#include <QList>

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

// The running balance of the journal before a period, in whole units of the finest stored place:
// income less expense of every row dated before `from` (and of rows without a date, which sort first),
// from the opening balance, as stored, a missing amount counting as 0. In date order the period's rows follow those
// rows, so their balances run on from it.
qint64 journalBalanceUnitsBefore(Database &db, const QDate &from);
