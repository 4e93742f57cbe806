#pragma once
// The detail reports grouped by subject or by payer: the period's entries ordered by the group's number
// and within a group by date, each group opened by its number and name and closed by its subtotal
// "合計:", the report by the grand total "總合計:". No balance column. Reports 2 and 3 and their
// tag-filtered twins differ only in the design handed in here.
#include "ReportColumns.h"
#include "ReportFrame.h"

#include <QList>

struct GroupedDetailDesign {
    int groupColumn; // the number the rows are grouped and ordered by
    int nameColumn;  // its name
    QList<ReportColumnDesign> groupHeader;
    QList<ReportColumnDesign> columns; // header labels and detail cells
    TotalDesign subtotal, grandTotal;
    // The sheet: its columns from A and the ranges of its set-up.
    QList<SheetColumnDesign> sheet;
    QString rightAligned, moneyFormat, textFormat;
};

class GroupedDetailReport : public ReportFrame {
public:
    // Columns of rows().
    enum Column { RowId, Sdate, Mno, Subjno, Remark, Imoney, Omoney, Busno, Note1, Subjnm, Busnm };

    // With `tagged` the rows are narrowed to the tags of RepTagFilter, the page header shows them and the
    // workbook's third title row names them.
    GroupedDetailReport(const GroupedDetailDesign &design, const QString &title, bool tagged);

    void selectRows(Database &db) override;
    void buildBands(report::ReportDefinition &def) override;
    void afterLayout(report::ReportDefinition &def) override;
    void fillSheet() override;
    QString wordLastColumn() const override { return QStringLiteral("F"); }

    // The group of a row: its number without trailing blanks; rows without a number group together.
    QString groupKey(int row) const;

private:
    const GroupedDetailDesign &m_design;
    bool m_tagged;
};
