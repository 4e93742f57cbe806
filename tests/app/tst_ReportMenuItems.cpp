// The detail report's and the period purge's menu items, driven through their windows.
#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "platform/db/Database.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/ReportPreview.h"
#include "reports/forms/TInPayScrR1F.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/ModalDriver.h"
#include "support/ReportTestSupport.h"

#include <QTest>
#include <QToolButton>

using namespace report;

class TestReportMenuItems : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<TMainF> main;

    QStringList journal()
    {
        return queryRows(fx->dm().DB1, QStringLiteral("select sdate, mno, remark, imoney, omoney, indexs from inpay "
                                                      "order by sdate, mno"));
    }
    QStringList balances()
    {
        return queryRows(fx->dm().DB1, QStringLiteral("select mno, amoney from inpay order by mno"));
    }

    // Answers the period dialog with March 2024.
    static void answerMarch()
    {
        onNextModal("InPayScrR1F", [](QWidget *w) {
            auto &f = *qobject_cast<TInPayScrR1F *>(w);
            f.MEdDate1->setValueText("20240301");
            f.MEdDate2->setValueText("20240331");
            f.SBtnEnter->click();
        });
    }

private slots:
    void initTestCase() { setLoginRoutine([] { return true; }); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        useReportSettings(0);
        dm.QyInPay.open();
        // Stored balances that are not the running balances of the entries.
        addJournalRows(dm.DB1, {{QDate(2024, 2, 29), "202402290001", 7.0, 0.0, 1, 1},
                                {QDate(2024, 3, 1), "202403010001", 800.0, 0.0, 2, 2},
                                {QDate(2024, 3, 31), "202403310001", 0.0, 300.0, 3, 3}});
        dm.QyInPay.reopen();
        main = openMainWindow(*fx);
    }
    void cleanup()
    {
        main.reset();
        fx.reset();
    }

    // Period, output choice, preview: the first page holds March's entries with their running balances
    // from the first entry on, and the journal is untouched, its stored balances too.
    void detailReportToThePreview()
    {
        const QStringList before = journal();
        const QStringList storedBalances = balances();
        QStringList rows;
        answerMarch();
        previewNextReport([&rows](ReportPreview &preview) {
            for (const RenderBand &b : preview.shownPage().bands)
                if (b.kind == BandKind::Detail || b.kind == BandKind::Summary)
                    for (const QString &text : bandTexts(b))
                        if (!text.isEmpty())
                            rows << text;
        });
        triggerMenuItem(*main, QStringLiteral("InPayRep1"));
        QCOMPARE(rows, QStringList({"2024/03/01", "A1", "800", "0", "807", "2024/03/31", "A1", "0", "300", "507",
                                    "總合計:", "800", "300"}));
        QCOMPARE(journal(), before);
        QCOMPARE(balances(), storedBalances);
        QVERIFY(fx->boxes.boxes().isEmpty());
    }

    // The purge item asks for the period and, on Yes, clears it; no report follows.
    void purgeItemClearsThePeriod()
    {
        fx->boxes.answer(QMessageBox::Yes);
        answerMarch();
        triggerMenuItem(*main, QStringLiteral("FileDel"));
        QCOMPARE(journal(), (QStringList{"2024-02-29|202402290001||7|0|1",
                                         QString::fromUtf8("2024-03-31|202403310001|轉自上期金額|500|0|0")}));
        QCOMPARE(fx->boxes.texts().last(), QString::fromUtf8("已處理完畢"));
    }
};

QTEST_MAIN(TestReportMenuItems)
#include "tst_ReportMenuItems.moc"
