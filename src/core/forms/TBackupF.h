#pragma once
#include <QPointer>
#include <QWidget>

class DirectoryList;
class QComboBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QToolButton;

// Backup: a checked snapshot of the database into the chosen folder, named by today's date and a
// running number. Browsing the folders moves the backup folder at once; the settings file learns it
// with the next good backup.
class TBackupF : public QWidget {
    Q_OBJECT
public:
    explicit TBackupF(QWidget *parent = nullptr);

    QLabel *Label2;
    QComboBox *DriveComboBox1;
    DirectoryList *DirectoryList1;
    QProgressBar *PBar1;
    QToolButton *SBtnEnter, *SBtnCLOSE;

    void SBtnEnterClick();
    void SBtnCLOSEClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void DirectoryChange(const QString &path);
    bool FormKeyDown(QKeyEvent *key);
    void doneBox(const QString &text, bool failed = false);

    bool m_shown = false;
};

// Restore: lists the *.mdb files of the backup folder and puts the chosen one in the database's place.
class TReBackupF : public QWidget {
    Q_OBJECT
public:
    explicit TReBackupF(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QListWidget *ListBox1;
    QToolButton *SBtnEnter, *SBtnExit;

    void SBtnEnterClick();
    void SBtnExitClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool FormKeyDown(QKeyEvent *key);

    bool m_shown = false;
};

extern QPointer<TBackupF> BackupF;
extern QPointer<TReBackupF> ReBackupF;

// Create the window in the main window's area, or bring the open one to the front.
TBackupF *ShowBackupForm();
TReBackupF *ShowReBackupForm();
