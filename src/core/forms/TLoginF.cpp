/*
 * Holds the login dialog, which is created once and kept. Leaving the user-number field fills in
 * the user's name. Confirm locates the number in DaM1->QyUser and checks the typed password
 * against the row's password-hash and user_pass columns; on success it stores the row's busno and
 * accepts. Each failure clears all three fields, shows a warning and counts toward MaxAttempts,
 * and reaching it rejects. The event filter passes every key of the fields and the dialog through
 * FormKeyDown first, so Enter, Escape and the Alt shortcuts act the same wherever the focus is.
 */
#include "TLoginF.h"

#include "core/TDaM1.h"
#include "core/TextRoutines.h"
#include "core/forms/CodeField.h"
#include "core/UiTexts.h"
#include "core/UserPassword.h"
#include "core/UserService.h"
#include "core/Schema.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PasswordMask.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

QPointer<TLoginF> LoginF;

namespace {
// FailCount becomes 1, 2, 3 and the test is >=, so the third failure rejects.
constexpr int MaxAttempts = 3;

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &at)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QRect &at)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    return e;
}

} // namespace

TLoginF::TLoginF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("LoginF"));
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    setFixedSize(267, 233);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    Label1 = makeLabel(this, "Label1", {20, 22, 84, 22});
    Label2 = makeLabel(this, "Label2", {20, 60, 84, 22});
    Label3 = makeLabel(this, "Label3", {20, 98, 84, 22});
    EdUserNo = makeEdit(this, "EdUserNo", {108, 20, 136, 24});
    EdUserNM = makeEdit(this, "EdUserNM", {108, 58, 136, 24});
    EdUserID = makeEdit(this, "EdUserID", {108, 96, 136, 24});
    Label4 = makeLabel(this, "Label4", {108, 124, 150, 20});
    Label4->setText(QStringLiteral("(密碼有大小寫之分)"));
    Label4->setStyleSheet(QStringLiteral("color: red"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Raised);
    Bevel1->setGeometry(10, 152, 247, 4);
    SBtnEnter = makeSpeedButton(this, "SBtnEnter", QStyle::SP_DialogOkButton, {58, 164, 66, 60});
    SBtnEnter->setToolTip(QStringLiteral("[Alt]+[Y]"));
    SBtnCancel = makeSpeedButton(this, "SBtnCancel", QStyle::SP_DialogCancelButton, {144, 164, 66, 60});
    SBtnCancel->setToolTip(QStringLiteral("[Alt]+[E]"));

    // The name is only shown, and it is filled from the number.
    EdUserNM->setReadOnly(true);
    setStarPasswordMask(EdUserID);
    // A password longer than 8 characters cannot be typed.
    EdUserID->setMaxLength(8);
    // No input method ever composes a password or a user number.
    makeCodeField(EdUserNo);
    disableInputMethod(EdUserID);
    FieldConventions::installField(EdUserNo);
    FieldConventions::installField(EdUserID);
    // The read-only name field stays in the tab order between number and password.
    setTabOrder(EdUserNo, EdUserNM);
    setTabOrder(EdUserNM, EdUserID);
    // Installed last, so the dialog sees each key before its fields do.
    for (QWidget *w : {static_cast<QWidget *>(EdUserNo), static_cast<QWidget *>(EdUserNM),
                       static_cast<QWidget *>(EdUserID), static_cast<QWidget *>(this)})
        w->installEventFilter(this);
    FieldConventions::installRightClickClose(this);

    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnCancel, &QToolButton::clicked, this, guard([this] { SBtnCancelClick(); }));

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TLoginF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows made by the program, such as exec, reset the state; a show caused by the window
    // system, such as restoring from minimised, keeps the failure count.
    if (!event->spontaneous())
        FormShow();
}

void TLoginF::FormShow()
{
    // Each run starts unsuccessful with a fresh failure count, and the name is cleared; the number
    // and password keep whatever they hold.
    LoginOK = false;
    EdUserNo->setFocus(Qt::OtherFocusReason);
    FailCount = 0;
    EdUserNM->clear();
}

bool TLoginF::eventFilter(QObject *watched, QEvent *event)
{
    // The value FormKeyDown returns decides whether the key reaches the field at all.
    if (event->type() == QEvent::KeyPress)
        return FormKeyDown(static_cast<QKeyEvent *>(event), watched);
    // Losing focus to a popup or to another window, such as a message box, is not leaving the
    // field, so no lookup is done then.
    if (event->type() == QEvent::FocusOut && watched == EdUserNo
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
        guarded([this] { EdUserNoExit(); });
    return QDialog::eventFilter(watched, event);
}

bool TLoginF::FormKeyDown(QKeyEvent *key, QObject *watched)
{
    if (runOkCancelKeys(key, [this] { SBtnEnterClick(); }, [this] { SBtnCancelClick(); }))
        return true;
    if (plainEnter(key)) {
        // Enter in the password field confirms, in any other field moves on, and on the dialog
        // itself is only eaten.
        if (watched == EdUserID)
            guarded([this] { SBtnEnterClick(); });
        else if (watched != this)
            FieldConventions::focusNextField(static_cast<QWidget *>(watched));
        return true;
    }
    // Only the two buttons end the dialog.
    return key->key() == Qt::Key_Escape;
}

void TLoginF::EdUserNoExit()
{
    // A new UserService over the data module gives the name for whatever the number field holds.
    EdUserNM->setText(UserService(*DaM1).userName(EdUserNo->text()));
}

void TLoginF::SBtnEnterClick()
{
    LoginOK = false;
    // locate moves the dataset's current row, so the columns read below belong to the user found.
    Dataset &users = DaM1->QyUser;
    const QString number = EdUserNo->text();
    // A blank number is never a user, also not the blank row an interrupted insert may have left.
    if (number.trimmed().isEmpty() || !users.locate(QStringLiteral("user_number"), number)) {
        failed(Txt::WrongUserNumber);
        return;
    }
    // Both the hash column and user_pass are given to UserPassword::matches, which alone decides
    // the result.
    LoginOK = UserPassword::matches(EdUserID->text(), users.fieldByName(Schema::PasswordHashColumn).asString(),
                                    users.fieldByName(QStringLiteral("user_pass")).asString());
    if (!LoginOK) {
        failed(Txt::WrongPassword);
        return;
    }
    // Hidden before accept, and the failure count is reset for a later run.
    hide();
    FailCount = 0;
    // The trimmed busno of the user becomes the current payer number.
    DaM1->edit.CurrentBusno = users.fieldByName(QStringLiteral("busno")).asString().trimmed();
    accept();
}

void TLoginF::failed(int message)
{
    MessageBox::warning(uiText(message));
    EdUserNo->clear();
    EdUserNM->clear();
    EdUserID->clear();
    EdUserNo->setFocus(Qt::OtherFocusReason);
    // The fields are cleared and focus goes back to the number before the count is checked.
    if (++FailCount >= MaxAttempts)
        reject();
}

void TLoginF::SBtnCancelClick()
{
    LoginOK = false;
    reject();
}

TLoginF *CreateLoginForm()
{
    // With no parent, the dialog is top-level and stays in LoginF for the program's life; the
    // lambda writes its texts.
    return FormLifetime::prepareKept(LoginF, nullptr, [](TLoginF &f) {
        f.setWindowTitle(uiText(Txt::UserLogin));
        f.Label1->setText(uiText(Txt::UserNumber));
        f.Label2->setText(uiText(Txt::UserName));
        f.Label3->setText(uiText(Txt::Password));
        setButtonCaption(f.SBtnEnter, uiText(Txt::ButtonOk));
        setButtonCaption(f.SBtnCancel, uiText(Txt::ButtonExit));
    });
}

bool RunLogin()
{
    TLoginF *f = CreateLoginForm();
    // exec blocks until the dialog closes; LoginOK is false after cancel or the third failure.
    f->exec();
    return f->LoginOK;
}
