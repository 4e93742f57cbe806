/*
 * Builds report 6, the totals by tag, on ReportFrame with its own row selection, page bands and
 * workbook. selectRows loads the tag master's names and fills two sum columns through batched
 * queries. buildBands lays out a three-column page over those rows, and fillSheet writes them to
 * the workbook from row 6. The row set m_rows is the state all three share, so selectRows has to
 * fill it before either output reads it.
 */
#include "TInPayRep6F.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportColumns.h"
#include "ReportLayoutAdapter.h"
#include "core/BalanceRule.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "journal/TagList.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"

#include <QSqlQuery>

using namespace report;

namespace {

// The band heights and the detail fields' top offset, in the units that reportPoints and
// reportRect take.
constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;
constexpr int CellTop = 4;

} // namespace

// false: report 6 is not narrowed by the tag filter; each line is already one tag.
TInPayRep6F::TInPayRep6F() : ReportFrame(uiText(Txt::ReportSummaryByTag), false) {}

QStringList TInPayRep6F::columnTitles() const
{
    return {uiText(Txt::Tag), uiText(Txt::IncomeAmount), uiText(Txt::ExpenseAmount)};
}

void TInPayRep6F::selectRows(Database &db)
{
    // A blank name would match every tagged entry.
    QSqlQuery tags = db.query(QStringLiteral("select tagnm from inpaytag where trim(tagnm) <> '' order by tagnm"));
    // The query yields one column, so names land in column 0 and the two added columns get 1 and
    // 2, which the assertion ties to Tagnm, P1 and P2.
    m_rows.load(tags);
    const int p1 = m_rows.addColumn(QStringLiteral("p1"));
    const int p2 = m_rows.addColumn(QStringLiteral("p2"));
    Q_ASSERT(p1 == P1 && p2 == P2);

    // The period's entries are summed once per distinct tag text; the tags' patterns then meet those
    // sums in one statement per batch instead of one scan of the journal per tag.
    constexpr int Batch = 100;
    // With 250 tags the loop runs three statements, for rows 0 to 99, 100 to 199 and 200 to 249.
    for (int first = 0; first < m_rows.count(); first += Batch) {
        // Each batch starts a fresh map, so one batch's pN patterns never carry into the next.
        QVariantMap params = periodParams();
        params.insert(BalanceRule::storedSqlParams());
        QStringList values;
        for (int r = first; r < std::min(first + Batch, m_rows.count()); ++r) {
            const QString name = TagList::trimmedName(m_rows.value(r, Tagnm).toString());
            if (name.isEmpty())
                continue; // blanks the statement's trim does not know (control characters)
            // Parameter names restart in each batch while the key keeps the absolute row, so row
            // 137 becomes "(137, :p37)". The p1 and p2 inside the statement are column aliases,
            // not these parameters.
            const QString param = QStringLiteral("p%1").arg(r - first);
            values << QStringLiteral("(%1, :%2)").arg(r).arg(param);
            params.insert(param, QStringLiteral("%") + likeLiteral(name) + QStringLiteral("%"));
        }
        // A batch whose names are all blank would give an empty VALUES list, so it is skipped and
        // its rows get no sums.
        if (values.isEmpty())
            continue;
        // Summed in whole units, read as integer text: exact to the last place at any size.
        const SqlDialect &sql = db.dialect();
        // The left join keeps every tag of t even when no stab matches, so such a tag comes back
        // with null sums. A stab text matching several patterns adds to each of those tags. The
        // multi-argument arg fills %1 to %6 in one pass, so substituted text is not scanned again.
        QSqlQuery q = db.query(QStringLiteral("with t(k, pat) as (values %1), "
                                              "g as (select stab, %3 as p1, %4 as p2 from inpay "
                                              "where sdate between :from and :to group by stab) "
                                              "select t.k, %5, %6 from t left join g on g.stab like t.pat%2 "
                                              "group by t.k")
                                   .arg(values.join(u','), QLatin1String(LikeEscape),
                                        BalanceRule::sumOfUnitsSql(sql, QStringLiteral("imoney"), QStringLiteral("i")),
                                        BalanceRule::sumOfUnitsSql(sql, QStringLiteral("omoney"), QStringLiteral("o")),
                                        sql.integerText(QStringLiteral("sum(g.p1)")), sql.integerText(QStringLiteral("sum(g.p2)"))),
                               params);
        while (q.next()) {
            // k is the row number written into VALUES, so sums reach the right row whatever order
            // the groups come back in.
            const int r = q.value(0).toInt();
            m_rows.setValue(r, P1, storedUnitsValue(q.value(1)));
            m_rows.setValue(r, P2, storedUnitsValue(q.value(2)));
        }
    }
}

void TInPayRep6F::buildBands(ReportDefinition &def)
{
    const QStringList titles = columnTitles();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // Each header label's name matches the field beneath it; the amount captions are right-aligned
    // like their fields.
    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.columnHeader.items << ReportItem::label(reportRect(6, 5, 200, 17), titles[0]).named(QStringLiteral("QRLatagnm"))
                           << ReportItem::label(reportRect(276, 5, 140, 17), titles[1]).aligned(right).named(QStringLiteral("QRLaIMoney"))
                           << ReportItem::label(reportRect(576, 5, 140, 17), titles[2]).aligned(right).named(QStringLiteral("QRLaOMoney"));

    // A tag's sums can be wider than one amount: drawn smaller, they keep to their cells.
    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    // The tag field is 260 wide against its 200-wide caption and is shown trimmed.
    def.detail.items
        << ReportItem::field(reportRect(6, CellTop, 260, 17), Tagnm).formatted(trimmedText).aligned(Qt::AlignLeft | Qt::AlignTop)
               .named(QStringLiteral("QRDBtagnm"))
        << ReportItem::field(reportRect(275, CellTop, 140, 17), P1).formatted(reportUnitsText).aligned(Qt::AlignRight | Qt::AlignTop)
               .shrunkToFit().named(QStringLiteral("QRDBIMoney"))
        << ReportItem::field(reportRect(576, CellTop, 140, 17), P2).formatted(reportUnitsText).aligned(Qt::AlignRight | Qt::AlignTop)
               .shrunkToFit().named(QStringLiteral("QRDBOMoney"));
    // Applies shadeBandPrint before each detail row is drawn.
    def.detail.beforePrint = [](BandPrint &p) { shadeBandPrint(p); };
}

void TInPayRep6F::fillSheet()
{
    const int n = m_rows.count();
    // Columns A and B hold one merged tag cell, C the income and D the expense; rows 1 to 5 repeat
    // on every printed page.
    ExcelPrintTitleColumns(QStringLiteral("A:B"));
    ExcelHAlign(QStringLiteral("C:D"), XlRight);
    ExcelHeaderAlign(QStringLiteral("A5:D5"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelNumberFormat(QStringLiteral("C:D"), Settings.MoneyFormat);
    // The text format keeps a number-like tag name from being read as a number.
    ExcelNumberFormat(QStringLiteral("A:B"), QStringLiteral("@"));
    ExcelVAlign(QStringLiteral("A:D"), XlCenter);

    QString rowText;
    int row = 1;
    // ExcelTitleBlock writes the title rows and advances row; the column header still goes to row
    // 5.
    ExcelTitleBlock(QStringLiteral("D"), QString(), excelPeriodText(), title, rowText, row);

    const QStringList headers = columnTitles();
    ExcelValue(QStringLiteral("A5"), headers[0]);
    ExcelColumnWidth(1, 16);
    ExcelMerge(QStringLiteral("A5:B5"), true);
    ExcelValue(QStringLiteral("C5"), headers[1]);
    ExcelColumnWidth(3, 14);
    ExcelValue(QStringLiteral("D5"), headers[2]);
    ExcelColumnWidth(4, 14);
    // Borders run from the header to the last data row: 3 tags give A5:D8.
    ExcelBorders(QStringLiteral("A5:D") + QString::number(n + 5), XlContinuous);

    for (int r = 0; r < n; ++r) {
        // Row r goes to sheet row r + 6, directly under the header.
        const QString at = QString::number(r + 6);
        ExcelValue(QStringLiteral("A") + at, trimmedText(m_rows.value(r, Tagnm)));
        ExcelMerge(QStringLiteral("A") + at + QStringLiteral(":B") + at, true);
        const QString income = sheetUnitsText(m_rows.value(r, P1));
        const QString expense = sheetUnitsText(m_rows.value(r, P2));
        // An empty sum leaves its cell blank instead of writing empty text.
        if (!income.isEmpty())
            ExcelValue(QStringLiteral("C") + at, income);
        if (!expense.isEmpty())
            ExcelValue(QStringLiteral("D") + at, expense);
    }
}

std::unique_ptr<TInPayRep6F> PrepareInPayRep6()
{
    return std::make_unique<TInPayRep6F>();
}
