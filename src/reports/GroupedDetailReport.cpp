/*
 * Builds the grouped detail report both as a band preview and as a one-sheet workbook. selectRows
 * streams the period's entries ordered by the group number and then by journal order, and fills in
 * the subject and payer names as each row arrives. buildBands sets up a report group that breaks
 * on groupKey and closes each group with a subtotal. fillSheet walks the same rows again and
 * breaks on the same key. The design is held by reference, so it must outlive the report.
 */
#include "GroupedDetailReport.h"

#include "ExcelLayer.h"
#include "ReportLayoutAdapter.h"
#include "ReportTagFilter.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"

#include <QSqlQuery>

using namespace report;

namespace {

constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;

} // namespace

GroupedDetailReport::GroupedDetailReport(const GroupedDetailDesign &design, const QString &title, bool tagged)
    : ReportFrame(title, true), m_design(design), m_tagged(tagged)
{
}

QString GroupedDetailReport::groupKey(int row) const
{
    // Trailing blanks are cut, so "A01 " and "A01" fall into one group.
    return trimmedText(m_rows.value(row, m_design.groupColumn));
}

void GroupedDetailReport::selectRows(Database &db)
{
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    // Only Subjno orders by subject number and any other groupColumn orders by payer number, so
    // the SQL order matches groupKey only when groupColumn is Subjno or Busno.
    const QString group = m_design.groupColumn == Subjno ? QStringLiteral("subjno") : QStringLiteral("busno");
    QVariantMap params = periodParams();
    const QString from = QStringLiteral("from inpay where sdate between :from and :to") +
                         (m_tagged ? tagConditions(RepTagFilter, params) : QString());
    // The count uses the same from-clause and params as the query, tag conditions included, so the
    // stream is told how many rows the query will give.
    const int count = db.scalar(QStringLiteral("select count(*) ") + from, params).toInt();
    QSqlQuery q = db.query(QStringLiteral("select %1 as rid, sdate, mno, subjno, remark, imoney, omoney, busno, note1 %2 "
                                          "order by %3, %4")
                               .arg(rid, from, db.dialect().orderTerm(group, false), journalOrder(db)),
                           params);
    // The names are filled in as the rows are read: the first page needs only the first rows.
    m_rows.stream(std::move(q), count, {QStringLiteral("subjnm"), QStringLiteral("busnm")},
                        [this, subjects = NameLookup::subjects(db), payers = NameLookup::payers(db)](ReportRows &, int r) {
                            // The lookups are captured by value, so the callback carries its own
                            // copies; each name is written into m_rows at the row just read.
                            m_rows.setValue(r, Subjnm, subjects.name(m_rows.value(r, Subjno)));
                            m_rows.setValue(r, Busnm, payers.name(m_rows.value(r, Busno)));
                        });
}

void GroupedDetailReport::buildBands(ReportDefinition &def)
{
    const qreal width = bandWidth();
    // With DataU at 1, a dotted rule tops each group header and each group footer; otherwise
    // neither band has a line.
    const bool dotted = Settings.DataU == 1;
    const auto dottedLine = [&](const char *name) {
        return ReportItem::line(QLineF(0, 0, width, 0), 0.5, Qt::DotLine).named(QLatin1String(name));
    };

    if (m_tagged)
        addTagLine(def);

    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    for (const ReportColumnDesign &c : m_design.columns) {
        if (c.label && c.kind == CellKind::Money)
            def.columnHeader.items << amountCaption(c.labelLeft, columnTitle(c.title), def.font).named(QLatin1String(c.label));
        else if (c.label)
            def.columnHeader.items << columnLabel(c);
        if (c.cell)
            def.detail.items << columnCell(c, RowHeight);
    }
    def.detail.beforePrint = [](BandPrint &p) {
        shadeBandPrint(p);
        fitRichTextBand(p, QStringLiteral("QRRichText1"), QStringLiteral("QRRichText2"));
        fitWrappedCell(p, QStringLiteral("QRDBbusnm"));
    };

    ReportGroup group;
    // The key is the same one fillSheet breaks on, so the preview and the sheet group their rows
    // alike.
    group.key = [this](int row) { return QVariant(groupKey(row)); };
    group.header = ReportBand(BandKind::GroupHeader, reportPoints(RowHeight));
    if (dotted)
        group.header.items << dottedLine("QRShape1");
    for (const ReportColumnDesign &c : m_design.groupHeader)
        group.header.items << columnCell(c, RowHeight);
    // Subtotals take their turn in the shading with the rows.
    group.footer = ReportBand(BandKind::GroupFooter, reportPoints(RowHeight));
    if (dotted)
        group.footer.items << dottedLine("QRShape3");
    addTotals(group.footer, m_design.subtotal, Txt::Subtotal, Imoney, Omoney);
    group.footer.beforePrint = [](BandPrint &p) { shadeBandPrint(p); };
    def.groups = {group};
    // Labels are fitted again in afterLayout, after followTotals has moved the totals.
    fitHeaderLabels(def.columnHeader, def.font);

    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    def.summary.items << ReportItem::line(QLineF(0, 0, width, 0));
    addTotals(def.summary, m_design.grandTotal, Txt::GrandTotal, Imoney, Omoney);
}

void GroupedDetailReport::afterLayout(ReportDefinition &def)
{
    followTotals(def, m_design.subtotal, 50);
    followTotals(def, m_design.grandTotal, 64);
    fitHeaderLabels(def.columnHeader, def.font);
}

void GroupedDetailReport::fillSheet()
{
    const QList<SheetColumnDesign> &columns = m_design.sheet;
    const QString last = sheetColumnLetter(columns.size() - 1);
    excelSheetHeading(columns, {title, m_tagged ? tagSheetText(RepTagFilter) : QString(), m_design.rightAligned,
                                m_design.moneyFormat, m_design.textFormat});

    // The body starts at row 6, below the heading that excelSheetHeading writes. Amounts are
    // summed as whole units from amountUnits, so the sums stay exact.
    int r = 6;
    qint64 groupIncome = 0, groupExpense = 0, income = 0, expense = 0;
    QString key;
    for (int i = 0; i < m_rows.count(); ++i) {
        const QString k = groupKey(i);
        // A group opens at the first row and wherever the key changes, with the previous group's
        // subtotal written first. For groups of two rows and one row: heading 6, rows 7 and 8,
        // subtotal 9, heading 10, row 11, subtotal 12, grand total 13.
        if (i == 0 || k != key) {
            if (i > 0) {
                excelTotalRow(r++, Txt::Subtotal, u'D', groupIncome, groupExpense);
                groupIncome = groupExpense = 0;
            }
            // The group's heading never ends a page, as in the preview.
            ExcelKeepWithNext(r);
            const QString at = QString::number(r++);
            ExcelMerge(QStringLiteral("A") + at + QStringLiteral(":") + last + at, true);
            ExcelValue(QStringLiteral("A") + at, k + QStringLiteral("  ") + trimmedText(m_rows.value(i, m_design.nameColumn)));
            key = k;
        }
        excelRowCells(m_rows, i, columns, r++);
        const qint64 in = amountUnits(m_rows.value(i, Imoney)), out = amountUnits(m_rows.value(i, Omoney));
        groupIncome += in;
        groupExpense += out;
        income += in;
        expense += out;
    }
    // The last group's subtotal comes after the loop. With no rows, the loop writes nothing, so a
    // zero subtotal lands in row 6 and the grand total in row 7.
    excelTotalRow(r++, Txt::Subtotal, u'D', groupIncome, groupExpense);
    excelTotalRow(r, Txt::GrandTotal, u'D', income, expense);

    // Wrapping is switched on over whole columns at once: the group and subtotal rows merge over
    // these cells, so it shows only in the detail rows.
    const QString end = QString::number(r);
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].kind == CellKind::Wrapped)
            ExcelWrapText(sheetColumnLetter(c) + QStringLiteral("6:") + sheetColumnLetter(c) + end);
    // The border box starts at row 5 and ends at the grand-total row, e.g. row 13 in the example
    // above.
    ExcelBorders(QStringLiteral("A5:") + last + end, XlContinuous);
}
