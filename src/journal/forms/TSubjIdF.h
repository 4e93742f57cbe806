#pragma once
#include <QPointer>
#include <QWidget>

class Dataset;
class DatasetModel;
class MasterEditor;
class QKeyEvent;
class QToolButton;
class TSubjIdDBGrid;

// The subjects window: the subjects table kept row after row in the grid. A new subject is stored
// first as a placeholder row with an empty code and then typed in: code, Enter, name, Enter, and the
// next placeholder waits at the code column; Esc ends the series.
class TSubjIdF : public QWidget {
    Q_OBJECT
public:
    explicit TSubjIdF(QWidget *parent = nullptr);

    TSubjIdDBGrid *DBGSubjid;
    QToolButton *SBtnInsert;
    QToolButton *SBtnDelete;
    QToolButton *SBtnEdit;
    QToolButton *SBtnPost;
    QToolButton *SBtnCancel;
    QToolButton *SBtnClose;

    // An in-grid insert or edit is in progress.
    bool isEditing() const;
    // The editor open in the current cell, if any.
    QWidget *cellEditor() const;

    void UpdateButtons();
    void SBtnInsertClick();
    void SBtnEditClick();
    void SBtnPostClick();
    void SBtnCancelClick();
    void SBtnDeleteClick();

    // Keys of the grid and of its cell editor; true when the key was used up.
    bool DBGSubjIdKeyDown(QKeyEvent *key);
    bool DBGSubjIdKeyPress(QKeyEvent *key);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dataset &ds() const;
    int currentColumn() const;

    // Moves the selection to another column as the user does: the column left is checked first (a
    // refusal throws SilentAbort and the move stops), then the new one is entered.
    void moveToColumn(int column);
    void selectColumn(int column);
    // Enter's move: the next column, from the last one back to the code column.
    void nextColumn();
    void DBGSubjIdColEnter();
    void DBGSubjIdColExit(int column);

    void openEditor();
    void closeEditor();
    void commitEditor();

    DatasetModel *DSSubjid;
    MasterEditor *m_editor;
};

extern QPointer<TSubjIdF> SubjIdF;

// Opens the subjects window, or brings the open one to the front.
void ShowSubjIdForm();
