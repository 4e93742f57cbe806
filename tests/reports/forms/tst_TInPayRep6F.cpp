// The totals by tag: a line per named tag with the sums of the entries whose tag text contains it.
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/TInPayRep6F.h"
#include "reports/forms/ReportOutput.h"
#include "support/DataModuleFixture.h"
#include "support/DocxReadBack.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"
#include "support/TotalsJournal.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

using namespace report;

class TestTInPayRep6F : public QObject {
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
        Settings.CorpName = QStringLiteral("測試有限公司");
        useReportSettings(2);
        Settings.DataU = 1;
        RepDateFrom = QStringLiteral("2024/02/01");
        RepDateTo = QStringLiteral("2024/03/31");
        // The tag-filtered reports' choice plays no part here.
        RepTagFilter = QString(QChar(0xFF)) + QStringLiteral("AB") + QChar(0xFF);
        recordDesktopOpens(opened);
        addTotalsJournal(dm.DB1);
    }
    void cleanup()
    {
        endReportTest();
        fx.reset();
    }

    // Tags in name order, the blank one left out; A counts the entry tagged AB too, AB not the entry
    // tagged A and B; an entry with two tags counts under both; the wildcard name matches only itself;
    // a name stored with blanks matches trimmed; a tag without entries has empty sums.
    void linesAndPage()
    {
        const auto r = PrepareInPayRep6();
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        QCOMPARE(bandLines(page, BandKind::Detail),
                 QStringList({"1_2||", "A|1,000.00|50.75", "AB|0.00|30.50", "B|40.00|50.75", "C||"}));
        QCOMPARE(bandLines(page, BandKind::Summary), QStringList());
        QStringList texts;
        for (const RenderBand &b : page.bands)
            for (const RenderItem &i : b.items)
                if (i.kind == ReportItem::Kind::Text)
                    texts << i.text;
        for (const char *t : {"收支匯總表(依TAG)", "TAG", "收入金額", "支出金額", "2024/02/01 - 2024/03/31"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QVERIFY(texts.filter(QStringLiteral("TAG:")).isEmpty());
    }

    // At three decimals a tag's thirteen-digit sums keep their last place, on the page and in the
    // workbook.
    void largestAmountsSumToTheLastPlace()
    {
        useReportSettings(3);
        db().execute("delete from inpay");
        const QString d = QString(QChar(0xFF));
        const QVariantList rows[] = {{600000000000.123, 0.0, d + "A" + d}, {400000000000.782, 999999999999.999, d + "AB" + d}};
        int n = 0;
        for (const QVariantList &r : rows)
            db().execute("insert into inpay (sdate, mno, imoney, omoney, stab, indexs) values (:d, :m, :i, :o, :t, :x)",
                         {{"d", QDate(2024, 2, 10)}, {"m", QString::number(++n)}, {"i", r[0]}, {"o", r[1]}, {"t", r[2]}, {"x", n}});
        const auto r = PrepareInPayRep6();
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(bandLines(run.page(0), BandKind::Detail),
                 QStringList({"1_2||", "A|1,000,000,000,000.905|999,999,999,999.999", "AB|400,000,000,000.782|999,999,999,999.999",
                              "B|400,000,000,000.782|999,999,999,999.999", "C||"}));
        chooseReportOutput(ChoiceExcel);
        RunReport(*PrepareInPayRep6());
        XlsxRead x(QDir(ExcelTempDir()).filePath(QStringLiteral("收支匯總表(依TAG).xlsx")));
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value("C7").text, QStringLiteral("1000000000000.905"));
    }

    // Eight thousand amounts at the bound under two tags: sums near the largest count of thousandths
    // there is, at every number of decimals, each whole and inside its cell.
    void largestSumsKeepToTheirCells_data()
    {
        QTest::addColumn<int>("decimals");
        for (int decimals = 0; decimals <= 3; ++decimals)
            QTest::addRow("%d decimals", decimals) << decimals;
    }
    void largestSumsKeepToTheirCells()
    {
        QFETCH(int, decimals);
        useReportSettings(decimals);
        db().execute("delete from inpay");
        db().execute("with recursive c(x) as (select 1 union all select x + 1 from c where x < 8000) "
                     "insert into inpay (sdate, mno, imoney, omoney, stab, indexs) "
                     "select '2024-02-10', 'm' || x, 999999999999.999, 999999999999.999, :t, x from c",
                     {{"t", QString(QChar(0xFF)) + "A" + QChar(0xFF) + "B" + QChar(0xFF)}});
        const QString sum = QStringLiteral("7,999,999,999,999,992") + (decimals ? "." + QString(decimals, u'0') : QString());
        const auto r = PrepareInPayRep6();
        r->selectRows(db());
        ReportRun run(r->definition());
        const RenderPage page = run.page(0);
        QCOMPARE(bandLines(page, BandKind::Detail),
                 QStringList({"1_2||", "A|" + sum + "|" + sum, "AB||", "B|" + sum + "|" + sum, "C||"}));
        const QString stray = strayText(page);
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
    }

    // The no-data test is on the tag list alone: tags without entries in the period still print; no
    // named tag at all warns.
    void emptyPeriodAndNoTags()
    {
        RepDateFrom = RepDateTo = QStringLiteral("2023/01/01");
        QStringList printed;
        setReportPrintJob([&](const ReportDefinition &def) { printed = bandLines(ReportRun(def).page(0), BandKind::Detail); });
        chooseReportOutput(ChoicePrinter);
        RunReport(*PrepareInPayRep6());
        QCOMPARE(printed, QStringList({"1_2||", "A||", "AB||", "B||", "C||"}));

        db().execute(QStringLiteral("delete from inpaytag where trim(tagnm) <> ''"));
        RunReport(*PrepareInPayRep6());
        QCOMPARE(fx->boxes.texts(), QStringList{QStringLiteral("查無符合條件的資料")});
    }

    // The workbook: title block, captions with TAG over A:B, a row per tag (empty sums stay empty),
    // borders A5:D<last tag> and no total row.
    void toExcel()
    {
        chooseReportOutput(ChoiceExcel);
        RunReport(*PrepareInPayRep6());
        const QString path = QDir(ExcelTempDir()).filePath(QStringLiteral("收支匯總表(依TAG).xlsx"));
        QCOMPARE(opened, QStringList{path});
        XlsxRead x(path);
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value("A2").text, QStringLiteral("收支匯總表(依TAG)"));
        QCOMPARE(x.cells.value("A3").text, QString());
        QCOMPARE(x.cells.value("A4").text, QStringLiteral("日期:從: 2024/02/01 至: 2024/03/31"));
        QStringList got;
        for (int r = 5; r <= 11; ++r) {
            QStringList cells;
            for (char c = 'A'; c <= 'D'; ++c)
                cells << x.cells.value(QString(QChar(c)) + QString::number(r)).text;
            got << cells.join(u'|');
        }
        QCOMPARE(got, QStringList({"TAG||收入金額|支出金額", "1_2|||", "A||1000|50.75", "AB||0|30.5", "B||40|50.75", "C|||", "|||"}));
        QVERIFY(x.merges.contains(QStringLiteral("A5:B5")));
        QVERIFY(x.merges.contains(QStringLiteral("A10:B10")));
        const auto border = [&](const char *cell) {
            const int st = x.cells.value(QLatin1String(cell)).style;
            return st < x.xfs.size() ? x.borders.value(x.xfs[st].borderId) : XlsxRead::Border{};
        };
        QVERIFY(!border("D10").bottom.isEmpty());
        QVERIFY(border("A11").bottom.isEmpty());
    }

    // The document takes columns A to D; the preview shows the same lines as the print.
    void toWordAndPreview()
    {
        chooseReportOutput(ChoiceWord);
        RunReport(*PrepareInPayRep6());
        QCOMPARE(opened.size(), 1);
        const DocxReadBack::Document doc = DocxReadBack::parseDocument(DocxReadBack::entry(opened.first(), "word/document.xml"));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.gridCols.size(), 4);
        QCOMPARE(doc.rows.size(), 10);

        QStringList shown;
        chooseReportOutput(ChoiceScreen);
        onNextModal("ReportPreview", [&](QWidget *w) {
            auto &p = *qobject_cast<ReportPreview *>(w);
            shown = bandLines(p.shownPage(), BandKind::Detail);
            p.close();
        });
        RunReport(*PrepareInPayRep6());
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[1], QStringLiteral("A|1,000.00|50.75"));
    }
};

QTEST_MAIN(TestTInPayRep6F)
#include "tst_TInPayRep6F.moc"
