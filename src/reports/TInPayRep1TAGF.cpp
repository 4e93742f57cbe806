#include "TInPayRep1TAGF.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportColumns.h"
#include "ReportLayoutAdapter.h"
#include "ReportTagFilter.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

using namespace report;

namespace {

constexpr TotalDesign Totals{"QRLaAmount", 283, "QRExpr5", 348, 85, "QRExpr6", 448, 85};

using R = TInPayRep1TAGF;

// Without the balance the other columns stand wider apart than in the plain report.
const ReportColumnDesign Columns[] = {
    {"QRLaSdate", 3, Txt::Date, "QRDBSdate", 3, 72, R::Sdate, CellKind::Date},
    {"QRLasubjno", 78, Txt::SubjectNumber, "QRDBsubjno", 78, 60, R::Subjno, CellKind::Text},
    {"QRLaSubjnm", 142, Txt::SubjectName, "QRRichText1", 142, 91, R::Subjnm, CellKind::Wrapped},
    {"QRLaRemark", 239, Txt::Description, "QRRichText2", 240, 97, R::Remark, CellKind::Wrapped},
    {"QRLaIMoney", 362, Txt::IncomeAmount, "QRDBIMoney", 348, 85, R::Imoney, CellKind::Money},
    {"QRLaOMoney", 461, Txt::ExpenseAmount, "QRDBOMoney", 447, 85, R::Omoney, CellKind::Money},
    {"QRLabusnm", 540, Txt::Payer, "QRDBbusnm", 540, 57, R::Busnm, CellKind::Text},
    {"QRLanote1", 600, Txt::Note, "QRRichText3", 600, 113, R::Note1, CellKind::Wrapped},
};

constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;

} // namespace

TInPayRep1TAGF::TInPayRep1TAGF() : ReportFrame(uiText(Txt::TagReportDetail), true) {}

void TInPayRep1TAGF::selectRows(Database &db)
{
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    QVariantMap params = periodParams();
    const QString tags = tagConditions(RepTagFilter, params);
    QSqlQuery q = db.query(QStringLiteral("select %1 as rid, sdate, mno, subjno, remark, imoney, omoney, busno, note1 "
                                          "from inpay where sdate between :from and :to%2 order by sdate, mno, %1")
                               .arg(rid, tags),
                           params);
    m_rows.load(q);
    const int subjnm = m_rows.addColumn(QStringLiteral("subjnm"));
    const int busnm = m_rows.addColumn(QStringLiteral("busnm"));
    Q_ASSERT(subjnm == Subjnm && busnm == Busnm);
    const NameLookup subjects = NameLookup::subjects(db);
    const NameLookup payers = NameLookup::payers(db);
    for (int r = 0; r < m_rows.count(); ++r) {
        m_rows.setValue(r, Subjnm, subjects.name(m_rows.value(r, Subjno)));
        m_rows.setValue(r, Busnm, payers.name(m_rows.value(r, Busno)));
    }
}

void TInPayRep1TAGF::buildBands(ReportDefinition &def)
{
    addTagLine(def);
    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    for (const ReportColumnDesign &c : Columns) {
        def.columnHeader.items << columnLabel(c);
        def.detail.items << columnCell(c, RowHeight);
    }
    def.detail.beforePrint = [](BandPrint &p) {
        shadeBandPrint(p);
        fitRichTextBand3(p, QStringLiteral("QRRichText1"), QStringLiteral("QRRichText2"), QStringLiteral("QRRichText3"));
    };
    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    def.summary.items << ReportItem::line(QLineF(0, 0, bandWidth(), 0));
    addTotals(def.summary, Totals, Txt::GrandTotal, Imoney, Omoney);
}

void TInPayRep1TAGF::afterLayout(ReportDefinition &def)
{
    followTotals(def, Totals, 64);
}

void TInPayRep1TAGF::fillSheet()
{
    const int n = m_rows.count();
    ExcelPrintTitleColumns(QStringLiteral("A:B"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelHAlign(QStringLiteral("E:F"), XlRight);
    ExcelNumberFormat(QStringLiteral("E:F"), Settings.MoneyFormat);
    ExcelNumberFormat(QStringLiteral("A:D,G:H"), QStringLiteral("@"));
    ExcelVAlign(QStringLiteral("A:H"), XlCenter);
    ExcelHeaderAlign(QStringLiteral("A5:H5"));

    QString rowText;
    int row = 1;
    ExcelTitleBlock(QStringLiteral("H"), tagSheetText(RepTagFilter), excelPeriodText(), title, rowText, row);

    const double widths[] = {8, 8, 16, 16, 10, 10, 8, 16};
    for (int c = 0; c < 8; ++c) {
        ExcelValue(QChar(u'A' + c) + QStringLiteral("5"), uiText(Columns[c].title));
        ExcelColumnWidth(c + 1, widths[c]);
    }
    const QString last = QString::number(n + 6);
    ExcelBorders(QStringLiteral("A5:H") + last, XlContinuous);

    const SheetSums sums = excelDetailRows(m_rows, Columns, Imoney, Omoney);
    if (n > 0) {
        const QString end = QString::number(n + 5);
        ExcelWrapText(QStringLiteral("C6:D") + end);
        ExcelWrapText(QStringLiteral("H6:H") + end);
    }

    excelTotalRow(n + 6, Txt::GrandTotal, u'E', sums.income, sums.expense);
}

std::unique_ptr<TInPayRep1TAGF> PrepareInPayRep1TAG()
{
    return std::make_unique<TInPayRep1TAGF>();
}
