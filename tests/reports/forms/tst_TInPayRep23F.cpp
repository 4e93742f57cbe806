// The detail reports by subject and by payer: rows, groups and their sums, the printed bands, the
// workbook and the document, on a journal with a carried-forward entry and a subject that was deleted.
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "journal/PeriodPurge.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "reports/forms/ReportOutput.h"
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QToolButton>
#include <QTest>

using namespace report;

namespace {

// Company name set in init; the workbook's cell A1 must show it back.
const QString Corp = QStringLiteral("測試有限公司");

// Report 2 groups by subject; any other number gives report 3, which groups by payer.
std::unique_ptr<GroupedDetailReport> prepare(int report)
{
    if (report == 2)
        return PrepareInPayRep2();
    return PrepareInPayRep3();
}

// Layout file for a report number, for example rep/InPayRep2.ini for 2.
QString iniOf(int report) { return QStringLiteral("rep/InPayRep%1.ini").arg(report); }

// One letter for each body band kind. Page header, page footer and any other kind map to an empty
// string, which bodyLines skips.
QString kindName(BandKind k)
{
    switch (k) {
    case BandKind::ColumnHeader: return QStringLiteral("C");
    case BandKind::GroupHeader: return QStringLiteral("H");
    case BandKind::Detail: return QStringLiteral("D");
    case BandKind::GroupFooter: return QStringLiteral("F");
    case BandKind::Summary: return QStringLiteral("S");
    default: return QString();
    }
}

// The bands below the page header, one line each: kind, then the band's texts.
QStringList bodyLines(const RenderPage &page, bool withColumnHeader = false)
{
    // Unlike a text list that drops blanks, empty texts are kept here, so a group header with no
    // code or name reads "H||".
    QStringList lines;
    for (const RenderBand &b : page.bands) {
        const QString kind = kindName(b.kind);
        if (kind.isEmpty() || (kind == QStringLiteral("C") && !withColumnHeader))
            continue;
        QStringList texts{kind};
        for (const RenderItem &i : b.items)
            if (i.kind == ReportItem::Kind::Text)
                texts << i.text;
        lines << texts.join(u'|');
    }
    return lines;
}

} // namespace

class TestTInPayRep23F : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    QStringList opened;

    // Both data-module lists and the report share this connection.
    Database &db() { return fx->dm().DB1; }

    void useShippedLayout(int report)
    {
        useShippedLayoutFile(iniOf(report));
    }

    // ReportIniName is set before preparing, so each report gets its own layout name.
    std::unique_ptr<GroupedDetailReport> selected(int report)
    {
        ReportIniName = iniOf(report);
        auto r = prepare(report);
        r->selectRows(db());
        return r;
    }

private slots:
    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.CorpName = Corp;
        // Two decimal places; largestAmountsSumToTheLastPlace switches to three.
        useReportSettings(2);
        Settings.DataU = 0;
        Settings.DataP = 0;
        Settings.FontSizeSet = 10;
        // The period starts on January 1, so the carried entry dated January 31 falls inside it.
        RepDateFrom = QStringLiteral("2024/01/01");
        RepDateTo = QStringLiteral("2024/03/31");
        PrintChoice = ChoiceNone;
        recordDesktopOpens(opened);

        dm.DB1.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), "
                                      "('B2', '辦公用品費用及影印紙採購', 2)"));
        dm.DB1.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '王小明'), ('P2', '陳大華')"));
        // January is purged into one carried-forward entry without subject and payer; ZZ was deleted.
        // The date style changed in March: its voucher numbers (113…) sort before the earlier ones.
        const struct {
            // Amounts are plain doubles here, so no row stores a NULL amount.
            const char *sdate, *mno, *subjno, *busno;
            double in, out;
            const char *remark, *note;
        } rows[] = {
            {"2024-01-10", "202401100001", "A1", "P1", 500, 0, "一月", ""},
            {"2024-01-20", "202401200001", "B2", "P2", 0, 120, "一月", ""},
            {"2024-02-05", "202402050001", "A1", "P1", 1000, 0, "收款", ""},
            {"2024-02-15", "202402150001", "B2", "P2", 0, 30.5, "文具", "月結"},
            {"2024-03-01", "113030100001", "A1", "P2", 200, 0, "退款", ""},
            {"2024-03-10", "113031000001", "ZZ", "P1", 0, 20, "雜項", ""},
            {"2024-03-20", "113032000001", "B2", "P1", 0, 45, "影印紙", ""},
            {"2024-04-02", "113040200001", "A1", "P1", 999, 0, "四月", ""},
        };
        // Every row stores balance 0 and indexs 1.
        for (const auto &r : rows)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, "
                                          "note1, stab, indexs) values (:d, :m, :s, :r, :i, :o, 0, :b, :n, '', 1)"),
                           {{"d", QDate::fromString(QLatin1String(r.sdate), Qt::ISODate)}, {"m", QLatin1String(r.mno)},
                            {"s", QLatin1String(r.subjno)}, {"r", QString::fromUtf8(r.remark)}, {"i", r.in}, {"o", r.out},
                            {"b", QLatin1String(r.busno)}, {"n", QString::fromUtf8(r.note)}});
        // Purging January replaces its two rows (500 in, 120 out) with one entry of 380 in dated
        // 2024/01/31 that has no subject or payer. The test stops here if nothing was carried.
        QVERIFY(PeriodPurge::purge(dm, QDate(2024, 1, 1), QDate(2024, 1, 31), 2, 1).carried);
        // A narrowed list in a window must not narrow the report's names.
        dm.QySubjId.close();
        dm.QyEmpl.close();
    }
    void cleanup()
    {
        endReportTest();
        PrintChoice = ChoiceNone;
        fx.reset();
    }

    // Groups in number order, the carried-forward entry's empty number first, each group's rows by date
    // across both styles of voucher numbers; each footer sums only its own group; the grand total follows
    // the last footer.
    void renderModel_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("lines");
        // By subject: A1 has 1000 + 200 = 1200 and B2 has 30.5 + 45 = 75.5. ZZ has 20 and an empty
        // name because its master row is gone. The grand total is 380 + 1200 = 1580 in and 75.5 +
        // 20 = 95.5 out.
        QTest::newRow("by subject") << 2 << QStringList{
            "H||",
            "D|2024/01/31|轉自上期金額|380.00|0.00||",
            "F|合計:|380.00|0.00",
            "H|A1|現金收入",
            "D|2024/02/05|收款|1,000.00|0.00|王小明|",
            "D|2024/03/01|退款|200.00|0.00|陳大華|",
            "F|合計:|1,200.00|0.00",
            "H|B2|辦公用品費用及影印紙採購",
            "D|2024/02/15|文具|0.00|30.50|陳大華|月結",
            "D|2024/03/20|影印紙|0.00|45.00|王小明|",
            "F|合計:|0.00|75.50",
            "H|ZZ|",
            "D|2024/03/10|雜項|0.00|20.00|王小明|",
            "F|合計:|0.00|20.00",
            "S|總合計:|1,580.00|95.50"};
        // By payer: P1 has 1000 in and 20 + 45 = 65 out; P2 has 200 in and 30.5 out. Row 03/10
        // shows no subject name because ZZ was deleted. The grand total matches the subject
        // report.
        QTest::newRow("by payer") << 3 << QStringList{
            "H||",
            "D|2024/01/31||轉自上期金額|380.00|0.00|",
            "F|合計:|380.00|0.00",
            "H|P1|王小明",
            "D|2024/02/05|現金收入|收款|1,000.00|0.00|",
            "D|2024/03/10||雜項|0.00|20.00|",
            "D|2024/03/20|辦公用品費用及影印紙採購|影印紙|0.00|45.00|",
            "F|合計:|1,000.00|65.00",
            "H|P2|陳大華",
            "D|2024/02/15|辦公用品費用及影印紙採購|文具|0.00|30.50|月結",
            "D|2024/03/01|現金收入|退款|200.00|0.00|",
            "F|合計:|200.00|30.50",
            "S|總合計:|1,580.00|95.50"};
    }
    void renderModel()
    {
        QFETCH(int, report);
        QFETCH(QStringList, lines);
        const auto r = selected(report);
        // Six rows: the carried entry plus five from February and March; the April row lies after
        // the period.
        QCOMPARE(r->rowCount(), 6);
        ReportRun run(r->definition());
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        QCOMPARE(bodyLines(page), lines);
        // With column headers included, the first body line is the column header, since the page
        // header maps to no kind.
        QStringList header = bodyLines(page, true).mid(0, 1);
        QCOMPARE(header, QStringList{report == 2 ? QStringLiteral("C|科目名稱|日期|摘要|收入金額|支出金額|收付款人|備註")
                                                 : QStringLiteral("C|收付款人姓名/日期|科目名稱|摘要|收入金額|支出金額|備註")});
        QStringList texts;
        // The first band is the page header, which holds the title and the period.
        for (const RenderItem &i : page.bands.first().items)
            texts << i.text;
        QVERIFY(texts.contains(report == 2 ? QStringLiteral("收支明細表(依科目)") : QStringLiteral("收支明細表(依收付款人)")));
        QVERIFY(texts.contains(QStringLiteral("2024/01/01 - 2024/03/31")));
    }

    // A group that runs over a page break still sums only itself, and the next group starts from zero.
    void groupSumsAcrossPages()
    {
        TDaM1 &dm = fx->dm();
        // 120 extra A1 rows of 1 each on February 1 push the A1 group over page breaks; their
        // voucher numbers are 20240201 plus a four-digit index from 0000 to 0119.
        for (int i = 0; i < 120; ++i)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, indexs) "
                                          "values ('2024-02-01', :m, 'A1', 1, 0, 'P1', '', 2)"),
                           {{"m", QStringLiteral("20240201%1").arg(i, 4, 10, QLatin1Char('0'))}});
        const auto r = selected(2);
        ReportRun run(r->definition());
        QVERIFY(run.pageCount() > 2);
        QStringList footers;
        for (int p = 0; p < run.pageCount(); ++p)
            for (const QString &l : bodyLines(run.page(p)))
                if (l.startsWith(u'F') || l.startsWith(u'S'))
                    footers << l;
        // A1 now sums 1000 + 200 + 120 = 1320 and the grand total 1580 + 120 = 1700. Each subtotal
        // appears exactly once, however many pages its group covers.
        QCOMPARE(footers, QStringList({"F|合計:|380.00|0.00", "F|合計:|1,320.00|0.00", "F|合計:|0.00|75.50",
                                       "F|合計:|0.00|20.00", "S|總合計:|1,700.00|95.50"}));
    }

    // At three decimals the subtotal and the total of the largest amounts keep their last place, on
    // the page however far beyond a double's digits they run, and in the workbook.
    void largestAmountsSumToTheLastPlace()
    {
        // Three decimal places, so the last place of each sum is the thousandth.
        useReportSettings(3);
        db().execute("delete from inpay");
        // Nine A1 rows of 999999999999.999 in and 0.001 out, with distinct voucher numbers and
        // indexs.
        for (int i = 0; i < 9; ++i)
            db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, indexs) "
                         "values ('2024-02-01', :m, 'A1', 999999999999.999, 0.001, 'P1', '', :x)",
                         {{"m", QStringLiteral("20240201%1").arg(i, 4, 10, QLatin1Char('0'))}, {"x", i}});
        const auto r = selected(2);
        ReportRun run(r->definition());
        QStringList totals;
        for (const QString &l : bodyLines(run.page(0)))
            if (l.startsWith(u'F') || l.startsWith(u'S'))
                totals << l;
        // 9 × 999999999999.999 = 8999999999999.991 has sixteen significant digits, more than a
        // double holds exactly, so the page sums must keep the exact last place. Out is 9 × 0.001
        // = 0.009.
        QCOMPARE(totals, QStringList({"F|合計:|8,999,999,999,999.991|0.009", "S|總合計:|8,999,999,999,999.991|0.009"}));

        // A sheet's number is a double: thirteen whole digits with three places is what it holds.
        db().execute("delete from inpay");
        // Two rows summing to 600000000000.123 + 400000000000.782 = 1000000000000.905 in and 2 ×
        // 0.001 = 0.002 out.
        for (double amount : {600000000000.123, 400000000000.782})
            db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, indexs) "
                         "values ('2024-02-01', '1', 'A1', :i, 0.001, 'P1', '', 1)", {{"i", amount}});
        chooseReportOutput(ChoiceExcel);
        // prepare(2) reads the ReportIniName that selected(2) left set above.
        RunReport(*prepare(2));
        XlsxRead x(QDir(ExcelTempDir()).filePath(QStringLiteral("收支明細表(依科目).xlsx")));
        QVERIFY(x.ok);
        QStringList sheetTotals;
        // Scans rows 6 to 19. Rows whose A cell ends with a colon are the subtotal and the grand
        // total; in report 2, columns D and E hold income and payments.
        for (int row = 6; row < 20; ++row)
            if (x.cells.value(QStringLiteral("A%1").arg(row)).text.endsWith(u':'))
                sheetTotals << x.cells.value(QStringLiteral("D%1").arg(row)).text + u'|' + x.cells.value(QStringLiteral("E%1").arg(row)).text;
        QCOMPARE(sheetTotals, QStringList({"1000000000000.905|0.002", "1000000000000.905|0.002"}));
    }

    // With the layout file the subtotals and totals stand under their columns, their labels before them;
    // with dotted rows the group header, the row and the footer each have their dotted line.
    void layoutAndRowLines_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("layout");
        QTest::addColumn<int>("dataU");
        QTest::newRow("2 designed") << 2 << false << 0;
        QTest::newRow("2 layout file, dotted") << 2 << true << 1;
        QTest::newRow("3 designed, dotted") << 3 << false << 1;
        QTest::newRow("3 layout file") << 3 << true << 0;
    }
    void layoutAndRowLines()
    {
        QFETCH(int, report);
        QFETCH(bool, layout);
        QFETCH(int, dataU);
        if (layout)
            useShippedLayout(report);
        Settings.DataU = dataU;
        const auto r = selected(report);
        ReportDefinition def = r->definition();
        // Left edge, or width when asked, in pixels via reportPixels. It gives -1 when no item has
        // that name, so a missing item fails the comparison.
        const auto px = [&](const char *name, bool width = false) {
            const ReportItem *i = findReportItem(def, QLatin1String(name));
            return i ? reportPixels(width ? i->rect.width() : i->rect.left()) : -1;
        };
        if (layout) {
            // QRExpr3 and QRExpr5 are the income subtotal and total, and must match the income
            // column's left edge and width.
            for (const char *total : {"QRExpr3", "QRExpr5"}) {
                QCOMPARE(px(total), px("QRDBIMoney"));
                QCOMPARE(px(total, true), px("QRDBIMoney", true));
            }
            for (const char *total : {"QRExpr4", "QRExpr6"})
                QCOMPARE(px(total), px("QRDBOMoney"));
            // The subtotal label sits 50 pixels and the total label 64 pixels left of the income
            // column.
            QCOMPARE(px("QRLaTOT"), px("QRDBIMoney") - 50);
            QCOMPARE(px("QRLaAmount"), px("QRDBIMoney") - 64);
            // The shipped file moves the income column away from its designed place.
            QVERIFY(px("QRDBIMoney") != (report == 2 ? 336 : 388));
        } else {
            // Designed places differ per report, since report 3's columns start further right.
            QCOMPARE(px("QRExpr3"), report == 2 ? 336 : 371);
            QCOMPARE(px("QRExpr6"), report == 2 ? 452 : 504);
            QCOMPARE(px("QRLaTOT"), report == 2 ? 282 : 314);
            // The amounts' captions begin at their designed places, not over the right of their cells.
            QCOMPARE(textLeftPixels(def, QStringLiteral("QRLaIMoney")), report == 2 ? 336 : 391);
            QCOMPARE(textLeftPixels(def, QStringLiteral("QRLaOMoney")), report == 2 ? 457 : 514);
        }
        // True when the band has a dotted line item, which is how DataU 1 marks rows.
        const auto hasDotted = [](const ReportBand &b) {
            return std::any_of(b.items.cbegin(), b.items.cend(),
                               [](const ReportItem &i) { return i.kind == ReportItem::Kind::Line && i.penStyle == Qt::DotLine; });
        };
        // No header text runs into the next label ("收付款人姓名/日期" is longer than its room: it wraps).
        for (const ReportItem &l : def.columnHeader.items) {
            // Right-aligned texts grow leftwards, so only the other captions are checked against
            // the nearest text item starting to their right.
            if (l.kind != ReportItem::Kind::Text || (l.alignment & Qt::AlignRight))
                continue;
            // 1e9 stands for no neighbour, so the rightmost caption always passes.
            qreal next = 1e9;
            for (const ReportItem &o : def.columnHeader.items)
                if (o.kind == ReportItem::Kind::Text && o.rect.left() > l.rect.left())
                    next = std::min(next, o.rect.left());
            // Measured with the item's own font if set, else the definition's, at the item's width
            // with its wrap flag, so a wrapped caption counts only its widest line.
            const qreal advance = measureText(l.text, TextStyle{l.fontSet ? l.font : def.font, Qt::black, l.alignment, l.wordWrap},
                                              l.rect.width()).width;
            QVERIFY2(l.rect.left() + advance <= next, qPrintable(l.text));
        }
        // One grouping level, whose header and footer are checked for dotted lines below.
        QCOMPARE(def.groups.size(), 1);
        QCOMPARE(hasDotted(def.groups[0].header), dataU == 1);
        QCOMPARE(hasDotted(def.detail), dataU == 1);
        QCOMPARE(hasDotted(def.groups[0].footer), dataU == 1);
    }

    // With shaded rows the subtotals take their turn with the detail rows; group headers are never shaded.
    void shadingTakesTurnsWithFooters()
    {
        // Shaded rows on.
        Settings.DataP = 1;
        const auto r = selected(2);
        ReportRun run(r->definition());
        const RenderPage page = run.page(0);
        QList<QColor> turns;
        for (const RenderBand &b : page.bands) {
            if (b.kind == BandKind::GroupHeader)
                QVERIFY(!b.background.isValid());
            if (b.kind == BandKind::Detail || b.kind == BandKind::GroupFooter)
                turns << b.background;
        }
        // Report 2 has six detail rows and four group footers.
        QCOMPARE(turns.size(), 10);
        QVERIFY(turns[0].isValid() && turns[1].isValid());
        // Each band has the colour of the band two before it, and the first two differ: a strict
        // two-colour alternation through detail rows and footers alike.
        for (qsizetype i = 2; i < turns.size(); ++i)
            QCOMPARE(turns[i], turns[i - 2]);
        QVERIFY(turns[0] != turns[1]);
    }

    // The period reaches the database only as dates.
    void periodIsBoundAsDates()
    {
        // An end date with a SQL-like tail must raise AppError before any row is read.
        RepDateTo = QStringLiteral("2024/03/31# or 1=1 or #");
        QVERIFY_THROWS_EXCEPTION(AppError, selected(3));
        RepDateFrom = RepDateTo = QStringLiteral("2024/03/10");
        // Only the ZZ row is dated March 10.
        QCOMPARE(selected(3)->rowCount(), 1);
    }

    // The workbook: group rows merged over the sheet, each group closed by its subtotal, the grand total
    // last, borders from the header to the grand total.
    void sheet_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("merges");
        // A group row shows the code, two spaces and the name; the carried entry's group shows
        // only the spaces. Each group row merges across all seven columns, and each subtotal label
        // and the grand total label merge A to C.
        QTest::newRow("by subject") << 2 << QStringList{
            "科目名稱|日期|摘要|收入金額|支出金額|收付款人|備註",
            "  ||||||",
            "|2024/01/31|轉自上期金額|380|0||",
            "合計:|||380|0||",
            "A1  現金收入||||||",
            "|2024/02/05|收款|1000|0|王小明|",
            "|2024/03/01|退款|200|0|陳大華|",
            "合計:|||1200|0||",
            "B2  辦公用品費用及影印紙採購||||||",
            "|2024/02/15|文具|0|30.5|陳大華|月結",
            "|2024/03/20|影印紙|0|45|王小明|",
            "合計:|||0|75.5||",
            "ZZ  ||||||",
            "|2024/03/10|雜項|0|20|王小明|",
            "合計:|||0|20||",
            "總合計:|||1580|95.5||"}
            << QStringList{"A6:G6", "A8:C8", "A9:G9", "A12:C12", "A13:G13", "A16:C16", "A17:G17", "A19:C19", "A20:C20"};
        // Report 3 has six columns with the date in column A; its group rows merge A to F.
        QTest::newRow("by payer") << 3 << QStringList{
            "收付款人姓名/日期|科目名稱|摘要|收入金額|支出金額|備註",
            "  |||||",
            "2024/01/31||轉自上期金額|380|0|",
            "合計:|||380|0|",
            "P1  王小明|||||",
            "2024/02/05|現金收入|收款|1000|0|",
            "2024/03/10||雜項|0|20|",
            "2024/03/20|辦公用品費用及影印紙採購|影印紙|0|45|",
            "合計:|||1000|65|",
            "P2  陳大華|||||",
            "2024/02/15|辦公用品費用及影印紙採購|文具|0|30.5|月結",
            "2024/03/01|現金收入|退款|200|0|",
            "合計:|||200|30.5|",
            "總合計:|||1580|95.5|"}
            << QStringList{"A6:F6", "A8:C8", "A9:F9", "A13:C13", "A14:F14", "A17:C17", "A18:C18"};
    }
    void sheet()
    {
        QFETCH(int, report);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, merges);
        ReportIniName = iniOf(report);
        chooseReportOutput(ChoiceExcel);
        RunReport(*prepare(report));
        const QString title = report == 2 ? QStringLiteral("收支明細表(依科目)") : QStringLiteral("收支明細表(依收付款人)");
        const QString file = QDir(ExcelTempDir()).filePath(title + QStringLiteral(".xlsx"));
        QCOMPARE(opened, QStringList{file});
        XlsxRead x(file);
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value("A1").text, Corp);
        QCOMPARE(x.cells.value("A2").text, title);
        QCOMPARE(x.cells.value("A3").text, QString());
        QCOMPARE(x.cells.value("A4").text, QStringLiteral("日期:從: 2024/01/01 至: 2024/03/31"));
        const int columns = report == 2 ? 7 : 6;
        QStringList got;
        // Row 5 is the column header, and each expected line maps to the next sheet row.
        for (int r = 5; r < 5 + rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << x.cells.value(QString(QChar(u'A' + c)) + QString::number(r)).text;
            got << cells.join(u'|');
        }
        QCOMPARE(got, rows);
        // Nothing follows the grand total row.
        QVERIFY(!x.cells.contains(QStringLiteral("A%1").arg(5 + rows.size())));
        for (const QString &m : merges)
            QVERIFY2(x.merges.contains(m), qPrintable(m));
        const auto border = [&](const QString &cell) {
            const int st = x.cells.value(cell).style;
            return st < x.xfs.size() ? x.borders.value(x.xfs[st].borderId) : XlsxRead::Border{};
        };
        // The grand total row's last column, for example G20 for report 2's sixteen rows starting
        // at row 5.
        const QString lastCell = QString(QChar(u'A' + columns - 1)) + QString::number(4 + rows.size());
        QVERIFY(!border(QStringLiteral("A5")).top.isEmpty());
        QVERIFY(!border(lastCell).bottom.isEmpty());
        QCOMPARE(x.cells.value(QStringLiteral("D%1").arg(4 + rows.size())).type, QStringLiteral("n"));
        // Report 3 right-aligns its note column with the amounts; report 2 does not.
        const QString note = report == 2 ? QStringLiteral("G14") : QStringLiteral("F15");
        QCOMPARE(x.cells.value(note).text, QStringLiteral("月結"));
        QCOMPARE(x.xf(note).alignment.value("horizontal") == QStringLiteral("right"), report == 3);
        // D7 is the carried entry's income cell, right-aligned in both reports.
        QCOMPARE(x.xf(QStringLiteral("D7")).alignment.value("horizontal"), QStringLiteral("right"));
    }

    // The Word documents take columns A to F: report 2 leaves out its note column.
    void word_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("row7");
        // Row index 6 comes after five heading rows and the empty group row: the carried entry,
        // with empty subject or payer cells.
        QTest::newRow("by subject") << 2 << QStringList{"", "2024/01/31", "轉自上期金額", "380.00", "0.00", ""};
        QTest::newRow("by payer") << 3 << QStringList{"2024/01/31", "", "轉自上期金額", "380.00", "0.00", ""};
    }
    void word()
    {
        QFETCH(int, report);
        QFETCH(QStringList, row7);
        ReportIniName = iniOf(report);
        chooseReportOutput(ChoiceWord);
        RunReport(*prepare(report));
        QCOMPARE(opened.size(), 1);
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.first(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.gridCols.size(), 6);
        QStringList cells;
        for (const auto &c : doc.rows[6].cells)
            cells << c.text;
        QCOMPARE(cells, row7);
        // The grand total closes the document.
        QCOMPARE(doc.rows.last().cells.first().text, QStringLiteral("總合計:"));
    }

    // The preview and the printer get the same pages.
    void toPreviewAndPrinter()
    {
        QStringList shown, printed;
        ReportIniName = iniOf(3);
        chooseReportOutput(ChoiceScreen);
        onNextModal("ReportPreview", [&](QWidget *w) {
            auto &p = *qobject_cast<ReportPreview *>(w);
            shown = bodyLines(p.shownPage());
            p.close();
        });
        // The by-payer report is used for both runs; the preview hook closes the window so
        // RunReport returns.
        RunReport(*PrepareInPayRep3());
        // The print job is replaced only after the preview run, so the preview never reaches the
        // callback.
        setReportPrintJob([&](const ReportDefinition &def) {
            ReportRun run(def);
            printed = bodyLines(run.page(0));
        });
        chooseReportOutput(ChoicePrinter);
        RunReport(*PrepareInPayRep3());
        // Thirteen body lines, the whole by-payer page from renderModel.
        QCOMPARE(shown.size(), 13);
        QCOMPARE(printed, shown);
    }
};

QTEST_MAIN(TestTInPayRep23F)
#include "tst_TInPayRep23F.moc"
