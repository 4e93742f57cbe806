#pragma once
#include <QPointer>
#include <QWidget>

class MasterEditor;
class QToolButton;
class QKeyEvent;
class TUserDBGrid;
class UserGridModel;

// The user window: users are added, changed and deleted directly in a grid on QyUser.
class TUserF : public QWidget {
    Q_OBJECT
public:
    explicit TUserF(QWidget *parent = nullptr);
    ~TUserF() override;

    TUserDBGrid *DBGUser;
    UserGridModel *DSUser;
    QToolButton *SBtnInsert, *SBtnDelete, *SBtnEdit, *SBtnPost, *SBtnCancel, *SBtnClose;

    // True while a row of the grid is being inserted or edited.
    bool editing() const;

    void SBtnInsertClick();
    void SBtnDeleteClick();
    void SBtnEditClick();
    void SBtnPostClick();
    void SBtnCancelClick();
    void SBtnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool DBGUserKeyDown(QKeyEvent *key);
    bool DBGUserKeyPress(QKeyEvent *key, QObject *watched);
    void DBGUserColEnter(int column);
    // Throws SilentAbort to refuse leaving the column.
    void DBGUserColExit(int column);
    void DBGUserDblClick();
    void UpdateButtons();
    int column(const char *field) const;
    int selectedColumn() const;

    MasterEditor *m_editor;
    bool m_shown = false;
};

// The window while it is open (it frees itself when closed).
extern QPointer<TUserF> UserF;

// Creates the user window in the main window's area, or brings it to the front.
TUserF *ShowUserForm();
