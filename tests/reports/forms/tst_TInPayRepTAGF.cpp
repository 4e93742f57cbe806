// The tag-filtered detail reports: which entries a tag filter lets through, the tag line and the TAG
// titles, report 1T's columns without the balance, and the workbooks and documents.
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1TAGF.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "reports/ReportTagFilter.h"
#include "reports/forms/ReportOutput.h"
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"
#include "support/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// Every name in a stored tag list is framed by this character, and the filter strings below are
// built with it.
const QChar D(0xFF);

// A tag list as stored: "ÿAÿBÿ".
QString tags(const QStringList &names)
{
    // An empty list gives an empty string rather than a lone separator, and init relies on an
    // empty filter to let every entry through; {"A", "B"} gives D, A, D, B, D.
    return names.isEmpty() ? QString() : D + names.join(D) + D;
}

// The layout file name is set before the Prepare call: report 1 takes the 1TAG file and 2 takes
// "rep/InPayRep2.ini". Any number other than 1 or 2 builds report 3T.
std::unique_ptr<ReportFrame> prepare(int report)
{
    ReportIniName = QStringLiteral("rep/InPayRep%1.ini").arg(report == 1 ? QStringLiteral("1TAG") : QString::number(report));
    if (report == 1)
        return PrepareInPayRep1TAG();
    if (report == 2)
        return PrepareInPayRep2TAG();
    return PrepareInPayRep3TAG();
}

} // namespace

// Each test builds a fresh data module in init and drops it in cleanup, so rows inserted by one
// test, such as the tenth entry in longTagLineWraps, never reach another.
class TestTInPayRepTAGF : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    // Paths that recordDesktopOpens collects as reports open their output. sheets reads the last
    // one, and nothingFound expects none.
    QStringList opened;

    Database &db() { return fx->dm().DB1; }

    // The voucher numbers' last digits of the rows a report selects, in its order.
    QString selectedRows(ReportFrame &r)
    {
        // Runs the report's own query, then keeps one character per row; the eight March vouchers
        // end in the distinct digits 1 to 8, so "202403000002" contributes "2".
        r.selectRows(db());
        QString out;
        // The column is looked up once by name instead of relying on its position in the query.
        const int mno = r.rows().column(QStringLiteral("mno"));
        for (int i = 0; i < r.rowCount(); ++i)
            out += r.rows().value(i, mno).toString().right(1);
        return out;
    }

private slots:
    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.CorpName = QStringLiteral("測試有限公司");
        // Zero decimals, so amounts print whole, as 20 and 360 below.
        useReportSettings(0);
        Settings.DataU = 0;
        Settings.DataP = 0;
        RepDateFrom = QStringLiteral("2024/03/01");
        RepDateTo = QStringLiteral("2024/03/31");
        // An empty filter selects every entry in the period, which is the "no filter" row of
        // filterRows.
        RepTagFilter.clear();
        recordDesktopOpens(opened);

        // Two subjects and two payers give reports 2T and 3T two groups each.
        dm.DB1.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), ('B2', '郵電費', 2)"));
        dm.DB1.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '王小明'), ('P2', '陳大華')"));
        // Subjects and payers run against the dates, so that each report has its own order. The date
        // style changed on the fifth: later voucher numbers (113…) sort before the earlier ones (2024…).
        const QList<QStringList> stabs = {{"A"}, {"AB"}, {"B"}, {"A", "B"}, {"O'Neil"}, {"5%"}, {"50"}, {"xzy"}};
        // Entry i (from 0) is dated March i+1 with voucher digit i+1. It takes subject A1 when i
        // is odd and B2 otherwise, payer P2 when i is a multiple of 3 and P1 otherwise, and income
        // 10·(i+1). So i=1 is 2024/03/02, A1, P1, 20, and i=0 is B2, P2, 10.
        for (int i = 0; i < stabs.size(); ++i)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, busno, note1, stab, indexs) "
                                          "values (:d, :m, :s, 'r', :i, 0, :b, '', :t, :k)"),
                           {{"d", QDate(2024, 3, i + 1)},
                            {"m", (i < 4 ? QStringLiteral("20240300000%1") : QStringLiteral("1130300000%1")).arg(i + 1)},
                            {"s", i % 2 ? QStringLiteral("A1") : QStringLiteral("B2")},
                            {"b", i % 3 ? QStringLiteral("P1") : QStringLiteral("P2")}, {"i", 10.0 * (i + 1)},
                            {"t", tags(stabs[i])}, {"k", i + 1}});
        // An entry tagged A but dated in April, outside the period, so "A also finds AB" yields
        // 124 without it.
        dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, indexs) "
                                      "values ('2024-04-01', '202404010001', 'A1', 5, 0, 'P1', :t, 9)"),
                       {{"t", tags({"A"})}});
    }
    void cleanup()
    {
        // Report state is ended while the fixture still exists; the fixture is released
        // afterwards.
        endReportTest();
        fx.reset();
    }

    // The pieces come out last name first, and a comma inside a name splits it too: {"A,C", "B"}
    // yields B, C, A. Separators with nothing between them yield no pieces.
    void pieces_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("none") << QString() << QStringList();
        QTest::newRow("one") << tags({"A"}) << QStringList{"A"};
        QTest::newRow("last first") << tags({"A", "BC"}) << QStringList{"BC", "A"};
        QTest::newRow("comma in a name") << tags({"A,C", "B"}) << QStringList{"B", "C", "A"};
        QTest::newRow("empty names") << QString(QStringLiteral("%1%1%1").arg(D)) << QStringList();
    }
    void pieces()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, pieces);
        QCOMPARE(tagFilterPieces(filter), pieces);
    }

    // Every chosen tag must occur somewhere in the entry's tags; a name inside a longer one matches it;
    // wildcard characters and quotes in a name are taken literally. The three reports select the same rows.
    void filterRows_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("rows"); // last digits of the voucher numbers, in date order
        QTest::newRow("no filter") << QStringList() << "12345678";
        // The tag lists of "AB" (2) and of A with B (4) both contain A, as does entry 1.
        QTest::newRow("A also finds AB") << QStringList{"A"} << "124";
        QTest::newRow("A and B") << QStringList{"A", "B"} << "24";
        // Only entry 6 matches; "50" (entry 7) is not picked up, so % is not a wildcard.
        QTest::newRow("percent literally") << QStringList{"5%"} << "6";
        // The one candidate is "xzy"; it is not found, so _ does not stand for any one character.
        QTest::newRow("underscore literally") << QStringList{"x_y"} << "";
        QTest::newRow("quote") << QStringList{"O'Neil"} << "5";
    }
    void filterRows()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, rows);
        // The filter must be set before prepare builds the report.
        RepTagFilter = tags(chosen);
        // Report 1T lists in date order, so its digits are compared as they come. 2T and 3T group
        // rows, so theirs are sorted first.
        QCOMPARE(selectedRows(*prepare(1)), rows);
        for (int report : {2, 3}) {
            QString got = selectedRows(*prepare(report));
            std::sort(got.begin(), got.end());
            QCOMPARE(got, rows);
        }
    }

    // The rows run by date whatever the style of their voucher numbers; in 2T and 3T within each group
    // (subjects A1, B2; payers P1, P2).
    void dateOrderAcrossVoucherStyles_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("rows");
        QTest::newRow("1T") << 1 << "12345678";
        // A1 entries (odd i, digits 2, 4, 6, 8) come before B2 entries (1, 3, 5, 7), each group by
        // date.
        QTest::newRow("2T") << 2 << "24681357";
        // P1 holds i = 1, 2, 4, 5, 7 (digits 2, 3, 5, 6, 8) and P2 holds i = 0, 3, 6 (1, 4, 7).
        QTest::newRow("3T") << 3 << "23568147";
    }
    void dateOrderAcrossVoucherStyles()
    {
        QFETCH(int, report);
        QFETCH(QString, rows);
        QCOMPARE(selectedRows(*prepare(report)), rows);
    }

    // Report 1T: TAG title, the tag line as stored, eight columns without a balance and its layout file.
    void report1TPage_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("line");
        // The filter string is shown verbatim, separators included, after five spaces and "TAG:".
        QTest::newRow("two tags") << QStringList{"A", "B"} << QStringLiteral("     TAG:%1A%1B%1").arg(D);
        // With no filter the tag line reads 全部 in place of a list.
        QTest::newRow("every entry") << QStringList() << QStringLiteral("     TAG:全部");
    }
    void report1TPage()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, line);
        RepTagFilter = tags(chosen);
        // The page is checked against the shipped 1TAG layout file, the same path prepare(1)
        // names.
        useShippedLayoutFile(QStringLiteral("rep/InPayRep1TAG.ini"));
        auto r = prepare(1);
        r->selectRows(db());
        ReportDefinition def = r->definition();
        // No balance item may remain in 1T's definition.
        QVERIFY(!findReportItem(def, QStringLiteral("QRDBMoney")));
        const ReportItem *income = findReportItem(def, QStringLiteral("QRDBIMoney"));
        const ReportItem *total = findReportItem(def, QStringLiteral("QRExpr5"));
        QVERIFY(income && total);
        // The income column keeps the layout file's width, 88 pixels, not the designed 85.
        QCOMPARE(reportPixels(income->rect.width()), 88); // the file's width, 85 designed
        // The total sits exactly under the income column: same left and width, with its own top
        // and height.
        QCOMPARE(total->rect, QRectF(income->rect.left(), total->rect.top(), income->rect.width(), total->rect.height()));

        ReportRun run(def);
        const RenderPage page = run.page(0);
        // Only the first detail band is kept, giving the first selected row.
        QStringList header, columns, detail, summary;
        for (const RenderBand &b : page.bands) {
            if (b.kind == BandKind::PageHeader)
                header = bandTexts(b);
            else if (b.kind == BandKind::ColumnHeader)
                columns = bandTexts(b);
            else if (b.kind == BandKind::Detail && detail.isEmpty())
                detail = bandTexts(b);
            else if (b.kind == BandKind::Summary)
                summary = bandTexts(b);
        }
        QVERIFY(header.contains(QStringLiteral("收支明細表TAG")));
        QVERIFY2(header.contains(line), qPrintable(header.join(u'|')));
        QCOMPARE(columns, QStringList({"日期", "科目編號", "科目名稱", "摘要", "收入金額", "支出金額", "收付款人", "備註"}));
        // Without a filter the first row is March 1 (B2, P2, 10); with A and B it is March 2,
        // entry 2.
        QCOMPARE(detail.join(u'|'), chosen.isEmpty() ? QStringLiteral("2024/03/01|B2|郵電費|r|10|0|陳大華|")
                                                     : QStringLiteral("2024/03/02|A1|現金收入|r|20|0|王小明|"));
        // 360 is 10 + 20 + … + 80; with A and B only entries 2 and 4 pass, giving 20 + 40 = 60.
        QCOMPARE(summary, (chosen.isEmpty() ? QStringList{"總合計:", "360", "0"} : QStringList{"總合計:", "60", "0"}));
    }

    // A tag line longer than the page wraps short of the page text, and the period line, the print date,
    // the rule and the column header move down below its last line.
    void longTagLineWraps_data()
    {
        QTest::addColumn<int>("report");
        QTest::newRow("1T") << 1;
        QTest::newRow("3T") << 3;
    }
    void longTagLineWraps()
    {
        QFETCH(int, report);
        QStringList names;
        // Twelve long names make a tag line wider than the page.
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("專案預算標籤第%1號").arg(i, 2, 10, QLatin1Char('0'));
        RepTagFilter = tags(names);
        // One entry carries all twelve tags, so exactly it passes a filter that needs every chosen
        // tag.
        db().execute(QStringLiteral("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, indexs) "
                                    "values ('2024-03-15', '202403150001', 'A1', 5, 0, 'P1', :t, 10)"),
                     {{"t", RepTagFilter}});
        auto r = prepare(report);
        r->selectRows(db());
        QCOMPARE(r->rowCount(), 1);
        ReportRun run(r->definition());
        const RenderPage page = run.page(0);
        const RenderBand *header = nullptr, *columns = nullptr;
        for (const RenderBand &b : page.bands) {
            if (b.kind == BandKind::PageHeader)
                header = &b;
            else if (b.kind == BandKind::ColumnHeader)
                columns = &b;
        }
        QVERIFY(header && columns);
        // The print date is recognised only as an item at the page text's left that comes after
        // the page text in the band's item order.
        const RenderItem *tagLine = nullptr, *period = nullptr, *printDate = nullptr, *pageText = nullptr, *rule = nullptr;
        for (const RenderItem &i : header->items) {
            if (i.text == QStringLiteral("     TAG:") + RepTagFilter)
                tagLine = &i;
            else if (i.text == QStringLiteral("2024/03/01 - 2024/03/31"))
                period = &i;
            else if (i.text.startsWith(QStringLiteral("頁")))
                pageText = &i;
            else if (i.kind == ReportItem::Kind::Frame)
                rule = &i;
            else if (pageText && i.rect.left() == pageText->rect.left())
                printDate = &i; // under the page text
        }
        QVERIFY(tagLine && period && pageText && rule && printDate);

        const QRectF printable = run.printableRect();
        // The tag line starts at the printable left and must end before the page text begins.
        QCOMPARE(tagLine->rect.left(), printable.left());
        QVERIFY(tagLine->rect.right() <= pageText->rect.left());
        const int lines = wrappedLineCount(tagLine->text, tagLine->font, tagLine->rect.width(), false);
        QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
        TextStyle style;
        style.font = tagLine->font;
        style.wordWrap = true;
        // The box must be tall enough for the measured wrapped text; 0.01 absorbs floating-point
        // rounding.
        QVERIFY(tagLine->rect.height() >= measureText(tagLine->text, style, tagLine->rect.width()).height - 0.01);

        // Each later piece must start below the one before: period under the tag line, rule under
        // the period, column header under the rule.
        QVERIFY(period->rect.top() >= tagLine->rect.bottom() - 0.01);
        QCOMPARE(printDate->rect.top(), period->rect.top());
        QVERIFY(rule->rect.top() >= period->rect.bottom());
        QVERIFY(columns->rect.top() >= rule->rect.bottom());
        // The page text stays above the period line, clear of the tag line's moved rows.
        QVERIFY(pageText->rect.bottom() <= period->rect.top());
    }

    // The workbooks are saved under the TAG titles beside the plain ones and name the filter in row 3;
    // 1T has eight columns, its document six.
    void sheets()
    {
        RepTagFilter = tags({"A", "B"});
        chooseReportOutput(ChoiceExcel);
        RunReport(*prepare(1));
        XlsxRead one(QDir(ExcelTempDir()).filePath(QStringLiteral("收支明細表TAG.xlsx")));
        QVERIFY(one.ok);
        QCOMPARE(one.cells.value("A2").text, QStringLiteral("收支明細表TAG"));
        QCOMPARE(one.cells.value("A3").text, QStringLiteral("TAG:%1A%1B%1").arg(D));
        QStringList header, row6;
        for (char c = 'A'; c <= 'I'; ++c) {
            header << one.cells.value(QString(QChar(c)) + "5").text;
            row6 << one.cells.value(QString(QChar(c)) + "6").text;
        }
        QCOMPARE(header, QStringList({"日期", "科目編號", "科目名稱", "摘要", "收入金額", "支出金額", "收付款人", "備註", ""}));
        // Row 6 is the first filtered entry, March 2.
        QCOMPARE(row6, QStringList({"2024/03/02", "A1", "現金收入", "r", "20", "0", "王小明", "", ""}));
        // Rows 6 and 7 hold entries 2 and 4, so the total lands in row 8.
        QCOMPARE(one.cells.value("A8").text, QStringLiteral("總合計:"));
        QCOMPARE(one.cells.value("E8").text, QStringLiteral("60"));
        QCOMPARE(one.cells.value("E8").type, QStringLiteral("n"));
        // The total cells carry the money format from the settings.
        QCOMPARE(one.numberFormat(QStringLiteral("F8")), Settings.MoneyFormat);
        QVERIFY(one.merges.contains(QStringLiteral("A8:D8")));

        // With the filter cleared, row 3 must read TAG:全部.
        RepTagFilter.clear();
        chooseReportOutput(ChoiceExcel);
        RunReport(*prepare(2));
        XlsxRead two(QDir(ExcelTempDir()).filePath(QStringLiteral("收支明細表(依科目)TAG.xlsx")));
        QVERIFY(two.ok);
        QCOMPARE(two.cells.value("A3").text, QStringLiteral("TAG:全部"));
        // In 2T, row 6 opens the first subject group with its number and name.
        QCOMPARE(two.cells.value("A6").text, QStringLiteral("A1  現金收入"));

        chooseReportOutput(ChoiceWord);
        RunReport(*prepare(1));
        // The document is the most recently opened file.
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.last(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.gridCols.size(), 6);
        // The filter was cleared above, so all eight March entries are in the document, each with
        // its own table row; the remaining six are counted as 5 + 1.
        QCOMPARE(doc.rows.size(), 5 + 8 + 1);
    }

    // No entry with the chosen tags: the warning and nothing more.
    void nothingFound()
    {
        // "none" occurs in no entry's tags.
        RepTagFilter = tags({"none"});
        // Earlier boxes are cleared so that only this run's warning is compared.
        fx->boxes.clear();
        RunReport(*prepare(3));
        QCOMPARE(fx->boxes.texts(), QStringList{QStringLiteral("查無符合條件的資料")});
        // With no rows, the report opens no file.
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TestTInPayRepTAGF)
#include "tst_TInPayRepTAGF.moc"
