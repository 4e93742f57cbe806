/*
 * Holds the backup and restore windows. In the backup window, the drive box moves the directory
 * list, and each folder change rewrites Settings.BackupDir and the caption at once. Enter copies
 * the live database file into the shown folder, steps the progress bar 1, 20, 50, 100 and back to
 * 0, and writes the folder into the settings file only when the copy succeeded. The restore window
 * lists the backup files of Settings.BackupDir on its first show; Enter restores the chosen file
 * over the live one and renews the values every open window shows. Both windows share one key
 * handler and are created or raised through the Show functions at the end.
 */
#include "TBackupF.h"

#include "core/DatabaseBackup.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/SettingsWidgets.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShownValues.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>

// Each pointer tracks the one open window of its kind and turns null once that window is freed, so
// the Show functions know whether to create one.
QPointer<TBackupF> BackupF;
QPointer<TReBackupF> ReBackupF;

namespace {
// Alt+Y, Alt+N and the plain Enter that moves on, as both windows take them.
bool okCancelKeys(QWidget *form, QKeyEvent *key, const std::function<void()> &ok, const std::function<void()> &cancel)
{
    // Alt+Y and Alt+N are tried first; when runOkCancelKeys takes the key, nothing else is done
    // with it.
    if (runOkCancelKeys(key, ok, cancel))
        return true;
    // Enter inside a list widget (the restore window's file list) is left to the list; anywhere
    // else it moves to the next field, and the key is eaten even when no widget has focus.
    if (plainEnter(key) && !qobject_cast<QListWidget *>(form->focusWidget())) {
        if (auto *w = form->focusWidget())
            FieldConventions::focusNextField(w);
        return true;
    }
    return false;
}
} // namespace

TBackupF::TBackupF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BackupF"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(328, 419);
    // A pixel size, not a point size, keeps the text in step with the fixed pixel geometry below
    // on any screen.
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 6, 312, 40);
    Label2->setWordWrap(true);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 50, 312, 24);
    // One entry per root the system reports; choosing one moves the directory list to that root.
    for (const QFileInfo &drive : QDir::drives())
        DriveComboBox1->addItem(drive.absoluteFilePath());
    DirectoryList1 = new DirectoryList(this);
    DirectoryList1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryList1->setGeometry(8, 80, 312, 250);
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setGeometry(8, 336, 312, 16);
    PBar1->setRange(0, 100);
    PBar1->setTextVisible(false);
    SBtnEnter = makeSpeedButton(this, "SBtnEnter", QStyle::SP_DialogApplyButton, QRect(80, 358, 80, 56),
                                QStringLiteral("[Alt]+[Y]"));
    SBtnCLOSE = makeSpeedButton(this, "SBtnCLOSE", QStyle::SP_DialogCancelButton, QRect(168, 358, 80, 56),
                                QStringLiteral("[Alt]+[N]"));

    connect(DriveComboBox1, &QComboBox::activated, this,
            [this] { DirectoryList1->setDirectory(DriveComboBox1->currentText()); });
    // Every change of the list's folder, including the one FormShow makes, runs DirectoryChange,
    // so Settings.BackupDir follows the list while the user browses.
    connect(DirectoryList1, &DirectoryList::directoryChanged, this,
            [this](const QString &path) { guarded([this, path] { DirectoryChange(path); }); });
    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnCLOSE, &QToolButton::clicked, this, guard([this] { SBtnCLOSEClick(); }));
    installKeyPreview(this, [this](QKeyEvent *key) {
        return okCancelKeys(this, key, [this] { SBtnEnterClick(); }, [this] { SBtnCLOSEClick(); });
    });
}

void TBackupF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown limits FormShow to the first show, so raising the window again keeps the folder the
    // user browsed to.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TBackupF::FormShow()
{
    PBar1->setValue(0);
    DirectoryList1->setDirectory(Settings.BackupDir);
    // The caption and setting take the folder the list reports rather than Settings.BackupDir, so
    // they hold the folder the list actually shows.
    DirectoryChange(DirectoryList1->directory());
    DirectoryList1->setFocus(Qt::OtherFocusReason);
}

void TBackupF::DirectoryChange(const QString &path)
{
    // Stored with native separators, so C:/data becomes C:\data on Windows; the settings file is
    // not written here, only after a good backup.
    Settings.BackupDir = QDir::toNativeSeparators(path);
    Label2->setText(Settings.BackupDir);
}

void TBackupF::doneBox(const QString &text, bool failed)
{
    MessageBox::Box box;
    // The box has a single Yes button; failed only picks the warning icon instead of the
    // information icon.
    box.kind = failed ? MessageBox::Kind::Warning : MessageBox::Kind::Information;
    box.text = text;
    box.buttons = QMessageBox::Yes;
    box.defaultButton = QMessageBox::Yes;
    MessageBox::show(box, this);
}

void TBackupF::SBtnEnterClick()
{
    // Without the data module there is no live file to copy, and the error is thrown before the
    // progress bar moves.
    if (!DaM1)
        throw AppError(QStringLiteral("資料模組尚未開啟"));
    // Only the file the program works on, never another folder's.
    const QString database = DatabaseBackup::liveDatabaseFile(*DaM1);
    PBar1->setValue(1);
    // The copy goes to the folder the list shows, not to Settings.BackupDir.
    const QString folder = DirectoryList1->directory();
    DatabaseBackup::ensureFolder(folder);
    PBar1->setValue(20);
    // The name is chosen and the copy checked within the one call; 50 marks the copy under way.
    PBar1->setValue(50);
    QString failure;
    // Only AppError is caught and turned into the failure text; any other exception leaves the
    // method with the bar still at 50.
    try {
        DatabaseBackup::takeBackup(database, folder, currentDate());
    } catch (const AppError &e) {
        failure = e.message();
    }
    if (failure.isEmpty()) {
        PBar1->setValue(100);
        doneBox(uiText(Txt::ProcessingDone));
        // Only now is the folder written to the BackupDir key of the SYSTEM section, so a failed
        // backup never changes the folder the next start reads.
        Settings.BackupDir = QDir::toNativeSeparators(folder);
        programIni().writeString(QStringLiteral("SYSTEM"), QStringLiteral("BackupDir"), Settings.BackupDir);
    } else {
        // The reason for the failure follows the standard text after a carriage return.
        doneBox(uiText(Txt::BackupFailed) + u'\r' + failure, true);
    }
    // Reset in both cases, so the bar starts empty for the next backup.
    PBar1->setValue(0);
}

void TBackupF::SBtnCLOSEClick() { FieldConventions::closeForm(this); }

TReBackupF::TReBackupF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReBackupF"));
    // Centred on the desktop, unlike the backup window, which has no placement set here.
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(281, 368);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(14);
    setFont(f);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 265, 20);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 28, 265, 20);
    // Label2 is drawn in red; its text is set in ShowReBackupForm and is repeated at the end of
    // the done message.
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 52, 265, 248);
    SBtnEnter = makeSpeedButton(this, "SBtnEnter", QStyle::SP_DialogApplyButton, QRect(50, 306, 80, 56),
                                QStringLiteral("[Alt]+[Y]"));
    SBtnExit = makeSpeedButton(this, "SBtnExit", QStyle::SP_DialogCancelButton, QRect(150, 306, 80, 56),
                               QStringLiteral("[Alt]+[N]"));
    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnExit, &QToolButton::clicked, this, guard([this] { SBtnExitClick(); }));
    installKeyPreview(this, [this](QKeyEvent *key) {
        return okCancelKeys(this, key, [this] { SBtnEnterClick(); }, [this] { SBtnExitClick(); });
    });
}

void TReBackupF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TReBackupF::FormShow()
{
    ListBox1->clear();
    // Filled only on the first show, from the backup folder current at that moment; the list holds
    // bare file names.
    ListBox1->addItems(DatabaseBackup::backupFiles(Settings.BackupDir));
    ListBox1->setFocus(Qt::OtherFocusReason);
}

void TReBackupF::SBtnEnterClick()
{
    const QListWidgetItem *chosen = ListBox1->currentItem();
    // An item can be current without being selected, so both are checked; with nothing chosen,
    // Enter does nothing and shows no message.
    if (!chosen || !chosen->isSelected())
        return; // nothing chosen, nothing copied
    // The bare file name from the list is joined to the backup folder to give the full path.
    const QString backup = QDir(Settings.BackupDir).filePath(chosen->text());
    QString kept;
    try {
        if (!DaM1)
            throw AppError(QStringLiteral("資料模組尚未開啟"));
        // restore is given the chosen backup, the live file and the current time, and returns the
        // path of the kept previous database; an empty result means none is named in the message.
        kept = DatabaseBackup::restore(*DaM1, backup, DatabaseBackup::liveDatabaseFile(*DaM1),
                                       QDateTime::currentDateTime());
    } catch (const AppError &e) {
        // Any AppError, including a missing data module, ends in one plain box, and no window is
        // renewed.
        MessageBox::plain(uiText(Txt::WarningTitle) + QStringLiteral(": ") + uiText(Txt::RestoreFailed) + u'\r'
                          + e.message());
        return;
    }
    // The open windows show the restored database from now on, the journal's balance box too.
    ShownValues::renewAll();
    // The done message carries Label2's red notice and, when one was kept, where the old database
    // went.
    QString done = uiText(Txt::ProcessingDone) + QStringLiteral("\n\r") + Label2->text();
    if (!kept.isEmpty())
        done += QStringLiteral("\n回復前的資料庫保留為 %1").arg(QDir::toNativeSeparators(kept));
    MessageBox::plain(done);
}

void TReBackupF::SBtnExitClick() { FieldConventions::closeForm(this); }

TBackupF *ShowBackupForm()
{
    // The lambda sets the title and captions of the window it is given; each button caption puts
    // its Alt shortcut after a carriage return.
    return FormLifetime::showMdiChild(BackupF, factoryArea(), [](TBackupF &f) {
        f.setWindowTitle(uiText(Txt::Backup));
        setButtonCaption(f.SBtnEnter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnCLOSE, QStringLiteral("取消\rAlt+N"));
    });
}

TReBackupF *ShowReBackupForm()
{
    return FormLifetime::showMdiChild(ReBackupF, factoryArea(), [](TReBackupF &f) {
        f.setWindowTitle(uiText(Txt::RestoreBackup));
        f.Label1->setText(uiText(Txt::ChooseBackupToRestore));
        f.Label2->setText(QStringLiteral("注意:回復後,請先退出系統再進入"));
        setButtonCaption(f.SBtnEnter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnExit, QStringLiteral("取消\rAlt+N"));
    });
}
