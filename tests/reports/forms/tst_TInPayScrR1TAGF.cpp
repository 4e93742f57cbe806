/*
 * Tests the tag-filtered report dialog that ShowTagReportDateDialog opens: its opening state, how
 * the tag field is filled, and when the filter and dates are handed back. Picker swaps a stub in
 * for the tag picker hook, which hands out queued answers and counts how often it is called.
 * askCriteria sets ReportNo, queues `act` to run against the next modal dialog of that name, and
 * then shows it, so `act` drives the open dialog and its result is what the caller reads. init
 * puts Old into RepTagFilter, so a filter still equal to Old shows the dialog never wrote it.
 */
#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1TAGF.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
const QChar D = QChar(0xFF);
// Old and AC are two distinct filter texts built around D, so a comparison tells which one reached
// the field or the filter.
const QString Old = QString(D) + "OLD" + D;
const QString AC = QString(D) + "A" + D + "C" + D;

// Answers of the stand-in tag picker, one per opening (nothing = cancelled); counts its openings.
struct Picker {
    // Each opening is counted and takes the front answer. An empty queue yields nullopt, which the
    // dialog treats as a cancelled picker.
    Picker() { formRoutines().pickReportTags = [this] { ++opened; return answers.isEmpty() ? std::nullopt : answers.takeFirst(); }; }
    // The lambda captures `this`, so the hook is cleared before the Picker goes away.
    ~Picker() { formRoutines().pickReportTags = nullptr; }
    QList<std::optional<QString>> answers;
    int opened = 0;
};

bool askCriteria(int reportNo, const std::function<void(TInPayScrR1TAGF &)> &act)
{
    ReportNo = reportNo;
    // The handler is queued before the call because ShowTagReportDateDialog blocks until the
    // dialog closes.
    onNextModal("InPayScrR1TAGF", [act](QWidget *w) { act(*qobject_cast<TInPayScrR1TAGF *>(w)); });
    return ShowTagReportDateDialog(true);
}
} // namespace

class TestTInPayScrR1TAGF : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Settings.DateValue = 1;
        RepTagFilter = Old;
    }

    void openingState()
    {
        MessageRecorder boxes;
        // The dialog is closed without confirming, so askCriteria must return false.
        QVERIFY(!askCriteria(4, [](TInPayScrR1TAGF &f) {
            QCOMPARE(f.windowTitle(), QString::fromUtf8("收支匯總表(依科目)TAG"));
            QCOMPARE(f.Label3->text(), QString::fromUtf8("TAG："));
            QVERIFY(f.Ed_tag->text().isEmpty() && f.Ed_tag->isReadOnly());
            QCOMPARE(f.Ed_tag->toolTip(), QString::fromUtf8("請 快 點兩下 \n或 按 [F1] 快速鍵\n來開啟【TAG選擇】視窗"));
            QCOMPARE(f.MEdDate1->valueText(), MonthStartCfg());
            QCOMPARE(f.focusWidget(), f.MEdDate1);
            QCOMPARE(f.MEdDate1->selectedText(), f.MEdDate1->text());
            f.SBtnClose->click();
        }));
        // Opening and closing without input raises no message box.
        QVERIFY(boxes.boxes().isEmpty());
    }

    // What the picker hands back goes into the field; the filter takes the field on OK only.
    void filterChangesOnlyOnOk_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("filter");
        using L = QList<std::optional<QString>>;
        // Rows trace the field: nullopt leaves AC in place, while an empty string clears it, so OK
        // then stores an empty filter. Cancel keeps Old even though the field holds AC.
        QTest::newRow("picked, OK") << L{AC} << true << AC << AC;
        QTest::newRow("picked, then picker cancelled, OK") << L{AC, std::nullopt} << true << AC << AC;
        QTest::newRow("picked, then nothing picked, OK") << L{AC, QString()} << true << QString() << QString();
        QTest::newRow("nothing picked at all, OK") << L{} << true << QString() << QString();
        QTest::newRow("picked, dialog cancelled") << L{AC} << false << AC << Old;
    }
    void filterChangesOnlyOnOk()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, confirm);
        QFETCH(QString, field);
        QFETCH(QString, filter);
        Picker picker;
        picker.answers = answers;
        // One click per queued answer, so picker.opened must equal this count if every click
        // opened the picker once.
        const int openings = int(answers.size());
        QString fieldAtEnd;
        const bool set = askCriteria(1, [&](TInPayScrR1TAGF &f) {
            for (int i = 0; i < openings; ++i) {
                f.SBTAG->click();
                // Picking only fills the field; the filter is still Old until the dialog is
                // confirmed.
                QCOMPARE(RepTagFilter, Old);
            }
            fieldAtEnd = f.Ed_tag->text();
            if (confirm)
                QTest::keyClick(f.MEdDate1, Qt::Key_Y, Qt::AltModifier);
            else
                QTest::keyClick(f.MEdDate1, Qt::Key_N, Qt::AltModifier);
        });
        QCOMPARE(picker.opened, openings);
        QCOMPARE(fieldAtEnd, field);
        QCOMPARE(set, confirm);
        QCOMPARE(RepTagFilter, filter);
        // The dates are set only on confirm, so after Alt+N RepDateFrom stays empty.
        QCOMPARE(RepDateFrom.isEmpty(), !confirm);
    }

    void pickerOpensFromTheField()
    {
        Picker picker;
        picker.answers = {AC, std::nullopt};
        QVERIFY(askCriteria(2, [](TInPayScrR1TAGF &f) {
            f.Ed_tag->setFocus();
            QTest::keyClick(f.Ed_tag, Qt::Key_F1, Qt::ShiftModifier); // nothing
            QTest::keyClick(f.Ed_tag, Qt::Key_X);                     // read-only
            QVERIFY(f.Ed_tag->text().isEmpty());
            QTest::keyClick(f.Ed_tag, Qt::Key_F1);
            QCOMPARE(f.Ed_tag->text(), AC);
            QTest::mouseDClick(f.Ed_tag, Qt::LeftButton);
            QCOMPARE(f.Ed_tag->text(), AC); // cancelled: the field keeps its tags
            // Enter in the last date confirms with the field as it stands.
            f.MEdDate2->setFocus();
            QTest::keyClick(f.MEdDate2, Qt::Key_Return);
        }));
        // F1 and the double-click each opened the picker; Shift+F1 did not.
        QCOMPARE(picker.opened, 2);
        QCOMPARE(RepTagFilter, AC);
        QVERIFY(!RepDateFrom.isEmpty() && !RepDateTo.isEmpty());
    }
};

QTEST_MAIN(TestTInPayScrR1TAGF)
#include "tst_TInPayScrR1TAGF.moc"
