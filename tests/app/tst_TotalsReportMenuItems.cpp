// The total reports' menu items, driven through the period dialog, the output choice and the preview.
#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/TInPayScrR1TAGF.h"
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"
#include "support/TotalsJournal.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace report;

class TestTotalsReportMenuItems : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<TMainF> main;

private slots:
    void initTestCase() { setLoginRoutine([] { return true; }); }

    void init()
    {
        // Each test gets a fresh fixture with the totals journal and a main window opened on it.
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        useReportSettings(0);
        addTotalsJournal(dm.DB1);
        main = openMainWindow(*fx);
    }
    void cleanup()
    {
        // The window goes before the fixture it was opened on.
        main.reset();
        fx.reset();
    }

    // Answers the output choice with the preview and keeps the texts of its first page: the tag line
    // (when there is one) and then the detail and total lines.
    static void previewInto(QStringList &shown)
    {
        previewNextReport([&shown](ReportPreview &preview) {
            // A page header contributes only its texts containing "TAG:"; a detail or summary band
            // becomes one line joined with '|', for example "B2|文具費|0|20". Other bands are
            // ignored.
            for (const RenderBand &b : preview.shownPage().bands) {
                const QStringList texts = bandTexts(b);
                if (b.kind == BandKind::PageHeader)
                    shown << texts.filter(QStringLiteral("TAG:"));
                else if (b.kind == BandKind::Detail || b.kind == BandKind::Summary)
                    shown << texts.join(u'|');
            }
        });
    }

    // March only; the column-width button is off for these reports.
    void itemToThePreview_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lines");
        // Empty texts stay in the line, so "||200|0" is a line whose first two texts are empty.
        QTest::newRow("by subject") << "InPayRep4" << QStringList{"A1|現金收入|200|0", "B2|文具費|0|20", "ZZ||40|0", "總合計:|240|20"};
        QTest::newRow("by payer") << "InPayRep5" << QStringList{"||200|0", "P1|王小明|0|20", "P2|李大華|40|0", "總合計:|240|20"};
        QTest::newRow("by tag") << "InPayRep6" << QStringList{"1_2||", "A|0|20", "AB||", "B|40|20", "C||"};
    }
    void itemToThePreview()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, lines);
        // Starts true, so the check fails if the period dialog never shows.
        bool widthsEnabled = true;
        onNextModal("InPayScrR1F", [&](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1F *>(w);
            // The button state is read before the dates are entered and the dialog is confirmed.
            widthsEnabled = f.SBtnRepCol->isEnabled();
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            f.SBtnEnter->click();
        });
        QStringList shown;
        previewInto(shown);
        triggerMenuItem(*main, item);
        QVERIFY(!widthsEnabled);
        QCOMPARE(shown, lines);
        QVERIFY(fx->boxes.boxes().isEmpty());
    }

    // The twins ask for the tags with the period and total only the entries carrying them.
    void tagItemToThePreview_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("lines");
        // The tags text wraps each tag in d, and the page header repeats it after "TAG:"; an empty
        // tags text shows the every-tag word instead.
        const QString d = QString(QChar(0xFF));
        QTest::newRow("by subject, tag B") << "InPayRep4TAG" << d + "B" + d
                                           << QStringList{"     TAG:" + d + "B" + d, "B2|文具費|0|20", "ZZ||40|0", "總合計:|40|20"};
        QTest::newRow("by payer, every tag") << "InPayRep5TAG" << QString()
                                             << QStringList{"     TAG:全部", "||200|0", "P1|王小明|0|20", "P2|李大華|40|0",
                                                            "總合計:|240|20"};
    }
    void tagItemToThePreview()
    {
        QFETCH(QString, item);
        QFETCH(QString, tags);
        QFETCH(QStringList, lines);
        bool widthsEnabled = true;
        // The tag items open their own period dialog, which also has the tag field Ed_tag.
        onNextModal("InPayScrR1TAGF", [&](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1TAGF *>(w);
            widthsEnabled = f.SBtnRepCol->isEnabled();
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            f.Ed_tag->setText(tags);
            f.SBtnEnter->click();
        });
        QStringList shown;
        previewInto(shown);
        triggerMenuItem(*main, item);
        QVERIFY(!widthsEnabled);
        // With tag B the by-subject total is 40|20, where the untagged run over the same March
        // totals 240|20.
        QCOMPARE(shown, lines);
    }
};

QTEST_MAIN(TestTotalsReportMenuItems)
#include "tst_TotalsReportMenuItems.moc"
