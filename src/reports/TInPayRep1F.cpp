#include "TInPayRep1F.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportColumns.h"
#include "ReportLayoutAdapter.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

#include <memory>

using namespace report;

namespace {

constexpr TotalDesign Totals{"QRLaAmount", 235, "QRExpr5", 304, 85, "QRExpr6", 398, 85};

using R = TInPayRep1F;

// The header labels stand over their cells, as wide as the cells.
const ReportColumnDesign Columns[] = {
    {"QRLaSdate", 3, Txt::Date, "QRDBSdate", 3, 72, R::Sdate, CellKind::Date},
    {"QRLasubjno", 78, Txt::SubjectNumber, "QRDBsubjno", 78, 60, R::Subjno, CellKind::Text},
    {"QRLaSubjnm", 142, Txt::SubjectName, "QRRichText1", 142, 67, R::Subjnm, CellKind::Wrapped},
    {"QRLaRemark", 224, Txt::Description, "QRRichText2", 224, 73, R::Remark, CellKind::Wrapped},
    {"QRLaIMoney", 305, Txt::IncomeAmount, "QRDBIMoney", 305, 85, R::Imoney, CellKind::Money},
    {"QRLaOMoney", 398, Txt::ExpenseAmount, "QRDBOMoney", 398, 85, R::Omoney, CellKind::Money},
    {"QRLaMoney", 490, Txt::Balance, "QRDBMoney", 490, 85, R::Amoney, CellKind::Money},
    {"QRLabusnm", 580, Txt::Payer, "QRDBbusnm", 580, 57, R::Busnm, CellKind::Text},
    {"QRLanote1", 640, Txt::Note, "QRRichText3", 640, 73, R::Note1, CellKind::Wrapped},
};

constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;

const Qt::Alignment RightMiddle = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TInPayRep1F::TInPayRep1F() : ReportFrame(uiText(Txt::ReportDetail), true) {}

QStringList TInPayRep1F::columnTitles() const
{
    QStringList titles;
    for (const ReportColumnDesign &c : Columns)
        titles << uiText(c.title);
    return titles;
}

JournalBalance::JournalBalance(Database &db, const QDate &from, const QDate &to) : m_from(from), m_to(to)
{
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    m_query = std::make_unique<QSqlQuery>(
        db.query(QStringLiteral("select %1, sdate, imoney, omoney from inpay order by mno, %1").arg(rid)));
}

JournalBalance::~JournalBalance() = default;

QVariant JournalBalance::of(qint64 rowId)
{
    if (const auto it = m_ahead.constFind(rowId); it != m_ahead.cend()) {
        const double b = *it;
        m_ahead.erase(it);
        return b;
    }
    while (m_query && m_query->next()) {
        m_balance = (m_balance + m_query->value(2).toDouble()) - m_query->value(3).toDouble();
        const qint64 id = m_query->value(0).toLongLong();
        if (id == rowId)
            return m_balance;
        const QDate day = m_query->value(1).toDate();
        if (day >= m_from && day <= m_to)
            m_ahead.insert(id, m_balance);
    }
    m_query.reset();
    return {};
}

void TInPayRep1F::selectRows(Database &db)
{
    const QVariantMap period = periodParams();
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    const int count = db.scalar(QStringLiteral("select count(*) from inpay where sdate between :from and :to"), period).toInt();
    QSqlQuery q = db.query(QStringLiteral("select %1 as rid, sdate, mno, subjno, remark, imoney, omoney, busno, note1 "
                                          "from inpay where sdate between :from and :to order by sdate, mno, %1")
                               .arg(rid),
                           period);
    auto subjects = std::make_shared<NameLookup>(NameLookup::subjects(db));
    auto payers = std::make_shared<NameLookup>(NameLookup::payers(db));
    auto balance = std::make_shared<JournalBalance>(db, period.value(QStringLiteral("from")).toDate(),
                                                    period.value(QStringLiteral("to")).toDate());
    m_rows.stream(std::move(q), count, {QStringLiteral("subjnm"), QStringLiteral("busnm"), QStringLiteral("amoney")},
                  [subjects, payers, balance](ReportRows &rows, int r) {
                      rows.setValue(r, Subjnm, subjects->name(rows.value(r, Subjno)));
                      rows.setValue(r, Busnm, payers->name(rows.value(r, Busno)));
                      rows.setValue(r, Amoney, balance->of(rows.value(r, RowId).toLongLong()));
                  });
}

void TInPayRep1F::buildBands(ReportDefinition &def)
{
    const QStringList titles = columnTitles();
    const qreal width = bandWidth();

    def.columnHeader = ReportBand(BandKind::ColumnHeader, reportPoints(HeaderHeight));
    def.detail = ReportBand(BandKind::Detail, reportPoints(RowHeight));
    for (std::size_t i = 0; i < std::size(Columns); ++i) {
        const ReportColumnDesign &c = Columns[i];
        ReportItem label = ReportItem::label(reportRect(c.cellLeft, 5, c.cellWidth, 17), titles[int(i)]).named(QLatin1String(c.label));
        if (c.kind == CellKind::Money)
            label.aligned(RightMiddle);
        def.columnHeader.items << label;
        def.detail.items << columnCell(c, RowHeight);
    }
    def.detail.beforePrint = [](BandPrint &p) {
        shadeBandPrint(p);
        fitRichTextBand3(p, QStringLiteral("QRRichText1"), QStringLiteral("QRRichText2"), QStringLiteral("QRRichText3"));
    };

    // The grand total follows the last row; its sums cover every row of the pass.
    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    def.summary.items << ReportItem::line(QLineF(0, 0, width, 0));
    addTotals(def.summary, Totals, Txt::GrandTotal, Imoney, Omoney);
}

void TInPayRep1F::afterLayout(ReportDefinition &def)
{
    // The totals follow their columns.
    followTotals(def, Totals, 64);
}

void TInPayRep1F::fillSheet()
{
    const int n = m_rows.count();
    ExcelPrintTitleColumns(QStringLiteral("A:B"));
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelHAlign(QStringLiteral("E:G"), XlRight);
    ExcelNumberFormat(QStringLiteral("E:G"), Settings.MoneyFormat);
    ExcelNumberFormat(QStringLiteral("A:D,H:I"), QStringLiteral("@"));
    ExcelVAlign(QStringLiteral("A:I"), XlCenter);
    ExcelHeaderAlign(QStringLiteral("A5:I5"));

    QString rowText;
    int row = 1;
    ExcelTitleBlock(QStringLiteral("I"), QString(), excelPeriodText(), title, rowText, row);

    QStringList headers = columnTitles();
    headers[7] = uiText(Txt::PayerName);
    const double widths[] = {8, 8, 12, 12, 10, 10, 10, 8, 12};
    for (int c = 0; c < 9; ++c) {
        ExcelValue(QChar(u'A' + c) + QStringLiteral("5"), headers[c]);
        ExcelColumnWidth(c + 1, widths[c]);
    }
    const QString last = QString::number(n + 6);
    ExcelBorders(QStringLiteral("A5:I") + last, XlContinuous);

    const SheetSums sums = excelDetailRows(m_rows, Columns, Imoney, Omoney);
    if (n > 0) {
        const QString end = QString::number(n + 5);
        ExcelWrapText(QStringLiteral("C6:D") + end);
        ExcelWrapText(QStringLiteral("I6:I") + end);
    }

    excelTotalRow(n + 6, Txt::GrandTotal, u'E', sums.income, sums.expense);
}

std::unique_ptr<TInPayRep1F> PrepareInPayRep1()
{
    return std::make_unique<TInPayRep1F>();
}
