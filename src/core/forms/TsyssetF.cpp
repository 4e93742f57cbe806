/*
 * Builds the basic-settings dialog, which stores its values through SystemSetup into the program
 * ini file and the Settings structure. The date style, version check and input method are stored
 * as soon as their controls change, through storeChoice, which puts the controls back to the
 * stored values if a store throws. The decimals are only range-checked while typed and are stored
 * in done, whatever way the dialog ends. PrepareSysSetForm refuses to build the dialog while
 * another window holds an unsaved change in the data module.
 */
#include "TsyssetF.h"

#include "core/ProgramSettings.h"
#include "core/SystemSetup.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/SettingsWidgets.h"
#include "platform/IniFile.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShownValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

// Tracks the dialog while it exists.
QPointer<TsyssetF> syssetF;

namespace {
QGroupBox *makeGroup(QWidget *parent, const char *name, int top)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    // All four groups share the same left, width and height; only the top differs, 61 pixels apart
    // (4, 65, 126, 187).
    g->setGeometry(4, top, 247, 57);
    return g;
}

// setsys is written in a transaction of its own, which cannot begin while another window's change
// holds DB1's open; written into that one instead, it would be rolled back with the change.
void refuseWhileChangePending()
{
    if (!DaM1)
        return;
    // With no pending change, any idle transaction is committed first, so the decimals can later
    // be saved in a transaction of their own.
    if (!DaM1->ChangePending()) {
        // A transaction whose edit is gone holds nothing to wait for.
        DaM1->CommitIdleTransaction();
        return;
    }
    const Dataset *holder = DaM1->PendingChange();
    // The unsaved window is named by its caption when it can be found; otherwise the message
    // speaks of another window.
    const QString window = holder ? DatasetModel::captionOfWindowShowing(*holder) : QString();
    // Throwing here means PrepareSysSetForm builds no dialog.
    throw AppError::refusal(
        (window.isEmpty() ? QStringLiteral("另一個視窗") : QStringLiteral("「%1」").arg(window))
        + QStringLiteral("的資料尚未存檔，請先存檔或取消，再進行基本設定。"));
}
} // namespace

TsyssetF::TsyssetF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("syssetF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setFixedSize(255, 297);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    GroupBox2 = makeGroup(this, "GroupBox2", 4);
    LaDecimals = new QLabel(GroupBox2);
    LaDecimals->setObjectName(QStringLiteral("LaDecimals"));
    LaDecimals->setGeometry(10, 24, 90, 22);
    EdDecimals = new QLineEdit(GroupBox2);
    EdDecimals->setObjectName(QStringLiteral("EdDecimals"));
    EdDecimals->setGeometry(104, 22, 50, 24);
    UpDownUp = new QToolButton(GroupBox2);
    UpDownUp->setObjectName(QStringLiteral("UpDown1Up"));
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownUp->setGeometry(155, 22, 16, 12);
    UpDownUp->setFocusPolicy(Qt::NoFocus);
    UpDownDown = new QToolButton(GroupBox2);
    UpDownDown->setObjectName(QStringLiteral("UpDown1Down"));
    UpDownDown->setArrowType(Qt::DownArrow);
    UpDownDown->setGeometry(155, 34, 16, 12);
    UpDownDown->setFocusPolicy(Qt::NoFocus);

    GroupBox4 = makeGroup(this, "GroupBox4", 65);
    RB_1 = new QRadioButton(GroupBox4);
    RB_1->setObjectName(QStringLiteral("RB_1"));
    RB_1->setGeometry(14, 24, 80, 22);
    // RB_1 starts checked; FormShow then sets the stored choice.
    RB_1->setChecked(true);
    RB_0 = new QRadioButton(GroupBox4);
    RB_0->setObjectName(QStringLiteral("RB_0"));
    RB_0->setGeometry(120, 24, 80, 22);

    GroupBox6 = makeGroup(this, "GroupBox6", 126);
    CB2 = new QCheckBox(GroupBox6);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setGeometry(14, 24, 220, 22);

    GroupBox5 = makeGroup(this, "GroupBox5", 187);
    UseIme = new QComboBox(GroupBox5);
    UseIme->setObjectName(QStringLiteral("UseIme"));
    // The list cannot be edited, so only listed input methods can be chosen.
    UseIme->setEditable(false);
    UseIme->setGeometry(10, 22, 226, 24);

    SBtnCLOSE = makeSpeedButton(this, "SBtnCLOSE", QStyle::SP_DialogCloseButton, QRect(175, 248, 76, 46),
                                QStringLiteral("[Alt]+[E]"));

    // textChanged also fires for setText from code, which is why FormShow raises m_showing around
    // its load.
    connect(EdDecimals, &QLineEdit::textChanged, this, guard([this] { EdDecimalsChange(); }));
    connect(UpDownUp, &QToolButton::clicked, this, guard([this] { spin(1); }));
    connect(UpDownDown, &QToolButton::clicked, this, guard([this] { spin(-1); }));
    // Only RB_0 is connected: both radios share GroupBox4 and are auto-exclusive, so checking
    // either one toggles RB_0, and the handler reads which is set.
    connect(RB_0, &QRadioButton::toggled, this, guard([this] { RB_0Click(); }));
    connect(CB2, &QCheckBox::toggled, this, guard([this] { CB2Click(); }));
    connect(UseIme, &QComboBox::activated, this, guard([this] { UseImeChange(); }));
    connect(SBtnCLOSE, &QToolButton::clicked, this, guard([this] { SBtnCLOSEClick(); }));
    FieldConventions::installField(EdDecimals);
    installKeyPreview(this, [this](QKeyEvent *key) { return FormKeyDown(key); });
}

void TsyssetF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reload the values; a spontaneous show from the window
    // system, such as a restore, keeps what is on screen.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TsyssetF::FormShow()
{
    m_showing = true;
    EdDecimals->setText(QString::number(Settings.Decimals));
    m_showing = false;
    UseIme->clear();
    // The list is refilled on each show; a stored name not found gives index -1, leaving nothing
    // selected.
    FillImeList(UseIme);
    UseIme->setCurrentIndex(UseIme->findText(Settings.ImeName, Qt::MatchFixedString));
    // A state that changes runs its handler, which writes the same value back.
    CB2->setChecked(Settings.ChkNewVer);
    // A DateValue other than 0 or 1 leaves the radios as they were.
    if (Settings.DateValue == 0)
        RB_0->setChecked(true);
    else if (Settings.DateValue == 1)
        RB_1->setChecked(true);
    EdDecimals->setFocus(Qt::OtherFocusReason);
}

void TsyssetF::EdDecimalsChange()
{
    if (m_showing)
        return;
    const QString text = EdDecimals->text();
    if (text.trimmed().isEmpty())
        return; // being retyped; closing asks for a number
    // A value over MaxDecimals is reported and replaced by MaxDecimals; that setText runs this
    // handler again, now with a value in range.
    if (SystemSetup::decimalsFromText(text) > SystemSetup::MaxDecimals) {
        MessageBox::plain(uiText(Txt::NumberTooLarge));
        EdDecimals->setText(QString::number(SystemSetup::MaxDecimals));
    }
}

void TsyssetF::spin(int step)
{
    bool ok = false;
    // Text that is not a whole number counts as 0: empty text steps Up to 1, and Down stays at 0
    // through qBound.
    const int now = EdDecimals->text().trimmed().toInt(&ok);
    const int next = qBound(0, (ok ? now : 0) + step, SystemSetup::MaxDecimals);
    EdDecimals->setText(QString::number(next));
}

void TsyssetF::RB_0Click()
{
    storeChoice([this] { SystemSetup::setDateValue(programIni(), Settings, RB_0->isChecked() ? 0 : 1); });
}

void TsyssetF::CB2Click()
{
    storeChoice([this] { SystemSetup::setChkNewVer(programIni(), Settings, CB2->isChecked()); });
}

void TsyssetF::UseImeChange()
{
    storeChoice([this] { SystemSetup::setImeName(programIni(), Settings, UseIme->currentText()); });
}

// A store that fails keeps the setting as it was: the controls then show that again, not the refused choice.
void TsyssetF::storeChoice(const std::function<void()> &store)
{
    try {
        store();
    } catch (...) {
        // The blockers keep the restoring setters from running the handlers and storing again; the
        // rethrow lets the caller's guard report the failure.
        const QSignalBlocker date(RB_0), other(RB_1), check(CB2), ime(UseIme);
        CB2->setChecked(Settings.ChkNewVer);
        RB_0->setChecked(Settings.DateValue == 0);
        RB_1->setChecked(Settings.DateValue == 1);
        UseIme->setCurrentIndex(UseIme->findText(Settings.ImeName, Qt::MatchFixedString));
        throw;
    }
}

void TsyssetF::SBtnCLOSEClick() { close(); }

bool TsyssetF::FormClose()
{
    int decimals = 0;
    // Text that is not a whole number makes decimalsFromText throw, guarded returns false and done
    // keeps the dialog open.
    if (!guarded([&] { decimals = SystemSetup::decimalsFromText(EdDecimals->text()); }))
        return false;
    // A failure to store is reported and the dialog closes all the same: the stores were put back
    // to agree, and staying open would offer nothing better.
    guarded([&] {
        if (!DaM1)
            throw AppError(QStringLiteral("資料模組尚未開啟"));
        // qMin clamps once more in case the field holds more than MaxDecimals.
        SystemSetup::saveDecimals(DaM1->DB1, programIni(), Settings, qMin(decimals, SystemSetup::MaxDecimals));
    });
    return true;
}

void TsyssetF::done(int result)
{
    // Accept, reject, Esc and close() all end in done, so the decimals are checked and stored on
    // every way out.
    if (!FormClose()) {
        EdDecimals->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::done(result);
    deleteLater(); // also when Esc closes it without a close()
    // Amounts and dates in the open windows take the new places and year style now.
    ShownValues::renewAll();
}

void TsyssetF::mousePressEvent(QMouseEvent *event)
{
    // A right-click on the dialog closes it, which also runs through done.
    if (event->button() == Qt::RightButton)
        close();
    else
        QDialog::mousePressEvent(event);
}

bool TsyssetF::FormKeyDown(QKeyEvent *key)
{
    // The spin buttons take no focus: Up and Down in the field step it, as the buttons do.
    if (focusWidget() == EdDecimals && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        guarded([this, key] { spin(key->key() == Qt::Key_Up ? 1 : -1); });
        return true;
    }
    // All other keys go to the shared close and Enter handling.
    return runCloseAndEnterKeys(this, key, [this] { SBtnCLOSEClick(); });
}

TsyssetF *PrepareSysSetForm()
{
    // The refusal comes before the dialog is built, so no dialog is left behind.
    refuseWhileChangePending();
    return FormLifetime::prepareFreed(syssetF, factoryFrame(), [](TsyssetF &f) {
        f.setWindowTitle(uiText(Txt::BasicSetup));
        const QString decimals = uiText(Txt::DecimalPlacesSetup);
        f.GroupBox2->setTitle(decimals);
        // The label shows only the first five characters of the group title's text.
        f.LaDecimals->setText(decimals.left(5));
        f.GroupBox4->setTitle(QStringLiteral("日期格式設定"));
        f.RB_1->setText(QStringLiteral("西元"));
        f.RB_0->setText(QStringLiteral("民國"));
        f.GroupBox6->setTitle(QStringLiteral("線上更新設定"));
        f.CB2->setText(QStringLiteral("每次執行都檢查版本"));
        f.GroupBox5->setTitle(QStringLiteral("輸入法設定(只在XP有效)"));
        setButtonCaption(f.SBtnCLOSE, uiText(Txt::ButtonExit));
    });
}
