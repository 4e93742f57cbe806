#include "TInPayRep1F.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportLayoutAdapter.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

#include <memory>

using namespace report;

namespace {

// Design of a column: header label, detail item, left and width in band pixels.
struct ColumnDesign {
    const char *label;
    const char *data;
    int left, width;
    int column;
    enum Kind { Text, Wrapped, Money, Date } kind;
};

const ColumnDesign Columns[] = {
    {"QRLaSdate", "QRDBSdate", 3, 72, TInPayRep1F::Sdate, ColumnDesign::Date},
    {"QRLasubjno", "QRDBsubjno", 78, 60, TInPayRep1F::Subjno, ColumnDesign::Text},
    {"QRLaSubjnm", "QRRichText1", 142, 67, TInPayRep1F::Subjnm, ColumnDesign::Wrapped},
    {"QRLaRemark", "QRRichText2", 224, 73, TInPayRep1F::Remark, ColumnDesign::Wrapped},
    {"QRLaIMoney", "QRDBIMoney", 305, 85, TInPayRep1F::Imoney, ColumnDesign::Money},
    {"QRLaOMoney", "QRDBOMoney", 398, 85, TInPayRep1F::Omoney, ColumnDesign::Money},
    {"QRLaMoney", "QRDBMoney", 490, 85, TInPayRep1F::Amoney, ColumnDesign::Money},
    {"QRLabusnm", "QRDBbusnm", 580, 57, TInPayRep1F::Busnm, ColumnDesign::Text},
    {"QRLanote1", "QRRichText3", 640, 73, TInPayRep1F::Note1, ColumnDesign::Wrapped},
};

constexpr int HeaderHeight = 25;
constexpr int RowHeight = 24;
constexpr int CellTop = 4;

const Qt::Alignment RightMiddle = Qt::AlignRight | Qt::AlignVCenter;

QString trimmedRight(const QVariant &v)
{
    QString s = v.toString();
    while (!s.isEmpty() && s.back().unicode() <= 0x20)
        s.chop(1);
    return s;
}

} // namespace

TInPayRep1F::TInPayRep1F() : ReportFrame(uiText(Txt::ReportDetail), true) {}

QStringList TInPayRep1F::columnTitles() const
{
    return {uiText(Txt::Date),          uiText(Txt::SubjectNumber), uiText(Txt::SubjectName),
            uiText(Txt::Description),   uiText(Txt::IncomeAmount),  uiText(Txt::ExpenseAmount),
            uiText(Txt::Balance),       uiText(Txt::Payer),         uiText(Txt::Note)};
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
        const ColumnDesign &c = Columns[i];
        const bool money = c.kind == ColumnDesign::Money;
        ReportItem label = ReportItem::label(reportRect(c.left, 5, c.width, 17), titles[int(i)]).named(QLatin1String(c.label));
        if (money)
            label.aligned(RightMiddle);
        def.columnHeader.items << label;

        ReportItem cell;
        switch (c.kind) {
        case ColumnDesign::Wrapped:
            cell = richTextCell(reportRect(c.left, CellTop, c.width, RowHeight - CellTop), c.column);
            break;
        case ColumnDesign::Money:
            cell = ReportItem::field(reportRect(c.left, CellTop, c.width, 17), c.column).aligned(Qt::AlignRight | Qt::AlignTop);
            cell.formatted(reportMoneyText);
            break;
        case ColumnDesign::Date:
            cell = ReportItem::field(reportRect(c.left, CellTop, c.width, 17), c.column).aligned(Qt::AlignLeft | Qt::AlignTop);
            cell.formatted(reportDateText);
            break;
        case ColumnDesign::Text:
            cell = ReportItem::field(reportRect(c.left, CellTop, c.width, 17), c.column).aligned(Qt::AlignLeft | Qt::AlignTop);
            cell.formatted(trimmedRight);
            break;
        }
        def.detail.items << cell.named(QLatin1String(c.data));
    }
    def.detail.beforePrint = [](BandPrint &p) {
        shadeBandPrint(p);
        fitRichTextBand3(p, QStringLiteral("QRRichText1"), QStringLiteral("QRRichText2"), QStringLiteral("QRRichText3"));
    };

    // The grand total follows the last row; its sums cover every row of the pass.
    def.summary = ReportBand(BandKind::Summary, reportPoints(RowHeight));
    def.summary.items << ReportItem::line(QLineF(0, 0, width, 0))
                      << ReportItem::label(reportRect(235, 4, 64, 17), uiText(Txt::GrandTotal)).named(QStringLiteral("QRLaAmount"))
                      << ReportItem::sum(reportRect(304, 4, 85, 17), Imoney).formatted(reportMoneyText).aligned(RightMiddle)
                             .named(QStringLiteral("QRExpr5"))
                      << ReportItem::sum(reportRect(398, 4, 85, 17), Omoney).formatted(reportMoneyText).aligned(RightMiddle)
                             .named(QStringLiteral("QRExpr6"));
}

void TInPayRep1F::afterLayout(ReportDefinition &def)
{
    // The totals follow their columns.
    const auto follow = [&](const QString &total, const QString &column) {
        ReportItem *t = findReportItem(def, total);
        const ReportItem *c = findReportItem(def, column);
        if (!t || !c)
            return;
        t->rect.moveLeft(c->rect.left());
        t->rect.setWidth(c->rect.width());
        t->enabled = c->enabled;
    };
    follow(QStringLiteral("QRExpr5"), QStringLiteral("QRDBIMoney"));
    follow(QStringLiteral("QRExpr6"), QStringLiteral("QRDBOMoney"));
    ReportItem *amount = findReportItem(def, QStringLiteral("QRLaAmount"));
    const ReportItem *income = findReportItem(def, QStringLiteral("QRExpr5"));
    if (amount && income)
        amount->rect.moveLeft(income->rect.left() - reportPoints(64));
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

    const int fields[] = {Sdate, Subjno, Subjnm, Remark, Imoney, Omoney, Amoney, Busnm, Note1};
    double income = 0, expense = 0;
    for (int r = 0; r < n; ++r) {
        const QString at = QString::number(r + 6);
        for (int c = 0; c < 9; ++c) {
            const QVariant &v = m_rows.value(r, fields[c]);
            QString text;
            if (c == 0)
                text = reportDateText(v);
            else if (c >= 4 && c <= 6)
                text = sheetNumberText(v);
            else
                text = trimmedRight(v);
            if (!text.isEmpty())
                ExcelValue(QChar(u'A' + c) + at, text);
        }
        income += m_rows.value(r, Imoney).toDouble();
        expense += m_rows.value(r, Omoney).toDouble();
    }
    if (n > 0) {
        const QString end = QString::number(n + 5);
        ExcelWrapText(QStringLiteral("C6:D") + end);
        ExcelWrapText(QStringLiteral("I6:I") + end);
    }

    ExcelMerge(QStringLiteral("A") + last + QStringLiteral(":D") + last, true);
    ExcelHAlign(QStringLiteral("A") + last, XlRight);
    ExcelValue(QStringLiteral("A") + last, uiText(Txt::GrandTotal));
    ExcelNumberFormat(QStringLiteral("E") + last + QStringLiteral(":F") + last, QStringLiteral("General"));
    ExcelValue(QStringLiteral("E") + last, QString::number(income, 'g', 15));
    ExcelValue(QStringLiteral("F") + last, QString::number(expense, 'g', 15));
}

std::unique_ptr<TInPayRep1F> PrepareInPayRep1()
{
    return std::make_unique<TInPayRep1F>();
}
