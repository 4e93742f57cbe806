#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1F.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// Shows the dialog for the report kind and lets `act` answer it; returns what the caller is told.
bool askPeriod(int reportNo, const std::function<void(TInPayScrR1F &)> &act, bool columnWidths = true)
{
    ReportNo = reportNo;
    onNextModal("InPayScrR1F", [act](QWidget *w) { act(*qobject_cast<TInPayScrR1F *>(w)); });
    const bool set = ShowReportDateDialog(columnWidths);
    return set;
}

void setPeriod(TInPayScrR1F &f, const QString &from, const QString &to)
{
    f.MEdDate1->setValueText(from);
    f.MEdDate2->setValueText(to);
}

QString sep(const QString &y, const QString &m, const QString &d) { return y + Settings.DateSep + m + Settings.DateSep + d; }
} // namespace

class TestTInPayScrR1F : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Settings.DateValue = 1;
        RepDateFrom = QStringLiteral("stale");
        RepDateTo = QStringLiteral("stale");
    }

    // Texts by report kind, the current month in both fields, the first focused, the dates emptied
    // while the dialog is open, and the column-width button as the caller says.
    void openingState_data()
    {
        QTest::addColumn<int>("reportNo");
        QTest::addColumn<bool>("columnWidths");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("report 1") << 1 << true << QString::fromUtf8("收支明細表") << QString();
        QTest::newRow("report 5") << 5 << false << QString::fromUtf8("收支匯總表(依收付款人)") << QString();
        QTest::newRow("purge") << 6 << false << QString::fromUtf8("檔案資料刪除")
                               << QString::fromUtf8("注意:刪除收支檔案,一經確定即刪除");
    }
    void openingState()
    {
        QFETCH(int, reportNo);
        QFETCH(bool, columnWidths);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QVERIFY(!askPeriod(
            reportNo,
            [&](TInPayScrR1F &f) {
                QCOMPARE(f.windowTitle(), caption);
                QCOMPARE(f.LaMessage->text(), message);
                QCOMPARE(f.Label1->text(), QString::fromUtf8("日期區間  從:"));
                QCOMPARE(f.Label2->text(), QString::fromUtf8("至:"));
                QCOMPARE(f.SBtnRepCol->isEnabled(), columnWidths);
                QCOMPARE(f.SBtnEnter->toolTip(), QStringLiteral("[Alt]+[Y]"));
                QCOMPARE(f.MEdDate1->valueText(), MonthStartCfg());
                QCOMPARE(f.MEdDate2->valueText(), MonthEndCfg());
                QCOMPARE(f.focusWidget(), f.MEdDate1);
                QCOMPARE(f.MEdDate1->selectedText(), f.MEdDate1->text()); // typing replaces it
                QVERIFY(RepDateFrom.isEmpty() && RepDateTo.isEmpty());
                f.reject();
            },
            columnWidths));
        QVERIFY(!InPayScrR1F); // freed with its variable
    }

    // OK, Alt+Y and Enter in the last date confirm; Enter in the first only moves on.
    void confirmSetsThePeriod_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("Alt+Y") << 1;
        QTest::newRow("Enter, Enter") << 2;
    }
    void confirmSetsThePeriod()
    {
        QFETCH(int, how);
        QVERIFY(askPeriod(1, [how](TInPayScrR1F &f) {
            setPeriod(f, "20240301", "20240331");
            if (how == 0) {
                f.SBtnEnter->click();
            } else if (how == 1) {
                QTest::keyClick(f.MEdDate1, Qt::Key_Y, Qt::AltModifier);
            } else {
                QTest::keyClick(f.MEdDate1, Qt::Key_Return);
                QVERIFY(f.isVisible());
                QCOMPARE(f.focusWidget(), f.MEdDate2);
                QTest::keyClick(f.MEdDate2, Qt::Key_Return);
            }
        }));
        QCOMPARE(RepDateFrom, sep("2024", "03", "01"));
        QCOMPARE(RepDateTo, sep("2024", "03", "31"));
    }

    // Era years are typed and converted to Gregorian texts.
    void eraYearsAreConverted()
    {
        Settings.DateValue = 0;
        QVERIFY(askPeriod(2, [](TInPayScrR1F &f) {
            setPeriod(f, "1130301", "1130331");
            f.SBtnEnter->click();
        }));
        QCOMPARE(RepDateFrom, sep("2024", "03", "01"));
        QCOMPARE(RepDateTo, sep("2024", "03", "31"));
    }

    // An empty date warns and keeps the dialog open; cancelling afterwards leaves no period.
    void emptyDateWarns()
    {
        MessageRecorder boxes;
        QVERIFY(!askPeriod(1, [&](TInPayScrR1F &f) {
            f.MEdDate2->clear();
            f.SBtnEnter->click();
            QVERIFY(f.isVisible());
            QCOMPARE(boxes.texts(), QStringList{QString::fromUtf8("日期不可空白\n請輸入日期")});
            QCOMPARE(boxes.boxes().first().kind, MessageBox::Kind::Warning);
            f.SBtnClose->click();
        }));
        QVERIFY(RepDateFrom.isEmpty() && RepDateTo.isEmpty());
    }

    // Leaving a field with a wrong date warns and keeps the focus in it, and its text, selected to be
    // typed over.
    void wrongDateKeepsTheFocus()
    {
        MessageRecorder boxes;
        QVERIFY(!askPeriod(1, [&](TInPayScrR1F &f) {
            setPeriod(f, "20240231", "20240331");
            QTest::keyClick(f.MEdDate1, Qt::Key_Return);
            QCOMPARE(boxes.texts(), QStringList{QString::fromUtf8("輸入錯誤日期")});
            QCOMPARE(f.focusWidget(), f.MEdDate1);
            QCOMPARE(f.MEdDate1->valueText(), QString("20240231"));
            QCOMPARE(f.MEdDate1->selectedText(), f.MEdDate1->text());
            f.reject();
        }));
    }

    void cancelLeavesNoPeriod_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("Alt+N") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelLeavesNoPeriod()
    {
        QFETCH(int, how);
        QVERIFY(!askPeriod(1, [how](TInPayScrR1F &f) {
            setPeriod(f, "20240301", "20240331");
            if (how == 0)
                f.SBtnClose->click();
            else if (how == 1)
                QTest::keyClick(f.MEdDate2, Qt::Key_N, Qt::AltModifier);
            else
                f.close();
        }));
        QVERIFY(RepDateFrom.isEmpty() && RepDateTo.isEmpty());
    }

    // Without the report's layout file the column-width button says so; the dialog stays open.
    void missingLayoutFile()
    {
        MessageRecorder boxes;
        ReportIniName = QStringLiteral("rep/none-such.ini");
        QVERIFY(!askPeriod(1, [&](TInPayScrR1F &f) {
            f.SBtnRepCol->click();
            QVERIFY(f.isVisible());
            f.reject();
        }));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().text, QString::fromUtf8("對不起，找不到報表設定檔"));
        QCOMPARE(boxes.boxes().first().title, QString::fromUtf8("系統提示"));
    }

    // The purge asks first, No the default: No changes nothing and keeps the dialog; Yes deletes the
    // period, carries its net forward and says it is done.
    void purgeAsksFirst()
    {
        DataModuleFixture fx;
        TDaM1 &dm = fx.create();
        Settings.DateValue = 1;
        Settings.Decimals = 0;
        dm.QyInPay.open();
        addJournalRows(dm.DB1, {{QDate(2024, 2, 29), "202402290001", 7.0, 0.0, 7, 1},
                                {QDate(2024, 3, 1), "202403010001", 800.0, 0.0, 0, 2},
                                {QDate(2024, 3, 31), "202403310001", 0.0, 300.0, 0, 3}});
        dm.QyInPay.reopen();
        const auto rows = [&] {
            return queryRows(dm.DB1, QStringLiteral("select sdate, mno, imoney, omoney from inpay order by sdate, mno"));
        };
        const QStringList before = rows();

        fx.boxes.clear();
        QVERIFY(!askPeriod(PurgeReportNo, [&](TInPayScrR1F &f) {
            setPeriod(f, "20240301", "20240331");
            f.SBtnEnter->click(); // the recorder takes the default: No
            QVERIFY(f.isVisible());
            f.SBtnClose->click();
        }));
        QCOMPARE(fx.boxes.boxes().size(), 1);
        const MessageBox::Box asked = fx.boxes.boxes().first();
        QCOMPARE(asked.kind, MessageBox::Kind::Question);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(rows(), before);

        fx.boxes.clear();
        fx.boxes.answer(QMessageBox::Yes);
        QVERIFY(askPeriod(PurgeReportNo, [&](TInPayScrR1F &f) {
            setPeriod(f, "20240301", "20240331");
            QTest::keyClick(f.MEdDate1, Qt::Key_Y, Qt::AltModifier);
        }));
        QCOMPARE(rows(), (QStringList{before.first(), QStringLiteral("2024-03-31|202403310001|500|0")}));
        QCOMPARE(fx.boxes.boxes().size(), 2);
        const MessageBox::Box doneBox = fx.boxes.boxes().last();
        QCOMPARE(doneBox.text, QString::fromUtf8("已處理完畢"));
        QCOMPARE(doneBox.kind, MessageBox::Kind::Information);
        QCOMPARE(doneBox.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    }

    // A carried-forward row the database refuses: the error is shown, the deletion is taken back and
    // the dialog stays open.
    void failedInsertChangesNothing()
    {
        DataModuleFixture fx;
        TDaM1 &dm = fx.create();
        Settings.DateValue = 1;
        dm.QyInPay.open();
        addJournalRows(dm.DB1, {{QDate(2024, 3, 1), "202403010001", 800.0, 0.0, 0, 1},
                                {QDate(2024, 3, 9), "202403090001", 0.0, 300.0, 0, 2}});
        dm.QyInPay.reopen();
        const auto rows = [&] {
            return queryRows(dm.DB1, QStringLiteral("select sdate, mno, remark, imoney, omoney, indexs from inpay order by mno"));
        };
        const QStringList before = rows();
        dm.DB1.execute(QStringLiteral("create trigger refuse before insert on inpay "
                                      "begin select raise(abort, 'refused by the test'); end"));
        fx.boxes.clear();
        fx.boxes.answer(QMessageBox::Yes);
        QVERIFY(!askPeriod(PurgeReportNo, [&](TInPayScrR1F &f) {
            setPeriod(f, "20240301", "20240331");
            f.SBtnEnter->click();
            QVERIFY(f.isVisible());
            f.SBtnClose->click();
        }));
        QCOMPARE(fx.boxes.boxes().size(), 2);
        QCOMPARE(fx.boxes.boxes().last().kind, MessageBox::Kind::Error);
        QCOMPARE(rows(), before);
    }

    // A period the purge refuses (first date after the last) is shown as an error; nothing changes
    // and the dialog stays open.
    void refusedPurgeKeepsTheDialog()
    {
        DataModuleFixture fx;
        TDaM1 &dm = fx.create();
        Settings.DateValue = 1;
        dm.QyInPay.open();
        addJournalRows(dm.DB1, {{QDate(2024, 3, 1), "202403010001", 800.0, 0.0, 0, 1}});
        dm.QyInPay.reopen();
        fx.boxes.clear();
        fx.boxes.answer(QMessageBox::Yes);
        QVERIFY(!askPeriod(PurgeReportNo, [&](TInPayScrR1F &f) {
            setPeriod(f, "20240331", "20240301");
            f.SBtnEnter->click();
            QVERIFY(f.isVisible());
            f.SBtnClose->click();
        }));
        QCOMPARE(fx.boxes.boxes().size(), 2);
        QCOMPARE(queryRows(dm.DB1, QStringLiteral("select count(*) from inpay")), QStringList{"1"});
    }
};

QTEST_MAIN(TestTInPayScrR1F)
#include "tst_TInPayScrR1F.moc"
