/*
 * Holds the rows a journal report reads, its name lookups, its period and the texts its dates,
 * amounts and page numbers print as, and the frame that puts a report's definition and office
 * outputs together. Rows are either loaded at once or streamed: value() reads a streamed query
 * forward up to the asked row and calls the report's fill for each row, and data() hands the
 * engine a reader that goes through value(). definition() sets paper, font, rows and page bands
 * before the subclass's buildBands, then adds the row separation and applies the layout file. Each
 * office output first rebuilds the workbook through exportToExcel.
 */
#include "ReportFrame.h"

#include "ExcelLayer.h"
#include "OfficeOutput.h"
#include "ReportLayout.h"
#include "ReportLayoutAdapter.h"
#include "ReportLayoutPrinter.h"
#include "ReportRunState.h"
#include "ReportTagFilter.h"
#include "core/BalanceRule.h"
#include "core/DateRoutines.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "core/ReportState.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace report;

// Cells are kept row after row: with 3 columns and 2 rows there are 6 cells, and cell (1, 2) sits
// at 1 * 3 + 2 = 5.
void ReportRows::load(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    m_names.clear();
    for (int c = 0; c < record.count(); ++c)
        m_names << record.fieldName(c).toLower();
    m_cells.clear();
    // Any query and fill left from an earlier stream are dropped, so value() never reads past
    // these rows.
    m_query.reset();
    m_fill = {};
    m_rows = 0;
    const int columns = int(m_names.size());
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            m_cells.push_back(query.value(c));
        ++m_rows;
    }
    // Every row counts as read, so value() never calls readTo on loaded rows.
    m_read = m_rows;
    m_queryColumns = columns;
}

// The query's columns come first and the report's own after them. Every cell is allocated as empty
// up front, so the fill can write its own columns row by row; 100 rows of 4 query and 2 own
// columns give 600 cells. A negative count gives no rows.
void ReportRows::stream(QSqlQuery query, int count, const QStringList &ownColumns, RowFill fill)
{
    const QSqlRecord record = query.record();
    m_names.clear();
    for (int c = 0; c < record.count(); ++c)
        m_names << record.fieldName(c).toLower();
    m_queryColumns = int(m_names.size());
    for (const QString &n : ownColumns)
        m_names << n.toLower();
    m_rows = std::max(0, count);
    m_read = 0;
    m_cells.assign(std::size_t(m_rows) * m_names.size(), QVariant());
    m_query = std::make_shared<QSqlQuery>(std::move(query));
    m_fill = std::move(fill);
}

// Rows are read strictly in order up to and including `row`, so asking for row 500 first reads
// rows 0 to 500.
void ReportRows::readTo(int row) const
{
    // value() is const, but reading drops the query and the fill once done, and those members are
    // not mutable.
    auto *self = const_cast<ReportRows *>(this);
    const std::size_t columns = m_names.size();
    while (m_read <= row) {
        // m_read moves past the row before the fill runs, so a fill that reads this row or earlier
        // ones through value() gets the cells without calling readTo again.
        const int r = m_read++;
        // When the query ends before `count` rows, the remaining rows keep their empty cells, but
        // m_read still advances and the loop ends.
        if (m_query && m_query->next()) {
            for (int c = 0; c < m_queryColumns; ++c)
                m_cells[r * columns + c] = m_query->value(c);
            if (m_fill)
                m_fill(*self, r);
        }
        if (m_read == m_rows && m_query) {
            // Every row is in: the statement and what the fill holds on to can go.
            self->m_query.reset();
            self->m_fill = {};
        }
    }
}

QVariant ReportRows::value(int row, int column) const
{
    // Any row or column out of range yields an invalid QVariant rather than a cell.
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    if (row >= m_read)
        readTo(row);
    return m_cells[std::size_t(row) * m_names.size() + column];
}

// The table is rebuilt with one more cell per row, moving the old values: with 2 columns, cell (r,
// c) moves from r * 2 + c to r * 3 + c.
int ReportRows::addColumn(const QString &name)
{
    const std::size_t old = m_names.size();
    std::vector<QVariant> cells;
    cells.reserve(std::size_t(m_rows) * (old + 1));
    for (int r = 0; r < m_rows; ++r) {
        for (std::size_t c = 0; c < old; ++c)
            cells.push_back(std::move(m_cells[r * old + c]));
        cells.emplace_back();
    }
    m_cells = std::move(cells);
    m_names << name.toLower();
    return int(old);
}

int ReportRows::column(const QString &name) const
{
    // The first name that matches in any case wins.
    for (qsizetype c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

void ReportRows::setValue(int row, int column, const QVariant &value)
{
    // row and column must be in range; nothing is checked here.
    m_cells[std::size_t(row) * m_names.size() + column] = value;
}

ReportData ReportRows::data() const
{
    // The engine is told m_rows as the row count even for streamed rows not yet read; its reads
    // pull them in through value().
    return {m_rows, [this](int row, int column) { return value(row, column); }};
}

namespace {
// Keys and names lose their trailing blanks, so "101 " and "101" are one number, and the first row
// the query returns for it keeps its name.
QHash<QString, QString> readNames(Database &db, const QString &sql)
{
    QHash<QString, QString> names;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        const QString key = TrimRight(q.value(0).toString());
        if (!names.contains(key))
            names.insert(key, TrimRight(q.value(1).toString()));
    }
    return names;
}
} // namespace

NameLookup NameLookup::subjects(Database &db)
{
    NameLookup l;
    l.m_names = readNames(db, QStringLiteral("select subjno, subjnm from subjid order by indexs"));
    return l;
}

NameLookup NameLookup::payers(Database &db)
{
    NameLookup l;
    l.m_names = readNames(db, QStringLiteral("select busno, busnm from empl"));
    return l;
}

QString NameLookup::name(const QVariant &number) const
{
    // A null number gives an empty text; a number not in the table gives QHash's default, also
    // empty.
    if (number.isNull())
        return {};
    return m_names.value(TrimRight(number.toString()));
}

ReportPeriod reportPeriod()
{
    // Converted from the run's field texts, so a bad date stops the report before any statement
    // runs.
    const ReportPeriod p{FieldTextToDate(RepDateFrom), FieldTextToDate(RepDateTo)};
    if (!p.from.isValid() || !p.to.isValid())
        throw AppError(uiText(Txt::InvalidDate));
    return p;
}

QVariantMap periodParams()
{
    const ReportPeriod p = reportPeriod();
    return {{QStringLiteral("from"), p.from}, {QStringLiteral("to"), p.to}};
}

QString journalOrder(const Database &db)
{
    const SqlDialect &sql = db.dialect();
    // The row id of inpay comes last, after date, voucher number and indexs.
    return QStringList{sql.orderTerm(QStringLiteral("sdate"), false), sql.orderTerm(QStringLiteral("mno"), false),
                       sql.orderTerm(QStringLiteral("indexs"), false), sql.rowIdExpression(QStringLiteral("inpay"))}
        .join(QStringLiteral(", "));
}

QString reportPageText(int page)
{
    // Page 7 prints as "0007" and page 1000 as "1000"; zero or a negative page prints as a plain
    // number.
    const QString number = page >= 1 && page <= 999 ? QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'))
                                                    : QString::number(page);
    return uiText(Txt::PageCaption) + number;
}

QString reportDateText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Dates and date-times go through toDate; any other value is taken as a field text.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return DateToDisplay(value.toDate(), Settings.DateValue);
    return DateToDisplay(value.toString(), Settings.DateValue);
}

QString reportMoneyText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    return formatAmount(Settings.Decimals, value.toDouble());
}

QString sheetNumberText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Fifteen significant digits drop the binary noise of a sum: 0.1 + 0.2 prints as "0.3".
    return QString::number(value.toDouble(), 'g', 15);
}

QVariant storedUnitsValue(const QVariant &integerText)
{
    if (integerText.isNull() || !integerText.isValid())
        return {};
    bool ok = false;
    // The text must be an integer: "12.5" or an empty text throws with the text in the message.
    const qint64 units = integerText.toString().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("金額合計無法讀取：%1").arg(integerText.toString()));
    return units;
}

QString reportUnitsText(const QVariant &units)
{
    if (units.isNull() || !units.isValid())
        return {};
    return formatUnits(Settings.Decimals, units.toLongLong(), BalanceRule::StoredPlaces);
}

QString sheetUnitsText(const QVariant &units)
{
    if (units.isNull() || !units.isValid())
        return {};
    // Without the zeros that end the places: the same number, as short as the cells above it.
    QString text = unitsText(units.toLongLong(), BalanceRule::StoredPlaces);
    // "1234.500" becomes "1234.5", and "1200.000" becomes "1200." and then "1200"; the check for a
    // point keeps "1200" without one from losing its zeros.
    while (text.endsWith(u'0') && text.contains(u'.'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

namespace {
// The item sums its band's rows from firstRow (never below 0) to lastRow, turning each cell into a
// count with `units`; without a run the loop never starts and the total is 0.
template<class Units>
ReportItem totalOf(const QRectF &rect, int column, Units units)
{
    return ReportItem::computed(rect, [column, units](const ItemContext &c) {
        qint64 total = 0;
        for (int r = std::max(c.firstRow, 0); c.run && r <= c.lastRow; ++r)
            total += units(c.run->value(r, column));
        return reportUnitsText(total);
    });
}
} // namespace

ReportItem unitsTotal(const QRectF &rect, int column)
{
    return totalOf(rect, column, [](const QVariant &v) { return v.toLongLong(); });
}

// A missing amount counts as 0, so it adds nothing to a total.
qint64 amountUnits(const QVariant &amount)
{
    if (amount.isNull() || !amount.isValid())
        return 0;
    return BalanceRule::toUnits(amount.toDouble(), BalanceRule::StoredPlaces);
}

ReportItem amountTotal(const QRectF &rect, int column) { return totalOf(rect, column, amountUnits); }

QString excelPeriodText()
{
    return uiText(Txt::Date) + QStringLiteral(":") + uiText(Txt::RangeFrom) + QStringLiteral(" ") +
           DateToDisplay(RepDateFrom, Settings.DateValue) + QStringLiteral(" ") + uiText(Txt::RangeTo) +
           QStringLiteral(" ") + DateToDisplay(RepDateTo, Settings.DateValue);
}

// Columns are worked out by character code: row 12 with income column 'E' merges A12:D12 for the
// label and puts the sums in E12 and F12. The income column must be a single letter from B to Y.
void excelTotalRow(int row, int label, QChar incomeColumn, qint64 incomeUnits, qint64 expenseUnits)
{
    const QString at = QString::number(row);
    const QString in = incomeColumn + at;
    const QString out = QChar(incomeColumn.unicode() + 1) + at;
    ExcelMerge(QStringLiteral("A") + at + QStringLiteral(":") + QChar(incomeColumn.unicode() - 1) + at, true);
    ExcelHAlign(QStringLiteral("A") + at, XlRight);
    ExcelValue(QStringLiteral("A") + at, uiText(label));
    ExcelValue(in, sheetUnitsText(incomeUnits));
    ExcelValue(out, sheetUnitsText(expenseUnits));
}

ReportFrame::ReportFrame(const QString &title, bool usesLayoutFile) : corpName(Settings.CorpName), title(title)
{
    // The layout path is fixed here; a later change of ReportIniName does not reach this report.
    if (usesLayoutFile && !ReportIniName.isEmpty())
        m_layoutFile = reportLayoutPath(ReportIniName);
}

ReportFrame::~ReportFrame()
{
    // The rows are most of a long report's memory.
    m_rows = ReportRows();
    report::releaseFreedMemory();
}

// Places are design pixels. The company and title are centred over the whole band; the page text
// and print date start at pixel 576 and run to the right edge. The big face is 4 points over the
// settings' size, or 14 points when the settings give none.
ReportBand ReportFrame::pageHeader(qreal width) const
{
    const qreal w = reportPixels(width);
    ReportBand band(BandKind::PageHeader, reportPoints(104));
    QFont big(QStringLiteral("細明體"));
    big.setPointSize((Settings.FontSizeSet > 0 ? Settings.FontSizeSet : 10) + 4);
    big.setBold(true);
    const QString period = DateToDisplay(RepDateFrom, Settings.DateValue) + QStringLiteral(" - ") +
                           DateToDisplay(RepDateTo, Settings.DateValue);
    band.items << ReportItem::label(reportRect(0, 6, w, 24), corpName).withFont(big).aligned(Qt::AlignCenter).named(ReportHeaderItem::Corp)
               << ReportItem::label(reportRect(0, 32, w, 24), title).withFont(big).aligned(Qt::AlignCenter).named(ReportHeaderItem::Title)
               << ReportItem::computed(reportRect(576, 64, w - 576, 17), [](const ItemContext &c) { return reportPageText(c.page); })
                      .named(ReportHeaderItem::PageText)
               << printDateItem(reportRect(576, 83, w - 576, 15)).named(ReportHeaderItem::PrintDate)
               << ReportItem::label(reportRect(0, 83, 69, 15), uiText(Txt::DateRange) + QStringLiteral(":")).named(ReportHeaderItem::DateLabel)
               << ReportItem::label(reportRect(69, 83, 400, 15), period).named(ReportHeaderItem::Period)
               << ReportItem::frame(QRectF(0, reportPoints(98), width, reportPoints(5)), ReportItem::Top | ReportItem::Bottom)
                      .named(ReportHeaderItem::RuleTop);
    return band;
}

void ReportFrame::addTagLine(ReportDefinition &def) const
{
    constexpr int Top = 66, LineHeight = 17;
    // Wrapping stops at pixel 570 or the band's edge, so the line keeps clear of the page text,
    // which starts at 576.
    const qreal width = std::min(reportPoints(570), m_bandWidth);
    ReportItem line = ReportItem::label(reportRect(0, Top, 0, LineHeight), tagLineText(RepTagFilter))
                          .aligned(Qt::AlignLeft | Qt::AlignTop)
                          .named(QStringLiteral("QRLabel1"));
    line.wordWrap = true;
    const TextMeasure m = measureText(line.text, TextStyle{def.font, line.colour, line.alignment, true, false}, width);
    // One line keeps the design's places.
    const qreal added = m.lines > 1 ? std::max<qreal>(0, m.height - reportPoints(LineHeight)) : 0;
    line.rect.setSize(QSizeF(width, reportPoints(LineHeight) + added));
    if (added > 0) {
        // Items starting at the line's bottom (pixel 83: the date label, period and print date)
        // and the rule below them move down; the small tolerance catches items exactly at 83 after
        // conversion to points.
        const qreal below = reportPoints(Top + LineHeight) - 0.01;
        for (ReportItem &i : def.pageHeader.items)
            if (i.rect.top() >= below)
                i.rect.translate(0, added);
        def.pageHeader.height += added;
    }
    def.pageHeader.items << line;
}

ReportBand ReportFrame::pageFooter(qreal width) const
{
    ReportBand band(BandKind::PageFooter, reportPoints(8));
    band.items << ReportItem::frame(QRectF(0, 0, width, reportPoints(5)), ReportItem::Top | ReportItem::Bottom)
                      .named(ReportHeaderItem::RuleBottom);
    return band;
}

void ReportFrame::addRowSeparation(ReportDefinition &def) const
{
    // A dotted line above every row, or one rule under the column header only.
    if (Settings.DataU == 1) {
        def.detail.items.prepend(ReportItem::line(QLineF(0, 0, m_bandWidth, 0), 0.5, Qt::DotLine).named(ReportHeaderItem::RowLine));
    } else if (def.columnHeader.present()) {
        ReportItem rule = ReportItem::line(QLineF(0, def.columnHeader.height, m_bandWidth, def.columnHeader.height));
        rule.stretch = true; // under captions of two lines too
        def.columnHeader.items << rule;
    }
}

ReportDefinition ReportFrame::definition()
{
    ReportDefinition def;
    applyReportPrinterPaper(def, SetupReportPrinter());
    // The band width is taken before the page bands and buildBands, which place items by it.
    m_bandWidth = def.page.paintRect(QPageLayout::Point).width();
    def.font = QFont(QStringLiteral("細明體"), 10);
    def.data = m_rows.data();
    def.pageHeader = pageHeader(m_bandWidth);
    def.pageFooter = pageFooter(m_bandWidth);
    buildBands(def);
    addRowSeparation(def);
    // afterLayout runs only when the file exists and applying it succeeds.
    if (!m_layoutFile.isEmpty() && QFile::exists(m_layoutFile) && applyReportLayout(def, m_layoutFile))
        afterLayout(def);
    return def;
}

void ReportFrame::exportToExcel()
{
    // The sheet is opened before the report fills it and saved after, under the report's title.
    ExcelOpen();
    fillSheet();
    ExcelSaveAs(ExcelTempDir(), title, XlWorkbookFormat);
}

void ReportFrame::outputToExcel()
{
    exportToExcel();
    ExcelFinishOutput(excelZoom());
}

void ReportFrame::outputToWord()
{
    // The Word document is made from the workbook just saved, with the report's last column and
    // repeated heading rows.
    exportToExcel();
    WordExport(wordLastColumn(), wordHeadingRows());
}
