#pragma once
#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class Dataset;
class DatasetModel;
class MasterEditor;
class QKeyEvent;
class QProgressBar;
class QToolButton;
class TagService;
class TDBGrid;

// The tag master: the tags kept row after row in a one-column grid. A rename or a delete is carried
// into the journal's tag lists while the progress bar runs; the window takes no input meanwhile. A
// new tag is stored first as a placeholder with an empty name and then typed in; Enter stores it and
// waits with the next one, Esc ends the series.
class TprodtagF : public QDialog {
    Q_OBJECT
public:
    explicit TprodtagF(QWidget *parent = nullptr);
    ~TprodtagF() override;

    TDBGrid *DBGprodtag;
    QToolButton *SBtnInsert;
    QToolButton *SBtnDelete;
    QToolButton *SBtnEdit;
    QToolButton *SBtnCancel;
    QToolButton *SBtnpost;
    QToolButton *SBtnCLOSE;
    QProgressBar *ProgressBar1;

    bool isEditing() const;
    // A rename or delete is running.
    bool isBusy() const { return m_busy; }
    QWidget *cellEditor() const;

    void UpdateButtons();
    void SBtnInsertClick();
    void SBtnEditClick();
    void SBtnpostClick();
    void SBtnCancelClick();
    void SBtnDeleteClick();

    // Keys of the grid and of its cell editor; true when the key was used up.
    bool DBGprodtagKeyDown(QKeyEvent *key);
    bool DBGprodtagKeyPress(QKeyEvent *key);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Dataset &ds() const;
    QString typedName() const;
    void showProgress(qint64 done, qint64 total);
    // Runs a journal walk with the window closed to input.
    template <typename F>
    void busy(F &&work);

    void openEditor();
    void closeEditor();
    void commitEditor();
    void leaveRow(const QMouseEvent &click);

    DatasetModel *DSprodtag;
    std::unique_ptr<TagService> m_service;
    MasterEditor *m_editor;
    bool m_busy = false;
    std::optional<QString> m_typedAtSave; // the name a save was given, until the editor is opened again
    bool m_leavingRow = false; // the click that leaves a saved row, passed on to the grid
};

extern QPointer<TprodtagF> prodtagF;

// Shows the tag master modally; it is freed when closed.
void ShowTagForm();
