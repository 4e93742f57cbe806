#pragma once
#include <QPointer>
#include <QWidget>

class DirectoryList;
class QComboBox;
class QKeyEvent;
class QLabel;
class QToolButton;

// The data folder: points the program's data source at the db1.mdb of a chosen folder (a shared
// folder of another machine, say). Takes effect at the next start.
class TAccessOdbc : public QWidget {
    Q_OBJECT
public:
    explicit TAccessOdbc(QWidget *parent = nullptr);

    QLabel *Label1, *Label3, *Label2;
    QComboBox *DriveComboBox1;
    DirectoryList *DirectoryListBox1;
    QToolButton *SBtnENter, *SBtnNO;

    void SBtnENterClick();
    void SBtnNOClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool FormKeyDown(QKeyEvent *key);
};

extern QPointer<TAccessOdbc> AccessOdbc;

// Creates the window (modeless, freed when closed) or shows the open one again.
TAccessOdbc *ShowAccessOdbcForm();
