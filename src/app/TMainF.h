#pragma once
#include <functional>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class TMainArea;

// The main window: a maximised MDI frame whose menu leads to every function of the program. Start-up
// creates it and calls FormCreate, which runs the login before the window is ever shown.
class TMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainF(QWidget *parent = nullptr);
    ~TMainF() override;

    // Set by the login when it succeeds; start-up runs the message loop only then.
    bool LoginOK = false;

    // Hints, menu texts, a fresh editing state, then the login.
    void FormCreate();

    // The one line of the status bar of the main window (nothing happens while there is none).
    static void setStatusText(const QString &text);
    static QString statusText();

    // The frame of the MDI children.
    QMdiArea *mdiArea() const;
    // The background picture as loaded when the window was first shown; null when there is none.
    QPixmap Image1() const;
    // Where the picture sits in the MDI area's viewport (centred).
    QRect Image1Rect() const;

    QMenuBar *MainMenu1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenu *Basic = nullptr, *Report = nullptr, *SysSet = nullptr, *N4 = nullptr;
    QAction *Empl = nullptr, *SubjId = nullptr, *InPay = nullptr;
    QAction *InPayRep1 = nullptr, *InPayRep1Tag = nullptr, *InPayRep2 = nullptr, *InPayRep2TAG = nullptr,
            *InPayRep3 = nullptr, *InPayRep3TAG = nullptr, *InPayRep4 = nullptr, *InPayRep4TAG = nullptr,
            *InPayRep5 = nullptr, *InPayRep5TAG = nullptr, *InPayRep6 = nullptr;
    QAction *SysDataSet = nullptr, *UserSet = nullptr, *Basicset = nullptr, *PrintSet = nullptr,
            *FileDel = nullptr, *Backup1 = nullptr, *ReBackup = nullptr, *AccessOdbc = nullptr, *N1 = nullptr,
            *Exit1 = nullptr;
    QAction *Nhelp = nullptr, *Nabout = nullptr;

    // Menu handlers. Each runs behind guard(): errors are shown, silent aborts end quietly.
    void EmplClick();
    void SubjIdClick();
    void InPayClick();
    void InPayRep1Click();
    void InPayRep1TagClick();
    void InPayRep2Click();
    void InPayRep2TAGClick();
    void InPayRep3Click();
    void InPayRep3TAGClick();
    void InPayRep4Click();
    void InPayRep4TAGClick();
    void InPayRep5Click();
    void InPayRep5TAGClick();
    void InPayRep6Click();
    void SysDataSetClick();
    void UserSetClick();
    void BasicsetClick();
    void PrintSetClick();
    void FileDelClick();
    void Backup1Click();
    void ReBackupClick();
    void AccessOdbcClick();
    void N1Click();
    void Exit1Click();
    void NhelpClick();
    void NaboutClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void FormShow();
    // Closes every child window, then asks before the program ends; a refusal is a silent abort.
    void FormClose();
    void FormMouseDown();
    void Image1MouseDown();

    TMainArea *m_area = nullptr;
    QLabel *m_statusLine = nullptr;
    bool m_shown = false;
};

// The one main window of the program.
extern QPointer<TMainF> MainF;

// Creates the login dialog, shows it modally and sets form.LoginOK when the user logged in.
// The login that the main window's creation runs (RunLogin, installed at start-up); tests put their own
// in its place. Empty falls back to RunLogin.
void setLoginRoutine(std::function<bool()> runner);

