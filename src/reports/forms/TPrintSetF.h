#pragma once
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

// The report settings: the report printer, how detail rows are told apart (lines, shading) and the
// input method of Chinese text fields. Every change is in force at once, in the settings and in the
// settings file; closing writes nothing.
class TPrintSetF : public QWidget {
    Q_OBJECT
public:
    explicit TPrintSetF(QWidget *parent = nullptr);

    QGroupBox *GroupBoxPrinter, *GroupBoxAll, *GroupBoxLine, *GroupBox5;
    QLabel *LaAll;
    QComboBox *CBPRINT4, *UseIme;
    QCheckBox *CHB_Data_U, *CHB_Data_P;
    QToolButton *SBtnCLOSE;

    void FormShow();
    void CHB_Data_UClick();
    void CHB_Data_PClick();
    void CBPRINT4Change();
    void UseImeChange();
    void SBtnCLOSEClick();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern QPointer<TPrintSetF> PrintSetF;

// Opens the report settings, or brings the open window to the front as it stands.
TPrintSetF *ShowPrintSetForm();
