// The total reports' menu items, driven through the period dialog, the output choice and the preview.
#include "app/TMainF.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/TPrintF.h"
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"
#include "support/TotalsJournal.h"

#include <QAction>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace report;

class TestTotalsReportMenuItems : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<TMainF> main;

private slots:
    void initTestCase() { setLoginRunnerForTest([] { return true; }); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.DateValue = 1;
        Settings.DateSep = QStringLiteral("/");
        Settings.Decimals = 0;
        SetMoneyFormat();
        addTotalsJournal(dm.DB1);
        main = std::make_unique<TMainF>();
        main->FormCreate();
        main->show();
        fx->boxes.clear();
    }
    void cleanup()
    {
        main.reset();
        fx.reset();
    }

    // March only; the column-width button is off for these reports.
    void itemToThePreview_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("by subject") << "InPayRep4" << QStringList{"A1|現金收入|200|0", "B2|文具費|0|20", "ZZ||40|0", "總合計:|240|20"};
        QTest::newRow("by payer") << "InPayRep5" << QStringList{"||200|0", "P1|王小明|0|20", "P2|李大華|40|0", "總合計:|240|20"};
        QTest::newRow("by tag") << "InPayRep6" << QStringList{"1_2||", "A|0|20", "AB||", "B|40|20", "C||"};
    }
    void itemToThePreview()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, lines);
        bool widthsEnabled = true;
        onNextModal("InPayScrR1F", [&](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1F *>(w);
            widthsEnabled = f.SBtnRepCol->isEnabled();
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            f.SBtnEnter->click();
        });
        QStringList shown;
        onNextModal("PrintF", [&shown](QWidget *w) {
            auto &f = *qobject_cast<TPrintF *>(w);
            onNextModal("ReportPreview", [&shown](QWidget *p) {
                auto &preview = *qobject_cast<ReportPreview *>(p);
                for (const RenderBand &b : preview.shownPage().bands) {
                    if (b.kind != BandKind::Detail && b.kind != BandKind::Summary)
                        continue;
                    QStringList texts;
                    for (const RenderItem &i : b.items)
                        if (i.kind == ReportItem::Kind::Text)
                            texts << i.text;
                    shown << texts.join(u'|');
                }
                preview.close();
            });
            f.RBtScreen->setChecked(true);
            f.SBtnEnter->click();
        });
        auto *action = main->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QVERIFY(!widthsEnabled);
        QCOMPARE(shown, lines);
        QVERIFY(fx->boxes.boxes().isEmpty());
    }
};

QTEST_MAIN(TestTotalsReportMenuItems)
#include "tst_TotalsReportMenuItems.moc"
