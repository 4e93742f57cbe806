/*
 * Tests the payer list report: how columns are packed into printed lines, the text put into sheet
 * cells, the page number text, the refusals, and the rendered report, sheet and Word document.
 * Payers builds a data module with a given number of payers and loads the column choices before
 * the list is read. Rendered gathers the pages a ReportRun lays out so that bands can be picked by
 * kind over all pages. Settings is global state that the fixture resets and that some tests change
 * before reading the list.
 */
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"

#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "journal/ColumnChoices.h"
#include "platform/DesktopOpen.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "platform/ui/FontSubstitution.h"
#include "reports/ExcelLayer.h"
#include "reports/OfficeOutput.h"
#include "reports/PayerList.h"
#include "reports/ReportPageNumber.h"

#include <QDir>
#include <QTest>

using namespace report;

namespace {

// The payer columns in dataset order with their widths.
const QList<std::pair<QString, int>> AllColumns{{"busno", 8},   {"busnm", 10},  {"sex", 4},    {"lin_k", 10},
                                                {"birthday", 10}, {"blood", 4},  {"id", 10},    {"tel1", 16},
                                                {"mobil", 16},  {"indate", 10}, {"outdate", 10}, {"adrs1", 60},
                                                {"adrs2", 60},  {"memo1", 254}};

// Each cell's text is its field's name, so that a line shows which cells it holds.
QList<ListCell> cellsOf(const QStringList &fields)
{
    // Cells follow the order of the given fields; a name missing from AllColumns is dropped.
    QList<ListCell> cells;
    for (const QString &name : fields)
        for (const auto &[field, width] : AllColumns)
            if (field == name)
                cells.append({name, width});
    return cells;
}

// Runs of blanks are dropped, so the padding between cells does not count; a line of only blanks
// gives no words and joins to "", as in "remark first".
QStringList words(const QString &line) { return line.split(u' ', Qt::SkipEmptyParts); }

// A data module with payers A001.. in code order; payer 2 has a remark of several lines.
struct Payers {
    // A count of 0 leaves the table empty, which refusals needs. Numbers are padded to three
    // digits, so 7 gives A007. Payer 2 gets a CRLF remark of three lines and payer 3 a remark of
    // 25 repeats; the others get an empty remark.
    explicit Payers(int count)
    {
        f.create();
        // Settings is global, so these values are reset for each fixture before anything reads
        // them.
        Settings.CorpName = QStringLiteral("測試公司");
        Settings.DateValue = 1;
        Settings.DataP = 0;
        Settings.DataU = 0;
        for (int i = 1; i <= count; ++i)
            f.dm().DB1.execute("insert into empl (busno, busnm, sex, birthday, adrs1, memo1) "
                               "values (:no, :nm, '男', '1980-02-03', :adrs, :memo)",
                               {{"no", QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0'))},
                                {"nm", QStringLiteral("王%1").arg(i)},
                                {"adrs", QStringLiteral("台北市中山路%1號").arg(i)},
                                {"memo", i == 2   ? QStringLiteral("第一行\r\n第二行\r\n第三行")
                                         : i == 3 ? QStringLiteral("很長的備註").repeated(25)
                                                  : QString()}});
        // The dataset is reopened so that it holds the inserted rows before the column choices are
        // loaded and the list is read.
        f.dm().QyEmpl.reopen();
        ColumnChooser(f.dm().DB1, f.dm().QyEmpl, PayerListKey).load();
    }
    // readPayerList throws AppError when it refuses; refusals catches it.
    PayerList list() { return readPayerList(f.dm().QyEmpl, f.dm().DB1); }
    DataModuleFixture f;
};

struct Rendered {
    // Pages in the order ReportRun numbers them, from 0 to pageCount() - 1.
    QList<RenderPage> pages;
    // Bands of a kind over all pages.
    QList<RenderBand> bands(BandKind kind) const
    {
        // Bands come page after page, so an index counts across pages and headings can be matched
        // against the page count.
        QList<RenderBand> out;
        for (const RenderPage &p : pages)
            for (const RenderBand &b : p.bands)
                if (b.kind == kind)
                    out << b;
        return out;
    }
    static QString text(const RenderBand &b)
    {
        // Items with empty text are skipped, so only printed text joins with '|'.
        QStringList t;
        for (const RenderItem &i : b.items)
            if (!i.text.isEmpty())
                t << i.text;
        return t.join(u'|');
    }
};

Rendered render(const ReportDefinition &def)
{
    ReportRun run(def);
    Rendered r;
    for (int i = 0; i < run.pageCount(); ++i)
        r.pages << run.page(i);
    return r;
}

} // namespace

// initTestCase runs once before the other slots; each _data slot feeds the rows of the slot with
// the same name.
class TestPayerList : public QObject {
    Q_OBJECT
private slots:
    // The faces the program prints the list in.
    void initTestCase() { installFontSubstitutions(); }

    void packing_data()
    {
        QTest::addColumn<QStringList>("fields");
        // Each entry lists the fields whose cells share one packed line, separated by single
        // blanks.
        QTest::addColumn<QStringList>("lines"); // the cells of each line, by field name
        QStringList all;
        for (const auto &c : AllColumns)
            all << c.first;
        QTest::newRow("all columns") << all
                                     << QStringList{"busno busnm sex lin_k birthday blood id tel1 mobil",
                                                    "indate outdate adrs1", "adrs2", "memo1"};
        // A remark put first yields an empty first line, then the remark alone, then the rest.
        QTest::newRow("remark first") << QStringList{"memo1", "busno", "busnm"} << QStringList{"", "memo1", "busno busnm"};
        QTest::newRow("remark between") << QStringList{"busno", "memo1", "busnm"}
                                        << QStringList{"busno", "memo1", "busnm"};
        QTest::newRow("two addresses") << QStringList{"adrs1", "adrs2"} << QStringList{"adrs1", "adrs2"};
    }
    void packing()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        const QStringList packed = packListLines(cellsOf(fields));
        QStringList got;
        for (const QString &line : packed)
            got << words(line).join(u' ');
        QCOMPARE(got, lines);
        // The cells are cleared so that only the padding is measured.
        if (QTest::currentDataTag() == QByteArray("all columns")) {
            QList<ListCell> blank = cellsOf(fields);
            for (ListCell &c : blank)
                c.text.clear();
            const QStringList padded = packListLines(blank);
            // The widths read as each cell's width plus one: the first line's widths 88 plus nine
            // blanks give 97, and memo1's 254 plus one gives 255.
            QCOMPARE(big5Width(padded[0]), 97);
            QCOMPARE(big5Width(padded[3]), 255);
        }
    }

    void overlongTextsStayWhole()
    {
        // Labels wider than their columns: counted at the width, printed whole.
        const QList<ListCell> cells{{"收付款人編號", 8}, {"x", 89}, {"y", 4}};
        // Counted at width plus one, the label and x take 9 + 90 = 99 and y would bring 104, so y
        // starts a second line.
        const QStringList lines = packListLines(cells);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(words(lines[0]), QStringList({"收付款人編號", "x"}));
        QCOMPARE(words(lines[1]), QStringList({"y"}));
        // The label is printed whole with one blank after it, not cut to its width of 8.
        QVERIFY(lines[0].startsWith("收付款人編號 x"));
    }

    // Cells padded within a line; a line ends at its last text, so an empty remark is an empty line
    // and not a line of blanks that a spreadsheet wraps onto more lines than the row holds.
    void sheetText()
    {
        QList<ListCell> cells = cellsOf({"busno", "adrs1", "busnm", "memo1", "adrs2"});
        cells[3].text = "two  \nlines  ";
        cells[4].text.clear();
        // adrs1 has 5 characters, and 56 blanks bring it to 61, its width of 60 plus one; busno
        // stands alone on the first line.
        const QString start = "busno\nadrs1" + QString(56, u' ') + "busnm\n";
        // The remark's trailing blanks are dropped on each of its lines, and the empty adrs2 after
        // it adds nothing.
        QCOMPARE(listSheetText(cells), start + "two\nlines\n");
        cells[3].text.clear();
        // With the remark cleared, its line is empty and the text ends with a bare line break.
        QCOMPARE(listSheetText(cells), start + "\n");
    }

    void pageNumberText()
    {
        // The number is padded to four digits; 1000 fills them all.
        QCOMPARE(reportPageNumberText(1), QStringLiteral("頁　　次:0001"));
        QCOMPARE(reportPageNumberText(12), QStringLiteral("頁　　次:0012"));
        QCOMPARE(reportPageNumberText(1000), QStringLiteral("頁　　次:1000"));
    }

    void refusals()
    {
        Payers p(0);
        auto refusal = [&] {
            try {
                p.list();
            } catch (const AppError &e) {
                // Yields the message and whether it was a warning with a Yes button; no throw
                // gives an empty message and false.
                return std::make_pair(e.message(), e.button() == AppError::Button::Yes && e.kind() == AppError::Kind::Warning);
            }
            return std::make_pair(QString(), false);
        };
        // With zero payers the empty result is refused first.
        QCOMPARE(refusal(), std::make_pair(QStringLiteral("查無符合條件的資料"), true));
        p.f.dm().DB1.execute("insert into empl (busno) values ('A1')");
        p.f.dm().QyEmpl.reopen();
        // Once a row exists, setting every setd to N00 leads to the refusal for no chosen column;
        // the message is compared with its leading blank.
        p.f.dm().DB1.execute("update commonset set setd = 'N00'");
        QCOMPARE(refusal(), std::make_pair(QStringLiteral(" 請選擇所要之欄位"), true));
    }

    void readsTheResultInItsOrderAndEndsOnTheLast()
    {
        Payers p(3);
        Dataset &empl = p.f.dm().QyEmpl;
        empl.close();
        // Leaving out A002 and sorting backwards shows that the list follows the dataset's own
        // order, not the code order.
        empl.setSql("select * from empl where busno <> 'A002' order by busno desc");
        empl.open();
        // Every choice except busno and birthday is set to N99, and the heading below shows only
        // those two columns.
        p.f.dm().DB1.execute("update commonset set setd = 'N99' where setvalue not like 'busno;%' and setvalue not like 'birthday;%'");
        const PayerList list = p.list();
        QCOMPARE(list.payers.size(), 2);
        QCOMPARE(list.headingText(), QStringLiteral("收付款人編號 生    日"));
        // busno is padded to its width of 8 plus one, so "A003" is followed by five blanks; the
        // date is printed with slashes.
        QCOMPARE(list.payerText(0), QStringLiteral("A003     1980/02/03"));
        QCOMPARE(list.payerText(1), QStringLiteral("A001     1980/02/03"));
        // Row 1 is the last of the two rows, so reading leaves the dataset on its last row.
        QCOMPARE(empl.currentRow(), 1);
    }

    void renderModel()
    {
        // Fixes the date printed in the page header; it is cleared again at the end.
        setTodayForTest(QDate(2024, 5, 6));
        Payers p(60);
        // With DataP 1 the payers are shaded by turns; in rulesFollowTheSetting it stays 0 and no
        // band has a background.
        Settings.DataP = 1;
        const PayerList list = p.list();
        const Rendered r = render(payerListReport(list));
        QVERIFY(r.pages.size() >= 2);

        // Page header: company, title, page and date.
        const QString header = Rendered::text(r.pages[1].bands.first());
        // The second page prints its number as 0002.
        QCOMPARE(header, QStringLiteral("測試公司|收付款人|頁　　次:0002|列印日期: 2024/05/06"));

        // Every page starts with the heading; every payer prints once, in order.
        const QList<RenderBand> headings = r.bands(BandKind::ColumnHeader);
        QCOMPARE(headings.size(), r.pages.size());
        QVERIFY(Rendered::text(headings[0]).startsWith("收付款人編號 收付款人姓名 性別"));
        const QList<RenderBand> payers = r.bands(BandKind::Detail);
        QCOMPARE(payers.size(), 60);
        QVERIFY(Rendered::text(payers[0]).startsWith("A001     王1"));
        QVERIFY(Rendered::text(payers[59]).startsWith("A060     王60"));

        // Shading by turns, the first payer white; a heading takes the colour of the payer it follows.
        QCOMPARE(payers[0].background, QColor(Qt::white));
        QCOMPARE(payers[1].background, QColor(197, 221, 250));
        QCOMPARE(payers[2].background, QColor(Qt::white));
        QVERIFY(!headings[0].background.isValid());
        // On page 2, band 0 is the page header and band 1 the heading, so band 2 is the first
        // payer there; its row indexes payers, which is flattened in order.
        const int firstOnPage2 = r.pages[1].bands[2].row;
        QCOMPARE(headings[1].background, payers[firstOnPage2].background);

        // The remark's three lines make its payer's band taller than the others.
        QVERIFY(Rendered::text(payers[1]).contains("第一行\n第二行\n第三行"));
        // Two extra remark lines make the band more than 20 points taller.
        QVERIFY(payers[1].rect.height() > payers[0].rect.height() + 20);
        // A remark wider than the cell wraps there, with no line break put into its text, and its band
        // makes room for the wrapped lines.
        QVERIFY(Rendered::text(payers[2]).contains(QStringLiteral("很長的備註").repeated(25)));
        QVERIFY(payers[2].rect.height() > payers[0].rect.height() + 10);
        // Every band is as tall as its lines: all of them inside it, and no blank line under the last.
        for (const RenderBand &b : headings + payers) {
            // The band's word-wrapped item is taken as the cell whose lines are measured.
            const RenderItem &cell = *std::find_if(b.items.cbegin(), b.items.cend(), [](const RenderItem &i) { return i.wordWrap; });
            const TextMeasure m = measureText(cell.text, {cell.font, cell.colour, cell.alignment, true, false}, cell.rect.width());
            const qreal under = b.rect.bottom() - (cell.rect.top() + m.height);
            // under at least 0, within rounding, means every line fits inside; under less than
            // half a line's height means no blank line is left below.
            QVERIFY2(under >= -1e-6 && under < m.height / m.lines / 2,
                     qPrintable(QStringLiteral("row %1, %2 lines: %3 points under them").arg(b.row).arg(m.lines).arg(under)));
        }

        // The end marker once, right after the last payer.
        const QList<RenderBand> ends = r.bands(BandKind::Summary);
        QCOMPARE(ends.size(), 1);
        QCOMPARE(Rendered::text(ends[0]), QStringLiteral("------------------以下 空白----------------"));
        const QList<RenderBand> &last = r.pages.last().bands;
        int at = 0;
        // Walks the last page to the summary band; the band just before it must be row 59, the
        // 60th payer.
        while (last[at].kind != BandKind::Summary)
            ++at;
        QCOMPARE(last[at - 1].row, 59);
        setTodayForTest({});
    }

    void rulesFollowTheSetting_data()
    {
        QTest::addColumn<int>("dataU");
        QTest::newRow("plain") << 0;
        QTest::newRow("dotted") << 1;
    }
    void rulesFollowTheSetting()
    {
        QFETCH(int, dataU);
        Payers p(2);
        Settings.DataU = dataU;
        const Rendered r = render(payerListReport(p.list()));
        auto count = [](const RenderBand &b, ReportItem::Kind kind) {
            return std::count_if(b.items.begin(), b.items.end(), [kind](const RenderItem &i) { return i.kind == kind; });
        };
        const RenderBand heading = r.bands(BandKind::ColumnHeader).first();
        const RenderBand payer = r.bands(BandKind::Detail).first();
        // The double rule, and the heading's bottom edge unless the rows are dotted.
        QCOMPARE(count(heading, ReportItem::Kind::Frame), dataU == 1 ? 1 : 2);
        QCOMPARE(count(payer, ReportItem::Kind::Line), dataU == 1 ? 1 : 0);
        QCOMPARE(count(r.bands(BandKind::Summary).first(), ReportItem::Kind::Line), dataU == 1 ? 1 : 0);
        QVERIFY(!payer.background.isValid());
    }

    void sheetAndDocument()
    {
        Payers p(3);
        // The photo column is chosen too: the sheet leaves it out.
        p.f.dm().DB1.execute("insert into commonset (setm, setd, setvalue) values ('empls', 'Y14', 'photo;相片')");
        QStringList opened;
        // The opener records each path instead of opening it and is cleared at the end of the
        // test.
        DesktopOpen::setOpener([&opened](const QString &path) {
            opened << path;
            return true;
        });
        const PayerList list = p.list();
        QCOMPARE(list.columns.last().fieldName, QStringLiteral("photo"));
        exportPayerListSheet(list);
        const QString xlsx = ExcelSavedFile();
        QCOMPARE(QFileInfo(xlsx).fileName(), QStringLiteral("收付款人基本資料.xlsx"));
        QCOMPARE(QFileInfo(xlsx).absolutePath(), QDir(ExcelTempDir()).absolutePath());

        const XlsxRead x(xlsx);
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value("A1").text, QStringLiteral("測試公司"));
        QCOMPARE(x.cells.value("A2").text, QStringLiteral("收付款人基本資料"));
        // A1 holds the company and A2 the title; A5 holds the heading and rows 6 to 8 the three
        // payers.
        const QString heading = x.cells.value("A5").text;
        // Labels wider than their columns follow each other without a blank.
        QVERIFY(heading.startsWith("收付款人編號收付款人姓名性別 部    門   生    日"));
        QVERIFY(heading.contains("\n通訊地址"));
        QVERIFY(!heading.contains("相片"));
        QVERIFY(x.cells.value("A6").text.startsWith("A001     王1"));
        QVERIFY(x.cells.value("A8").text.startsWith("A003     王3"));
        QVERIFY(!x.cells.contains("A9"));
        // The first column comes out wider than 89.
        QCOMPARE(x.cols.value(0).width > 89, true);
        // Print_Titles covering $1:$5 repeats rows 1 to 5 on each printed page.
        QCOMPARE(x.definedNames.value("_xlnm.Print_Titles").contains("$1:$5"), true);

        // The Word document is made from the saved sheet and passed to the recording opener.
        WordExport("A", 5);
        QCOMPARE(opened, QStringList{WordFileFor(xlsx)});
        const DocxReadBack::Document d =
            DocxReadBack::parseDocument(DocxReadBack::entry(WordFileFor(xlsx), "word/document.xml"));
        QVERIFY(d.error.isEmpty());
        QCOMPARE(d.rows.size(), 8);
        // Row index 4 is the sheet's fifth row, the heading, and it keeps the same text there.
        QVERIFY(d.rows[4].heading);
        QCOMPARE(d.rows[4].cells.first().text, heading);
        QVERIFY(d.rows[5].cells.first().text.startsWith("A001     王1"));
        QVERIFY(d.rows[5].cells.first().borders);
        DesktopOpen::setOpener({});
    }
};

QTEST_MAIN(TestPayerList)
#include "tst_PayerList.moc"
