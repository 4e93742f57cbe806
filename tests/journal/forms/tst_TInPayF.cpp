/*
 * Drives the income and expense journal window (`TInPayF`) against a private database and checks
 * the rows and files it leaves behind. The `Journal` helper creates the data module, fills the
 * `inpay` table, shows the main window as the frame, and replaces the entry dialog with a recorder
 * of the window's state at that moment. Tests then open the window through `ShowInPayForm` and
 * cover several areas: the balance box, deleting and recounting (which move later balances), and
 * saving and restoring the grid's column layout in the `rep` folder. They also cover the grid's
 * keys and mouse. Message boxes are answered through the fixture's `boxes`, and a file or folder
 * made unwritable stands in for a disk that refuses writes.
 */
#include "core/TDaM1.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "app/TMainF.h"
#include "platform/ui/TDBGrid.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TInpayAF.h"
#include "journal/forms/TprodtagF.h"
#include "journal/forms/TupinpayF.h"
#include "platform/IniFile.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/ModalDriver.h"
#include "support/UnwritableFile.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

namespace {

// Every journal date falls in one month, so a test only names the day.
QDate day(int d) { return QDate(2024, 1, d); }

// The data module on a private database, the main window as the frame, and the journal window opened
// through its factory routine.
struct Journal {
    explicit Journal(const QList<JournalRow> &rows = {})
    {
        dm = &f.create();
        addJournalRows(dm->DB1, rows);
        main = std::make_unique<TMainF>();
        main->show();
        // Instead of a real entry dialog, records one line per call: dataset state, editing flag,
        // inserting flag, whether Insert is enabled, and status bar text, joined by bars. The
        // `gridKeysAndMouse` data compares against these lines.
        TInPayF::entryDialog() = [this] {
            dialogs << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(int(dm->QyInPay.state()))
                           .arg(InPayF->Editing())
                           .arg(DaM1->edit.InsertingFlag)
                           .arg(InPayF->SBtnInsert->isEnabled())
                           .arg(TMainF::statusText());
        };
    }
    // Closes a window the test left open, and puts back a do-nothing entry hook. The hook
    // installed above captures `this` and would otherwise outlive the `Journal`.
    ~Journal()
    {
        if (InPayF)
            InPayF->SBtnCloseClick();
        TInPayF::entryDialog() = [] {};
    }

    TInPayF &open()
    {
        // `processEvents` lets work queued during opening finish before the test checks the
        // window.
        ShowInPayForm();
        QCoreApplication::processEvents();
        return *InPayF;
    }
    void closeWindow()
    {
        InPayF->SBtnCloseClick();
        QCoreApplication::processEvents();
    }
    QString rep(const QString &name) const { return f.folder.file("rep/" + name); }
    // Each row reads "voucher|balance" in journal order, for example "A|100".
    QStringList balances() { return queryRows(dm->DB1, "select mno, amoney from inpay order by indexs"); }
    void selectRow(int row)
    {
        // Moves the grid's current cell and checks that the dataset's current row followed it.
        InPayF->DBGInPay->setCurrentIndex(InPayF->DSInPay->index(row, 0));
        QCOMPARE(dm->QyInPay.currentRow(), row);
    }

    DataModuleFixture f;
    TDaM1 *dm = nullptr;
    std::unique_ptr<TMainF> main;
    QStringList dialogs;
};

// Running balances: A's income of 100 gives 100, B's income of 100 gives 200, and C's expense of
// 50 gives 150. The last column is the journal order.
const QList<JournalRow> ThreeRows = {{day(1), "A", 100.0, 0.0, 100, 1},
                                     {day(2), "B", 100.0, 0.0, 200, 2},
                                     {day(3), "C", 0.0, 50.0, 150, 3}};

// Six digits, 1 for enabled and 0 for disabled, in the order insert, delete, edit, tag, recount,
// post.
QString buttons(const TInPayF &w)
{
    QString out;
    for (const QToolButton *b : {w.SBtnInsert, w.SBtnDelete, w.SBtnEdit, w.SBtnSTag, w.SBtnRecount, w.SBtnPost})
        out += b->isEnabled() ? u'1' : u'0';
    return out;
}

} // namespace

class TestTInPayF : public QObject {
    Q_OBJECT
private slots:
    // Reset before every test function, so each test starts with the same pause setting.
    void init() { RecalcPauseMs = 0; }

    void opensOnTheLastRowWithTheBalance_data()
    {
        QTest::addColumn<QList<JournalRow>>("rows");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("enabled"); // insert, delete, edit, tag, recount, post
        QTest::addColumn<int>("current");
        // An empty journal shows a zero balance and has no current row. Only insert and tag are
        // enabled, because delete, edit and recount need a row.
        QTest::newRow("empty journal") << QList<JournalRow>() << "0.00" << "100100" << -1;
        // With rows, the window lands on the last row (2) and shows that row's balance of 150.
        QTest::newRow("three rows") << ThreeRows << "150.00" << "111110" << 2;
    }
    void opensOnTheLastRowWithTheBalance()
    {
        QFETCH(QList<JournalRow>, rows);
        QFETCH(QString, balance);
        QFETCH(QString, enabled);
        QFETCH(int, current);
        Journal j(rows);
        TInPayF &w = j.open();
        QCOMPARE(w.windowTitle(), QString("收入支出管理"));
        QCOMPARE(w.Label1->text(), QString("收支餘額:"));
        QCOMPARE(w.SBtnRecount->text(), QString("重新排序計算\nAlt+R"));
        QCOMPARE(w.EdTot->text(), FormatMoneyPadded(2, 14, balance));
        // The balance is padded to 14 characters, so the box always holds text of that length.
        QCOMPARE(w.EdTot->text().size(), 14);
        QCOMPARE(buttons(w), enabled);
        QCOMPARE(w.DBGInPay->currentIndex().row(), current);
        QCOMPARE(TMainF::statusText(), QString("  --- [瀏覽]"));
        QVERIFY(w.parentWidget()->isMaximized());
        // The same object is returned, so no second window was made.
        ShowInPayForm(); // a second call only brings the window to the front
        QCOMPARE(InPayF.data(), &w);
    }

    // The balance box shows the whole balance, up to the largest the limit admits at three places and
    // beyond it for a stored one: no leading digit is scrolled out of sight.
    void balanceBoxShowsTheBalanceWhole_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("balance");
        QTest::newRow("the limit's largest") << 2 << 999999999998.99;
        QTest::newRow("negative, three places") << 3 << -999999999999.999;
        QTest::newRow("stored beyond the limit") << 2 << 2999999999998.99;
    }
    void balanceBoxShowsTheBalanceWhole()
    {
        QFETCH(int, decimals);
        QFETCH(double, balance);
        // A positive balance comes in as income, a negative one as expense. For -999999999999.999
        // the row has 0 income and 999999999999.999 expense.
        Journal j({{day(1), "A", std::max(balance, 0.0), std::max(-balance, 0.0), balance, 1}});
        // Set after the fixture exists but before the window opens, so the window formats with
        // these places.
        Settings.Decimals = decimals;
        TInPayF &w = j.open();
        QCOMPARE(w.EdTot->text().trimmed(), FormatMoneyPadded(decimals, 14, balance).trimmed());
        QStyleOptionFrame frame;
        frame.initFrom(w.EdTot);
        // Builds the frame option the way the line edit does, so the contents rectangle matches
        // the area the edit really draws text in.
        frame.lineWidth = w.EdTot->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, w.EdTot);
        const QRect contents = w.EdTot->style()->subElementRect(QStyle::SE_LineEditContents, &frame, w.EdTot);
        // The edit keeps two pixels either side of its text.
        const int room = contents.marginsRemoved(w.EdTot->textMargins()).width() - 2 * 2;
        const int text = w.EdTot->fontMetrics().horizontalAdvance(w.EdTot->text().trimmed());
        QVERIFY2(text <= room, qPrintable(QStringLiteral("%1 pixels of text in %2").arg(text).arg(room)));
    }

    void deleteAsksAndCarriesIntoLaterRows_data()
    {
        QTest::addColumn<QList<JournalRow>>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("balance");
        // When not empty, the grid's columns are set to these fields before deleting, to show that
        // the question follows the row's voucher field rather than its place in the grid.
        QTest::addColumn<QStringList>("columns"); // the grid's columns; empty: as designed
        QTest::newRow("income of 100 lowers the later rows")
            << ThreeRows << 1 << int(QMessageBox::Yes) << true << QStringList({"A|100", "C|50"}) << "50.00" << QStringList();
        QTest::newRow("No keeps the row")
            << ThreeRows << 1 << int(QMessageBox::No) << true << QStringList({"A|100", "B|200", "C|150"}) << "150.00" << QStringList();
        // A row with neither income nor expense is deleted without changing C's balance of 50.
        QTest::newRow("no amounts: no balance moves")
            << QList<JournalRow>{{day(1), "A", 100.0, 0.0, 100, 1}, {day(1), "Z", 0.0, 0.0, 100, 2}, {day(2), "C", 0.0, 50.0, 50, 3}}
            << 1 << int(QMessageBox::Yes) << true << QStringList({"A|100", "C|50"}) << "50.00" << QStringList();
        // Without a voucher number no box appears, and the row is deleted even though the prepared
        // answer is No. Its income of 30 comes off C: 80 - 30 = 50.
        QTest::newRow("no voucher number: no question")
            << QList<JournalRow>{{day(1), "A", 100.0, 0.0, 100, 1}, {day(1), QVariant(), 30.0, 0.0, 130, 2}, {day(2), "C", 0.0, 50.0, 80, 3}}
            << 1 << int(QMessageBox::No) << false << QStringList({"A|100", "C|50"}) << "50.00" << QStringList();
        // Deleting the last row leaves no later rows to adjust, and the balance becomes B's 200.
        QTest::newRow("the last row")
            << ThreeRows << 2 << int(QMessageBox::Yes) << true << QStringList({"A|100", "B|200"}) << "200.00" << QStringList();
        // The question follows the row's voucher number, wherever the grid shows it.
        QTest::newRow("voucher number not in the second column: asked")
            << ThreeRows << 1 << int(QMessageBox::No) << true << QStringList({"A|100", "B|200", "C|150"}) << "150.00"
            << QStringList({"sdate", "remark", "mno"});
        QTest::newRow("no voucher number, second column filled: no question")
            << QList<JournalRow>{{day(1), "A", 100.0, 0.0, 100, 1}, {day(1), QVariant(), 30.0, 0.0, 130, 2}, {day(2), "C", 0.0, 50.0, 80, 3}}
            << 1 << int(QMessageBox::No) << false << QStringList({"A|100", "C|50"}) << "50.00"
            << QStringList({"sdate", "imoney", "mno"});
    }

    void deleteAsksAndCarriesIntoLaterRows()
    {
        QFETCH(QList<JournalRow>, rows);
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, after);
        QFETCH(QString, balance);
        QFETCH(QStringList, columns);
        Journal j(rows);
        TInPayF &w = j.open();
        if (!columns.isEmpty())
            w.DSInPay->setColumns(columns);
        j.selectRow(row);
        // The answer is prepared before the key press, because the box is shown synchronously
        // inside the delete.
        j.f.boxes.answer(QMessageBox::StandardButton(answer));
        QTest::keyClick(w.DBGInPay, Qt::Key_D, Qt::AltModifier);
        if (asked) {
            QCOMPARE(j.f.boxes.boxes().size(), 1);
            const MessageBox::Box &box = j.f.boxes.boxes().first();
            QCOMPARE(box.kind, MessageBox::Kind::Information);
            QCOMPARE(box.title, QString("確認刪除"));
            QCOMPARE(box.text, QString("確定要刪除嗎?"));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::No);
        } else {
            QVERIFY(j.f.boxes.boxes().isEmpty());
        }
        QCOMPARE(j.balances(), after);
        QCOMPARE(w.EdTot->text().trimmed(), balance);
        // A delete, whether answered or refused, must leave no database transaction open.
        QVERIFY(!DaM1->DB1.inTransaction());
        // The dataset's record count must match what the table holds, so the grid is not left
        // showing a deleted row.
        QCOMPARE(j.dm->QyInPay.recordCount(), after.size());
    }

    // The file stops taking writes: the delete is reported and nothing is deleted; the journal stays on
    // the chosen row, and Alt+D again, once the file is writable, deletes that row with its carry.
    void failedDeleteIsRetriedOnTheChosenRow()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        j.selectRow(1);
        // While this object exists the database file refuses writes. Resetting it further down
        // makes the file writable again.
        auto unwritable = std::make_unique<UnwritableFile>(j.f.folder.file("db1.mdb"));
        j.f.boxes.answer(QMessageBox::Yes);
        QTest::keyClick(w.DBGInPay, Qt::Key_D, Qt::AltModifier);
        // Two boxes: the delete question, then the failure report.
        QCOMPARE(j.f.boxes.texts().size(), 2);
        QVERIFY2(j.f.boxes.texts()[1].startsWith(QString::fromUtf8("資料庫作業失敗：")), qPrintable(j.f.boxes.texts()[1]));
        QCOMPARE(j.dm->QyInPay.currentRow(), 1);
        QCOMPARE(w.DBGInPay->currentIndex().row(), 1);

        unwritable.reset();
        QCOMPARE(j.balances(), QStringList({"A|100", "B|200", "C|150"}));
        // The dataset may reload after the failure is reported, so the test waits for it to hold
        // all three rows again.
        QTRY_COMPARE(j.dm->QyInPay.recordCount(), 3);
        QCOMPARE(j.dm->QyInPay.fieldByName("mno").asString(), QString("B"));
        j.f.boxes.clear();
        j.f.boxes.answer(QMessageBox::Yes);
        QTest::keyClick(w.DBGInPay, Qt::Key_D, Qt::AltModifier);
        // Only the question appears this time, and the delete goes through with its carry: C drops
        // from 150 to 50.
        QCOMPARE(j.f.boxes.texts().size(), 1);
        QCOMPARE(j.balances(), QStringList({"A|100", "C|50"}));
        QCOMPARE(w.EdTot->text().trimmed(), QString("50.00"));
    }

    void recountButton_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QStringList>("errors");
        // The rows as stored before any recount, in "order|voucher|balance" form.
        const QStringList unchanged{"1|B|30", "2|A|130"};
        // A recount orders the rows by date and rebuilds the balances: day-1 A becomes order 1
        // with 100, and day-2 B order 2 with 130. The final balance is 130 either way.
        QTest::newRow("Yes recounts and shows the new balance")
            << int(QMessageBox::Yes) << false << QStringList({"1|A|100", "2|B|130"}) << "130.00" << QStringList();
        QTest::newRow("No changes nothing") << int(QMessageBox::No) << false << unchanged << "130.00" << QStringList();
        QTest::newRow("a failed recount leaves the journal and says so")
            << int(QMessageBox::Yes) << true << unchanged << "130.00" << QStringList({"資料庫作業失敗：\n[SQLite]refused (19)"});
    }
    void recountButton()
    {
        QFETCH(int, answer);
        QFETCH(bool, failing);
        QFETCH(QStringList, after);
        QFETCH(QString, balance);
        QFETCH(QStringList, errors);
        // Balances as a day-2 entry made first and a day-1 entry appended after it left them.
        Journal j({{day(2), "B", 30.0, 0.0, 30, 1}, {day(1), "A", 100.0, 0.0, 130, 2}});
        if (failing)
            j.dm->DB1.execute("create trigger refuse before update on inpay begin select raise(abort, 'refused'); end");
        TInPayF &w = j.open();
        j.f.boxes.answer(QMessageBox::StandardButton(answer));
        w.SBtnRecount->click();
        const MessageBox::Box &ask = j.f.boxes.boxes().first();
        QCOMPARE(ask.text, QString("資料處理會耗費一些時間，確定執行?"));
        QCOMPARE(ask.defaultButton, QMessageBox::Yes);
        // The first box is the question. Any further ones are errors, and the failing case expects
        // exactly one.
        QCOMPARE(j.f.boxes.texts().mid(1), errors);
        QCOMPARE(queryRows(j.dm->DB1, "select indexs, mno, amoney from inpay order by indexs"), after);
        QCOMPARE(w.EdTot->text().trimmed(), balance);
        QVERIFY(!upinpayF);
        // After the recount, the current row is the second row of the two.
        QCOMPARE(j.dm->QyInPay.currentRow(), 1);
        QVERIFY(!DaM1->DB1.inTransaction());
    }

    // A recount the file refuses leaves the journal window going: once the file can be written again the
    // journal reads again, and the window's buttons, a new entry and the recount work without closing it.
    void recountThatMetAnIoErrorLeavesTheWindowGoing()
    {
        Journal j({{day(2), "B", 30.0, 0.0, 30, 1}, {day(1), "A", 100.0, 0.0, 130, 2}});
        TInPayF &w = j.open();
        auto unwritable = std::make_unique<UnwritableFile>(j.f.folder.file("db1.mdb"));
        w.SBtnRecount->click();
        // The failure is reported once, not once per row.
        QCOMPARE(j.f.boxes.boxes().size(), 2); // the question and the failure, once
        QVERIFY(!upinpayF);
        QVERIFY(j.dm->QyInPay.isActive());
        unwritable.reset();
        // Row 1 of the grid holds A in journal order. This reading appearing again shows the
        // dataset reloaded after the file became writable.
        QTRY_COMPARE(w.DSInPay->index(1, w.DSInPay->columnOf("mno")).data().toString().trimmed(), QString("A"));
        QVERIFY(w.SBtnEdit->isEnabled() && w.SBtnDelete->isEnabled() && w.SBtnRecount->isEnabled());
        w.SBtnRecount->click();
        // The only box added is the recount question, and the recount succeeds.
        QCOMPARE(j.f.boxes.boxes().size(), 3);
        QCOMPARE(queryRows(j.dm->DB1, "select indexs, mno, amoney from inpay order by indexs"),
                 QStringList({"1|A|100", "2|B|130"}));
        QVERIFY(!DaM1->DB1.inTransaction());
        w.SBtnInsert->click();
        QCOMPARE(j.dialogs.size(), 1);
        // Insert reaches the entry hook, which records one line, and leaves the dataset in insert
        // state. The cancel below drops that pending row.
        QCOMPARE(j.dm->QyInPay.state(), Dataset::State::Insert);
        j.dm->QyInPay.cancel();
    }

    void optionalColumnsFollowTheCheckList()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        QStringList items;
        for (int i = 0; i < w.ChkLB1->count(); ++i)
            items << w.ChkLB1->item(i)->text() + (w.ChkLB1->item(i)->checkState() == Qt::Checked ? "+" : "-");
        // A trailing + marks a checked entry in the check list. Every optional column starts
        // checked.
        QCOMPARE(items, QStringList({"科目編號+", "科目名稱+", "摘要+", "收付款人編號+", "收付款人姓名+", "備註+", "TAG+"}));
        // The third check list entry controls grid column 4.
        QListWidgetItem *remark = w.ChkLB1->item(2);
        remark->setCheckState(Qt::Unchecked);
        QVERIFY(w.DBGInPay->isColumnHidden(4));
        remark->setCheckState(Qt::Checked);
        QVERIFY(!w.DBGInPay->isColumnHidden(4));
        // Titles, read-only columns and right-aligned amount titles of the first run.
        QCOMPARE(w.DSInPay->headerData(7, Qt::Horizontal).toString(), QString("餘額"));
        QCOMPARE(w.DSInPay->headerData(7, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);
        // Columns 3, 7 and 9 are read-only, as their item flags lack `ItemIsEditable`.
        for (int c : {3, 7, 9})
            QVERIFY(!(w.DSInPay->flags(w.DSInPay->index(0, c)) & Qt::ItemIsEditable));
        // First run: no width file yet, so the first-run widths stand.
        QCOMPARE(w.DBGInPay->columnWidth(0), 75);
        QCOMPARE(w.DBGInPay->columnWidth(2), 64);
    }

    void layoutIsSavedAndRestored()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        const QString widths = j.rep("InPay.ini");
        const QString layout = j.rep("InPayF_QyInPay_DBGInPay");
        QVERIFY(QFile::exists(widths));
        QCOMPARE(QFileInfo(widths).size(), 0);
        // The width file's keys are 1-based grid column numbers, so key "5" is column 4, "1" is
        // column 0 and "11" is column 10.
        IniFile(widths).writeInteger("DBGInpay", "5", 99); // the remark column's width from an earlier run
        w.DBGInPay->setColumnWidth(0, 120);
        w.DBGInPay->setColumnWidth(10, 250);
        w.ChkLB1->item(2)->setCheckState(Qt::Unchecked); // remark (column 4) hidden
        j.closeWindow();
        QVERIFY(!InPayF);
        const IniFile saved(widths);
        QCOMPARE(saved.readInteger("DBGInpay", "1", 0), 120);
        QCOMPARE(saved.readInteger("DBGInpay", "11", 0), 250);
        // Column 4 was hidden when the window closed, so its stored 99 was not overwritten.
        QCOMPARE(saved.readInteger("DBGInpay", "5", 0), 99); // hidden: keeps its value
        QVERIFY(QFile::exists(layout));

        TInPayF &again = j.open();
        QVERIFY(again.DBGInPay->isColumnHidden(4));
        QCOMPARE(again.ChkLB1->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(again.DBGInPay->columnWidth(0), 120);
        // Column 10 comes back at 250. The width file is applied after the layout's narrowing of
        // wide columns, so the stored width wins.
        QCOMPARE(again.DBGInPay->columnWidth(10), 250); // the width file comes after the narrowing
        QVERIFY(QFile::remove(widths));
        j.closeWindow();
        // With the width file removed, closing does not create it again.
        QVERIFY(!QFile::exists(widths)); // written only when it exists

        // From the layout file alone: the wide optional column comes back narrowed, the file is made.
        TInPayF &third = j.open();
        QCOMPARE(third.DBGInPay->columnWidth(0), 120);
        // From the layout file alone, column 10's 250 is narrowed to 180. The width file is
        // created again on opening.
        QCOMPARE(third.DBGInPay->columnWidth(10), 180);
        QVERIFY(third.DBGInPay->isColumnHidden(4));
        QVERIFY(QFile::exists(widths));
    }

    // On a drive that cannot be written (told at start) a layout that cannot be saved goes to the log:
    // the window closes without a box, every time.
    void unsavedLayoutGoesToTheLog()
    {
        Journal j(ThreeRows);
        for (int round = 0; round < 2; ++round) {
            TInPayF &w = j.open();
            // Each round changes a width so there is something to save on close.
            w.DBGInPay->setColumnWidth(0, 120 + round);
            UnwritableFolder rep(j.rep(QString()));
            if (!rep.ok())
                QSKIP("the folder cannot be made immutable here");
            // Both failed saves are expected as warnings naming their files. No message box may
            // appear, as the empty list of box texts below confirms.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("InPay\\.ini"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("InPayF_QyInPay_DBGInPay"));
            j.closeWindow();
            QVERIFY(!InPayF);
            QCOMPARE(j.f.boxes.texts(), QStringList());
        }
    }

    // A column hidden through the check list comes back at its own width, also where only the layout
    // file remembers it.
    void hiddenColumnComesBackAtItsOwnWidth()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        w.DBGInPay->setColumnWidth(4, 150);
        w.ChkLB1->item(2)->setCheckState(Qt::Unchecked); // remark (column 4) hidden
        j.closeWindow();
        QVERIFY(QFile::remove(j.rep("InPay.ini")));
        TInPayF &again = j.open();
        QVERIFY(again.DBGInPay->isColumnHidden(4));
        again.ChkLB1->item(2)->setCheckState(Qt::Checked);
        QVERIFY(!again.DBGInPay->isColumnHidden(4));
        // The width set before hiding came back from the layout file, since the width file was
        // deleted.
        QCOMPARE(again.DBGInPay->columnWidth(4), 150);
    }

    void layoutFileIsReadAsData()
    {
        Journal j(ThreeRows);
        QFile file(j.rep("InPayF_QyInPay_DBGInPay"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The layout has four entries. The first names `mno` with a title and right alignment. The
        // second names no column and carries extra text. The third names `SDATE` in capitals and
        // hidden. The fourth repeats `mno`.
        file.write("[Columns]\nCount=4\n"
                   "[Column1]\nField=mno\nWidth=90\nTitle=\" 單號 \"\nTitleAlignment=Right\n"
                   "[Column2]\nField=evil; drop table inpay\nWidth=300\n"
                   "[Column3]\nField=SDATE\nVisible=0\n"
                   "[Column4]\nField=mno\nTitle=again\n");
        file.close();
        TInPayF &w = j.open();
        // Whatever the file says, the grid keeps its 12 columns.
        QCOMPARE(w.DSInPay->columnCount(), 12);
        QCOMPARE(w.DSInPay->fieldAt(0)->name(), QString("mno"));
        QCOMPARE(w.DSInPay->headerData(0, Qt::Horizontal).toString(), QString(" 單號 "));
        QCOMPARE(w.DSInPay->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);
        QCOMPARE(w.DSInPay->fieldAt(1)->name(), QString("sdate"));
        // `SDATE` matched the `sdate` field despite the case, and its `Visible=0` setting hid it.
        QVERIFY(w.DBGInPay->isColumnHidden(1));
        QCOMPARE(w.DSInPay->fieldAt(2)->name(), QString("subjno")); // the rest in their first-run order
        // The text in the second entry was treated only as a field name, and the table keeps its
        // three rows.
        QCOMPARE(j.dm->DB1.scalar("select count(*) from inpay").toInt(), 3);
    }

    void gridKeysAndMouse_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // A key of -1 stands for a right click on the grid instead of a key press.
        QTest::addColumn<QStringList>("dialogs"); // state|Editing|DaM1->edit.InsertingFlag|insert enabled|status
        QTest::addColumn<bool>("closed");
        QTest::newRow("Alt+A adds") << int(Qt::Key_A) << int(Qt::AltModifier)
                                    << QStringList({"2|1|1|0|  --- [新增]"}) << false;
        QTest::newRow("Alt+U edits") << int(Qt::Key_U) << int(Qt::AltModifier)
                                     << QStringList({"3|1|0|0|  --- [修改]"}) << false;
        QTest::newRow("Enter edits") << int(Qt::Key_Return) << 0 << QStringList({"3|1|0|0|  --- [修改]"}) << false;
        QTest::newRow("Alt+E closes") << int(Qt::Key_E) << int(Qt::AltModifier) << QStringList() << true;
        // Neither Alt+S nor Esc opens the entry hook or closes the window.
        QTest::newRow("Alt+S does nothing") << int(Qt::Key_S) << int(Qt::AltModifier) << QStringList() << false;
        QTest::newRow("Esc does nothing") << int(Qt::Key_Escape) << 0 << QStringList() << false;
        QTest::newRow("right mouse button closes") << -1 << 0 << QStringList() << true;
    }
    void gridKeysAndMouse()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, closed);
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        if (key < 0)
            QTest::mouseClick(w.DBGInPay->viewport(), Qt::RightButton, {}, QPoint(20, 10));
        else
            QTest::keyClick(w.DBGInPay, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        QCOMPARE(j.dialogs, dialogs);
        QCOMPARE(!InPayF, closed);
        QVERIFY(j.f.boxes.boxes().isEmpty());
        // When the entry hook ran, the test undoes what it left: the pending row, the transaction
        // and both editing flags. `UpdateButtons` must then give back the normal button pattern.
        if (!dialogs.isEmpty()) {
            // What the entry dialog's cancel does: the window is usable again.
            j.dm->QyInPay.cancel();
            j.dm->RollbackTrans();
            w.setEditing(false);
            DaM1->edit.InsertingFlag = false;
            w.UpdateButtons();
            QCOMPARE(buttons(w), QString("111110"));
        }
    }

    // The TAG button's caption promises Alt+T: the key opens the tag master, and the window is usable
    // again once it closes.
    void altTOpensTheTagMaster()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        bool opened = false;
        // The callback closes the tag master as soon as it opens, so the key press returns.
        onNextModal("prodtagF", [&opened](QWidget *tags) {
            opened = true;
            tags->close();
        });
        QTest::keyClick(w.DBGInPay, Qt::Key_T, Qt::AltModifier);
        QVERIFY(opened);
        // The tag master is gone after closing, and the journal's buttons are back as before.
        QVERIFY(!prodtagF);
        QCOMPARE(buttons(w), QString("111110"));
    }

    void editThroughTheEntryDialogComesBack()
    {
        Journal j(ThreeRows);
        // A subject row is inserted before the real entry dialog opens.
        j.dm->DB1.execute("insert into subjid (subjno, subjnm, indexs) values ('A1', 'rent', 1)");
        // The real edit dialog replaces the recording hook for this test only. The `Journal`
        // destructor puts back the do-nothing hook.
        TInPayF::entryDialog() = ShowInpayEditDialog;
        TInPayF &w = j.open();
        j.selectRow(0);
        bool editingWhileOpen = false;
        onNextModal("InpayAF", [&](QWidget *modal) {
            auto *d = qobject_cast<TInpayAF *>(modal);
            QVERIFY(d);
            // While the dialog is open, the window must report editing and keep Insert disabled.
            editingWhileOpen = w.Editing() && !w.SBtnInsert->isEnabled();
            d->DBE_imoney->setFocus();
            d->DBE_imoney->selectAll();
            QTest::keyClicks(d->DBE_imoney, "150");
            d->SBtnEnter->click();
        });
        QTest::keyClick(w.DBGInPay, Qt::Key_U, Qt::AltModifier);
        QCoreApplication::processEvents();
        QVERIFY(editingWhileOpen);
        QVERIFY(!w.Editing());
        QCOMPARE(buttons(w), QString("111110"));
        // Raising A's income from 100 to 150 adds 50 to every balance from A onward: A 150, B 250,
        // C 200.
        QCOMPARE(j.balances(), QStringList({"A|150", "B|250", "C|200"}));
        QCOMPARE(w.EdTot->text().trimmed(), QString("200.00"));
    }

    void columnHintOnCodeColumns()
    {
        Journal j(ThreeRows);
        TInPayF &w = j.open();
        for (int c = 0; c < 12; ++c) {
            w.DBGInPay->setCurrentIndex(w.DSInPay->index(0, c));
            // Only grid columns 2 and 8 show the double-click hint as the grid's tooltip. Every
            // other column leaves it empty.
            QCOMPARE(w.DBGInPay->toolTip(), (c == 2 || c == 8) ? QString("快按二下開啟視窗") : QString());
        }
    }
};

QTEST_MAIN(TestTInPayF)
#include "tst_TInPayF.moc"
