#pragma once
#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The login: admits a user whose number and password match a row of user1, and remembers that user's
// payer number in DaM1->edit.CurrentBusno. Three failed attempts close it without success.
class TLoginF : public QDialog {
    Q_OBJECT
public:
    explicit TLoginF(QWidget *parent = nullptr);

    // The outcome of the last run: true only after a successful confirm.
    bool LoginOK = false;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *EdUserNo, *EdUserNM, *EdUserID;
    QToolButton *SBtnEnter, *SBtnCancel;
    QFrame *Bevel1;

    void SBtnEnterClick();
    void SBtnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool FormKeyDown(QKeyEvent *key, QObject *watched);
    void EdUserNoExit();
    void failed(int message);

    int FailCount = 0;
};

// The kept login dialog (lives until the program ends).
extern QPointer<TLoginF> LoginF;

// Creates the login dialog and writes its texts; does nothing when it exists. The caller shows it.
TLoginF *CreateLoginForm();
// Creates the login when needed and shows it modally; true after a successful login.
bool RunLogin();
