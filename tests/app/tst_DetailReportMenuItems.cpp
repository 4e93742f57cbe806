// The grouped and the tag-filtered detail reports through their menu items: the date or tag criteria
// dialog, the output choice and the output.
#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "platform/db/Database.h"
#include "platform/office/XlsxRead.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1TAGF.h"
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {
// Marker character: the first journal row stores "AB" between two of them in stab, and
// tagReportsToExcel types "A" between two as its filter.
const QChar D(0xFF);
}

// Drives the detail reports from the main window's menu over a fresh data module for each test
// function, with one subject, one payer and three journal rows.
class TestDetailReportMenuItems : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<TMainF> main;
    // Collects each path the report output hands to the desktop to open; tagReportsToExcel expects
    // exactly the saved workbook there.
    QStringList opened;

private slots:
    void initTestCase() { setLoginRoutine([] { return true; }); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        useReportSettings(0);
        recordDesktopOpens(opened);
        dm.DB1.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1)"));
        dm.DB1.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '王小明')"));
        // Three rows: 800 income on 1 March with the tag, a 300 expense on 31 March with an empty
        // stab, and 5 income on 1 April with the tag, outside a March period, so the grouped
        // reports total 800|300 and the tag reports keep only the first row.
        dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, busno, stab, indexs) values "
                                      "('2024-03-01', '202403010001', 'A1', 'r', 800, 0, 'P1', :a, 1), "
                                      "('2024-03-31', '202403310001', 'A1', 'r', 0, 300, 'P1', '', 2), "
                                      "('2024-04-01', '202404010001', 'A1', 'r', 5, 0, 'P1', :a, 3)"),
                       {{"a", D + QStringLiteral("AB") + D}});
        main = openMainWindow(*fx);
    }
    void cleanup()
    {
        // Torn down in reverse of init: the main window first, then the report state, and the
        // fixture holding the data module last.
        main.reset();
        endReportTest();
        fx.reset();
    }

    // The date dialog, the preview: March's entries in their group, the subtotal and the grand total.
    void groupedReportsToThePreview_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::newRow("by subject") << "InPayRep2" << "A1|現金收入" << "收支明細表(依科目)";
        QTest::newRow("by payer") << "InPayRep3" << "P1|王小明" << "收支明細表(依收付款人)";
    }
    void groupedReportsToThePreview()
    {
        QFETCH(QString, item);
        QFETCH(QString, group);
        QFETCH(QString, title);
        QStringList lines;
        QString caption;
        // Runs when the criteria dialog is shown modally; it fills 1 to 31 March and registers the
        // preview hook before pressing Enter, because that click is what runs the report.
        onNextModal("InPayScrR1F", [&lines, &caption](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1F *>(w);
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            previewNextReport([&lines, &caption](ReportPreview &preview) {
                caption = preview.windowTitle();
                for (const RenderBand &b : preview.shownPage().bands) {
                    // Page and column headers and detail rows are skipped, leaving the group
                    // heading, the group subtotal and the grand total.
                    if (b.kind == BandKind::PageHeader || b.kind == BandKind::ColumnHeader || b.kind == BandKind::Detail)
                        continue;
                    const QStringList texts = bandTexts(b);
                    if (!texts.isEmpty())
                        lines << texts.join(u'|');
                }
            });
            f.SBtnEnter->click();
        });
        triggerMenuItem(*main, item);
        // One group, so the subtotal equals the grand total: 800 income and 300 expense, with the
        // April 5 outside the period.
        QCOMPARE(lines, QStringList({group, "合計:|800|300", "總合計:|800|300"}));
        QCOMPARE(caption, title); // the preview carries the report's title
        QCOMPARE(ReportIniName, QStringLiteral("rep/%1.ini").arg(item));
    }

    // The tag criteria dialog: only the tagged entry of the period reaches the workbook, saved under the
    // TAG title with the filter in row 3.
    void tagReportsToExcel_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstRow"); // row 6, columns A to C
        QTest::newRow("1T") << "InPayRep1Tag" << "收支明細表TAG" << "2024/03/01|A1|現金收入";
        QTest::newRow("2T") << "InPayRep2TAG" << "收支明細表(依科目)TAG" << "A1  現金收入||";
        QTest::newRow("3T") << "InPayRep3TAG" << "收支明細表(依收付款人)TAG" << "P1  王小明||";
    }
    void tagReportsToExcel()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, firstRow);
        onNextModal("InPayScrR1TAGF", [](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1TAGF *>(w);
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            // The tag filter; of the two March rows only the first carries a tag.
            f.Ed_tag->setText(D + QStringLiteral("A") + D);
            // Queued before the click that runs the report, so the output choice it meets is
            // Excel.
            chooseReportOutput(ChoiceExcel);
            f.SBtnEnter->click();
        });
        triggerMenuItem(*main, item);
        // The workbook is saved in the Excel temp directory under the report's title plus .xlsx,
        // and that one path goes to the desktop.
        QCOMPARE(opened, QStringList{QDir(ExcelTempDir()).filePath(title + QStringLiteral(".xlsx"))});
        XlsxRead x(opened.first());
        QVERIFY(x.ok);
        // Row 3 repeats the filter text after TAG:.
        QCOMPARE(x.cells.value("A3").text, QStringLiteral("TAG:%1A%1").arg(D));
        QCOMPARE(QStringList({x.cells.value("A6").text, x.cells.value("B6").text, x.cells.value("C6").text}).join(u'|'), firstRow);
        // One entry: the 300 expense of the untagged one is nowhere.
        for (auto it = x.cells.cbegin(); it != x.cells.cend(); ++it)
            QVERIFY2(it->text != QStringLiteral("300"), qPrintable(it.key()));
    }
};

QTEST_MAIN(TestDetailReportMenuItems)
#include "tst_DetailReportMenuItems.moc"
