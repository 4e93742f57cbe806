/*
 * Builds the journal detail report both as a band preview and as a one-sheet workbook. selectRows
 * streams the period's entries in journal order. When a design column shows the balance, the
 * stream also carries it from row to row, starting from journalBalanceUnitsBefore. fillSheet
 * writes the rows from row 6 with the grand total below them and derives the sheet's format ranges
 * from the column kinds through columnRuns.
 */
#include "JournalDetailReport.h"

#include "ExcelLayer.h"
#include "ReportLayoutAdapter.h"
#include "ReportTagFilter.h"
#include "core/BalanceRule.h"
#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace report;

namespace {

constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;

// The runs of sheet columns that `takes` picks, as "A:D,H:I"; with `rows` each run spans those rows
// ("C6:D20"), one text per run.
template<class Takes>
QStringList columnRuns(const QList<SheetColumnDesign> &sheet, Takes takes, const QString &firstRow = {},
                       const QString &lastRow = {})
{
    // Each run grows while the next column also passes, and then the loop jumps past it. With
    // kinds Text, Text, Money, Money, Text, isMoney gives "C:D" and isText gives "A:B" and "E:E".
    // With rows "6" and "20", the money run becomes "C6:D20".
    QStringList runs;
    for (qsizetype c = 0; c < sheet.size(); ++c) {
        if (!takes(sheet[c]))
            continue;
        qsizetype end = c;
        while (end + 1 < sheet.size() && takes(sheet[end + 1]))
            ++end;
        runs << sheetColumnLetter(c) + firstRow + u':' + sheetColumnLetter(end) + lastRow;
        c = end;
    }
    return runs;
}

bool isMoney(const SheetColumnDesign &c) { return c.kind == CellKind::Money; }
// isText is the complement of isMoney, so the two lists of runs cover every column exactly once;
// wrapped columns count as text.
bool isText(const SheetColumnDesign &c) { return c.kind != CellKind::Money; }
bool isWrapped(const SheetColumnDesign &c) { return c.kind == CellKind::Wrapped; }

} // namespace

JournalDetailReport::JournalDetailReport(const JournalDetailDesign &design, const QString &title, bool tagged)
    : ReportFrame(title, true), m_design(design), m_tagged(tagged)
{
}

bool JournalDetailReport::showsBalance() const
{
    return std::any_of(m_design.columns.cbegin(), m_design.columns.cend(),
                       [](const ReportColumnDesign &c) { return c.column == Amoney; });
}

qint64 journalBalanceUnitsBefore(Database &db, const QDate &from)
{
    // The rows before the period are summed with the same change rule and in the same stored units
    // that selectRows adds row by row, so the period's first row carries on from this total.
    SqlParams params = BalanceRule::storedSqlParams();
    params.insert(QStringLiteral("from"), from);
    return BalanceRule::openingUnits(db, BalanceRule::StoredPlaces)
         + BalanceRule::sumUnits(db, BalanceRule::changeUnitsSql(db.dialect()),
                                 QStringLiteral(" FROM inpay WHERE sdate < :from OR sdate IS NULL"), params);
}

void JournalDetailReport::selectRows(Database &db)
{
    QVariantMap params = periodParams();
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    const QString from = QStringLiteral("from inpay where sdate between :from and :to") +
                         (m_tagged ? tagConditions(RepTagFilter, params) : QString());
    const int count = db.scalar(QStringLiteral("select count(*) ") + from, params).toInt();
    QSqlQuery q = db.query(QStringLiteral("select %1 as rid, sdate, mno, subjno, remark, imoney, omoney, busno, note1 %2 "
                                          "order by %3")
                               .arg(rid, from, journalOrder(db)),
                           params);
    // Shared pointers let every copy of the by-value callback share one running balance and one
    // set of lookups.
    auto subjects = std::make_shared<NameLookup>(NameLookup::subjects(db));
    auto payers = std::make_shared<NameLookup>(NameLookup::payers(db));
    QStringList own = {QStringLiteral("subjnm"), QStringLiteral("busnm")};
    // Rows are read once each and in order, so the balance runs on from row to row; only the untagged
    // report, which reads every row of the period, shows it.
    // Kept in whole units of the finest stored place: exact, with no drift over a long period.
    std::shared_ptr<qint64> balance;
    // Without a balance column, the pointer stays null, amoney is not added, and no balance query
    // runs.
    if (showsBalance()) {
        own << QStringLiteral("amoney");
        balance = std::make_shared<qint64>(journalBalanceUnitsBefore(db, params.value(QStringLiteral("from")).toDate()));
    }
    m_rows.stream(std::move(q), count, own, [subjects, payers, balance](ReportRows &rows, int r) {
        rows.setValue(r, Subjnm, subjects->name(rows.value(r, Subjno)));
        rows.setValue(r, Busnm, payers->name(rows.value(r, Busno)));
        // Each row adds its change in whole units and shows the new total converted back, so a
        // row's balance includes that row.
        if (balance) {
            constexpr int stored = BalanceRule::StoredPlaces;
            *balance += BalanceRule::changeUnits(rows.value(r, Imoney).toDouble(), rows.value(r, Omoney).toDouble(), stored);
            rows.setValue(r, Amoney, BalanceRule::fromUnits(*balance, stored));
        }
    });
}

void JournalDetailReport::buildBands(ReportDefinition &def)
{
    if (m_tagged)
        addTagLine(def);
    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    for (const ReportColumnDesign &c : m_design.columns) {
        def.columnHeader.items << columnLabel(c);
        def.detail.items << columnCell(c, RowHeight);
    }
    def.detail.beforePrint = [](BandPrint &p) {
        shadeBandPrint(p);
        fitRichTextBand3(p, QStringLiteral("QRRichText1"), QStringLiteral("QRRichText2"), QStringLiteral("QRRichText3"));
        fitWrappedCell(p, QStringLiteral("QRDBbusnm"));
    };

    // The grand total follows the last row; its sums cover every row of the pass.
    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    def.summary.items << ReportItem::line(QLineF(0, 0, bandWidth(), 0));
    addTotals(def.summary, m_design.grandTotal, Txt::GrandTotal, Imoney, Omoney);
}

void JournalDetailReport::afterLayout(ReportDefinition &def)
{
    // The totals follow their columns.
    followTotals(def, m_design.grandTotal, 64);
}

void JournalDetailReport::fillSheet()
{
    const QList<SheetColumnDesign> &sheet = m_design.sheet;
    const QString last = sheetColumnLetter(sheet.size() - 1);
    const int n = m_rows.count();
    const QString money = columnRuns(sheet, isMoney).join(u',');
    excelSheetHeading(sheet, {title, m_tagged ? tagSheetText(RepTagFilter) : QString(), money, money,
                              columnRuns(sheet, isText).join(u',')});
    // With n rows, the details fill rows 6 to n + 5 and the total fills n + 6. For 3 rows, the
    // details are in 6 to 8 and the total is in 9.
    ExcelBorders(QStringLiteral("A5:") + last + QString::number(n + 6), XlContinuous);

    qint64 income = 0, expense = 0;
    for (int r = 0; r < n; ++r) {
        excelRowCells(m_rows, r, sheet, r + 6);
        income += amountUnits(m_rows.value(r, Imoney));
        expense += amountUnits(m_rows.value(r, Omoney));
    }
    // With no rows, the wrap range would run from row 6 up to row 5, so wrapping is skipped.
    if (n > 0) {
        for (const QString &run : columnRuns(sheet, isWrapped, QStringLiteral("6"), QString::number(n + 5)))
            ExcelWrapText(run);
    }

    // The total row gets the letter of the income column from its position in the design; the
    // third column gives 'C'.
    const auto incomeColumn = std::find_if(sheet.cbegin(), sheet.cend(), [](const SheetColumnDesign &c) { return c.column == Imoney; });
    excelTotalRow(n + 6, Txt::GrandTotal, sheetColumnLetter(incomeColumn - sheet.cbegin())[0], income, expense);
}
