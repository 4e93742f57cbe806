#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// The update question: Yes starts the outside updater (and the program is to end), No goes on. Its
// check box switches the version check at start-up off for the following starts.
class TLiveConfirmF : public QDialog {
    Q_OBJECT
public:
    explicit TLiveConfirmF(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1, *Button2;
    QCheckBox *CB1;
    QFrame *Bevel1;

    // True once Yes has started the updater.
    bool UpdaterStarted = false;

    void Button1Click();
    void Button2Click();

    // Every way of closing ends here: the check box becomes the setting.
    void done(int result) override;

private:
    void FormCreate();
};

extern QPointer<TLiveConfirmF> LiveConfirmF;

// Creates the question, shows it modally and frees it. True when its Yes started the updater: the
// program is then to end.
bool AskForUpdate();

// The version check at start-up: runs the check and tells the user when the server cannot be reached.
void CheckNewVersionAndReport();
// Start-up's question: asked only when the check found a newer version with a download link.
bool AskForUpdateWhenFound();

// The menu's "check for updates": the server's notice, then the findings of the check at start-up.
// True when the updater was started (the program is then to end).
bool RunUpdateMenuItem();
