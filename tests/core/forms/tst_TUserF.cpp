#include "app/FormRoutines.h"
#include "app/TMainF.h"
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/forms/TUserF.h"
#include "core/forms/UserGrid.h"
#include "core/UserPassword.h"
#include "platform/PasswordHash.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "journal/forms/TEMPL_SF.h"
#include "journal/forms/TSubjIdF.h"
#include "platform/ui/TDBGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

namespace {
const QString Blank = QStringLiteral("編號不能空白");
const QString Duplicate = QStringLiteral("編號不可重複");

// The data module on a fresh database with one payer, and the user window open in a main area.
struct UserWindow {
    UserWindow()
    {
        TDaM1 &dm = fx.create();
        dm.DB1.execute("insert into empl (busno, busnm) values ('P01', '王')");
        dm.QyEmpl.reopen();
        setFactoryFrame(&area, &area);
        area.resize(800, 600);
        area.show();
        area.activateWindow();
        if (!QTest::qWaitForWindowActive(&area))
            qWarning("main area not active");
        w = ShowUserForm();
        w->DBGUser->setFocus();
    }
    ~UserWindow() { setFactoryFrame(nullptr, nullptr); }

    TDaM1 &dm() { return fx.dm(); }
    // The offscreen platform gives the activation back to nobody when a modal window closes.
    void backFromModal()
    {
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QTRY_COMPARE(focus(), w->DBGUser);
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(focus(), Qt::Key(k), mods); }
    // One key at a time: the first opens the cell editor, which takes the rest.
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClicks(focus(), QString(c));
    }
    QStringList rows(const char *columns = "user_number, user_name, user_pass, busno")
    {
        return queryRows(dm().DB1, QStringLiteral("select %1 from user1 order by indexs").arg(QLatin1String(columns)));
    }
    int count(const QString &where) { return queryRows(dm().DB1, "select count(*) from user1 where " + where)[0].toInt(); }
    QString hashOf(const QString &number)
    {
        return dm().DB1.scalar("select pass_hash from user1 where user_number = :n", {{"n", number}}).toString();
    }
    int column() const { return w->DBGUser->currentIndex().column(); }
    QString cell(int row, int col) const { return w->DSUser->index(row, col).data().toString(); }
    void select(const QString &number)
    {
        QVERIFY(dm().QyUser.locate("user_number", number));
    }

    DataModuleFixture fx;
    QMdiArea area;
    TUserF *w = nullptr;
};

enum Col { Number, Name, Pass, Busno, Busnm };
} // namespace

class TestTUserF : public QObject {
    Q_OBJECT
private slots:
    // The program wires the payer picker into the users window.
    void initTestCase() { installFormRoutines(); }

    // Rows that cannot be read show the mark in every column, the password's too, and are told once.
    void unreadableRowsShowTheMark()
    {
        DataModuleFixture fx;
        TDaM1 &dm = fx.create();
        ReadFailureRecorder told;
        dm.DB1.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                       "insert into user1 (indexs, user_number, user_name, pass_hash) select i, 'U' || i, 'n', 'h' from n");
        dm.QyUser.close();
        dm.QyUser.open();
        UserGridModel model(dm.QyUser);
        const int pass = model.columnOf("user_pass"), name = model.columnOf("user_name");
        QCOMPARE(model.index(10, pass).data().toString(), UserPassword::Mask); // the first page is read
        dm.DB1.execute("alter table user1 rename to gone");
        for (int row : {150, 151, 299})
            for (int column : {pass, name})
                QCOMPARE(model.index(row, column).data().toString(), ReadFailure::Mark);
        dm.DB1.execute("alter table gone rename to user1");
        QCOMPARE(told.told().size(), 1);
        QVERIFY(fx.boxes.boxes().isEmpty());
    }

    void opensOnceWithItsTexts()
    {
        UserWindow u;
        QCOMPARE(u.w->windowTitle(), QString("USER權限設定"));
        QCOMPARE(ShowUserForm(), u.w);
        QCOMPARE(u.area.subWindowList().size(), 1);
        QCOMPARE(u.w->SBtnCancel->text(), QString("取消\nAlt+N"));
        const QStringList titles{"使用者編號", "使用者名稱", "密    碼", "收付款人編號", "收付款人姓名"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(u.w->DSUser->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QVERIFY(u.w->SBtnInsert->isEnabled() && u.w->SBtnEdit->isEnabled() && u.w->SBtnDelete->isEnabled());
        QVERIFY(!u.w->SBtnPost->isEnabled() && !u.w->SBtnCancel->isEnabled());
        u.key(Qt::Key_N, Qt::AltModifier); // not a key of this window
        QVERIFY(u.fx.boxes.boxes().isEmpty());
    }

    void addUserThroughTheGrid()
    {
        UserWindow u;
        u.key(Qt::Key_A, Qt::AltModifier);
        QVERIFY(u.w->editing() && DaM1->edit.InsertingFlag);
        QCOMPARE(u.count("user_number = ''"), 1); // the blank row is stored at once
        QCOMPARE(u.column(), int(Number));
        QVERIFY(!u.w->SBtnInsert->isEnabled() && u.w->SBtnPost->isEnabled());

        u.type("u2-");  // small letters become capitals; other characters are refused
        u.key(Qt::Key_Return);
        QCOMPARE(u.column(), int(Name));
        u.type("ann");
        u.key(Qt::Key_Return);
        u.type("pw9");
        QCOMPARE(u.w->DBGUser->userDelegate()->currentEditor()->displayText(), QString("***"));
        u.key(Qt::Key_Return);
        QCOMPARE(u.column(), int(Busno));
        u.type("p01");
        u.key(Qt::Key_Return); // leaving the payer saves and starts the next user
        QVERIFY(u.fx.boxes.boxes().isEmpty());
        QCOMPARE(u.rows(), QStringList({"VOSK|柯瑞||NULL", "U2|ANN||P01", "|NULL|NULL|NULL"}));
        QVERIFY(verifyPassword("PW9", u.hashOf("U2")));
        QCOMPARE(DaM1->edit.CurrentBusno, QString("P01"));
        QVERIFY(u.w->editing() && DaM1->edit.InsertingFlag);
        QCOMPARE(u.column(), int(Number));

        u.key(Qt::Key_Escape); // a new row without a number goes without a question
        QVERIFY(u.fx.boxes.boxes().isEmpty());
        QVERIFY(!u.w->editing() && !DaM1->edit.InsertingFlag);
        QCOMPARE(u.count("user_number = '' or user_number is null"), 0);
        u.select("U2");
        QCOMPARE(u.cell(u.dm().QyUser.currentRow(), Pass), UserPassword::Mask);
        u.select("VOSK");
        QCOMPARE(u.cell(u.dm().QyUser.currentRow(), Pass), QString());
    }

    // A paste into a cell follows its typed keys: capitals, and in the code columns digits and letters only.
    void pasteFollowsTheTypedKeys()
    {
        UserWindow u;
        const auto typeThenPaste = [&u](const QString &typed, const QString &pasted) {
            u.type(typed); // opens the cell's editor
            QGuiApplication::clipboard()->setText(pasted);
            u.key(Qt::Key_V, Qt::ControlModifier);
            u.key(Qt::Key_Return);
        };
        u.key(Qt::Key_A, Qt::AltModifier);
        typeThenPaste("u", "3-x");
        typeThenPaste("a", "nn");
        typeThenPaste("p", "w 9");
        typeThenPaste("p", "01");
        QCOMPARE(u.rows("user_number, user_name, busno").at(1), QString("U3X|ANN|P01"));
        QVERIFY(verifyPassword("PW9", u.hashOf("U3X")));
        QVERIFY(u.fx.boxes.boxes().isEmpty());
    }

    // A paste into a cell whose editor is not open yet opens it, as a typed key does, and the text goes
    // in through the cell's rules: a new user's name after its number, an existing user's name after
    // Alt+U.
    void pasteOpensTheCell()
    {
        UserWindow u;
        u.key(Qt::Key_A, Qt::AltModifier);
        u.type("u2");
        u.key(Qt::Key_Tab);
        QCOMPARE(u.column(), int(Name));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("王會計"));
        u.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(u.w->DBGUser->userDelegate()->currentEditor()->text(), QString::fromUtf8("王會計"));
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.rows("user_number, user_name").at(1), QString::fromUtf8("U2|王會計"));

        u.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(u.column(), int(Name));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("lin 會計"));
        u.key(Qt::Key_V, Qt::ControlModifier);
        u.key(Qt::Key_Tab);
        QCOMPARE(u.column(), int(Pass));
        QGuiApplication::clipboard()->setText("pw-9");
        u.key(Qt::Key_V, Qt::ControlModifier); // the password's rule: capitals and digits only
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.rows("user_number, user_name").at(1), QString::fromUtf8("U2|LIN 會計"));
        QVERIFY(verifyPassword("PW9", u.hashOf("U2")));
        QVERIFY(u.fx.boxes.boxes().isEmpty());
    }

    // A new user's number is never blank and never one that exists, whether its column is left or the
    // row is saved straight away.
    void refusedNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("saveAtOnce");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank, column left") << "" << false << Blank;
        QTest::newRow("duplicate, column left") << "vosk" << false << Duplicate;
        QTest::newRow("duplicate, saved at once") << "VOSK" << true << Duplicate;
        QTest::newRow("blank, saved at once") << "" << true << "";
    }
    void refusedNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, saveAtOnce);
        QFETCH(QString, message);
        UserWindow u;
        u.key(Qt::Key_A, Qt::AltModifier);
        u.type(number);
        if (saveAtOnce)
            u.key(Qt::Key_S, Qt::AltModifier);
        else
            u.key(Qt::Key_Tab);
        QCOMPARE(u.fx.boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message == Blank)
            QCOMPARE(u.fx.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        // Refused: still a new row in its number column; a blank one saved is simply dropped.
        QCOMPARE(u.w->editing(), !message.isEmpty());
        if (u.w->editing()) {
            QCOMPARE(u.column(), int(Number));
            QCOMPARE(u.dm().QyUser.fieldByName("user_number").asString(), QString());
            u.key(Qt::Key_Escape);
        }
        QCOMPARE(u.rows("user_number"), QStringList{"VOSK"});
    }

    // Whether a row is new is the users window's own: a new subject begun and dropped in the subjects
    // window meanwhile never lets a taken number through.
    void takenNumberRefusedAfterAnotherWindowsAdd()
    {
        UserWindow u;
        u.key(Qt::Key_A, Qt::AltModifier);
        ShowSubjIdForm();
        SubjIdF->SBtnInsertClick();
        SubjIdF->SBtnCancelClick();
        QVERIFY(!u.dm().edit.InsertingFlag);
        delete SubjIdF->parentWidget();
        u.w->DBGUser->setFocus();
        QVERIFY(u.w->editing());
        QCOMPARE(u.column(), int(Number));
        u.type("vosk");
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.fx.boxes.texts(), QStringList{Duplicate});
        QCOMPARE(u.count("user_number = 'VOSK'"), 1);
    }

    void changeUser()
    {
        UserWindow u;
        u.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(u.column(), int(Name)); // an existing user keeps its number
        u.key(Qt::Key_Left);
        QCOMPARE(u.column(), int(Name));
        u.key(Qt::Key_Down); // the row stays
        QCOMPARE(u.dm().QyUser.currentRow(), 0);
        u.type("bob");
        u.key(Qt::Key_Return);
        u.type("new1");
        u.key(Qt::Key_S, Qt::AltModifier); // saves the open cell too
        QVERIFY(!u.w->editing());
        QCOMPARE(u.rows(), QStringList{"VOSK|BOB||NULL"});
        const QString hash = u.hashOf("VOSK");
        QVERIFY(verifyPassword("NEW1", hash));
        QVERIFY(!verifyPassword("new1", hash));
        QCOMPARE(u.cell(0, Pass), UserPassword::Mask);

        // Passing through the password column keeps the password.
        u.key(Qt::Key_U, Qt::AltModifier);
        u.key(Qt::Key_Return);
        u.key(Qt::Key_Return);
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.hashOf("VOSK"), hash);
        QVERIFY(u.fx.boxes.boxes().isEmpty());
    }

    void deleteAsksWithNoAsDefault()
    {
        UserWindow u;
        u.dm().DB1.execute("insert into user1 (indexs, user_number, user_name) values (2, 'ZZ', 'Z')");
        u.dm().QyUser.reopen();
        u.select("ZZ");
        u.key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(u.fx.boxes.boxes().size(), 1);
        const MessageBox::Box box = u.fx.boxes.boxes()[0];
        QCOMPARE(box.text, QString("確定要刪除嗎?"));
        QCOMPARE(box.title, QString("確認刪除"));
        QCOMPARE(box.kind, MessageBox::Kind::Information);
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(u.rows("user_number"), QStringList({"VOSK", "ZZ"})); // answered with the default

        u.fx.boxes.answer(QMessageBox::Yes);
        u.select("ZZ");
        u.key(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(u.rows("user_number"), QStringList{"VOSK"});
        QVERIFY(!DaM1->DB1.inTransaction());
    }

    void closingWhileEditingOnlyCancels_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QStringList>("questions");
        QTest::newRow("changed user") << false << QStringList{"確定要 放棄【修改】嗎?"};
        QTest::newRow("new user without a number") << true << QStringList();
    }
    void closingWhileEditingOnlyCancels()
    {
        QFETCH(bool, newRow);
        QFETCH(QStringList, questions);
        UserWindow u;
        u.key(newRow ? Qt::Key_A : Qt::Key_U, Qt::AltModifier);
        u.type("x");
        u.fx.boxes.answer(QMessageBox::Yes);
        auto *sub = qobject_cast<QMdiSubWindow *>(u.w->parentWidget());
        QVERIFY(sub);
        QVERIFY(!sub->close());
        QCOMPARE(u.fx.boxes.texts(), questions);
        QVERIFY(UserF && UserF->isVisible());
        QVERIFY(!UserF->editing());
        QCOMPARE(u.rows("user_number, user_name"), QStringList{"VOSK|柯瑞"});
        QVERIFY(sub->close());
        QTRY_VERIFY(!UserF);
    }

    void closingWhileEditingAnsweredNoKeepsTheEdit()
    {
        UserWindow u;
        u.key(Qt::Key_U, Qt::AltModifier);
        u.fx.boxes.answer(QMessageBox::No);
        u.w->SBtnClose->click();
        QVERIFY(UserF && UserF->editing());
    }

    void payerPicker()
    {
        UserWindow u;
        u.dm().DB1.execute("insert into empl (busno, busnm) values ('P02', '李')");
        u.key(Qt::Key_U, Qt::AltModifier);
        u.key(Qt::Key_Return);
        u.key(Qt::Key_Return);
        QCOMPARE(u.column(), int(Busno));
        onNextModal("EMPL_SF", [](QWidget *modal) {
            auto *picker = qobject_cast<TEMPL_SF *>(modal);
            picker->DBGrid1->setCurrentIndex(picker->DBGrid1->model()->index(1, 0)); // P02
            picker->SBtnEnter->click();
        });
        u.key(Qt::Key_F1);
        QCOMPARE(u.dm().QyUser.fieldByName("busno").asString(), QString("P02"));
        onNextModal("EMPL_SF", [](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        u.backFromModal();
        u.key(Qt::Key_F1); // closed without a choice: nothing changes
        QCOMPARE(u.dm().QyUser.fieldByName("busno").asString(), QString("P02"));
        u.backFromModal();
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.rows(), QStringList{"VOSK|柯瑞||P02"});
        QCOMPARE(DaM1->edit.CurrentBusno, QString("P02"));
        QVERIFY(u.fx.boxes.boxes().isEmpty());
        // OK on the empty list a filter left gives the row the empty code.
        u.key(Qt::Key_U, Qt::AltModifier);
        u.key(Qt::Key_Return);
        u.key(Qt::Key_Return);
        onNextModal("EMPL_SF", [](QWidget *modal) {
            auto *picker = qobject_cast<TEMPL_SF *>(modal);
            picker->RadioButton1->setChecked(true);
            picker->EditFACNO1->setText("Z");
            picker->SBtnSelect->click();
            picker->SBtnEnter->click();
        });
        u.key(Qt::Key_F1);
        QCOMPARE(u.fx.boxes.texts(), QStringList{"查無符合條件的資料"});
        QCOMPARE(u.dm().QyUser.fieldByName("busno").asString(), QString());
    }

    void unknownPayerIsRefusedInItsCell()
    {
        UserWindow u;
        u.key(Qt::Key_U, Qt::AltModifier);
        u.key(Qt::Key_Return);
        u.key(Qt::Key_Return);
        u.type("zz");
        u.key(Qt::Key_Return); // refused: the row is neither saved nor left
        QCOMPARE(u.fx.boxes.texts(), QStringList{"收付款人編號錯誤"});
        QVERIFY(u.w->editing());
        QCOMPARE(u.column(), int(Busno));
        QCOMPARE(u.dm().QyUser.fieldByName("busno").asString(), QString());
        QCOMPARE(u.rows(), QStringList{"VOSK|柯瑞||NULL"});
        // The cell is emptied too, so the next number is not typed after the refused one.
        QCOMPARE(u.w->DBGUser->userDelegate()->currentEditor()->text(), QString());
        u.type("p01");
        u.key(Qt::Key_Return);
        QCOMPARE(u.fx.boxes.texts(), QStringList{"收付款人編號錯誤"});
        QCOMPARE(u.rows(), QStringList{"VOSK|柯瑞||P01"});
    }

    void failedSaveIsReported()
    {
        UserWindow u;
        u.dm().DB1.execute("create trigger refuse_user before update on user1 begin select raise(abort, 'refused by rule'); end");
        u.key(Qt::Key_U, Qt::AltModifier);
        u.type("bob");
        u.key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(u.fx.boxes.boxes().size(), 1);
        QCOMPARE(u.fx.boxes.boxes()[0].kind, MessageBox::Kind::Error);
        QVERIFY2(u.fx.boxes.texts()[0].contains("refused by rule"), qPrintable(u.fx.boxes.texts()[0]));
        QVERIFY(u.w->editing()); // not saved: still editing
        QCOMPARE(u.rows("user_name"), QStringList{"柯瑞"});
    }
};

QTEST_MAIN(TestTUserF)
#include "tst_TUserF.moc"
