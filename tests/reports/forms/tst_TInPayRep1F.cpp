/*
 * Tests the journal report that PrepareInPayRep1 builds, using a fixture database. init seeds
 * subject and payer masters and five journal rows. Each test then either selects rows and inspects
 * the rows or the report definition, or picks an output with chooseReportOutput and lets RunReport
 * drive the preview, the print job, the workbook or the Word document. Global settings, the period
 * strings and PrintChoice are shared state. init therefore sets them before every test, and
 * cleanup ends the report run and drops the fixture.
 */
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1F.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/TPrintF.h"
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"
#include "support/JournalRows.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// Company name put into Settings.CorpName; the page header and workbook cell A1 must show it
// unchanged.
const QString Corp = QStringLiteral("測試有限公司");

// The texts of a page, band after band, item after item.
QStringList pageTexts(const RenderPage &page)
{
    // Only non-empty text items count, so blank fields, lines and shapes add nothing; texts come
    // in band order, then item order within a band.
    QStringList texts;
    for (const RenderBand &b : page.bands)
        for (const RenderItem &i : b.items)
            if (i.kind == ReportItem::Kind::Text && !i.text.isEmpty())
                texts << i.text;
    return texts;
}

// Searches this band only and returns the first item with that name, or null when none matches;
// the pointer stays valid only while the band lives.
const ReportItem *itemNamed(const ReportBand &band, const QString &name)
{
    for (const ReportItem &i : band.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace

// Each test slot runs between init and cleanup, so no test sees another's rows, settings or
// recorded opens.
class TestTInPayRep1F : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    // Filled by recordDesktopOpens with each file the report hands to the desktop; output tests
    // compare it with the expected path.
    QStringList opened;

    Database &db() { return fx->dm().DB1; }

    // Each journal row as "voucher number=stored balance" in voucher-number order, so a
    // before/after comparison shows whether selecting rows wrote any balance back.
    QStringList storedBalances()
    {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral("select mno, amoney from inpay order by mno"));
        while (q.next())
            out << q.value(0).toString() + u'=' + q.value(1).toString();
        return out;
    }

    // Makes the report read its column places from the shipped layout file instead of the designed
    // positions.
    void useShippedLayout()
    {
        useShippedLayoutFile(QStringLiteral("rep/InPayRep1.ini"));
    }

    // Prepares the report and runs only its row selection on the fixture database, with no output;
    // tests read the rows or the definition from the result.
    std::unique_ptr<TInPayRep1F> selected()
    {
        auto r = PrepareInPayRep1();
        r->selectRows(db());
        return r;
    }

private slots:
    void init()
    {
        // A fresh fixture per test, so the inserts below always start from empty tables.
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.CorpName = Corp;
        // Two decimal places, which the expected texts such as 1,000.00 assume.
        useReportSettings(2);
        // DataU 0 and DataP 0: a rule under the column header instead of dotted row lines, and no
        // row shading.
        Settings.DataU = 0;
        Settings.DataP = 0;
        Settings.FontSizeSet = 10;
        ReportIniName = QStringLiteral("rep/InPayRep1.ini");
        RepDateFrom = QStringLiteral("2024/03/01");
        RepDateTo = QStringLiteral("2024/03/31");
        // No output chosen, so a test that does not pick one produces nothing.
        PrintChoice = ChoiceNone;
        recordDesktopOpens(opened);

        dm.DB1.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), "
                                      "('B2', '辦公用品費用及影印紙採購', 2)"));
        dm.DB1.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '王小明')"));
        // The date style changed in March: the later voucher numbers (113…) sort before the earlier ones
        // (2024…), also those of rows outside the period. Stored balances are wrong on purpose: the report
        // neither shows nor rewrites them.
        const struct {
            const char *sdate, *mno, *subjno;
            // QVariant so the last row can store a NULL income, which the report must show as an
            // empty cell rather than 0.00.
            QVariant in, out;
            const char *busno, *remark, *note;
        } rows[] = {
            {"2024-02-28", "202402280001", "A1", 100.0, 0.0, "", "上月", ""},
            {"2024-03-05", "202403050001", "B2", 0.0, 30.5, "P1", "文具", "月結"},
            {"2024-03-01", "202403010001", "A1", 1000.0, 0.0, "", "收款", ""},
            {"2024-04-02", "113040200001", "A1", 0.0, 50.0, "", "後補", ""},
            {"2024-03-31", "113033100001", "ZZ", QVariant(), 20.0, "P9", "", ""},
        };
        // Every row stores balance 7 and indexs 0; the computed running balance never equals 7, so
        // any write-back would show up in storedBalances.
        for (const auto &r : rows)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, "
                                          "note1, stab, indexs) values (:d, :m, :s, :r, :i, :o, 7, :b, :n, '', 0)"),
                           {{"d", QDate::fromString(QLatin1String(r.sdate), Qt::ISODate)}, {"m", QLatin1String(r.mno)},
                            {"s", QLatin1String(r.subjno)}, {"r", QString::fromUtf8(r.remark)}, {"i", r.in}, {"o", r.out},
                            {"b", QLatin1String(r.busno)}, {"n", QString::fromUtf8(r.note)}});
        // A narrowed list in a window must not narrow the report's names.
        dm.QySubjId.close();
        // Closing both lists means the report must load names from the master tables themselves.
        dm.QyEmpl.close();
    }
    void cleanup()
    {
        endReportTest();
        PrintChoice = ChoiceNone;
        fx.reset();
    }

    // The period's rows in date order with names from the whole masters and the running balance of the
    // date order from zero, the rows before the period included; the journal keeps its stored balances.
    void rowsNamesAndBalance()
    {
        // Snapshot taken before selecting so the final comparison proves the journal was left
        // unchanged.
        const QStringList before = storedBalances();
        const auto r = selected();
        // Three rows: the February row only feeds the opening balance, and the April row lies
        // after the period.
        QCOMPARE(r->rowCount(), 3);
        const ReportRows &rows = r->rows();
        QStringList got;
        for (int i = 0; i < rows.count(); ++i)
            got << QStringList{rows.value(i, TInPayRep1F::Mno).toString(), rows.value(i, TInPayRep1F::Subjnm).toString(),
                               rows.value(i, TInPayRep1F::Busnm).toString(),
                               QString::number(rows.value(i, TInPayRep1F::Amoney).toDouble())}
                       .join(u'|');
        // Balance trace: 100 from February, +1000 gives 1100, −30.5 gives 1069.5, −20 gives
        // 1049.5. ZZ and P9 have no master rows, so their names are empty. The 113… voucher comes
        // last because rows follow dates, not voucher numbers.
        QCOMPARE(got, QStringList({"202403010001|現金收入||1100", "202403050001|辦公用品費用及影印紙採購|王小明|1069.5",
                                   "113033100001|||1049.5"}));
        QCOMPARE(storedBalances(), before);
    }

    // The period reaches the database only as dates: a text that is no date is refused before any SQL.
    void periodIsBoundAsDates()
    {
        // An end date carrying a SQL-like tail must raise AppError instead of widening the period.
        RepDateTo = QStringLiteral("2024/03/31# or 1=1 or #");
        QVERIFY_THROWS_EXCEPTION(AppError, selected());
        RepDateTo = QStringLiteral("20240305"); // no separator
        // Read as 2024-03-05, so only the rows of March 1 and March 5 fall inside the period.
        QCOMPARE(selected()->rowCount(), 2);
    }

    // Page header, columns, rows and the grand total straight after the last row; with the layout
    // file the totals follow their columns, without it they keep their designed places; the row
    // separation by the settings.
    void renderModel_data()
    {
        QTest::addColumn<bool>("layout");
        QTest::addColumn<int>("dataU");
        QTest::newRow("designed, rule under header") << false << 0;
        QTest::newRow("layout file, dotted rows") << true << 1;
    }
    void renderModel()
    {
        QFETCH(bool, layout);
        QFETCH(int, dataU);
        if (layout)
            useShippedLayout();
        Settings.DataU = dataU;
        // Selection happens after the layout and DataU are set, so the definition picks up both.
        const auto r = selected();
        ReportDefinition def = r->definition();

        const ReportItem *income = itemNamed(def.detail, "QRDBIMoney");
        const ReportItem *total = itemNamed(def.summary, "QRExpr5");
        const ReportItem *label = itemNamed(def.summary, "QRLaAmount");
        QVERIFY(income && total && label);
        if (layout) {
            // [user] widths 72,60,80,80,88 and a 3-pixel gap: income spans pixels 304 to 392.
            QCOMPARE(qRound(income->rect.left() * 96 / 72), 304);
            QCOMPARE(qRound(income->rect.width() * 96 / 72), 88);
            QCOMPARE(total->rect.left(), income->rect.left());
            QCOMPARE(total->rect.width(), income->rect.width());
            // With the layout file the summary label sits 64 pixels left of the income column, at
            // 240.
            QCOMPARE(qRound(label->rect.left() * 96 / 72), 304 - 64);
        } else {
            // Designed places: income at 305, its total one pixel left at 304 and 85 wide, and the
            // label at 235.
            QCOMPARE(qRound(income->rect.left() * 96 / 72), 305);
            QCOMPARE(qRound(total->rect.left() * 96 / 72), 304);
            QCOMPARE(qRound(total->rect.width() * 96 / 72), 85);
            QCOMPARE(qRound(label->rect.left() * 96 / 72), 235);
        }
        // Dotted row lines are an extra shape in the detail band; DataU 1 adds it and also removes
        // the line under the column header.
        const bool dotted = itemNamed(def.detail, "QRShape1") != nullptr;
        QCOMPARE(dotted, dataU == 1);
        const bool headerRule = std::any_of(def.columnHeader.items.cbegin(), def.columnHeader.items.cend(),
                                            [](const ReportItem &i) { return i.kind == ReportItem::Kind::Line; });
        QCOMPARE(headerRule, dataU != 1);

        ReportRun run(def);
        // Three rows fit on one page, so everything below reads page 0.
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        const QStringList texts = pageTexts(page);
        for (const char *t : {"測試有限公司", "收支明細表", "頁　　次:0001", "日期區間:", "2024/03/01 - 2024/03/31", "日期",
                              "科目編號", "科目名稱", "摘要", "收入金額", "支出金額", "餘額", "收付款人", "備註"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        // The print date changes with every run, so only its prefix is checked.
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const QString &t) { return t.startsWith(QString::fromUtf8("列印日期")); }));
        // bandLines joins each band's texts with |. The ZZ row has no subject name, no remark and
        // an empty income cell from its NULL, and its unknown payer P9 gives an empty name.
        QCOMPARE(bandLines(page, BandKind::Detail),
                 QStringList({"2024/03/01|A1|現金收入|收款|1,000.00|0.00|1,100.00||",
                              "2024/03/05|B2|辦公用品費用及影印紙採購|文具|0.00|30.50|1,069.50|王小明|月結",
                              "2024/03/31|ZZ||||20.00|1,049.50||"}));
        // Totals: income 1000, payments 30.5 + 20 = 50.5; the NULL income adds nothing.
        QCOMPARE(bandLines(page, BandKind::Summary), QStringList({"總合計:|1,000.00|50.50"}));
        const QList<BandKind> order = [&] {
            QList<BandKind> k;
            for (const RenderBand &b : page.bands)
                k << b.kind;
            return k;
        }();
        // The summary comes straight after the third detail band and before the page footer.
        QCOMPARE(order, (QList<BandKind>{BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail, BandKind::Detail,
                                         BandKind::Detail, BandKind::Summary, BandKind::PageFooter}));
    }

    void pageText_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QString::fromUtf8("頁　　次:0001");
        QTest::newRow("12") << 12 << QString::fromUtf8("頁　　次:0012");
        QTest::newRow("999") << 999 << QString::fromUtf8("頁　　次:0999");
        QTest::newRow("1000") << 1000 << QString::fromUtf8("頁　　次:1000");
    }
    void pageText()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        // The page number is zero-padded to four digits; 1000 already has four and is unchanged.
        QCOMPARE(reportPageText(page), text);
    }

    // A period without rows warns with the single button Yes and asks for no output.
    void emptyPeriodWarns()
    {
        // A single day with no journal rows at all.
        RepDateFrom = RepDateTo = QStringLiteral("2023/01/01");
        fx->boxes.clear();
        RunReport(*PrepareInPayRep1());
        QCOMPARE(fx->boxes.texts(), QStringList{QString::fromUtf8("查無符合條件的資料")});
        QCOMPARE(fx->boxes.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        // A null PrintF also passes, since the form may never have been created.
        QVERIFY(!PrintF || !PrintF->isVisible());
    }

    // The preview shows the first page; closing it ends the run.
    void toThePreview()
    {
        QStringList shown;
        chooseReportOutput(ChoiceScreen);
        // Runs when the preview opens modally: it reads the shown page's summary, then closes the
        // preview so RunReport can return.
        onNextModal("ReportPreview", [&](QWidget *w) {
            auto &p = *qobject_cast<ReportPreview *>(w);
            shown = bandLines(p.shownPage(), BandKind::Summary);
            p.close();
        });
        RunReport(*PrepareInPayRep1());
        QCOMPARE(shown, QStringList({"總合計:|1,000.00|50.50"}));
    }

    // The print-out goes to the report printer; a cancelled choice gives nothing at all.
    void toThePrinterOrNowhere()
    {
        QStringList printed;
        // Replaces the real print job with a callback that renders the definition it receives and
        // keeps page 0's detail lines.
        setReportPrintJob([&](const ReportDefinition &def) {
            ReportRun run(def);
            printed = bandLines(run.page(0), BandKind::Detail);
        });
        chooseReportOutput(ChoicePrinter);
        RunReport(*PrepareInPayRep1());
        // One printed line for each of the three rows in the period.
        QCOMPARE(printed.size(), 3);

        printed.clear();
        chooseReportOutput(ChoiceNone);
        RunReport(*PrepareInPayRep1());
        // A cancelled choice leaves the callback unused, opens nothing and saves no workbook.
        QVERIFY(printed.isEmpty());
        QVERIFY(opened.isEmpty());
        QVERIFY(!QFile::exists(QDir(ExcelTempDir()).filePath(QString::fromUtf8("收支明細表.xlsx"))));
    }

    // The workbook: title block, nine columns, a row per entry with plain numbers, the total row, and the
    // borders from the header to the total; it is saved in temp and opened.
    void toExcel()
    {
        chooseReportOutput(ChoiceExcel);
        RunReport(*PrepareInPayRep1());
        // The workbook is named after the report title and saved in the temp directory.
        const QString file = QDir(ExcelTempDir()).filePath(QString::fromUtf8("收支明細表.xlsx"));
        QCOMPARE(opened, QStringList{file});
        XlsxRead x(file);
        QVERIFY(x.ok);
        // Returns the cell's text, or an empty string for a cell the workbook does not contain.
        const auto text = [&](const char *cell) { return x.cells.value(QLatin1String(cell)).text; };
        QCOMPARE(text("A1"), Corp);
        QCOMPARE(text("A2"), QString::fromUtf8("收支明細表"));
        QCOMPARE(text("A4"), QString::fromUtf8("日期:從: 2024/03/01 至: 2024/03/31"));
        // Row 5 holds the nine column captions A to I.
        QStringList header;
        for (char c = 'A'; c <= 'I'; ++c)
            header << x.cells.value(QString(QChar(c)) + "5").text;
        QCOMPARE(header, QStringList({"日期", "科目編號", "科目名稱", "摘要", "收入金額", "支出金額", "餘額", "收付款人姓名", "備註"}));
        QStringList row7;
        for (char c = 'A'; c <= 'I'; ++c)
            row7 << x.cells.value(QString(QChar(c)) + "7").text;
        // Row 7 is the second entry; amounts are plain numbers without grouping, so zero is "0"
        // and 1069.5 has no trailing zero.
        QCOMPARE(row7, QStringList({"2024/03/05", "B2", "辦公用品費用及影印紙採購", "文具", "0", "30.5", "1069.5", "王小明", "月結"}));
        // Row 8 is the ZZ entry: its balance is a number cell, and its NULL income leaves E8
        // without text.
        QCOMPARE(x.cells.value("G8").type, QStringLiteral("n"));
        QCOMPARE(x.cells.value("G8").text, QStringLiteral("1049.5"));
        QCOMPARE(x.cells.value("E8").text, QString()); // a missing amount stays empty
        // Row 9 is the total row: income 1000 and payments 30.5 + 20 = 50.5.
        QCOMPARE(text("A9"), QString::fromUtf8("總合計:"));
        QCOMPARE(text("E9"), QStringLiteral("1000"));
        QCOMPARE(text("F9"), QStringLiteral("50.5"));
        for (const char *total : {"E9", "F9"}) { // numbers in the money format, as the rows above them
            QCOMPARE(x.cells.value(QLatin1String(total)).type, QStringLiteral("n"));
            QCOMPARE(x.numberFormat(QLatin1String(total)), Settings.MoneyFormat);
        }
        // The total label spans columns A to D, the four columns before income.
        QVERIFY(x.merges.contains(QStringLiteral("A9:D9")));
        // Takes the cell's style index into xfs, then that style's borderId into borders; an index
        // past the end of xfs yields an empty Border.
        const auto border = [&](const char *cell) {
            const int st = x.cells.value(QLatin1String(cell)).style;
            return st < x.xfs.size() ? x.borders.value(x.xfs[st].borderId) : XlsxRead::Border{};
        };
        // Borders start at the header row 5 and end at the total row 9; the title row 4 has none.
        QVERIFY(!border("A5").top.isEmpty());
        QVERIFY(!border("E9").bottom.isEmpty());
        QVERIFY(border("A4").top.isEmpty());
        // In an Excel footer code, &C centres the text and &P is the page number.
        QCOMPARE(x.footer, QStringLiteral("&C第 -&P-- 頁"));
    }

    // The Word document takes columns A to F with the five title and header rows repeated.
    void toWord()
    {
        chooseReportOutput(ChoiceWord);
        RunReport(*PrepareInPayRep1());
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(QString::fromUtf8("收支明細表.docx")));
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.first(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        // Six grid columns, A to F of the sheet.
        QCOMPARE(doc.gridCols.size(), 6);
        // Nine rows: five repeated title and header rows, three entries and the total.
        QCOMPARE(doc.rows.size(), 9);
        int heading = 0;
        for (const auto &row : doc.rows)
            heading += row.heading;
        QCOMPARE(heading, 5);
        QStringList row6;
        // Index 5 is the first entry, right after the five heading rows.
        for (const auto &c : doc.rows[5].cells)
            row6 << c.text;
        QCOMPARE(row6, QStringList({"2024/03/01", "A1", "現金收入", "收款", "1,000.00", "0.00"}));
        QStringList total;
        // The total row has three cells because its label cell covers the columns before income.
        for (const auto &c : doc.rows[8].cells)
            total << c.text;
        QCOMPARE(total, QStringList({"總合計:", "1,000.00", "50.50"}));
        // No Excel sheet is left over once the Word output is done.
        QVERIFY(!ExcelSheet());
    }
};

// Builds the test executable's main function to run this class's slots.
QTEST_MAIN(TestTInPayRep1F)
#include "tst_TInPayRep1F.moc"
