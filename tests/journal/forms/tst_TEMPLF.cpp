/*
 * Drives the payer window (TEMPLF) through the main window against a data module holding three
 * payers, and checks what each action leaves on screen, in the dataset state and in the stored
 * rows. Each test builds a Window. It seeds the payers, a journal row and the first user, opens
 * the window from the main menu, and swaps the list-printing routine for one that records the
 * codes it would print. Its destructor puts that routine back and closes the window, confirming a
 * pending cancel first. Tests act through keys, buttons and sent events. They read stored rows
 * with queryRows, at times over a second connection so that only what the database holds is seen.
 */
#include "app/TMainF.h"
#include "core/TDaM1.h"
#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "journal/JournalService.h"
#include "journal/forms/TEMPLF.h"
#include "journal/forms/TSubjIdF.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/TDBGrid.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>

namespace {

// The main window with three payers (one named in the journal and by the first user) and the payer
// window opened from its menu item.
struct Window {
    Window() : f(QStringLiteral("[SYSTEM]\nDateValue=1\n"))
    {
        // dm keeps the created data module for the helpers below. It stays valid while the fixture
        // member lives.
        dm = &f.create();
        // B2 has no birthday, so moving onto it shows whether another payer's date lingers. The
        // three phone numbers and departments give the sort and search tests distinct orders.
        db().execute(QString::fromUtf8("insert into empl (busno, busnm, sex, lin_k, tel1, birthday) values "
                                       "('A1', '王大明', '男', '業務', '02-1', '1980-02-03'), "
                                       "('B2', '陳小美', '女', '業務', '03-2', NULL), "
                                       "('C3', '林一', '男', '會計', '02-3', '1975-12-31')"));
        // The journal row names C3, so deleting C3 and narrowing the list can be checked against a
        // payer that other data refers to.
        db().execute("insert into inpay (indexs, sdate, busno, imoney, omoney, amoney) values (1, '2024-01-01', 'C3', 5, 0, 5)");
        db().execute("update user1 set busno = 'C3'");
        // The user table changed behind the open query, so it is reopened to show C3 before the
        // main window reads it.
        dm->QyUser.reopen();
        main = std::make_unique<TMainF>();
        main->show();
        // The menu action opens the payer window. processEvents lets the MDI child finish showing
        // before EMPLF is read.
        main->EmplClick();
        QCoreApplication::processEvents();
        w = EMPLF;
        printed.clear();
        // Each call appends one entry holding the busno of every row in the current result, joined
        // by commas. A result narrowed to A1 therefore records "A1".
        formRoutines().printEmplList = [this] {
            QStringList codes;
            // valueAt reads row r directly instead of walking the cursor through the rows.
            for (int r = 0; r < qy().recordCount(); ++r)
                codes << qy().fieldByName("busno").valueAt(r).toString().trimmed();
            printed << codes.join(u',');
        };
    }
    ~Window()
    {
        // The routine is cleared first, so a print after this point cannot call into a Window that
        // is being destroyed.
        formRoutines().printEmplList = {};
        // A test may already have closed the window, which leaves EMPLF null.
        if (EMPLF) {
            // An enabled Cancel means an insert or edit is pending. The close then asks to drop
            // it, and the Yes answered here lets the close go through.
            if (EMPLF->SBtnCancel->isEnabled())
                f.boxes.answer(QMessageBox::Yes);
            EMPLF->SBtnCLOSEClick();
        }
        // Lets deferred deletions and closing events run before the fixture members are destroyed.
        QCoreApplication::processEvents();
    }
    Database &db() { return dm->DB1; }
    Dataset &qy() { return dm->QyEmpl; }
    QString code() { return qy().fieldByName("busno").asString(); }
    // Returns the grid's first column top to bottom, trimmed so that padded cells compare equal to
    // plain codes.
    QStringList listed()
    {
        QStringList out;
        const QAbstractItemModel *m = w->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString().trimmed();
        return out;
    }
    void key(QWidget *target, Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(target, k, mods); }
    // Sends each character as a key click. ASCII letters and digits carry the key code of their
    // capital and the character as text. Every other character goes as Key_unknown with text only.
    // Typing "d4" sends Key_D with text "d", then Key_4 with "4", so any capitalising seen
    // afterwards is done by the edit itself.
    void type(QWidget *target, const QString &text)
    {
        // Focus comes first, so the edit receives the keys and any enter or leave handling it has
        // runs as it would for a user.
        target->setFocus();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, target,
                                c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }

    // Declared first so it is destroyed last, after the main window and the payer window that use
    // its data module.
    DataModuleFixture f;
    TDaM1 *dm = nullptr;
    std::unique_ptr<TMainF> main;
    // The payer window opened in the constructor. It is read through EMPLF and not owned here.
    TEMPLF *w = nullptr;
    // One entry per print, filled by the replaced print routine.
    QStringList printed;
};

} // namespace

class TestTEMPLF : public QObject {
    Q_OBJECT
private slots:
    // The window opens on the record page, showing the first payer in code order and every payer
    // in the grid, with browsing buttons only.
    void opensOnTheRecordPageWithEveryPayer()
    {
        Window s;
        QVERIFY(s.w);
        QCOMPARE(s.w->windowTitle(), QString::fromUtf8("收付款人資料管理"));
        QCOMPARE(s.w->DBE_Busnm->font().family(), QString::fromUtf8("細明體")); // not the main window's face
        QCOMPARE(s.w->PageControl1->currentWidget(), s.w->TabSheet1);
        QCOMPARE(s.listed(), QStringList({"A1", "B2", "C3"}));
        QCOMPARE(s.w->DBE_Busnm->text(), QString::fromUtf8("王大明"));
        QCOMPARE(s.w->MEditBirthday->text(), QString("1980/02/03"));
        // The first radio button is checked and the condition box is disabled, so the search
        // fields are unusable until the second radio button is chosen.
        QVERIFY(s.w->RB1->isChecked() && !s.w->GroupBox1->isEnabled());
        QVERIFY(!s.w->DBE_Busnm->isEnabled() && !s.w->SBtnpost->isEnabled() && s.w->SBtnInsert->isEnabled());
        // The first record is current, so First is disabled while Next is not.
        QVERIFY(!s.w->SBtnFirst->isEnabled() && s.w->SBtnNext->isEnabled());
    }

    // A new payer is made in two steps. Leaving the code stores a row that holds only the code and
    // the default blood type. Saving then updates that row with the details.
    void newPayerCodeThenDetailsThenSave()
    {
        Window s;
        s.key(s.w, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(s.qy().state(), Dataset::State::Insert);
        // QTRY retries because focus moves only once the window becomes active.
        QTRY_COMPARE(s.w->focusWidget(), static_cast<QWidget *>(s.w->DBE_BUSNO)); // the window may not be active
        // The name stays read-only until the code step has been stored.
        QVERIFY(s.w->DBE_Busnm->isReadOnly());
        QCOMPARE(s.w->DBCBlood->currentText(), QString("O"));
        QCOMPARE(TMainF::statusText(), QString::fromUtf8("資料建檔  --- [新增]"));
        s.type(s.w->DBE_BUSNO, "d4");
        QCOMPARE(s.w->DBE_BUSNO->text(), QString("D4"));
        // Return ends the code step. The row is already stored, so the dataset is in Edit rather
        // than Insert from here on.
        s.key(s.w->DBE_BUSNO, Qt::Key_Return); // leaving the code stores it and opens the details
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        QVERIFY(s.w->newPayerMark() && s.dm->edit.InsertingFlag);
        QVERIFY(!s.w->DBE_BUSNO->isEnabled() && !s.w->DBE_Busnm->isReadOnly());
        QCOMPARE(queryRows(s.db(), "select busno, blood from empl where busno = 'D4'"), QStringList({"D4|O"}));
        s.type(s.w->DBE_Busnm, "Lee");
        // "20230405" is stored as 2023-04-05. The birthday is never set and stays NULL.
        s.w->MEditInDate->setValueText("20230405");
        s.w->DBCBlood->setCurrentText("AB");
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QVERIFY(!s.w->newPayerMark() && !s.dm->edit.InsertingFlag);
        QCOMPARE(queryRows(s.db(), "select busnm, blood, indate, birthday from empl where busno = 'D4'"),
                 QStringList({"Lee|AB|2023-04-05|NULL"}));
        QCOMPARE(s.code(), QString("D4"));
        // The save leaves no open transaction and shows no message.
        QVERIFY(!s.db().inTransaction());
        QVERIFY(s.f.boxes.boxes().isEmpty());
    }

    // The code and the ID take a paste as they take typed keys: its small letters as capitals.
    void pastedCodeAndIdAreCapitalised()
    {
        Window s;
        // Puts the text on the clipboard and pastes it with Ctrl+V into the focused edit, so the
        // edit's paste handling runs rather than setText.
        const auto paste = [](QLineEdit *edit, const char *text) {
            edit->setFocus();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        };
        s.key(s.w, Qt::Key_A, Qt::AltModifier);
        paste(s.w->DBE_BUSNO, "zz-123");
        QCOMPARE(s.w->DBE_BUSNO->text(), QString("ZZ-123"));
        s.key(s.w->DBE_BUSNO, Qt::Key_Return);
        // The ID is pasted after the code step, once the detail fields are enabled.
        paste(s.w->DBE_Id, "a1b2");
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(queryRows(s.db(), "select busno, id from empl where upper(busno) = 'ZZ-123'"),
                 QStringList{"ZZ-123|A1B2"});
    }

    // 性別 of a new payer starts empty, whatever the payer before chose: Down and Up both take the first
    // item from there, as in a list box, and step through the list after.
    void sexArrowsStartFromAnEmptyBox()
    {
        Window s;
        const QString male = QString::fromUtf8("男"), female = QString::fromUtf8("女");
        // Each payer pairs the keys pressed with the text shown after each key, and the last shown
        // value is what the save stores. For D4, Down shows male, Down shows female and Up goes
        // back to male. For G7, a single Up from the empty box shows male, the first item.
        const struct { const char *code; QList<Qt::Key> keys; QStringList shown; } payers[] = {
            {"D4", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, {male, female, male}},
            {"E5", {Qt::Key_Down, Qt::Key_Down}, {male, female}},
            {"F6", {Qt::Key_Down}, {male}},
            {"G7", {Qt::Key_Up}, {male}}};
        for (const auto &p : payers) {
            s.key(s.w, Qt::Key_A, Qt::AltModifier);
            s.type(s.w->DBE_BUSNO, p.code);
            s.key(s.w->DBE_BUSNO, Qt::Key_Return);
            // The box is checked empty right after the code step, even though the previous payer
            // saved a value.
            QCOMPARE(s.w->DBC_sex->currentText(), QString());
            s.w->DBC_sex->setFocus();
            QStringList shown;
            for (Qt::Key k : p.keys) {
                s.key(s.w->DBC_sex, k);
                shown << s.w->DBC_sex->currentText();
            }
            QCOMPARE(shown, p.shown);
            s.key(s.w, Qt::Key_S, Qt::AltModifier);
            // The stored sex is the value the last key showed.
            QCOMPARE(queryRows(s.db(), QStringLiteral("select sex from empl where busno = '%1'").arg(p.code)),
                     QStringList{p.shown.last()});
        }
    }

    // Each step of a new payer (its code, then its details) that the database fails by ending the
    // whole transaction itself (RAISE(ROLLBACK), as a full disk does) stores nothing and keeps what was
    // typed; the retry stores the step once, in a transaction of its own.
    void failedStepsOfANewPayerAreStoredOnceByTheRetry()
    {
        Window s;
        // A second connection sees only what the database holds, not what an open transaction of
        // the data module would show.
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(s.f.dsn);
        const auto stored = [&reader] { return queryRows(reader, "select busno, busnm from empl order by busno"); };
        const QStringList before = stored();
        // RAISE(ROLLBACK) ends the whole transaction from inside the statement, so the window's
        // own rollback finds none left.
        s.db().execute("create trigger refuse_code before insert on empl "
                       "begin select raise(rollback, 'no code now'); end");
        // This trigger fires only when the name becomes Lee. The code step's insert is left alone
        // once the first trigger is dropped.
        s.db().execute("create trigger refuse_details before update on empl when new.busnm = 'Lee' "
                       "begin select raise(rollback, 'no details now'); end");
        s.key(s.w, Qt::Key_A, Qt::AltModifier);
        s.type(s.w->DBE_BUSNO, "d4");
        s.key(s.w->DBE_BUSNO, Qt::Key_Return);
        // Exactly one message, carrying the trigger's text.
        QCOMPARE(s.f.boxes.texts().size(), 1);
        QVERIFY(s.f.boxes.texts().last().contains("no code now"));
        // The refused code step keeps the insert and the typed code, and stores nothing.
        QCOMPARE(s.qy().state(), Dataset::State::Insert);
        QCOMPARE(s.code(), QString("D4"));
        QCOMPARE(stored(), before);
        QVERIFY(!s.db().inTransaction());

        s.db().execute("drop trigger refuse_code");
        // Pressing Return again retries the code step. Exactly one row is added, and the dataset
        // moves to Edit.
        s.key(s.w->DBE_BUSNO, Qt::Key_Return);
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        QCOMPARE(stored().size(), before.size() + 1);
        s.type(s.w->DBE_Busnm, "Lee");
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        // The refused details step adds a second message and keeps the edit, the typed name and
        // the edit ownership. The stored row still has a NULL name.
        QCOMPARE(s.f.boxes.texts().size(), 2);
        QVERIFY(s.f.boxes.texts().last().contains("no details now"));
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        QCOMPARE(s.w->DBE_Busnm->text(), QString("Lee"));
        QVERIFY(s.dm->edit.ownedBy(s.qy()));
        QVERIFY(!s.db().inTransaction());
        QCOMPARE(queryRows(reader, "select busnm from empl where busno = 'D4'"), QStringList({"NULL"}));

        s.db().execute("drop trigger refuse_details");
        // The retried save shows no further message. It stores the name on the same row, so the
        // count stays one above the start.
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(s.f.boxes.texts().size(), 2);
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QVERIFY(!s.db().inTransaction());
        // The edit owner is cleared once the save succeeds.
        QVERIFY(!s.dm->edit.EditOwner);
        QCOMPARE(queryRows(reader, "select busnm from empl where busno = 'D4'"), QStringList({"Lee"}));
        QCOMPARE(stored().size(), before.size() + 1);
    }

    // Column leave: 0 leaves the code edit with Enter, 1 with Tab, 2 by moving focus to the name
    // as a mouse click would.
    void takenCodeKeepsTheCodeStep_data()
    {
        QTest::addColumn<int>("leave"); // how the code edit is left
        QTest::newRow("Enter") << 0;
        QTest::newRow("Tab") << 1;
        QTest::newRow("mouse") << 2;
    }
    void takenCodeKeepsTheCodeStep()
    {
        QFETCH(int, leave);
        Window s;
        s.w->SBtnInsert->click();
        // B2 is already stored, so the code step must refuse it.
        s.type(s.w->DBE_BUSNO, "B2");
        if (leave == 0)
            s.key(s.w->DBE_BUSNO, Qt::Key_Return);
        else if (leave == 1)
            s.key(s.w->DBE_BUSNO, Qt::Key_Tab);
        else
            s.w->DBE_Busnm->setFocus(Qt::MouseFocusReason);
        // Lets a focus change that the window posts run before the checks.
        QCoreApplication::processEvents();
        // Each way of leaving shows the duplicate-code message once, puts focus back on the code,
        // and keeps the dataset in Insert.
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("編號不可重複")}));
        QVERIFY(s.w->DBE_BUSNO->hasFocus());
        QCOMPARE(s.qy().state(), Dataset::State::Insert);
        // The Yes answer goes to the cancel question, so the insert is dropped. The count stays at
        // the three seeded payers with no transaction open.
        s.f.boxes.answer(QMessageBox::Yes);
        s.w->SBtnCancel->click();
        QCOMPARE(s.f.boxes.texts().last(), QString::fromUtf8("確定要 放棄【新增】嗎?"));
        QCOMPARE(queryRows(s.db(), "select count(*) from empl"), QStringList({"3"}));
        QVERIFY(!s.db().inTransaction());
    }

    // A new code left for another window is stored as Enter stores it; chosen again, the window takes the
    // name, not the field after it.
    void newCodeLeftForAnotherWindowGoesOnWithTheName_data()
    {
        // The payer window is tried both maximised and restored inside the MDI area.
        QTest::addColumn<bool>("maximised");
        QTest::newRow("maximised") << true;
        QTest::newRow("restored") << false;
    }
    void newCodeLeftForAnotherWindowGoesOnWithTheName()
    {
        QFETCH(bool, maximised);
        Window s;
        // The main window must be active for the switch to another MDI window to move focus.
        s.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.main.get()));
        if (!maximised)
            s.w->parentWidget()->showNormal();
        s.key(s.w, Qt::Key_A, Qt::AltModifier);
        s.type(s.w->DBE_BUSNO, "p006");
        // Opening the subject window moves focus out of the code edit. That stores P006 and puts
        // the dataset into Edit.
        s.main->SubjIdClick();
        QVERIFY(SubjIdF && SubjIdF->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(queryRows(s.db(), "select busno from empl where busno = 'P006'"), QStringList({"P006"}));
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        // Choosing the payer window again puts focus on the name edit. keyClicks then types into
        // whatever has focus.
        s.main->EmplClick();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.w->DBE_Busnm));
        QTest::keyClicks(QApplication::focusWidget(), "Kao");
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        // Sex was never chosen, so it is stored as NULL.
        QCOMPARE(queryRows(s.db(), "select busnm, sex from empl where busno = 'P006'"), QStringList({"Kao|NULL"}));
        // Deleting the subject window's MDI frame closes it, so it does not outlive this test.
        delete SubjIdF->parentWidget();
    }

    void changeCancelledWithNoThenSaved()
    {
        Window s;
        // PageDown moves one record, from A1 to B2.
        s.key(s.w, Qt::Key_PageDown);
        QCOMPARE(s.code(), QString("B2"));
        s.key(s.w, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        s.type(s.w->DBE_Busnm, "Wu");
        // Answering No to the cancel question keeps the edit, and the question offers Yes as its
        // default.
        s.f.boxes.answer(QMessageBox::No);
        s.w->SBtnCancel->click();
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("確定要 放棄【修改】嗎?")}));
        QCOMPARE(s.f.boxes.boxes()[0].defaultButton, QMessageBox::Yes);
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        s.w->SBtnpost->click();
        QCOMPARE(queryRows(s.db(), "select busnm from empl where busno = 'B2'"), QStringList({"Wu"}));
        // A confirmed cancel drops the change and leaves nothing open.
        s.w->SBtnEdit->click();
        s.type(s.w->DBE_Busnm, "Zhao");
        s.f.boxes.answer(QMessageBox::Yes);
        s.w->SBtnCancel->click();
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        // The edit shows the stored name again, not the dropped one.
        QCOMPARE(s.w->DBE_Busnm->text(), QString("Wu"));
        QCOMPARE(queryRows(s.db(), "select busnm from empl where busno = 'B2'"), QStringList({"Wu"}));
        QVERIFY(!s.db().inTransaction());
        QVERIFY(!s.dm->edit.EditOwner);
    }

    // Minimising the window's MDI frame saves a pending edit without asking anything.
    void minimisingSavesTheChange()
    {
        Window s;
        s.w->SBtnEdit->click();
        s.type(s.w->DBE_Busnm, "Min");
        auto *sub = qobject_cast<QMdiSubWindow *>(s.w->parentWidget());
        QVERIFY(sub);
        sub->showMinimized();
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QCOMPARE(queryRows(s.db(), "select busnm from empl where busno = 'A1'"), QStringList({"Min"}));
        QVERIFY(!s.db().inTransaction());
        QVERIFY(s.f.boxes.boxes().isEmpty());
    }

    void storedRemarkOfManyLinesIsShownAsStored()
    {
        Window s;
        // Seven lines, more than the remark box shows at once.
        const QString many = "1\n2\n3\n4\n5\n6\n7";
        s.db().execute("update empl set memo1 = 'first' where busno = 'A1'");
        s.db().execute("update empl set memo1 = :m where busno = 'B2'", {{"m", many}});
        // The rows were changed behind the open query, so it is reopened before the remarks are
        // read.
        s.qy().reopen();
        QCOMPARE(s.w->DBMemo1->toPlainText(), QString("first"));
        s.key(s.w, Qt::Key_PageDown);
        QCOMPARE(s.code(), QString("B2"));
        QCOMPARE(s.w->DBMemo1->toPlainText(), many);
        s.key(s.w, Qt::Key_PageDown);
        // The third payer has no remark. The box comes out empty rather than keeping B2's seven
        // lines.
        QCOMPARE(s.w->DBMemo1->toPlainText(), QString());
    }

    // The remark box shows its five lines whole in the window as the main window shows it (an MDI child
    // takes the frame's size of type): nothing to scroll, the last line inside the box.
    void remarkBoxShowsItsFiveLines()
    {
        Window s;
        // Five lines, the number the box is expected to show whole.
        s.db().execute("update empl set memo1 = :m where busno = 'A1'", {{"m", QString::fromUtf8("一\n二\n三\n四\n五")}});
        s.qy().reopen();
        QPlainTextEdit *memo = s.w->DBMemo1;
        QCOMPARE(memo->document()->blockCount(), 5);
        QVERIFY(QTest::qWaitForWindowExposed(memo));
        QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
        QTextCursor end = memo->textCursor();
        end.movePosition(QTextCursor::End);
        // The cursor's rectangle at the end of the text lies inside the viewport, so the last line
        // is visible without scrolling.
        QVERIFY(memo->cursorRect(end).bottom() < memo->viewport()->height());
    }

    // A paste into the remark whose data brings no format (a clipboard whose owner does not answer)
    // inserts nothing; the change goes on and is saved as typed.
    void remarkKeepsItsTextWhenAPasteBringsNothing()
    {
        Window s;
        s.w->SBtnEdit->click();
        s.type(s.w->DBMemo1, "note");
        // A QMimeData with no formats set, so the paste has nothing to insert.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        s.key(s.w->DBMemo1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.w->DBMemo1->toPlainText(), QString("note"));
        s.key(s.w, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QCOMPARE(queryRows(s.db(), "select memo1 from empl where busno = 'A1'"), QStringList({"note"}));
    }

    void wrongDateRefusesTheSave()
    {
        Window s;
        s.w->SBtnEdit->click();
        // 2024-02-31 is not a date, so the save is refused.
        s.w->MEditOutDate->setValueText("20240231");
        s.w->SBtnpost->click();
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("輸入錯誤日期")}));
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        // QTRY retries because focus returns to the date edit asynchronously.
        QTRY_COMPARE(s.w->focusWidget(), static_cast<QWidget *>(s.w->MEditOutDate));
        QCOMPARE(queryRows(s.db(), "select outdate from empl where busno = 'A1'"), QStringList({"NULL"}));
        // 2024 is a leap year, so 2024-02-29 is accepted. The saved birthday keeps its stored
        // value.
        s.w->MEditOutDate->setValueText("20240229");
        s.w->SBtnpost->click();
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QCOMPARE(queryRows(s.db(), "select outdate, birthday from empl where busno = 'A1'"),
                 QStringList({"2024-02-29|1980-02-03"}));
    }

    // Cancelling after the code step removes the row that step stored, without asking and without
    // leaving a transaction open.
    void cancelOfANewPayersDetailsDeletesIt()
    {
        Window s;
        s.w->SBtnInsert->click();
        s.type(s.w->DBE_BUSNO, "E5");
        s.key(s.w->DBE_BUSNO, Qt::Key_Return);
        s.type(s.w->DBE_Busnm, "gone");
        s.w->SBtnCancel->click();
        QVERIFY(s.f.boxes.boxes().isEmpty());
        QCOMPARE(queryRows(s.db(), "select count(*) from empl where busno = 'E5'"), QStringList({"0"}));
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QVERIFY(!s.w->newPayerMark() && !s.db().inTransaction());
    }

    void moveAndDelete()
    {
        Window s;
        // End, PageUp and Home move to the last, previous and first record. Each move shows that
        // payer's own birthday.
        s.key(s.w, Qt::Key_End);
        QCOMPARE(s.code(), QString("C3"));
        QCOMPARE(s.w->MEditBirthday->text(), QString("1975/12/31"));
        s.key(s.w, Qt::Key_PageUp);
        QCOMPARE(s.code(), QString("B2"));
        QCOMPARE(s.w->MEditBirthday->valueText(), QString()); // never another payer's date
        s.key(s.w, Qt::Key_Home);
        QCOMPARE(s.code(), QString("A1"));
        // The last payer, C3, is the one the journal row and the user point at.
        s.w->SBtnLast->click();
        // No question, though the journal and a user refer to the payer.
        s.key(s.w, Qt::Key_D, Qt::AltModifier);
        QVERIFY(s.f.boxes.boxes().isEmpty());
        // C3 is deleted without a question, leaving A1 and B2.
        QCOMPARE(queryRows(s.db(), "select busno from empl order by busno"), QStringList({"A1", "B2"}));
        QVERIFY(!s.db().inTransaction());
    }

    void wheelSavesTheChangeThenMoves()
    {
        Window s;
        // The mailing address is set behind the open query, then reopened so the window sees it.
        s.db().execute("update empl set adrs1 = 'Main St 1' where busno = 'A1'");
        s.qy().reopen();
        s.w->SBtnEdit->click();
        // An empty registered address takes the mailing address when entered.
        s.w->DBE_Adrs2->setFocus();
        QCOMPARE(s.w->DBE_Adrs2->text(), QString("Main St 1"));
        s.type(s.w->DBE_Busnm, "Moved");
        // A delta of -120 is one notch downwards. It saves the pending edit and moves to the next
        // payer, B2, with both fields stored.
        QWheelEvent down(QPointF(5, 5), s.w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s.w, &down);
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        QCOMPARE(s.code(), QString("B2"));
        QCOMPARE(queryRows(s.db(), "select busnm, adrs2 from empl where busno = 'A1'"),
                 QStringList({"Moved|Main St 1"}));
        QVERIFY(!s.db().inTransaction());
    }

    void titleClickSortsTheCurrentResult()
    {
        Window s;
        s.w->PageControl1->setCurrentWidget(s.w->TabSheet2);
        QCOMPARE(TMainF::statusText(), QString::fromUtf8("快速查表"));
        // Header sections clicked: 1 is the name column and 8 the phone column.
        const int phone = 8, name = 1;
        emit s.w->DBGrid1->horizontalHeader()->sectionClicked(name);
        // Sorting by name orders 林, 王, 陳 by code point, which gives C3, A1, B2.
        QCOMPARE(s.listed(), QStringList({"C3", "A1", "B2"})); // 林 王 陳 in code-point order
        QCOMPARE(PayerService(*s.dm).orderField(), QString("busnm"));
        emit s.w->DBGrid1->horizontalHeader()->sectionClicked(phone);
        // Sorting by phone: 02-1, 02-3 and 03-2 give A1, C3, B2.
        QCOMPARE(s.listed(), QStringList({"A1", "C3", "B2"}));
        // A double click shows that payer's own dates on the record page.
        s.w->DBGrid1->setCurrentIndex(s.w->DBGrid1->model()->index(1, 0));
        s.w->DBGrid1DblClick();
        QCOMPARE(s.w->PageControl1->currentWidget(), s.w->TabSheet1);
        QCOMPARE(s.code(), QString("C3"));
        QCOMPARE(s.w->MEditBirthday->text(), QString("1975/12/31"));
    }

    void queryWithSeveralConditionsLeavesOtherWindowsEveryPayer()
    {
        Window s;
        s.w->PageControl1->setCurrentWidget(s.w->TabSheet3);
        // The second radio button enables the condition box and the search button.
        s.w->RB2->click();
        QVERIFY(s.w->GroupBox1->isEnabled() && s.w->SBtnSelect->isEnabled());
        s.w->EdLin_k->setText(QString::fromUtf8("業務"));
        s.w->EdTEL->setText("02");
        s.w->CBSex->setCurrentText(QString::fromUtf8("男"));
        // Department 業務, phone starting 02 and sex 男 together match only A1. B2 fails on sex and
        // phone, and C3 on department.
        s.w->SBtnSelect->click();
        QCOMPARE(s.w->PageControl1->currentWidget(), s.w->TabSheet2);
        QCOMPARE(s.listed(), QStringList({"A1"}));
        // The journal, the users and the payer lists still find the payer outside the result.
        if (!s.dm->QyInPay.isActive())
            s.dm->QyInPay.open();
        // The journal and user lookups still resolve C3's name, even though C3 is outside the
        // narrowed payer result.
        QCOMPARE(s.dm->QyInPay.fieldByName("busnm").asString(), QString::fromUtf8("林一"));
        QVERIFY(s.dm->QyInPay.fieldByName("busno").displayText().endsWith(QString::fromUtf8("林一")));
        QCOMPARE(s.dm->QyUser.fieldByName("busnm").asString(), QString::fromUtf8("林一"));
        QCOMPARE(JournalService(*s.dm).payers().size(), 3);
        // Print the list: the narrowed result; print the one on display: that payer alone.
        s.key(s.w->DBGrid1, Qt::Key_P, Qt::AltModifier);
        s.w->PageControl1->setCurrentWidget(s.w->TabSheet1);
        s.w->SBtnPrint2->click();
        QCOMPARE(s.printed, QStringList({"A1", "A1"}));
        QCOMPARE(s.listed(), QStringList({"A1"}));

        // Nothing found: the result is empty until the next search or reload.
        s.w->PageControl1->setCurrentWidget(s.w->TabSheet3);
        // A name condition that no payer matches.
        s.w->EdtBusnM->setText(QString::fromUtf8("王_美"));
        s.w->SBtnSelect->click();
        // Nothing found: one message, the search page stays, the result is empty, and Edit is
        // disabled.
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("查無符合條件的資料")}));
        QCOMPARE(s.w->PageControl1->currentWidget(), s.w->TabSheet3);
        QVERIFY(s.qy().isEmpty() && !s.w->SBtnEdit->isEnabled());
        // Alt+C clears every condition field.
        s.key(s.w->EdtBusnM, Qt::Key_C, Qt::AltModifier);
        QVERIFY(s.w->EdtBusnM->text().isEmpty() && s.w->EdLin_k->text().isEmpty());
        // The first radio button reloads all payers and shows the list page.
        s.w->RB1->click();
        QCOMPARE(s.listed(), QStringList({"A1", "B2", "C3"}));
        QCOMPARE(s.w->PageControl1->currentWidget(), s.w->TabSheet2);
    }

    // A payer saved while a subject row is being typed in its window is stored when the save ends: a
    // reader sees it, and the subject's save failing afterwards (the database ending the whole
    // transaction, as a full disk does) leaves it stored.
    void saveBesideASubjectBeingTypedIsStored()
    {
        Window s;
        s.main->SubjIdClick();
        QVERIFY(SubjIdF);
        SubjIdF->SBtnInsert->click();
        // The subject window's insert holds the data module's edit.
        QVERIFY(s.dm->edit.ownedBy(s.dm->QySubjId));
        s.w->SBtnEdit->click();
        s.type(s.w->DBE_Busnm, "Wu");
        s.w->SBtnpost->click();
        QCOMPARE(s.qy().state(), Dataset::State::Browse);
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(s.f.dsn);
        const char *stored = "select busnm from empl where busno = 'A1'";
        QCOMPARE(queryRows(reader, stored), QStringList({"Wu"}));

        // The trigger ends the whole transaction from inside the subject update.
        s.db().execute("create trigger refuse before update on subjid begin select raise(rollback, 'disk full'); end");
        s.dm->QySubjId.fieldByName("subjno").setValue("S9");
        SubjIdF->SBtnPost->click();
        QCOMPARE(s.f.boxes.texts().size(), 1);
        QVERIFY(s.f.boxes.texts()[0].contains("disk full"));
        // Both the second connection and the data module's own connection still show the payer's
        // saved name after the subject save fails.
        QCOMPARE(queryRows(reader, stored), QStringList({"Wu"}));
        QCOMPARE(queryRows(s.db(), stored), QStringList({"Wu"}));
        // Yes confirms the subject cancel. The subject window's frame is then deleted so it does
        // not outlive the test.
        s.f.boxes.answer(QMessageBox::Yes);
        SubjIdF->SBtnCancel->click();
        delete SubjIdF->parentWidget();
    }

    void closingWithAPendingChange()
    {
        Window s;
        s.w->SBtnEdit->click();
        s.type(s.w->DBE_Busnm, "kept");
        // Two No answers, one for each question the close asks with a change pending.
        s.f.boxes.answer(QMessageBox::No);
        s.f.boxes.answer(QMessageBox::No);
        s.w->SBtnCLOSE->click();
        QCoreApplication::processEvents();
        // Both questions were asked, the window stays open and the edit is kept.
        QCOMPARE(s.f.boxes.texts().size(), 2);
        QVERIFY(EMPLF);
        QCOMPARE(s.qy().state(), Dataset::State::Edit);
        s.w->SBtnpost->click();
        // A narrowed result is left as all payers in code order when the window closes.
        s.w->PageControl1->setCurrentWidget(s.w->TabSheet3);
        s.w->RB2->click();
        // A code condition of "B" narrows the result to B2 and C3.
        s.w->edtBusno2->setText("B");
        s.w->SBtnSelect->click();
        QCOMPARE(s.listed(), QStringList({"B2", "C3"}));
        s.w->SBtnCLOSE->click();
        QCoreApplication::processEvents();
        // This close has nothing pending and goes through, so EMPLF is null.
        QVERIFY(!EMPLF);
        // The close puts the payer query back to all payers in code order, and the earlier save of
        // "kept" is stored.
        QCOMPARE(s.qy().recordCount(), 3);
        QCOMPARE(s.qy().sql(), QString("select * from empl order by busno"));
        QCOMPARE(queryRows(s.db(), "select busnm from empl where busno = 'A1'"), QStringList({"kept"}));
    }
};

QTEST_MAIN(TestTEMPLF)
#include "tst_TEMPLF.moc"
