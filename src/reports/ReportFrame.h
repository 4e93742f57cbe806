#pragma once
// The frame every journal report is built on. A report is a ReportFrame subclass that lives for one run
// and supplies three things:
//
//   selectRows(db)     its rows into m_rows (a ReportRows table) with the period bound as dates: use
//                      periodParams() and never put a date text into the SQL; journal rows run in
//                      journalOrder(db), by date and then voucher number. A long report counts its
//                      rows and streams them (ReportRows::stream), working out its own columns as each
//                      row is read. Names of subjects and payers come from NameLookup (the whole
//                      tables), never from a window's list.
//   buildBands(def)    its column header, groups, detail band, children and summary, items named as the
//                      layout file names them. The frame has already set the page (A4 portrait, 10 mm
//                      margins, the report printer's paper), the font, def.data over rows(), the page
//                      header (company, title, page text, print date, period, double rule) and the page
//                      footer. After buildBands the frame adds the row separation of the settings (a dotted
//                      line above every detail row, or a rule under the column header) and, when the report
//                      uses a layout file and that file exists, applies it and calls afterLayout(def).
//   fillSheet()        its worksheet, on the sheet the frame has opened (ExcelOpen); the frame saves it as
//                      temp/<title>.xlsx afterwards. excelPeriodText() and the Excel* routines help.
//
// and says which columns its Word document takes (wordLastColumn) and how many heading rows repeat.
// The window side (reports/forms/ReportOutput.h, RunReport) then does the rest of a run: select, the
// "nothing found" warning, the output choice, and the preview, the print-out, the workbook or the
// document. Engine tests can call selectRows, definition() and the outputs directly. A menu item runs a
// report with RunReportItem(caption, {reportNo, layout file}, {&ShowReportDateDialog,
// [] { RunReport(*PrepareXxx()); }}).
#include "platform/report/ReportDefinition.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class Database;
class QSqlQuery;

// The rows of a report, copied out of a query: a table of values addressed by row and column, with
// room for columns the report works out itself (a looked-up name, a balance). Read all at once (load)
// or as they are first asked for (stream), so that the first page of a long report does not wait for
// the last row.
class ReportRows {
public:
    // Called once for each row as it is read, to fill the row's own columns with setValue.
    using RowFill = std::function<void(ReportRows &rows, int row)>;

    // Reads every row of the query; the columns take the query's names (lower case).
    void load(QSqlQuery &query);
    // Takes the query over and reads its rows only as far as value() asks; `count` is the number of rows
    // (counted beforehand), `ownColumns` are added after the query's columns and filled by `fill`. Rows
    // the query no longer delivers are empty.
    void stream(QSqlQuery query, int count, const QStringList &ownColumns, RowFill fill);
    // A new column, empty in every row; returns its index. Only on rows read with load().
    int addColumn(const QString &name);

    int count() const { return m_rows; }
    int columnCount() const { return int(m_names.size()); }
    // The column of that name (any case); -1 when there is none.
    int column(const QString &name) const;
    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);
    // The rows as a report reads them; the table must outlive the definition's passes.
    report::ReportData data() const;

private:
    void readTo(int row) const;

    QStringList m_names;
    mutable std::vector<QVariant> m_cells; // row after row
    int m_rows = 0;
    mutable int m_read = 0; // rows read so far
    int m_queryColumns = 0;
    std::shared_ptr<QSqlQuery> m_query;
    RowFill m_fill;
};

// Names by number out of a whole master table (subjects or payers): the first row of a number in the
// table's order wins; numbers compare without trailing blanks.
class NameLookup {
public:
    static NameLookup subjects(Database &db); // subjid: subjno -> subjnm
    static NameLookup payers(Database &db);   // empl: busno -> busnm
    // The name, or an empty text when the number is not in the table.
    QString name(const QVariant &number) const;

private:
    QHash<QString, QString> m_names;
};

// The period of the run (RepDateFrom, RepDateTo) as dates; throws AppError when either is no date.
struct ReportPeriod {
    QDate from, to;
};
ReportPeriod reportPeriod();
// The period as the named parameters :from and :to of a statement.
QVariantMap periodParams();
// The order of journal rows within a report: by date, then voucher number, as the recount places them.
// Voucher numbers alone stop following the dates once the date style changes (2026… before 115…).
QString journalOrder(const Database &db);

// The page text "頁　　次:" with the page number, four digits with leading zeros up to 999.
QString reportPageText(int page);
// A date value of a row (a date or a field text) as the settings show dates; empty for no date.
QString reportDateText(const QVariant &value);
// An amount as printed reports show it (thousands separators, the decimals of the settings); empty for
// a missing amount.
QString reportMoneyText(const QVariant &value);
// An amount as a sheet cell takes it: a plain number without separators, up to 15 significant digits;
// empty for a missing amount.
QString sheetNumberText(const QVariant &value);

// Sums of amounts kept exactly, as counts of whole units of the finest stored place: a driver hands a
// floating sum over with fifteen significant digits, which at thirteen whole digits cuts the last place.
// The count from the integer text of a statement; a missing sum stays missing.
QVariant storedUnitsValue(const QVariant &integerText);
// Such a count as printed reports show amounts; empty for a missing sum.
QString reportUnitsText(const QVariant &units);
// Such a count as a sheet cell takes it: a plain number with every place; empty for a missing sum.
QString sheetUnitsText(const QVariant &units);
// The total of such a column over the rows the item's band covers, as reportUnitsText shows it.
report::ReportItem unitsTotal(const QRectF &rect, int column);
// A stored amount as such a count (0 for a missing one), so that amounts add up exactly.
qint64 amountUnits(const QVariant &amount);
// The total of an amount column over the rows the item's band covers, added as such counts.
report::ReportItem amountTotal(const QRectF &rect, int column);

// The names the page header's items carry.
namespace ReportHeaderItem {
inline const QString Corp = QStringLiteral("QRLaCorp");
inline const QString Title = QStringLiteral("QRLaTitle");
inline const QString PageText = QStringLiteral("QRExpr1");
inline const QString PrintDate = QStringLiteral("QRExpr2");
inline const QString DateLabel = QStringLiteral("QRLaDate");
inline const QString Period = QStringLiteral("QRLaD1ToD2");
inline const QString RuleTop = QStringLiteral("QRLaLineT");
inline const QString RuleBottom = QStringLiteral("QRLaLineB");
inline const QString RowLine = QStringLiteral("QRShape1");
} // namespace ReportHeaderItem

class ReportFrame {
public:
    // `title` is the report's title (page header, sheet and file name); with `usesLayoutFile` the layout
    // file named by ReportIniName at this moment is applied to every definition.
    ReportFrame(const QString &title, bool usesLayoutFile);
    virtual ~ReportFrame();
    ReportFrame(const ReportFrame &) = delete;
    ReportFrame &operator=(const ReportFrame &) = delete;

    // The page header's company (the settings' CorpName when the report is made) and title.
    QString corpName;
    QString title;

    virtual void selectRows(Database &db) = 0;
    virtual void buildBands(report::ReportDefinition &def) = 0;
    virtual void afterLayout(report::ReportDefinition &) {}
    virtual void fillSheet() = 0;
    virtual QString wordLastColumn() const = 0;
    virtual int wordHeadingRows() const { return 5; }
    virtual int excelZoom() const { return 98; }

    const ReportRows &rows() const { return m_rows; }
    int rowCount() const { return m_rows.count(); }

    // The report as the engine prints it, page header and all, for one pass or preview.
    report::ReportDefinition definition();
    // The workbook: opened, filled by the report and saved into the program's temp folder.
    void exportToExcel();
    // The two office outputs of a run: the workbook shown, or its Word document written and opened.
    void outputToExcel();
    void outputToWord();

    // The layout file applied (empty when the report uses none).
    QString layoutFile() const { return m_layoutFile; }
    // The width the bands span, in points: the printable width of the page of the last definition().
    qreal bandWidth() const { return m_bandWidth; }

protected:
    ReportRows m_rows;

    // The tag line of the tag-filtered reports in the page header: RepTagFilter as it is stored, wrapped
    // short of the page text; the lines it adds move the period line and the rule down.
    void addTagLine(report::ReportDefinition &def) const;

private:
    report::ReportBand pageHeader(qreal width) const;
    report::ReportBand pageFooter(qreal width) const;
    void addRowSeparation(report::ReportDefinition &def) const;

    QString m_layoutFile;
    qreal m_bandWidth = 0;
};

// Periods in sheet titles: "日期:從: <first> 至: <last>".
QString excelPeriodText();
// A total row of a sheet: the label (text number `label`, "總合計:" or "合計:") right-aligned in the cells
// merged from A up to the column before `incomeColumn`, the sums in that column and the next one as
// numbers in those columns' money format, like the rows above them; the sums are counts of whole units
// of the finest stored place.
void excelTotalRow(int row, int label, QChar incomeColumn, qint64 incomeUnits, qint64 expenseUnits);
