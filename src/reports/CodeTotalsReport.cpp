/*
 * Builds the code-total reports in four kinds: by subject or by payer, each with or without the
 * tag filter. selectRows runs one grouped query over inpay for the period, turns both sums into
 * stored units and then adds each row's looked-up name as a fourth column. buildBands lays out the
 * printed column header, detail and summary bands from the Column indexes. fillSheet writes the
 * same rows to the spreadsheet layer and adds its own grand total. fillSheet reads m_rows, so
 * selectRows must run before it.
 */
#include "CodeTotalsReport.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportColumns.h"
#include "ReportLayoutAdapter.h"
#include "ReportTagFilter.h"
#include "core/BalanceRule.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"

#include <QSqlQuery>

using namespace report;

namespace {

// Band heights and the top offset of each detail cell, in the units that reportPoints and
// reportRect take.
constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;
constexpr int CellTop = 4;

const Qt::Alignment RightMiddle = Qt::AlignRight | Qt::AlignVCenter;

// Pixel places that differ between the two reports.
struct Places {
    int nameLeft;
    int amountLabelLeft;
    int expenseTotalLeft;
};
// Both layouts keep the detail amounts at 411 and 563; only the name column's start, the total
// label and the expense total move.
const Places SubjectPlaces{93, 331, 561};
const Places PayerPlaces{109, 314, 562};

int titleOf(CodeTotalsReport::By by, bool tagFiltered)
{
    if (by == CodeTotalsReport::BySubject)
        return tagFiltered ? Txt::TagReportSummaryBySubject : Txt::ReportSummaryBySubject;
    return tagFiltered ? Txt::TagReportSummaryByPayer : Txt::ReportSummaryByPayer;
}

} // namespace

// The title is fixed here at construction, from the kind and the tag flag.
CodeTotalsReport::CodeTotalsReport(By by, bool tagFiltered)
    : ReportFrame(uiText(titleOf(by, tagFiltered)), false), m_by(by), m_tagFiltered(tagFiltered)
{
}

// The captions come in the order code, name, income, expense, which is not the Column order;
// buildBands and fillSheet index them by this order.
QStringList CodeTotalsReport::columnTitles() const
{
    if (m_by == BySubject)
        return {uiText(Txt::SubjectNumber), uiText(Txt::SubjectName), uiText(Txt::IncomeAmount), uiText(Txt::ExpenseAmount)};
    return {uiText(Txt::PayerNumber), uiText(Txt::PayerName), uiText(Txt::IncomeAmount), uiText(Txt::ExpenseAmount)};
}

void CodeTotalsReport::selectRows(Database &db)
{
    // Entries without a code, be it empty or missing, share one line.
    const QString code = m_by == BySubject ? QStringLiteral("coalesce(subjno, '')") : QStringLiteral("coalesce(busno, '')");
    QVariantMap params = periodParams();
    // The balance rule's stored parameters are added alongside the period bounds, for the same
    // query that uses BalanceRule's sum expressions.
    params.insert(BalanceRule::storedSqlParams());
    QString where = QStringLiteral("sdate between :from and :to");
    if (m_tagFiltered) {
        // tags.sql is appended directly after the date condition, so it has to be empty or begin
        // with its own connective.
        const TagConditions tags = tagConditions(RepTagFilter);
        where += tags.sql;
        params.insert(tags.params);
    }
    const SqlDialect &sql = db.dialect();
    // arg fills the placeholders in order: %1 is the code expression (used both in the select list
    // and in group by), %2 the where text, and %3 and %4 the income and expense sums as integer
    // text; "order by 1" sorts on the code.
    QSqlQuery q = db.query(QStringLiteral("select %1 as code, %3 as t1, %4 as t2 from inpay "
                                          "where %2 group by %1 order by 1")
                               .arg(code, where,
                                    sql.integerText(BalanceRule::sumOfUnitsSql(sql, QStringLiteral("imoney"), QStringLiteral("i"))),
                                    sql.integerText(BalanceRule::sumOfUnitsSql(sql, QStringLiteral("omoney"), QStringLiteral("o")))),
                           params);
    // The loaded columns arrive in select order as Code, T1 and T2, matching the Column enum.
    m_rows.load(q);
    // Each sum is replaced in place by its stored-units value, which the detail formatting, the
    // totals and fillSheet all read.
    for (int r = 0; r < m_rows.count(); ++r)
        for (int c : {T1, T2})
            m_rows.setValue(r, c, storedUnitsValue(m_rows.value(r, c)));
    // Name is added after loading, so it takes index 3, the value the assert checks; changing the
    // select list would move it.
    const int name = m_rows.addColumn(QStringLiteral("name"));
    Q_ASSERT(name == Name);
    // The names are looked up once per run from the table of the report's kind, then filled in row
    // by row from each code.
    const NameLookup names = m_by == BySubject ? NameLookup::subjects(db) : NameLookup::payers(db);
    for (int r = 0; r < m_rows.count(); ++r)
        m_rows.setValue(r, Name, names.name(m_rows.value(r, Code)));
}

void CodeTotalsReport::buildBands(ReportDefinition &def)
{
    const bool subject = m_by == BySubject;
    const Places &at = subject ? SubjectPlaces : PayerPlaces;
    const QStringList titles = columnTitles();
    const qreal width = bandWidth();

    // Only the tag-filtered twins get the tag line.
    if (m_tagFiltered)
        addTagLine(def);

    // Caption spans: the code cell starts at 6 and ends 3 pixels before the name column, and the
    // name cell ends at 408, 3 pixels before the amounts at 411; by subject that gives code 6–90
    // and name 93–408.
    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.columnHeader.items
        << ReportItem::label(reportRect(6, 5, at.nameLeft - 9, 17), titles[0]).named(QLatin1String(subject ? "QRLaSubjno" : "QRLaBusno"))
        << ReportItem::label(reportRect(at.nameLeft, 5, 411 - at.nameLeft - 3, 17), titles[1]).named(QLatin1String(subject ? "QRLaSubjnm" : "QRLaBusnm"))
        << amountCaption(446, titles[2], def.font).named(QStringLiteral("QRLaIMoney"))
        << amountCaption(617, titles[3], def.font).named(QStringLiteral("QRLaOMoney"));

    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    // The detail cells reuse the caption spans; the amounts are right-aligned and shrink to fit,
    // income from 411 over 140 and expense from 563 over 153.
    def.detail.items
        << ReportItem::field(reportRect(6, CellTop, at.nameLeft - 9, 17), Code).formatted(trimmedText).aligned(leftTop)
               .named(QLatin1String(subject ? "QRDBSubjno" : "QRDBBusno"))
        << ReportItem::field(reportRect(at.nameLeft, CellTop, 411 - at.nameLeft - 3, 17), Name).formatted(trimmedText).aligned(leftTop)
               .named(QLatin1String(subject ? "QRDBSubjnm" : "QRDBBusnm"))
        << ReportItem::field(reportRect(411, CellTop, 140, 17), T1).formatted(reportUnitsText).aligned(Qt::AlignRight | Qt::AlignTop)
               .shrunkToFit().named(QStringLiteral("QRDBIMoney"))
        << ReportItem::field(reportRect(563, CellTop, 153, 17), T2).formatted(reportUnitsText).aligned(Qt::AlignRight | Qt::AlignTop)
               .shrunkToFit().named(QStringLiteral("QRDBOMoney"));
    // Every detail band goes through shadeBandPrint before it prints.
    def.detail.beforePrint = [](BandPrint &p) { shadeBandPrint(p); };

    // The grand total follows the last line once. A code's sum, and the grand total more so, can be wider
    // than one amount: such a figure is drawn smaller to keep to its cell.
    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    // A rule runs across the full band width above the total; the income total starts 2 pixels
    // left of the detail amount and is 2 wider, so both end at 551.
    def.summary.items << ReportItem::line(QLineF(0, 0, width, 0))
                      << ReportItem::label(reportRect(at.amountLabelLeft, 4, 72, 17), uiText(Txt::GrandTotal))
                             .named(QStringLiteral("QRLaAmount"))
                      << unitsTotal(reportRect(409, 4, 142, 17), T1).aligned(RightMiddle).shrunkToFit().named(QStringLiteral("QRExpr5"))
                      << unitsTotal(reportRect(at.expenseTotalLeft, 4, 154, 17), T2).aligned(RightMiddle)
                             .shrunkToFit().named(QStringLiteral("QRExpr6"));
}

void CodeTotalsReport::fillSheet()
{
    const int n = m_rows.count();
    // Rows 1 to 5, ending with the header row written at row 5, repeat on each printed page, and
    // columns A and B repeat across pages.
    ExcelPrintTitleColumns(QStringLiteral("A:B"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelHAlign(QStringLiteral("D:E"), XlRight);
    ExcelNumberFormat(QStringLiteral("D:E"), Settings.MoneyFormat);
    // The code and name columns take the text format "@", so a code that looks like a number stays
    // as typed; by subject the range also covers C.
    ExcelNumberFormat(m_by == BySubject ? QStringLiteral("A:C") : QStringLiteral("A:B"), QStringLiteral("@"));
    ExcelVAlign(QStringLiteral("A:E"), XlCenter);
    ExcelHeaderAlign(QStringLiteral("A5:E5"));

    QString rowText;
    int row = 1;
    // Only the tag-filtered twins pass the tag text; the plain ones pass a null QString.
    ExcelTitleBlock(QStringLiteral("E"), m_tagFiltered ? tagSheetText(RepTagFilter) : QString(), excelPeriodText(), title,
                    rowText, row);

    const QStringList headers = columnTitles();
    ExcelValue(QStringLiteral("A5"), headers[0]);
    ExcelValue(QStringLiteral("B5"), headers[1]);
    // The name takes columns B and C merged, both in the header and in every data row.
    ExcelMerge(QStringLiteral("B5:C5"), true);
    ExcelValue(QStringLiteral("D5"), headers[2]);
    ExcelValue(QStringLiteral("E5"), headers[3]);
    ExcelColumnWidth(1, 10);
    ExcelColumnWidth(2, 16);
    ExcelColumnWidth(4, 14);
    ExcelColumnWidth(5, 14);
    // Data starts at row 6, so n rows end at n+5 and the total goes at n+6, which the borders
    // include: with 3 rows, the data is in 6–8, the total in 9, and the borders cover A5:E9.
    const QString last = QString::number(n + 6);
    ExcelBorders(QStringLiteral("A5:E") + last, XlContinuous);

    qint64 income = 0, expense = 0;
    for (int r = 0; r < n; ++r) {
        const QString at = QString::number(r + 6);
        const QString cells[] = {trimmedText(m_rows.value(r, Code)), trimmedText(m_rows.value(r, Name)),
                                 sheetUnitsText(m_rows.value(r, T1)), sheetUnitsText(m_rows.value(r, T2))};
        const char *columns[] = {"A", "B", "D", "E"};
        // Empty texts are not written, so those cells stay blank.
        for (int c = 0; c < 4; ++c)
            if (!cells[c].isEmpty())
                ExcelValue(QLatin1String(columns[c]) + at, cells[c]);
        ExcelMerge(QStringLiteral("B") + at + QStringLiteral(":C") + at, true);
        // The grand total is summed from the stored-units values as 64-bit integers, not from the
        // sheet's text.
        income += m_rows.value(r, T1).toLongLong();
        expense += m_rows.value(r, T2).toLongLong();
    }

    // The total row goes at n+6, with its figures placed from column D.
    excelTotalRow(n + 6, Txt::GrandTotal, u'D', income, expense);
}

// Each factory returns a new report of one kind, owned by the caller.
std::unique_ptr<TInPayRep4F> PrepareInPayRep4() { return std::make_unique<TInPayRep4F>(); }
std::unique_ptr<TInPayRep5F> PrepareInPayRep5() { return std::make_unique<TInPayRep5F>(); }
std::unique_ptr<TInPayRep4TAGF> PrepareInPayRep4TAG() { return std::make_unique<TInPayRep4TAGF>(); }
std::unique_ptr<TInPayRep5TAGF> PrepareInPayRep5TAG() { return std::make_unique<TInPayRep5TAGF>(); }
