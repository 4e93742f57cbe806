#pragma once
#include "journal/PayerService.h"

#include <QPointer>
#include <QWidget>

class DateEdit;
class DatasetModel;
class FieldBinding;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class MemoEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDBGrid;

// The payers window: one payer at a time on the record page, the current result in the quick table
// (sorted by a click on a column title), and the query page that narrows the result by several
// conditions at once. It works on the data module's QyEmpl through PayerService.
class TEMPLF : public QWidget {
    Q_OBJECT
public:
    explicit TEMPLF(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;

    // record page
    QLabel *LaBusno, *Labusnm, *LaBirthday, *LaID, *LaLin_k, *LaInDate, *LaOutDate, *LaAdrs1, *LaAdrs2, *LaMeMo,
        *LaSex, *LaBlood, *LaTEL1, *LaMobil;
    QLineEdit *DBE_BUSNO, *DBE_Busnm, *DBE_Id, *DBELin_k, *DBE_Adrs1, *DBE_Adrs2, *DBe_TEL1, *DBE_MOBIL;
    DateEdit *MEditBirthday, *MEditInDate, *MEditOutDate;
    MemoEdit *DBMemo1;
    QComboBox *DBC_sex, *DBCBlood;
    QToolButton *SBtnFirst, *SBtnPrior, *SBtnNext, *SBtnLast, *SBtnInsert, *SBtnDelete, *SBtnEdit, *SBtnCancel,
        *SBtnpost, *SBtnPrint2;
    QToolButton *SBtnCLOSE;

    // quick table
    TDBGrid *DBGrid1;
    QToolButton *SBtnFieldChoose, *SBtnPrint;

    // query page
    QRadioButton *RB1, *RB2;
    QGroupBox *GroupBox1;
    QLabel *LaMBusnoF, *LaMBusnoTo, *LaMBusnm, *LaMSex, *LaMBlood, *LaMTel, *LaMId, *LaMPort, *LaMAdrs;
    QLineEdit *edtBusno2, *edtBusno3, *EdtBusnM, *EdTEL, *EdID, *EdLin_k, *EdAdrs;
    QComboBox *CBSex, *CBBlood;
    QToolButton *SpeedButton2, *SpeedButton3, *BBtnClear, *SBtnSelect;

    // A new payer whose code is saved and whose details are being entered.
    bool newPayerMark() const { return m_newMark; }

    void UpdateButtons();
    void ReloadAll();
    void ClearConditions();
    void LoadDateEdits();

    void SBtnFirstClick();
    void SBtnPriorClick();
    void SBtnNextClick();
    void SBtnLastClick();
    void SBtnInsertClick();
    void SBtnEditClick();
    void SBtnpostClick();
    void SBtnCancelClick();
    void SBtnDeleteClick();
    void SBtnPrintClick();
    void SBtnPrint2Click();
    void SBtnFieldChooseClick();
    void SBtnCLOSEClick();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();

    void RB1Click();
    void SBtnSelectClick();
    void BBtnClearClick() { ClearConditions(); }
    // The payer picker for a code edit of the query page.
    void pickCode(QLineEdit *edit);
    // The address dialog for an address edit of the record page.
    void pickAddress(QLineEdit *edit);

    // The record page's details outside the bound fields: the blood box and the three date edits.
    PayerService::Details details() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRecordPage();
    void buildQuickTable();
    void buildQueryPage();
    void wire();

    Dataset &qy() const;
    PayerService service() const;
    void PostOrCancel();
    void move(void (Dataset::*step)());
    bool commitBindings();
    void refreshRecordPage();
    void showStateText();
    void showPage(QWidget *page);
    void pageChosen(int index);
    void codeExit();
    void dateExit(DateEdit *edit);
    bool recordKey(QObject *watched, QKeyEvent *key);
    // A change in progress is saved when the window (or its MDI sub-window) is minimised.
    void windowStateChanged(QWidget *window);

    DatasetModel *DSEMPL;
    QList<FieldBinding *> m_bindings;
    FieldBinding *m_codeBinding = nullptr;
    bool m_newMark = false;
    bool m_programPage = false;
    int m_lastPage = 0;
};

extern QPointer<TEMPLF> EMPLF;

// Opens the payers window, or brings the open one to the front.
void ShowEmplForm();
