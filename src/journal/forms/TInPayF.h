#pragma once
#include "platform/ui/GridColumns.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class TDBGrid;

// The journal window: the journal rows with their running balances, the journal's current balance,
// and the buttons to add, edit and delete entries, open the tag master and recount the balances. It
// keeps its column layout in two files of the rep folder.
class TInPayF : public QWidget {
    Q_OBJECT
public:
    explicit TInPayF(QWidget *parent = nullptr);
    ~TInPayF() override;

    // Buttons and grid mode from the journal's state and Editing.
    void UpdateButtons();
    // The balance after the journal's last row into EdTot.
    void ShowBalance();
    // Scrolls the grid so that the current row is the last one in view, the rows before it above it
    // (the entry dialog's OK leaves the journal so).
    void ShowRowsBeforeCurrent();
    // The entry dialog is open on a row of this journal (cleared by the dialog's OK and cancel).
    bool Editing() const { return m_editing; }
    // The entry dialog is open (or closed) on a row of this journal; closing it ends a new row too.
    void setEditing(bool on)
    {
        m_editing = on;
        m_inserting = on && m_inserting;
    }

    // The grid-width file, relative to the program folder, and the column-layout file.
    QString widthIniPath() const;
    QString columnLayoutPath() const;

    // Button actions (also reached through the grid's keys).
    void SBtnInsertClick();
    void SBtnEditClick();
    void SBtnDeleteClick();
    void SBtnSTagClick();
    void SBtnRecountClick();
    void SBtnCloseClick();

    TDBGrid *DBGInPay = nullptr;
    GridColumnModel *DSInPay = nullptr;
    QToolButton *SBtnInsert = nullptr, *SBtnDelete = nullptr, *SBtnEdit = nullptr, *SBtnSTag = nullptr,
                *SBtnRecount = nullptr, *SBtnClose = nullptr, *SBtnPost = nullptr, *SBtnCancel = nullptr;
    QListWidget *ChkLB1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *EdTot = nullptr;

    // The first-run columns of the grid.
    static QList<GridColumn> designColumns();
    // Grid columns that the check list shows and hides, in its order.
    static const QList<int> &optionalColumns();
    // Opens the entry dialog on the journal's current row: ShowInpayEditDialog, installed at start-up
    // (tests put a recorder here). Unset, nothing opens.
    static std::function<void()> &entryDialog();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FillColumnList();
    void ChkLB1ClickCheck(QListWidgetItem *item);
    void DSInPayStateChange();
    void DBGInPayDblClick();
    bool DBGInPayKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DBGInPayColEnter(int column);
    QToolButton *makeButton(const char *name, const char *hint);

    bool m_editing = false;
    // The row the entry dialog is open on is a new one (this window's own; the shared InsertingFlag is
    // cleared by other windows).
    bool m_inserting = false;
    bool m_shown = false;
    bool m_closed = false;
    QString WidthIniName;
};

extern QPointer<TInPayF> InPayF;
// The grid-width file of the journal window, relative to the program folder; set by ShowInPayForm.
extern QString GridIniName;

// Creates the journal window once (an MDI child, maximised) and afterwards brings it to the front.
void ShowInPayForm();
