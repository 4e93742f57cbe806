/*
 * Tests the login dialog through CreateLoginForm, RunLogin and the global LoginF. A
 * DataModuleFixture creates the data module on a fresh database whose first user, VOSK, has an
 * empty password. addUsers adds three more rows. attempt types a number and password with keys and
 * confirms them, and fx.boxes records the message boxes the dialog raises. cleanup discards LoginF
 * after every test run, so each test builds its own dialog with freshLogin.
 */
#include "core/TDaM1.h"
#include "core/forms/TLoginF.h"
#include "platform/PasswordHash.h"
#include "support/DataModuleFixture.h"

#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {
// The dialog's warnings are compared to these texts exactly.
const QString WrongPassword = QStringLiteral("密碼錯誤");
const QString UnknownUser = QStringLiteral("使用者編號錯誤");

// Users beside the first one: a hashed password, a password left in the clear by an old database, and
// the blank row an interrupted insert leaves behind.
void addUsers(TDaM1 &dm)
{
    const QString insert = QStringLiteral(
        "insert into user1 (indexs, user_number, user_name, user_pass, busno, pass_hash) values (:i, :n, :m, :p, :b, :h)");
    // AB is checked through its pass_hash; user_pass is left empty.
    dm.DB1.execute(insert, {{"i", 2}, {"n", "AB"}, {"m", "甲"}, {"p", ""}, {"b", "P01"}, {"h", hashPassword("Secret1")}});
    // CL has only a clear user_pass and no hash. The table shows it is admitted on an exact match
    // only.
    dm.DB1.execute(insert, {{"i", 3}, {"n", "CL"}, {"m", "乙"}, {"p", "PW"}, {"b", "P02"}, {"h", QVariant()}});
    // A row with an empty number, which a blank number typed at login must not reach.
    dm.DB1.execute(insert, {{"i", 4}, {"n", ""}, {"m", ""}, {"p", ""}, {"b", "P03"}, {"h", QVariant()}});
    // The rows were inserted behind QyUser, so it is reopened to see them.
    dm.QyUser.reopen();
}

TLoginF *freshLogin()
{
    FormLifetime::discard(LoginF);
    TLoginF *f = CreateLoginForm();
    return f;
}

// Types the attempt into the dialog and confirms it with the key given.
void attempt(TLoginF *f, const QString &number, const QString &password, bool altY = false)
{
    f->EdUserNo->setFocus();
    QTest::keyClicks(f->EdUserNo, number);
    QTest::keyClick(f->EdUserNo, Qt::Key_Return); // Enter moves on: to the name, then the password
    QTest::keyClick(f->EdUserNM, Qt::Key_Return);
    QTest::keyClicks(f->EdUserID, password);
    // Alt+Y is the shortcut shown on SBtnEnter's text, and confirms like Enter.
    if (altY)
        QTest::keyClick(f->EdUserID, Qt::Key_Y, Qt::AltModifier);
    else
        QTest::keyClick(f->EdUserID, Qt::Key_Return);
}
} // namespace

class TestTLoginF : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FormLifetime::discard(LoginF); }

    void texts()
    {
        DataModuleFixture fx;
        fx.create();
        TLoginF *f = freshLogin();
        QCOMPARE(f->windowTitle(), QString("使用者登入"));
        QCOMPARE(f->Label1->text(), QString("使用者編號"));
        QCOMPARE(f->Label3->text(), QString("密    碼"));
        QCOMPARE(f->SBtnEnter->text(), QString("確定\nAlt+Y"));
        QCOMPARE(f->EdUserID->echoMode(), QLineEdit::Password);
        QTest::keyClicks(f->EdUserID, "ab1"); // shown as stars, not the style's bullets
        QCOMPARE(f->EdUserID->displayText(), QString("***"));
        QCOMPARE(f->EdUserID->text(), QString("ab1"));
        f->EdUserID->clear();
        // Input methods are off in the password field.
        QVERIFY(!f->EdUserID->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(CreateLoginForm(), f); // kept: no second dialog
    }

    void oneAttempt_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: admitted
        // busno is the CurrentBusno expected after admission; it is empty for VOSK, which has no
        // payer.
        QTest::addColumn<QString>("busno");
        QTest::newRow("first user, empty password") << "VOSK" << "" << "" << "";
        QTest::newRow("small letters become capitals") << "vosk" << "" << "" << "";
        QTest::newRow("first user, any password") << "VOSK" << "x" << WrongPassword << "";
        QTest::newRow("hashed password") << "AB" << "Secret1" << "" << "P01";
        QTest::newRow("letter case matters") << "AB" << "secret1" << WrongPassword << "";
        // "Secret" is a prefix of "Secret1" and is still refused: the whole password must match.
        QTest::newRow("password too short") << "AB" << "Secret" << WrongPassword << "";
        QTest::newRow("old clear password") << "CL" << "PW" << "" << "P02";
        QTest::newRow("old clear password, small letters") << "CL" << "pw" << WrongPassword << "";
        QTest::newRow("unknown number") << "NOBODY" << "" << UnknownUser << "";
        QTest::newRow("no partial match") << "VOS" << "" << UnknownUser << "";
        QTest::newRow("blank number never admits the blank row") << "" << "" << UnknownUser << "";
    }
    void oneAttempt()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, busno);
        DataModuleFixture fx;
        addUsers(fx.create());
        TLoginF *f = freshLogin();
        f->show();
        // Waits for activation so that the typed keys and the focus checks reach the dialog.
        QVERIFY(QTest::qWaitForWindowActive(f));
        attempt(f, number, password);
        if (message.isEmpty()) {
            QVERIFY(fx.boxes.boxes().isEmpty());
            QVERIFY(f->LoginOK);
            QVERIFY(!f->isVisible());
            QCOMPARE(f->result(), int(QDialog::Accepted));
            // Admission copies the user's busno into DaM1->edit.CurrentBusno.
            QCOMPARE(DaM1->edit.CurrentBusno, busno);
        } else {
            QCOMPARE(fx.boxes.texts(), QStringList{message});
            QCOMPARE(fx.boxes.boxes()[0].kind, MessageBox::Kind::Warning);
            QCOMPARE(fx.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(!f->LoginOK);
            QVERIFY(f->isVisible()); // one failure: try again, with empty fields
            QVERIFY(f->EdUserNo->text().isEmpty() && f->EdUserNM->text().isEmpty() && f->EdUserID->text().isEmpty());
            QVERIFY(f->EdUserNo->hasFocus());
        }
    }

    // The box of a failed attempt takes the focus from the password, which the number field has after it:
    // the password shows the window's colour again.
    void failedAttemptLeavesThePasswordPlain()
    {
        DataModuleFixture fx;
        addUsers(fx.create());
        TLoginF *f = freshLogin();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // The plain base colour, taken before the password field ever has the focus.
        const QColor plain = f->EdUserID->palette().color(QPalette::Base);
        ActiveBoxRecorder boxes;
        attempt(f, "VOSK", "x");
        QCOMPARE(boxes.texts(), QStringList{WrongPassword});
        // The activation is handed back to the dialog before the focus is checked.
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTRY_VERIFY(f->EdUserNo->hasFocus());
        // The field with the focus shows FieldConventions::focusColour, and the password is back
        // to its plain colour.
        QCOMPARE(f->EdUserNo->palette().color(QPalette::Base), FieldConventions::focusColour());
        QCOMPARE(f->EdUserID->palette().color(QPalette::Base), plain);
    }

    void leavingTheNumberShowsTheName()
    {
        DataModuleFixture fx;
        addUsers(fx.create());
        TLoginF *f = freshLogin();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTest::keyClicks(f->EdUserNo, "ab");
        // Small letters typed in the number become capitals at once.
        QCOMPARE(f->EdUserNo->text(), QString("AB"));
        QTest::keyClick(f->EdUserNo, Qt::Key_Tab);
        QCOMPARE(f->EdUserNM->text(), QString("甲"));
        f->EdUserNo->setFocus();
        QTest::keyClick(f->EdUserNo, Qt::Key_Backspace);
        f->EdUserID->setFocus();
        // After the backspace the number is "A", which matches no user, so leaving the field
        // empties the name.
        QCOMPARE(f->EdUserNM->text(), QString());
    }

    // RunLogin runs the dialog modally: three failures end it without success; a right password after
    // two failures still admits.
    void runLogin_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("three failures") << QStringList{"a", "b", "c"} << false;
        QTest::newRow("two failures, then right") << QStringList{"a", "b", "Secret1"} << true;
    }
    void runLogin()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, admitted);
        DataModuleFixture fx;
        addUsers(fx.create());
        freshLogin();
        int tries = 0;
        // RunLogin blocks in the dialog's modal loop, so the typing is queued to run once that
        // loop is processing events.
        QTimer::singleShot(0, [&] {
            for (const QString &p : passwords) {
                // Stops typing once the dialog has closed, either on admission or after the third
                // failure.
                if (!LoginF->isVisible())
                    break;
                attempt(LoginF, "AB", p, true);
                ++tries;
            }
            if (LoginF->isVisible())
                LoginF->reject(); // a wrong outcome must not hang the test
        });
        QCOMPARE(RunLogin(), admitted);
        // Both rows take exactly three attempts: three failures, or two failures and then the
        // right password.
        QCOMPARE(tries, 3);
        // QStringList(n, text) repeats the warning n times: 3 when every attempt fails, and 2 + 0
        // = 2 when the third attempt admits.
        QCOMPARE(fx.boxes.texts(), QStringList(2 + !admitted, WrongPassword));
        QCOMPARE(DaM1->edit.CurrentBusno, admitted ? QString("P01") : QString());
    }

    void givingUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+N") << "altN";
        QTest::newRow("button") << "button";
        QTest::newRow("right mouse button on the background") << "right";
        QTest::newRow("close box") << "close";
    }
    void givingUp()
    {
        QFETCH(QString, how);
        DataModuleFixture fx;
        fx.create();
        TLoginF *f = freshLogin();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTest::keyClicks(f->EdUserNo, "VOSK");
        QTest::keyClick(f->EdUserNo, Qt::Key_E, Qt::AltModifier); // not a key of this dialog
        QTest::keyClick(f->EdUserNo, Qt::Key_Escape);
        // Alt+Shift+N does not count as Alt+N.
        QTest::keyClick(f->EdUserNo, Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(f->isVisible());
        QCOMPARE(f->EdUserNo->text(), QString("VOSK")); // Alt chords type nothing either
        if (how == "altN")
            QTest::keyClick(f->EdUserNo, Qt::Key_N, Qt::AltModifier);
        else if (how == "button")
            f->SBtnCancel->click();
        else if (how == "right")
            QTest::mouseClick(f, Qt::RightButton, {}, QPoint(5, 5));
        else
            f->close();
        QVERIFY(!f->isVisible());
        QVERIFY(!f->LoginOK);
        QCOMPARE(f->result(), int(QDialog::Rejected));
        // Giving up raises no message box.
        QVERIFY(fx.boxes.boxes().isEmpty());
    }
};

QTEST_MAIN(TestTLoginF)
#include "tst_TLoginF.moc"
