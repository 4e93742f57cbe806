#pragma once
#include "journal/JournalService.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QVariant>

class DateEdit;
class Dataset;
class FieldBinding;
class QComboBox;
class QLabel;
class QLineEdit;
class MemoEdit;
class QToolButton;

// The modal entry dialog of one journal row: the journal window puts DaM1->QyInPay into insert or edit
// state and opens it through ShowInpayEditDialog. OK gives a new row its voucher number and saves it;
// cancel discards the insert or the changes. It closes only through these two.
class TInpayAF : public QDialog {
    Q_OBJECT
public:
    explicit TInpayAF(QWidget *parent = nullptr);
    ~TInpayAF() override;

    DateEdit *Msk_sdate;
    QLineEdit *DBE_mno;
    QLineEdit *Edit1;
    QLineEdit *DBE_subjid;
    QToolButton *SB1;
    QLabel *DBText1;
    MemoEdit *DBMemo1;
    QLineEdit *DBE_imoney;
    QLineEdit *DBE_omoney;
    QComboBox *DBC_busno;
    MemoEdit *DBMemo2;
    QLineEdit *DBE_TAG;
    QToolButton *SBTAG;
    QComboBox *CBTAG1; // the tag names by creation order, for the tag picker; never shown
    QToolButton *SBtnEnter;
    QToolButton *SBtnClose;
    QLabel *LaDate, *LaMno, *LaSubj, *LaRemark, *LaIncome, *LaExpense, *LaPayer, *LaNote, *LaTag;

    void FillBusnoCombo();
    void FillTagCombo();
    void EnableDateEdits();
    // The voucher number the row will get, into Edit1; empty while the date shown is no date.
    void ShowProposedMno();
    // Gives the row its voucher number from the date shown; throws AppError when none can be given.
    void AssignNewMno();
    // Saves the row through the journal service. A refusal or failure is reported and leaves the row in
    // the dialog with what the user typed; returns whether the row was saved.
    bool SaveEntry();

    void SBtnEnterClick();
    void SBtnCloseClick();
    void SB1Click();
    void SBTAGClick();

    // The date the date field shows; invalid while it shows no complete date.
    QDate shownDate() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Drops the entry without asking and closes.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void FormShow();
    Dataset &journal() const;
    bool subjectEmpty() const;
    // Entering a field that needs a subject first: false (and the focus goes to the subject) without one.
    bool requireSubjectFocus();
    void subjectEntered();
    void lockDateForNewRow();
    void writeDate(const QDate &date);
    void checkRowBeforeSave();
    // Puts the focus on the field a refused save points at.
    void focusRefusedField(JournalService::EntryField field);
    void commitTypedText();
    void openSubjectPicker();
    void openTagPicker();
    void endEntry();
    // Discards the insert or the changes; the question has been answered (or is not to be asked).
    void cancelEntry();
    void finish(int result);

    QList<FieldBinding *> m_bindings;
    bool m_closing = false;
};

// The form variable of the entry dialog: set while it is open.
extern QPointer<TInpayAF> InpayAF;

// Creates the entry dialog, writes its texts and shows it modally; it is freed when it closes.
void ShowInpayEditDialog();
