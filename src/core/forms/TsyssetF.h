#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// Basic settings: decimals of money (stored when the dialog closes), the year style of dates, the
// version check at start and the input method (each stored the moment it changes).
class TsyssetF : public QDialog {
    Q_OBJECT
public:
    explicit TsyssetF(QWidget *parent = nullptr);

    QGroupBox *GroupBox2, *GroupBox4, *GroupBox6, *GroupBox5;
    QLabel *LaDecimals;
    QLineEdit *EdDecimals;
    QToolButton *UpDownUp, *UpDownDown;
    QRadioButton *RB_0, *RB_1;
    QCheckBox *CB2;
    QComboBox *UseIme;
    QToolButton *SBtnCLOSE;

    void SBtnCLOSEClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void FormShow();
    // Stores the decimals; false keeps the dialog open (no whole number typed).
    bool FormClose();
    void EdDecimalsChange();
    void RB_0Click();
    void CB2Click();
    void UseImeChange();
    void storeChoice(const std::function<void()> &store);
    void spin(int step);
    bool FormKeyDown(QKeyEvent *key);

    bool m_showing = false;
};

extern QPointer<TsyssetF> syssetF;

// Creates the dialog with its texts; the menu item shows it modally and it frees itself when closed.
// Refused (AppError, naming the window where it can) while another window holds a change not yet
// saved.
TsyssetF *PrepareSysSetForm();
