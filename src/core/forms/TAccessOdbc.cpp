/*
 * Provides the window that chooses the folder the program's database is read from. The drive box
 * opens a drive's root in the folder list, and each change of folder in the list is written at
 * once to Settings.OdbcName and shown in the path label. Each show started by the program reloads
 * the program's ini file and opens the stored folder, or the program folder when none is stored.
 * The confirm button hands the list's folder to SystemSetup::setDataFolder, and the key preview
 * lets the keyboard work both buttons and move between fields.
 */
#include "TAccessOdbc.h"

#include "core/ProgramSettings.h"
#include "core/SystemSetup.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/SettingsWidgets.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

// The QPointer clears itself when the window is deleted.
QPointer<TAccessOdbc> AccessOdbc;

TAccessOdbc::TAccessOdbc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccessOdbc"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The fixed size matches the absolute geometry given to every control below.
    setFixedSize(290, 426);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(13);
    setFont(f);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 274, 20);
    Label1->setAlignment(Qt::AlignCenter);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 30, 274, 34);
    Label3->setWordWrap(true);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 68, 274, 24);
    // Drives are listed once, when the window is built.
    for (const QFileInfo &drive : QDir::drives())
        DriveComboBox1->addItem(drive.absoluteFilePath());
    DirectoryListBox1 = new DirectoryList(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 96, 274, 220);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 320, 274, 44);
    Label2->setWordWrap(true);
    SBtnENter = makeSpeedButton(this, "SBtnENter", QStyle::SP_DialogApplyButton, QRect(60, 366, 80, 56),
                                QStringLiteral("[Alt]+[Y]"));
    SBtnNO = makeSpeedButton(this, "SBtnNO", QStyle::SP_DialogCancelButton, QRect(150, 366, 80, 56),
                             QStringLiteral("[Alt]+[N]"));

    // Choosing a drive opens its root, which reaches Settings only through directoryChanged.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this] { DirectoryListBox1->setDirectory(DriveComboBox1->currentText()); });
    connect(DirectoryListBox1, &DirectoryList::directoryChanged, this, [this](const QString &path) {
        // Settings.OdbcName follows the list on every change, before anything is confirmed.
        Settings.OdbcName = QDir::toNativeSeparators(path);
        Label3->setText(Settings.OdbcName);
    });
    connect(SBtnENter, &QToolButton::clicked, this, guard([this] { SBtnENterClick(); }));
    connect(SBtnNO, &QToolButton::clicked, this, guard([this] { SBtnNOClick(); }));
    installKeyPreview(this, [this](QKeyEvent *key) { return FormKeyDown(key); });
}

void TAccessOdbc::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows from the window system, such as restoring a minimised window, do not reload, so the
    // folder being browsed is kept.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TAccessOdbc::FormShow()
{
    // The file is reloaded first so that a value stored since the last read is seen.
    programIni().reload();
    Settings.OdbcName = programIni().readString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name"),
                                                runningProgramFolder());
    DirectoryListBox1->setDirectory(Settings.OdbcName);
    // Set here as well because setDirectory emits nothing when the folder is unchanged, so the
    // label would otherwise stay as it was.
    Label3->setText(QDir::toNativeSeparators(DirectoryListBox1->directory()));
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}

void TAccessOdbc::SBtnENterClick()
{
    // A row being typed would be saved into the database the data source no longer names.
    if (DaM1)
        DaM1->RefuseWhileChangePending();
    // The folder stored is the list's current one, whatever the drive box shows.
    SystemSetup::setDataFolder(programIni(), Settings, DirectoryListBox1->directory());
    MessageBox::Box box;
    box.kind = MessageBox::Kind::Information;
    box.text = uiText(Txt::DatabasePathSet);
    box.buttons = QMessageBox::Yes;
    box.defaultButton = QMessageBox::Yes;
    MessageBox::show(box, this);
}

void TAccessOdbc::SBtnNOClick() { close(); }

bool TAccessOdbc::FormKeyDown(QKeyEvent *key)
{
    // The keys that runOkCancelKeys takes run the same steps as the two buttons.
    if (runOkCancelKeys(key, [this] { SBtnENterClick(); }, [this] { SBtnNOClick(); }))
        return true;
    // Inside the folder list, Enter is left to the list, where it opens the chosen folder;
    // elsewhere it moves the focus to the next field.
    if (plainEnter(key) && focusWidget() != DirectoryListBox1) {
        if (auto *w = focusWidget())
            FieldConventions::focusNextField(w);
        return true;
    }
    return false;
}

TAccessOdbc *ShowAccessOdbcForm()
{
    // The title, the labels and the captions are set here; the restart notice has its carriage
    // returns turned into line breaks so the label wraps it.
    return FormLifetime::showModeless(AccessOdbc, factoryFrame(), [](TAccessOdbc &f) {
        f.setWindowTitle(uiText(Txt::ServerConnectionSetup));
        f.Label1->setText(uiText(Txt::DatabasePathSetup));
        f.Label2->setText(uiText(Txt::RestartToUseDatabase).replace(u'\r', u'\n'));
        setButtonCaption(f.SBtnENter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnNO, QStringLiteral("取消\rAlt+N"));
    });
}
