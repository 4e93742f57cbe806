/*
 * Holds the update question and the start-up and menu routines that use it. Yes runs startUpdater
 * and keeps its result in UpdaterStarted, and No rejects. Either way, done writes the inverted
 * check box into the ChkNewVer setting before the dialog closes. AskForUpdate runs the dialog
 * modally over the active window and returns UpdaterStarted. The other routines decide from the
 * version check's globals NewVersionAvailable, DownloadLink and UpdateCheckFailed.
 */
#include "TLiveConfirmF.h"

#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "core/VersionCheck.h"
#include "platform/Http.h"
#include "platform/IniFile.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

QPointer<TLiveConfirmF> LiveConfirmF;

// CustomizeWindowHint with only a title hint leaves no close or system-menu button, so the buttons
// or Escape, which QDialog turns into reject, are the ways out.
TLiveConfirmF::TLiveConfirmF(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("LiveConfirmF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setFixedSize(250, 154);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(19);
    setFont(f);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 16, 228, 28);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(36, 58, 75, 30);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(139, 58, 75, 30);
    for (QPushButton *b : {Button1, Button2}) {
        b->setCursor(Qt::PointingHandCursor);
        // With no auto-default button, Enter does not press Yes or No by itself.
        b->setAutoDefault(false);
    }
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Raised);
    Bevel1->setGeometry(8, 100, 234, 4);
    CB1 = new QCheckBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setGeometry(12, 116, 230, 24);
    QFont small = font();
    small.setPixelSize(13);
    CB1->setFont(small);

    connect(Button1, &QPushButton::clicked, this, guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guard([this] { Button2Click(); }));
    FormCreate();

    // Centred over the parent's top-level window when there is a parent, otherwise on the primary
    // screen.
    if (QWidget *over = parent ? parent->window() : nullptr)
        move(over->geometry().center() - rect().center());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TLiveConfirmF::FormCreate()
{
    setWindowTitle(uiText(Txt::Update));
    Label1->setText(uiText(Txt::AskUpdateToNewVersion));
    Button1->setText(uiText(Txt::Yes));
    Button2->setText(uiText(Txt::No));
    CB1->setText(uiText(Txt::SkipVersionCheckNextTime));
    // The box means "skip the check", so it is ticked when the check is currently off.
    CB1->setChecked(!Settings.ChkNewVer);
}

void TLiveConfirmF::Button1Click()
{
    UpdaterStarted = startUpdater();
    accept();
}

void TLiveConfirmF::Button2Click() { reject(); }

// Reached by accept, reject and Escape alike. For example, a ticked box gives check false:
// ChkNewVer=false is written to SYSTEM when a settings file exists, and then the in-memory setting
// is set too.
void TLiveConfirmF::done(int result)
{
    const bool check = !CB1->isChecked();
    guarded([check] {
        if (hasProgramIni())
            programIni().writeBool(QStringLiteral("SYSTEM"), QStringLiteral("ChkNewVer"), check);
        Settings.ChkNewVer = check;
    });
    QDialog::done(result);
}

bool AskForUpdate()
{
    bool started = false;
    // The parent is the active window, which may be null; the last lambda copies UpdaterStarted
    // out of the form so it can be returned after the form is freed.
    FormLifetime::execFreed(
        LiveConfirmF, QApplication::activeWindow(), [](TLiveConfirmF &) {}, {},
        [&started](TLiveConfirmF &form) { started = form.UpdaterStarted; });
    return started;
}

void CheckNewVersionAndReport()
{
    // A true result from CheckNewVersion is reported as the update server being unreachable.
    if (CheckNewVersion())
        MessageBox::error(uiText(Txt::UpdateServerUnreachable), {}, QMessageBox::Yes);
}

bool AskForUpdateWhenFound()
{
    // The && order means the dialog is created only when both a newer version and its link are
    // known.
    return NewVersionAvailable && !DownloadLink.isEmpty() && AskForUpdate();
}

bool RunUpdateMenuItem()
{
    // Without a connection, only the error box is shown and false is returned.
    if (!Http::isOnline()) {
        MessageBox::plain(uiText(Txt::CannotConnectCheckNetwork), uiText(Txt::Error));
        return false;
    }
    const QString notice = fetchVersionNotice();
    // An empty notice shows no box.
    if (!notice.isEmpty())
        MessageBox::plain(notice);
    if (NewVersionAvailable && !DownloadLink.isEmpty())
        return AskForUpdate();
    // When the check failed, the user is not told that this is the latest version.
    if (!UpdateCheckFailed)
        MessageBox::show({MessageBox::Kind::Plain, {}, uiText(Txt::AlreadyLatestVersion), QMessageBox::Yes,
                          QMessageBox::Yes});
    return false;
}
