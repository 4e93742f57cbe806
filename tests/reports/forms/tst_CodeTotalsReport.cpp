// The total reports by subject and by payer and their tag-filtered twins: lines, totals, the printed
// pages, the workbook and the document.
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"
#include "reports/CodeTotalsReport.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/forms/ReportOutput.h"
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"
#include "support/TotalsJournal.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

const QString Corp = QStringLiteral("測試有限公司");
const QString D = QString(QChar(0xFF));

std::unique_ptr<CodeTotalsReport> makeReport(const QString &kind)
{
    if (kind == "4")
        return PrepareInPayRep4();
    if (kind == "5")
        return PrepareInPayRep5();
    if (kind == "4T")
        return PrepareInPayRep4TAG();
    return PrepareInPayRep5TAG();
}

} // namespace

class TestCodeTotalsReport : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    QStringList opened;

    Database &db() { return fx->dm().DB1; }

private slots:
    // The faces the program draws its reports in.
    void initTestCase() { installFontSubstitutions(); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.CorpName = Corp;
        useReportSettings(2);
        Settings.DataU = 0;
        Settings.FontSizeSet = 10;
        RepDateFrom = QStringLiteral("2024/02/01");
        RepDateTo = QStringLiteral("2024/03/31");
        RepTagFilter.clear();
        PrintChoice = ChoiceNone;
        recordDesktopOpens(opened);
        addTotalsJournal(dm.DB1);
        // A narrowed list in a window must not narrow the report's names.
        dm.QySubjId.close();
        dm.QyEmpl.close();
    }
    void cleanup()
    {
        endReportTest();
        fx.reset();
    }

    // One line per code in code order with its sums; rows without a code (empty or missing) share the
    // first line, a removed subject keeps its code without a name. The twins total only the rows that
    // carry every chosen tag, each as a part of the tag text.
    void lines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("lines");
        const QStringList bySubject{"||500|0", "A1|現金收入|1200|0", "B2|文具費|0|50.75", "ZZ||40|0"};
        QTest::newRow("4") << "4" << D + "A" + D << bySubject; // a plain report ignores the filter
        QTest::newRow("5") << "5" << QString() << QStringList{"||700|0", "P1|王小明|1000|20.25", "P2|李大華|40|30.5"};
        QTest::newRow("4T no tag is every row") << "4T" << QString() << bySubject;
        QTest::newRow("4T A, also inside AB") << "4T" << D + "A" + D << QStringList{"A1|現金收入|1000|0", "B2|文具費|0|50.75"};
        QTest::newRow("4T A and B") << "4T" << D + "A" + D + "B" + D << QStringList{"B2|文具費|0|50.75"};
        QTest::newRow("5T B") << "5T" << D + "B" + D << QStringList{"P1|王小明|0|20.25", "P2|李大華|40|30.5"};
        QTest::newRow("5T wildcards match literally") << "5T" << D + "1_2" + D << QStringList{};
        QTest::newRow("5T quotes") << "5T" << D + "O'B%" + D << QStringList{};
    }
    void lines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, filter);
        QFETCH(QStringList, lines);
        RepTagFilter = filter;
        const auto r = makeReport(kind);
        r->selectRows(db());
        QStringList got;
        for (int i = 0; i < r->rowCount(); ++i) {
            const ReportRows &rows = r->rows();
            got << QStringList{rows.value(i, CodeTotalsReport::Code).toString(), rows.value(i, CodeTotalsReport::Name).toString(),
                               sheetUnitsText(rows.value(i, CodeTotalsReport::T1)),
                               sheetUnitsText(rows.value(i, CodeTotalsReport::T2))}
                       .join(u'|');
        }
        QCOMPARE(got, lines);
    }

    // The page: header, captions, a line per code, the grand total once after the last line; the twin
    // adds its tag line under the title, the filter shown as stored.
    void page_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tagLine");
        QTest::newRow("4") << "4" << QString() << QStringList{"收支匯總表(依科目)", "科目編號", "科目名稱", "收入金額", "支出金額"}
                           << QStringList{"||500.00|0.00", "A1|現金收入|1,200.00|0.00", "B2|文具費|0.00|50.75", "ZZ||40.00|0.00"}
                           << "總合計:|1,740.00|50.75" << QString();
        QTest::newRow("5T all") << "5T" << QString() << QStringList{"收支匯總表(依收付款人)TAG", "收付款人編號", "收付款人姓名"}
                                << QStringList{"||700.00|0.00", "P1|王小明|1,000.00|20.25", "P2|李大華|40.00|30.50"}
                                << "總合計:|1,740.00|50.75" << "     TAG:全部";
        QTest::newRow("5T B") << "5T" << D + "B" + D << QStringList{"收支匯總表(依收付款人)TAG"}
                              << QStringList{"P1|王小明|0.00|20.25", "P2|李大華|40.00|30.50"} << "總合計:|40.00|50.75"
                              << "     TAG:" + D + "B" + D;
    }
    void page()
    {
        QFETCH(QString, kind);
        QFETCH(QString, filter);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, details);
        QFETCH(QString, total);
        QFETCH(QString, tagLine);
        RepTagFilter = filter;
        const auto r = makeReport(kind);
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        QStringList texts;
        for (const RenderBand &b : page.bands)
            for (const RenderItem &i : b.items)
                if (i.kind == ReportItem::Kind::Text)
                    texts << i.text;
        for (const QString &c : captions)
            QVERIFY2(texts.contains(c), qPrintable(c));
        QVERIFY(texts.contains(Corp));
        QVERIFY(texts.contains(QStringLiteral("2024/02/01 - 2024/03/31")));
        QCOMPARE(bandLines(page, BandKind::Detail), details);
        QCOMPARE(bandLines(page, BandKind::Summary), QStringList{total});
        const QStringList tagLines = texts.filter(QStringLiteral("TAG:"));
        QCOMPARE(tagLines, tagLine.isEmpty() ? QStringList() : QStringList{tagLine});
        // The amounts' captions begin at their designed places, not over the right of their columns.
        ReportDefinition def = r->definition();
        QCOMPARE(textLeftPixels(def, QStringLiteral("QRLaIMoney")), 446);
        QCOMPARE(textLeftPixels(def, QStringLiteral("QRLaOMoney")), 617);
    }

    // A period without rows, or tags no row carries, warn with the single button Yes.
    void nothingFoundWarns()
    {
        RepTagFilter = D + "C" + D;
        RunReport(*PrepareInPayRep4TAG());
        RepDateFrom = RepDateTo = QStringLiteral("2023/01/01");
        RunReport(*PrepareInPayRep5());
        QCOMPARE(fx->boxes.texts(), QStringList(2, QStringLiteral("查無符合條件的資料")));
        QCOMPARE(fx->boxes.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    }

    // Preview and printer show the same lines.
    void toPreviewAndPrinter()
    {
        QStringList shown, printed;
        chooseReportOutput(ChoiceScreen);
        onNextModal("ReportPreview", [&](QWidget *w) {
            auto &p = *qobject_cast<ReportPreview *>(w);
            shown = bandLines(p.shownPage(), BandKind::Detail) + bandLines(p.shownPage(), BandKind::Summary);
            p.close();
        });
        RunReport(*PrepareInPayRep5());
        setReportPrintJob([&](const ReportDefinition &def) {
            ReportRun run(def);
            printed = bandLines(run.page(0), BandKind::Detail) + bandLines(run.page(0), BandKind::Summary);
        });
        chooseReportOutput(ChoicePrinter);
        RunReport(*PrepareInPayRep5());
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.last(), QStringLiteral("總合計:|1,740.00|50.75"));
        QCOMPARE(printed, shown);
    }

    // The workbook: title block (the twin's third row names its tags), captions with the name over B:C,
    // a row per code with plain numbers, the total in row n + 6 and borders from the captions to it.
    void toExcel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("row3");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("4") << "4" << QString() << "收支匯總表(依科目)" << QString()
                           << QStringList{"科目編號|科目名稱||收入金額|支出金額", "|||500|0", "A1|現金收入||1200|0",
                                          "B2|文具費||0|50.75", "ZZ|||40|0", "總合計:|||1740|50.75"};
        QTest::newRow("5T") << "5T" << D + "B" + D << "收支匯總表(依收付款人)TAG" << "TAG:" + D + "B" + D
                            << QStringList{"收付款人編號|收付款人姓名||收入金額|支出金額", "P1|王小明||0|20.25",
                                           "P2|李大華||40|30.5", "總合計:|||40|50.75"};
        QTest::newRow("4T all") << "4T" << QString() << "收支匯總表(依科目)TAG" << "TAG:全部" << QStringList{};
    }
    void toExcel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, filter);
        QFETCH(QString, file);
        QFETCH(QString, row3);
        QFETCH(QStringList, rows);
        RepTagFilter = filter;
        chooseReportOutput(ChoiceExcel);
        RunReport(*makeReport(kind));
        const QString path = QDir(ExcelTempDir()).filePath(file + QStringLiteral(".xlsx"));
        QCOMPARE(opened, QStringList{path});
        XlsxRead x(path);
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value("A1").text, Corp);
        QCOMPARE(x.cells.value("A2").text, file);
        QCOMPARE(x.cells.value("A3").text, row3);
        QCOMPARE(x.cells.value("A4").text, QStringLiteral("日期:從: 2024/02/01 至: 2024/03/31"));
        if (rows.isEmpty())
            return;
        QStringList got;
        for (int r = 5; r < 5 + rows.size() + 1; ++r) {
            QStringList cells;
            for (char c = 'A'; c <= 'E'; ++c)
                cells << x.cells.value(QString(QChar(c)) + QString::number(r)).text;
            got << cells.join(u'|');
        }
        QCOMPARE(got, rows + QStringList{"||||"}); // nothing after the total
        const int last = 4 + int(rows.size());
        const QString n = QString::number(last);
        QVERIFY(x.merges.contains(QStringLiteral("B5:C5")));
        // Each caption fits its column on one line, as the office suite spreads it: the row is no taller.
        QVERIFY2(x.rows.value(5).value("ht", "15").toDouble() < 2 * 13, qPrintable(x.rows.value(5).value("ht")));
        QVERIFY(x.merges.contains(QStringLiteral("B6:C6")));
        QVERIFY(x.merges.contains(QStringLiteral("A") + n + QStringLiteral(":C") + n));
        QCOMPARE(x.cells.value("D6").type, QStringLiteral("n"));
        for (const QString &total : {"D" + n, "E" + n}) { // numbers in the money format, as the rows above them
            QCOMPARE(x.cells.value(total).type, QStringLiteral("n"));
            QCOMPARE(x.numberFormat(total), Settings.MoneyFormat);
        }
        const auto border = [&](const QString &cell) {
            const int st = x.cells.value(cell).style;
            return st < x.xfs.size() ? x.borders.value(x.xfs[st].borderId) : XlsxRead::Border{};
        };
        QVERIFY(!border("A5").top.isEmpty());
        QVERIFY(!border("E" + n).bottom.isEmpty());
    }

    // At three decimals the largest amounts sum to the last place in the lines, the grand total, the
    // workbook and the document.
    void largestAmountsSumToTheLastPlace()
    {
        useReportSettings(3);
        db().execute("delete from inpay");
        const QVariantList rows[] = {{"A1", 600000000000.123, 0.0}, {"A1", 400000000000.782, 999999999999.999},
                                     {"B2", 999999999999.999, 0.002}};
        int n = 0;
        for (const QVariantList &r : rows)
            db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, indexs) values (:d, :m, :s, :i, :o, :x)",
                         {{"d", QDate(2024, 2, 10)}, {"m", QString::number(++n)}, {"s", r[0]}, {"i", r[1]}, {"o", r[2]}, {"x", n}});
        const QStringList lines{"A1|現金收入|1,000,000,000,000.905|999,999,999,999.999", "B2|文具費|999,999,999,999.999|0.002"};
        const QString total = "總合計:|2,000,000,000,000.904|1,000,000,000,000.001";

        const auto r = PrepareInPayRep4();
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(bandLines(run.page(0), BandKind::Detail), lines);
        QCOMPARE(bandLines(run.page(0), BandKind::Summary), QStringList{total});

        chooseReportOutput(ChoiceExcel);
        RunReport(*PrepareInPayRep4());
        XlsxRead x(QDir(ExcelTempDir()).filePath(QStringLiteral("收支匯總表(依科目).xlsx")));
        QVERIFY(x.ok);
        QStringList cells;
        for (const char *cell : {"D6", "E6", "D7", "E7", "D8", "E8"})
            cells << x.cells.value(QLatin1String(cell)).text;
        QCOMPARE(cells, QStringList({"1000000000000.905", "999999999999.999", "999999999999.999", "0.002",
                                     "2000000000000.904", "1000000000000.001"}));

        opened.clear();
        chooseReportOutput(ChoiceWord);
        RunReport(*PrepareInPayRep4());
        QCOMPARE(opened.size(), 1);
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.first(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QStringList shown;
        for (int i = 5; i < doc.rows.size(); ++i) {
            QStringList texts;
            for (const auto &c : doc.rows[i].cells)
                texts << c.text;
            shown << texts.join(u'|');
        }
        QCOMPARE(shown, lines + QStringList{total});
    }

    // Thousands of amounts at the bound under each code: sums and a grand total near the largest count
    // of thousandths there is, at every number of decimals, each whole and inside its cell, over no
    // caption or other figure.
    void largestSumsKeepToTheirCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("decimals");
        for (const char *kind : {"4", "5", "4T", "5T"})
            for (int decimals = 0; decimals <= 3; ++decimals)
                QTest::addRow("%s, %d decimals", kind, decimals) << QString::fromLatin1(kind) << decimals;
    }
    void largestSumsKeepToTheirCells()
    {
        QFETCH(QString, kind);
        QFETCH(int, decimals);
        useReportSettings(decimals);
        db().execute("delete from inpay");
        db().execute("with recursive c(x) as (select 1 union all select x + 1 from c where x < 8000) "
                     "insert into inpay (sdate, mno, subjno, busno, imoney, omoney, indexs) "
                     "select '2024-02-10', 'm' || x, case when x % 2 then 'A1' else 'B2' end, "
                     "case when x % 2 then 'P1' else 'P2' end, 999999999999.999, 999999999999.999, x from c");
        const QString places = decimals ? QStringLiteral(".") + QString(decimals, u'0') : QString();
        const QString sum = QStringLiteral("3,999,999,999,999,996") + places;
        const QString total = QStringLiteral("7,999,999,999,999,992") + places;

        const auto r = makeReport(kind);
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        const QStringList lines = bandLines(page, BandKind::Detail);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(u'|' + sum + u'|' + sum), qPrintable(line));
        QCOMPARE(bandLines(page, BandKind::Summary), QStringList{QStringLiteral("總合計:|") + total + u'|' + total});
        const QString stray = strayText(page);
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
    }

    // The document takes the five columns with the five title and caption rows repeated.
    void toWord()
    {
        chooseReportOutput(ChoiceWord);
        RunReport(*PrepareInPayRep4());
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(QStringLiteral("收支匯總表(依科目).docx")));
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.first(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.gridCols.size(), 5);
        QCOMPARE(doc.rows.size(), 10);
        int heading = 0;
        for (const auto &row : doc.rows)
            heading += row.heading;
        QCOMPARE(heading, 5);
        QStringList total;
        for (const auto &c : doc.rows[9].cells)
            total << c.text;
        QCOMPARE(total, QStringList({"總合計:", "1,740.00", "50.75"}));
    }
};

QTEST_MAIN(TestCodeTotalsReport)
#include "tst_CodeTotalsReport.moc"
