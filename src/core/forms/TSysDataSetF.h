#pragma once
#include <QPointer>
#include <QWidget>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

// Company data printed on reports: each field is stored the moment it is left, and all of them again
// when the window closes.
class TSysDataSetF : public QWidget {
    Q_OBJECT
public:
    explicit TSysDataSetF(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QLabel *LaCorp, *LaAdrs, *LaTel, *LaFax;
    QLineEdit *EdCorp, *EdAdrs, *EdTel, *EdFax;
    QToolButton *SBtnCLOSE;

    void SBtnCLOSEClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void fieldExit(QLineEdit *edit);
    bool FormKeyDown(QKeyEvent *key);

    bool m_shown = false;
    bool m_storing = false; // a store is under way, its failure's box perhaps up
};

extern QPointer<TSysDataSetF> SysDataSetF;

// Creates the window in the main window's area, or brings the open one to the front.
TSysDataSetF *ShowSysDataSetForm();
