#pragma once
#include <QDialog>
#include <QPointer>

class QGroupBox;
class QRadioButton;
class QToolButton;

// The output choice: screen preview, direct print, Word or Excel. Created once and kept; the caller
// reads PrintChoice (and PrintDlgResult) after it closes.
class TPrintF : public QDialog {
    Q_OBJECT
public:
    explicit TPrintF(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QRadioButton *RBtScreen, *RBtToPrint, *RBtWord, *RBtExcel;
    QToolButton *SBtnEnter, *SBtnPrintCancel;

    void SBtnEnterClick();
    void SBtnPrintCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void moveChoice(QRadioButton *from, int step);
};

extern QPointer<TPrintF> PrintF;

// Creates the dialog with its texts on the first call, then shows it modally (again).
void ShowPrintOptions();
