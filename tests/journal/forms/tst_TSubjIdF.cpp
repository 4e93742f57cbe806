#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "platform/ui/TDBGrid.h"
#include "core/forms/TUserF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TprodtagF.h"
#include "journal/forms/TSubjIdF.h"
#include "journal/forms/TSubjId_SF.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/ModalDriver.h"
#include "support/UnwritableFile.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

namespace {

const QString AskDelete = QString::fromUtf8("確定要刪除嗎?");

// The data module with two subjects and the subjects window open in an MDI area.
struct Subjects {
    Subjects()
    {
        f.create();
        for (auto [no, nm, ix] : {std::tuple{"A1", "現金", 1}, std::tuple{"C3", "雜支", 2}})
            db().execute("insert into subjid (subjno, subjnm, indexs) values (:no, :nm, :ix)",
                         {{"no", no}, {"nm", QString::fromUtf8(nm)}, {"ix", ix}});
        f.dm().QySubjId.reopen();
        setFactoryFrame(&area, &area);
        area.resize(800, 600);
        area.show();
        ShowSubjIdForm();
        w = SubjIdF;
    }
    ~Subjects()
    {
        if (SubjIdF)
            delete SubjIdF->parentWidget();
        delete SubjId_SF.data();
        setFactoryFrame(nullptr, nullptr);
    }
    Database &db() { return f.dm().DB1; }
    QStringList stored() { return queryRows(db(), "select subjno, subjnm from subjid order by indexs"); }

    // Keys go where the user's would: the open cell editor, else the grid.
    QWidget *target() { return w->cellEditor() ? w->cellEditor() : static_cast<QWidget *>(w->DBGSubjid); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(target(), k, mods); }
    void type(const QString &text)
    {
        for (QChar c : text) {
            const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
            QTest::sendKeyEvent(QTest::Click, target(), ascii ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
    }
    void selectRow(int row) { w->DBGSubjid->setCurrentIndex(w->DBGSubjid->model()->index(row, 0)); }
    int column() { return w->DBGSubjid->currentIndex().column(); }

    DataModuleFixture f;
    QMdiArea area;
    TSubjIdF *w = nullptr;
};

} // namespace

class TestTSubjIdF : public QObject {
    Q_OBJECT
private slots:
    void typedSeriesIsStoredAndEscDropsTheLastPlaceholder()
    {
        Subjects s;
        QCOMPARE(s.w->windowTitle(), QString::fromUtf8("科目資料管理"));
        s.key(Qt::Key_A, Qt::AltModifier);
        QVERIFY(s.w->isEditing() && DaM1->edit.InsertingFlag);
        QCOMPARE(s.column(), 0);
        s.type("b2");
        s.key(Qt::Key_Return);
        QCOMPARE(s.column(), 1);
        s.type("銀行");
        s.key(Qt::Key_Return);
        // The next placeholder already waits at the code column.
        QVERIFY(s.w->isEditing());
        QCOMPARE(s.column(), 0);
        QCOMPARE(s.stored().size(), 4);
        s.type("d 4.-x"); // only digits and letters pass, small letters as capitals
        s.key(Qt::Key_Return);
        s.type("文具");
        s.key(Qt::Key_Return);
        s.key(Qt::Key_Escape); // the empty row goes without a question
        QVERIFY(!s.w->isEditing());
        QVERIFY(!DaM1->edit.InsertingFlag);
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支"),
                                          QString::fromUtf8("B2|銀行"), QString::fromUtf8("D4X|文具")}));
        QVERIFY(s.f.boxes.boxes().isEmpty());
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!s.f.dm().DB1.inTransaction());
    }

    // A code pasted into its cell keeps the typed keys' rule: capitals, digits and letters only, the
    // text already typed around it as it was.
    void pastedCodeFollowsTheTypedKeys()
    {
        Subjects s;
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("q");
        QGuiApplication::clipboard()->setText("zz-1 2");
        QTest::keyClick(s.target(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(qobject_cast<QLineEdit *>(s.w->cellEditor())->text(), QString("QZZ12"));
        QGuiApplication::clipboard()->setText("345"); // as typing stops at six characters
        QTest::keyClick(s.target(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(qobject_cast<QLineEdit *>(s.w->cellEditor())->text(), QString("QZZ123"));
        QTest::keyClick(s.target(), Qt::Key_Backspace);
        QTest::keyClick(s.target(), Qt::Key_Home);
        QGuiApplication::clipboard()->setText(".");
        QTest::keyClick(s.target(), Qt::Key_V, Qt::ControlModifier); // nothing of it passes
        QCOMPARE(qobject_cast<QLineEdit *>(s.w->cellEditor())->text(), QString("QZZ12"));
        s.type("xy"); // the seventh character is refused
        s.key(Qt::Key_Return);
        s.type(QString::fromUtf8("雜項"));
        s.key(Qt::Key_Return);
        s.key(Qt::Key_Escape);
        QCOMPARE(s.stored().last(), QString::fromUtf8("XQZZ12|雜項"));
    }

    // Tab goes along a typed row as Enter does, through the same checks; Shift+Tab stays put. Neither
    // takes the focus out of the grid while a row is typed.
    void tabGoesAlongTheRowAsEnterDoes()
    {
        Subjects s;
        s.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.area));
        const auto focusInGrid = [&s] {
            QWidget *f = QApplication::focusWidget();
            return f == s.w->DBGSubjid || s.w->DBGSubjid->isAncestorOf(f);
        };
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("a1");
        s.key(Qt::Key_Tab); // a code that exists is refused on the way out, as with Enter
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("編號不可重複")}));
        QCOMPARE(s.column(), 0);
        s.type("b2");
        s.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(s.column(), 0);
        QVERIFY(focusInGrid());
        s.key(Qt::Key_Tab);
        QCOMPARE(s.column(), 1);
        QVERIFY(focusInGrid());
        s.type("銀行");
        s.key(Qt::Key_Tab); // saved, and the next placeholder waits at the code column
        QCOMPARE(s.column(), 0);
        QVERIFY(s.w->isEditing() && focusInGrid());
        s.key(Qt::Key_Escape);
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支"),
                                          QString::fromUtf8("B2|銀行")}));
        QCOMPARE(s.f.boxes.texts().size(), 1);
    }

    void escOnANewRowWithItsCodeTypedAsksFirst()
    {
        Subjects s;
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("e5");
        s.f.boxes.answer(QMessageBox::No);
        s.key(Qt::Key_Escape);
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("確定要 放棄【新增】嗎?")}));
        // No: the row stays with what was typed.
        QVERIFY(s.w->isEditing());
        QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QStringLiteral("E5"));
        s.f.boxes.answer(QMessageBox::Yes);
        s.key(Qt::Key_Escape);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.stored().size(), 2);
        QVERIFY(!s.f.dm().DB1.inTransaction());
    }

    void codeRefusedOnLeavingItsColumn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::newRow("blank") << "" << QString::fromUtf8("編號不能空白") << QMessageBox::StandardButtons(QMessageBox::Yes);
        QTest::newRow("taken") << "a1" << QString::fromUtf8("編號不可重複") << QMessageBox::StandardButtons(QMessageBox::Ok);
    }
    void codeRefusedOnLeavingItsColumn()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QMessageBox::StandardButtons, buttons);
        Subjects s;
        s.w->SBtnInsert->click();
        s.type(code);
        s.key(Qt::Key_Return);
        QCOMPARE(s.f.boxes.texts(), QStringList({message}));
        QCOMPARE(s.f.boxes.boxes()[0].kind, MessageBox::Kind::Warning);
        QCOMPARE(s.f.boxes.boxes()[0].buttons, buttons);
        // Still at the code column of a row with an empty code: nothing was stored.
        QVERIFY(s.w->isEditing());
        QCOMPARE(s.column(), 0);
        QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QString());
        QCOMPARE(queryRows(s.db(), "select count(*) from subjid where subjno = 'A1'"), QStringList({"1"}));
        s.key(Qt::Key_Escape);
        QCOMPARE(s.stored().size(), 2);
    }

    void saveNeverStoresADuplicate()
    {
        Subjects s;
        s.w->SBtnInsert->click();
        s.type("C3");
        s.key(Qt::Key_S, Qt::AltModifier); // straight from the code column
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("編號不可重複")}));
        QVERIFY(s.w->isEditing());
        QCOMPARE(queryRows(s.db(), "select count(*) from subjid where subjno = 'C3'"), QStringList({"1"}));
        s.type("C4");
        s.key(Qt::Key_S, Qt::AltModifier);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(queryRows(s.db(), "select subjno from subjid where subjno like 'C%' order by subjno"),
                 QStringList({"C3", "C4"}));
    }

    // Whether a row is new is the subjects window's own: another window opened, or its own add, while
    // a new subject waits, never lets a taken code through, on leaving the code or on the save.
    void takenCodeRefusedWhateverOtherWindowOpened_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("save"); // leave the code by the save (Alt+S) rather than by Enter
        for (const char *other : {"users", "tags", "journal add"}) {
            QTest::addRow("%s, Enter", other) << other << false;
            QTest::addRow("%s, save", other) << other << true;
        }
    }
    void takenCodeRefusedWhateverOtherWindowOpened()
    {
        QFETCH(QString, other);
        QFETCH(bool, save);
        Subjects s;
        s.key(Qt::Key_A, Qt::AltModifier);
        QVERIFY(s.w->isEditing());
        if (other == "users") {
            ShowUserForm();
            QVERIFY(UserF);
        } else if (other == "tags") {
            onNextModal("prodtagF", [](QWidget *tags) { tags->close(); });
            ShowTagForm();
        } else {
            ShowInPayForm();
            onNextModal("InpayAF", [](QWidget *entry) { qobject_cast<QDialog *>(entry)->reject(); });
            InPayF->SBtnInsertClick();
        }
        QVERIFY(!DaM1->edit.InsertingFlag); // the other window ended what it knows as a new row
        s.w->DBGSubjid->setFocus();
        QVERIFY(s.w->isEditing());
        s.type("a1");
        if (save)
            s.key(Qt::Key_S, Qt::AltModifier);
        else
            s.key(Qt::Key_Return);
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("編號不可重複")}));
        s.type("x");
        s.key(Qt::Key_Return);
        s.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(queryRows(s.db(), "select count(*) from subjid where subjno = 'A1'"), QStringList({"1"}));
        if (UserF)
            delete UserF->parentWidget();
        delete InPayF.data();
    }

    void editChangesTheNameOnly()
    {
        Subjects s;
        s.selectRow(1); // C3
        s.key(Qt::Key_Return);
        QVERIFY(s.w->isEditing());
        QVERIFY(!DaM1->edit.InsertingFlag);
        QCOMPARE(s.column(), 1);
        s.type("郵電費");
        s.key(Qt::Key_Return);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.column(), 0);
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|郵電費")}));

        // Cancelling asks (Yes the default) and keeps the stored name.
        s.w->SBtnEdit->click();
        s.type("改錯");
        s.key(Qt::Key_Escape);
        QCOMPARE(s.f.boxes.texts(), QStringList({QString::fromUtf8("確定要 放棄【修改】嗎?")}));
        QCOMPARE(s.f.boxes.boxes()[0].defaultButton, QMessageBox::Yes);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.stored()[1], QString::fromUtf8("C3|郵電費"));
    }

    // A question box takes the focus from the cell editor while it is up; once the edit is over the
    // grid must hold the window's focus, or the keys typed next go nowhere.
    void gridKeepsTheFocusAfterACancelAnswered_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("existing row") << false;
        QTest::newRow("new row with its code typed") << true;
    }
    void gridKeepsTheFocusAfterACancelAnswered()
    {
        QFETCH(bool, newRow);
        Subjects s;
        s.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.area));
        // The box is a window of its own: it takes the activation, and nobody gives it back.
        MessageBox::Sink recorder = MessageBox::setSink([](const MessageBox::Box &) {
            QWidget box;
            box.show();
            box.activateWindow();
            if (!QTest::qWaitForWindowActive(&box))
                qWarning("box not active");
            return QMessageBox::Yes;
        });
        s.selectRow(0);
        if (newRow) {
            s.key(Qt::Key_A, Qt::AltModifier);
            s.type("e5");
        } else {
            s.key(Qt::Key_Return);
            s.type("x");
        }
        s.key(Qt::Key_Escape);
        MessageBox::setSink(recorder);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.w->window()->focusWidget(), static_cast<QWidget *>(s.w->DBGSubjid));
    }

    void deleteAsksWithNoAsDefault()
    {
        Subjects s;
        s.selectRow(0);
        s.f.boxes.answer(QMessageBox::No);
        s.key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(s.stored().size(), 2);
        const MessageBox::Box box = s.f.boxes.boxes().value(0);
        QCOMPARE(box.text, AskDelete);
        QCOMPARE(box.title, QString::fromUtf8("確認刪除"));
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);

        s.f.boxes.answer(QMessageBox::Yes);
        s.w->SBtnDelete->click();
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("C3|雜支")}));
        QVERIFY(!s.f.dm().DB1.inTransaction());
    }

    // A delete whose commit meets an I/O error deletes nothing and leaves the chosen subject current:
    // the retry deletes it, not the one after it.
    void failedDeleteIsRetriedOnTheChosenRow()
    {
        Subjects s;
        s.db().execute("insert into subjid (subjno, subjnm, indexs) values ('D4', 'x', 3)");
        s.f.dm().QySubjId.reopen();
        s.selectRow(1);
        auto unwritable = std::make_unique<UnwritableFile>(s.f.folder.file("db1.mdb"));
        s.f.boxes.answer(QMessageBox::Yes);
        s.key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(s.f.boxes.texts().size(), 2);
        QVERIFY2(s.f.boxes.texts()[1].startsWith(QString::fromUtf8("資料庫作業失敗：")), qPrintable(s.f.boxes.texts()[1]));
        QCOMPARE(s.w->DBGSubjid->currentIndex().row(), 1);

        unwritable.reset();
        QCOMPARE(s.stored().size(), 3);
        QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QString("C3"));
        s.f.boxes.answer(QMessageBox::Yes);
        s.key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), "D4|x"}));
        QVERIFY(!s.db().inTransaction());
    }

    void staleBlankRowsGoBeforeTheNextInsert()
    {
        Subjects s;
        s.db().execute("insert into subjid (subjno, subjnm, indexs) values (NULL, 'x', 7)");
        s.db().execute("insert into subjid (subjno, subjnm, indexs) values ('', 'y', 8)");
        s.f.dm().QySubjId.reopen();
        s.w->SBtnInsert->click();
        // Only the new placeholder is blank; its key follows the rows that remain.
        QCOMPARE(queryRows(s.db(), "select indexs from subjid where subjno is null or subjno = ''"),
                 QStringList({"3"}));
        s.key(Qt::Key_Escape);
        QCOMPARE(s.stored().size(), 2);
    }

    void failedSaveIsReportedAndTheRowStaysOpen()
    {
        Subjects s;
        s.db().execute("create trigger refuse before update on subjid when new.subjnm = 'bad' "
                       "begin select raise(abort, 'refused by the database'); end");
        s.selectRow(0);
        s.w->SBtnEdit->click();
        s.type("bad");
        s.w->SBtnPost->click();
        QCOMPARE(s.f.boxes.boxes().size(), 1);
        QVERIFY(s.f.boxes.texts()[0].contains("refused by the database"));
        QVERIFY(s.w->isEditing());
        QCOMPARE(s.stored()[0], QString::fromUtf8("A1|現金"));
        QVERIFY(!s.f.dm().DB1.inTransaction());
    }

    // The database may end the save's whole transaction itself (RAISE(ROLLBACK), as a full disk does):
    // a new row whose blank start could not be stored is not offered; a row being typed stays open as
    // typed with nothing of the save stored, and the next save stores it once, in a transaction of its
    // own.
    void saveTheDatabaseEndedIsStoredOnceByTheRetry()
    {
        Subjects s;
        s.db().execute("create trigger refuse_new before insert on subjid "
                       "begin select raise(rollback, 'no room for a row'); end");
        s.key(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(s.f.boxes.texts().size(), 1);
        QVERIFY(s.f.boxes.texts()[0].contains("no room for a row"));
        QVERIFY(!s.w->isEditing() && !DaM1->edit.InsertingFlag);
        QCOMPARE(s.f.dm().QySubjId.state(), Dataset::State::Browse);
        QCOMPARE(s.f.dm().QySubjId.recordCount(), 2);
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!s.db().inTransaction());
        QVERIFY(s.w->SBtnInsert->isEnabled() && !s.w->SBtnPost->isEnabled());
        s.db().execute("drop trigger refuse_new");
        s.f.boxes.clear();

        s.db().execute("create trigger refuse before update on subjid when new.subjnm = 'bad' "
                       "begin select raise(rollback, 'refused by the database'); end");
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(s.f.dsn);
        const auto stored = [&reader] { return queryRows(reader, "select subjno, subjnm from subjid where subjno <> '' order by indexs"); };
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("b2");
        s.key(Qt::Key_Return);
        s.type("bad");
        s.key(Qt::Key_Return);
        QCOMPARE(s.f.boxes.boxes().size(), 1);
        QVERIFY(s.f.boxes.texts()[0].contains("refused by the database"));
        QVERIFY(s.w->isEditing() && DaM1->edit.InsertingFlag);
        QVERIFY(DaM1->edit.ownedBy(s.f.dm().QySubjId));
        QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QString("B2"));
        QVERIFY(!s.db().inTransaction());
        QCOMPARE(stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支")}));

        s.db().execute("drop trigger refuse");
        s.w->SBtnPost->click();
        QCOMPARE(s.f.boxes.boxes().size(), 1);
        QVERIFY(!s.w->isEditing());
        QVERIFY(!DaM1->edit.EditOwner && !DaM1->edit.InsertingFlag);
        QVERIFY(!s.db().inTransaction());
        QCOMPARE(stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支"), "B2|bad"}));
        QCOMPARE(s.stored(), stored());
    }

    // A new row's blank start written but not committed (a COMMIT failing, as on a full disk or under an
    // outside reader's lock) is reported and leaves no edit behind: nothing owns the pending edit, and
    // the next insert starts afresh.
    void newRowWhoseCommitFailsLeavesNoEdit()
    {
        Subjects s;
        failCommitsOfInsertsInto(s.db(), "subjid");
        s.key(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(s.f.boxes.texts().size(), 1);
        QVERIFY2(s.f.boxes.texts()[0].contains("FOREIGN KEY"), qPrintable(s.f.boxes.texts()[0]));
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.f.dm().QySubjId.state(), Dataset::State::Browse);
        QCOMPARE(s.f.dm().QySubjId.recordCount(), 2);
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!s.db().inTransaction());

        s.db().execute("drop trigger cash_test_late_subjid");
        s.f.boxes.clear();
        s.key(Qt::Key_A, Qt::AltModifier);
        QVERIFY(s.w->isEditing());
        QVERIFY(DaM1->edit.ownedBy(s.f.dm().QySubjId));
        s.type("b2");
        s.key(Qt::Key_Return);
        s.type("new");
        s.w->SBtnPost->click();
        QCOMPARE(s.f.boxes.texts(), QStringList());
        QCOMPARE(s.stored().last(), QString("B2|new"));
    }

    void closingWhileEditingCancelsAndStaysOpen()
    {
        Subjects s;
        s.w->SBtnInsert->click();
        QVERIFY(!s.w->parentWidget()->close());
        QVERIFY(SubjIdF);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.stored().size(), 2);
        // Right button on the grid closes it while browsing.
        QTest::mouseClick(s.w->DBGSubjid->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!SubjIdF);
        QVERIFY(!DaM1->edit.EditOwner);
    }

    void pickerChoiceAndCancel_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("Enter") << 0 << true << false;
        QTest::newRow("double click") << 1 << true << false;
        QTest::newRow("Esc") << 2 << false << false;
        QTest::newRow("close box") << 3 << false << false;
        // Nothing to choose: the caller must not take an empty code for a subject.
        QTest::newRow("Enter on an empty list") << 0 << false << true;
    }
    void pickerChoiceAndCancel()
    {
        QFETCH(int, how);
        QFETCH(bool, picked);
        QFETCH(bool, emptyList);
        Subjects s;
        if (emptyList) {
            s.db().execute("delete from subjid");
            s.f.dm().QySubjId.reopen();
        }
        onNextModal("SubjId_SF", [how](QWidget *m) {
            auto *p = qobject_cast<TSubjId_SF *>(m);
            QCOMPARE(p->windowTitle(), QString::fromUtf8("科目選擇"));
            TDBGrid *g = p->DBGrid1;
            g->setCurrentIndex(g->model()->index(1, 0));
            const QPoint cell = g->visualRect(g->currentIndex()).center();
            switch (how) {
            case 0: QTest::keyClick(g, Qt::Key_Return); break;
            case 1: QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell); break;
            case 2: QTest::keyClick(g, Qt::Key_Escape); break;
            case 3: p->close(); break;
            }
        });
        bool went = true;
        try {
            ShowSubjIdPicker();
        } catch (const SilentAbort &) {
            went = false;
        }
        QCOMPARE(went, picked);
        if (picked)
            QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QString("C3"));
        QVERIFY(s.f.boxes.boxes().isEmpty());
    }

    // The entry dialog's picker, opened while a subject is typed here, lists what is stored and leaves
    // the typed row as it was, to be saved once.
    void pickerLeavesASubjectBeingTyped()
    {
        Subjects s;
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("s2");
        s.key(Qt::Key_Return);
        s.type("typed");
        QStringList listed;
        onNextModal("SubjId_SF", [&listed](QWidget *m) {
            TDBGrid *g = qobject_cast<TSubjId_SF *>(m)->DBGrid1;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                listed << g->model()->index(r, 0).data().toString();
            g->setCurrentIndex(g->model()->index(listed.indexOf("A1"), 0));
            QTest::keyClick(g, Qt::Key_Down);
            QTest::keyClick(g, Qt::Key_Return);
        });
        ShowSubjIdPicker();
        QCOMPARE(SubjId_SF->PickedCode, QString("C3"));
        QVERIFY(listed.contains("A1") && listed.contains("C3"));
        QVERIFY(!listed.contains("S2"));
        // The new subject's placeholder is stored without a code: it is no subject, so it is not
        // listed, and Enter at once takes the first stored subject.
        QVERIFY(!listed.contains(""));
        onNextModal("SubjId_SF", [](QWidget *m) { QTest::keyClick(qobject_cast<TSubjId_SF *>(m)->DBGrid1, Qt::Key_Return); });
        ShowSubjIdPicker();
        QCOMPARE(SubjId_SF->PickedCode, QString("A1"));
        Dataset &qy = s.f.dm().QySubjId;
        QCOMPARE(qy.state(), Dataset::State::Edit);
        QCOMPARE(qy.fieldByName("subjno").asString(), QString("S2"));
        QVERIFY(s.w->isEditing());
        s.key(Qt::Key_S, Qt::AltModifier);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支"), "S2|typed"}));
        QVERIFY(s.f.boxes.boxes().isEmpty());
        QVERIFY(!s.f.dm().DB1.inTransaction());

        // With nothing typed, the choice stands on the shared subjects as before.
        onNextModal("SubjId_SF", [](QWidget *m) {
            TDBGrid *g = qobject_cast<TSubjId_SF *>(m)->DBGrid1;
            g->setCurrentIndex(g->model()->index(0, 0));
            QTest::keyClick(g, Qt::Key_Return);
        });
        ShowSubjIdPicker();
        QCOMPARE(SubjId_SF->PickedCode, QString("A1"));
        QCOMPARE(qy.fieldByName("subjno").asString(), QString("A1"));
    }

    // A failure elsewhere rolls the connection back, and the connection reads again once the file
    // does: a subject being typed keeps its row, its open name cell and what the cell holds, and the
    // save stores it once. The row may be typed before the failure (a payer's delete in the payer
    // window) or after it (this window's delete failed, and Alt+A came before the connection's
    // recovery reached the grid).
    void aTypedRowSurvivesAFailureElsewhere_data()
    {
        QTest::addColumn<bool>("typedFirst");
        QTest::addColumn<bool>("ioError");
        QTest::newRow("a payer's delete refused") << true << false;
        QTest::newRow("a payer's delete meets an I/O error") << true << true;
        QTest::newRow("this window's delete met an I/O error") << false << true;
    }
    void aTypedRowSurvivesAFailureElsewhere()
    {
        QFETCH(bool, typedFirst);
        QFETCH(bool, ioError);
        Subjects s;
        s.db().execute("insert into empl (busno, busnm) values ('P1', 'Wang')");
        Dataset &payers = s.f.dm().QyEmpl;
        payers.reopen();
        if (!ioError)
            s.db().execute("create trigger refuse before delete on empl begin select raise(abort, 'kept'); end");
        const auto typeRow = [&] {
            s.key(Qt::Key_A, Qt::AltModifier);
            s.type("sa");
            s.key(Qt::Key_Return);
            s.type("nameA");
        };
        std::unique_ptr<UnwritableFile> unwritable;
        const auto failing = [&] {
            if (ioError)
                unwritable = std::make_unique<UnwritableFile>(s.f.folder.file("db1.mdb"));
        };
        if (typedFirst) {
            typeRow();
            failing();
            QVERIFY_THROWS_EXCEPTION(AppError, s.f.dm().DeleteCurrentRow(payers));
        } else {
            failing();
            s.selectRow(1);
            s.f.boxes.answer(QMessageBox::Yes);
            s.key(Qt::Key_D, Qt::AltModifier);
            QCOMPARE(s.f.boxes.texts().size(), 2);
        }
        unwritable.reset();
        s.db().scalar("select count(*) from subjid"); // the connection reads again
        if (!typedFirst)
            typeRow();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        auto *cell = qobject_cast<QLineEdit *>(s.w->cellEditor());
        QVERIFY(cell);
        QCOMPARE(cell->text(), QString("nameA"));
        QCOMPARE(s.w->DBGSubjid->currentIndex().row(), s.f.dm().QySubjId.currentRow());
        QCOMPARE(s.f.dm().QySubjId.fieldByName("subjno").asString(), QString("SA"));
        s.key(Qt::Key_S, Qt::AltModifier);
        QVERIFY(!s.w->isEditing());
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支"), "SA|nameA"}));
        QVERIFY(!s.f.dm().DB1.inTransaction());
    }

    // The table re-opened under a typed row (a reconnect) took the row with it: the save says nothing
    // was stored and the cancel takes nothing else away; either way no placeholder is left behind.
    void aRowGoneUnderTheEditIsToldNotSaved_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("told");
        QTest::newRow("save") << Qt::Key_S << true;
        QTest::newRow("cancel") << Qt::Key_N << false;
    }
    void aRowGoneUnderTheEditIsToldNotSaved()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, told);
        Subjects s;
        s.key(Qt::Key_A, Qt::AltModifier);
        s.type("s2");
        s.key(Qt::Key_Return);
        s.type("typed");
        Dataset &qy = s.f.dm().QySubjId;
        qy.close();
        qy.open();
        qy.locate("subjno", "A1");
        s.key(key, Qt::AltModifier);
        QCOMPARE(s.f.boxes.texts().size(), told ? 1 : 0);
        if (told)
            QVERIFY2(s.f.boxes.texts().first().contains(QString::fromUtf8("沒有儲存")), qPrintable(s.f.boxes.texts().first()));
        QVERIFY(!s.w->isEditing());
        QVERIFY(s.w->SBtnInsert->isEnabled() && !s.w->SBtnPost->isEnabled());
        QCOMPARE(s.stored(), QStringList({QString::fromUtf8("A1|現金"), QString::fromUtf8("C3|雜支")}));
        QVERIFY(!s.f.dm().DB1.inTransaction());
        QVERIFY(!DaM1->edit.EditOwner);
    }
};

QTEST_MAIN(TestTSubjIdF)
#include "tst_TSubjIdF.moc"
