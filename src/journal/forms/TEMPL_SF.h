#pragma once
#include <QDialog>
#include <QPointer>

class DatasetModel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDBGrid;

// The payer picker: all payers by code, narrowed by the start of the code or a part of the name. The
// chosen payer is the current row of the data module's QyEmpl_S when the dialog closes with a choice.
class TEMPL_SF : public QDialog {
    Q_OBJECT
public:
    explicit TEMPL_SF(QWidget *parent = nullptr);

    // True when the dialog was closed by a choice of a listed payer.
    bool chosen() const { return m_chosen; }

    TDBGrid *DBGrid1;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton1;
    QLineEdit *EditFACNO1;
    QRadioButton *RadioButton2;
    QLineEdit *EdFACNM;
    QToolButton *SBtnSelect;
    QPushButton *SBtnEnter;
    QPushButton *SBtnNO;

    void SBtnSelectClick();
    void SBtnEnterClick();
    void SBtnNOClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    DatasetModel *m_model;
    bool m_chosen = false;
};

extern QPointer<TEMPL_SF> EMPL_SF;

// Shows the payer picker modally (creating it and writing its texts the first time). Closed without a
// choice, it ends the calling action silently; otherwise the caller reads QyEmpl_S's busno.
void ShowEmplPicker();
