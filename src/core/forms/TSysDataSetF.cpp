/*
 * Holds the company setup window: fields for name, address, phone and fax, loaded from Settings on
 * the first show. Each field stores its text through SystemSetup::setCompanyField when editing
 * finishes. Closing stores all four fields again, plus the photo path, and gathers every failure
 * into one AppError. The m_storing flag keeps a second store from starting while one runs, both
 * during a single field's store and throughout the close.
 */
#include "TSysDataSetF.h"

#include "core/ProgramSettings.h"
#include "core/SystemSetup.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/SettingsWidgets.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

QPointer<TSysDataSetF> SysDataSetF;

namespace {
using SystemSetup::CompanyField;

// A label with its field on one row; the label sits 3 pixels lower to line up with the taller
// edit.
struct Row {
    QLabel *label;
    QLineEdit *edit;
};

Row makeRow(QWidget *parent, const char *label, const char *edit, int top, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(label));
    l->setGeometry(16, top + 3, 80, 20);
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(edit));
    e->setGeometry(100, top, width, 24);
    return {l, e};
}
} // namespace

TSysDataSetF::TSysDataSetF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SysDataSetF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(498, 233);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(14);
    setFont(f);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 6, 482, 160);
    // Rows start 32 pixels apart: 24, 56, 88, 120.
    Row corp = makeRow(GroupBox1, "LaCorp", "EdCorp", 24, 212);
    Row adrs = makeRow(GroupBox1, "LaAdrs", "EdAdrs", 56, 347);
    Row tel = makeRow(GroupBox1, "LaTel", "EdTel", 88, 163);
    Row fax = makeRow(GroupBox1, "LaFax", "EdFax", 120, 163);
    LaCorp = corp.label, EdCorp = corp.edit;
    LaAdrs = adrs.label, EdAdrs = adrs.edit;
    LaTel = tel.label, EdTel = tel.edit;
    LaFax = fax.label, EdFax = fax.edit;
    SBtnCLOSE = makeSpeedButton(this, "SBtnCLOSE", QStyle::SP_DialogCloseButton, QRect(410, 174, 80, 52),
                                QStringLiteral("[Alt]+[E]"));

    for (QLineEdit *e : {EdCorp, EdAdrs, EdTel, EdFax}) {
        // The box of a failed store takes the focus from the field: that is not the user leaving it again.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // A store already under way, or the window closing, skips this one.
            if (m_storing)
                return;
            // The rollback clears the flag again when the lambda ends, even when the store throws.
            const QScopedValueRollback<bool> storing(m_storing, true);
            guarded([this, e] { fieldExit(e); });
        });
        FieldConventions::installField(e);
    }
    connect(SBtnCLOSE, &QToolButton::clicked, this, guard([this] { SBtnCLOSEClick(); }));
    FieldConventions::installRightClickClose(this);
    installKeyPreview(this, [this](QKeyEvent *key) { return FormKeyDown(key); });
}

void TSysDataSetF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TSysDataSetF::FormShow()
{
    EdCorp->setText(Settings.CorpName);
    EdAdrs->setText(Settings.CorpAdrs);
    EdTel->setText(Settings.CorpTel);
    EdFax->setText(Settings.CorpFax);
    EdCorp->setFocus(Qt::OtherFocusReason);
}

void TSysDataSetF::fieldExit(QLineEdit *edit)
{
    // Any field that is not name, address or phone is taken to be fax.
    const CompanyField field = edit == EdCorp ? CompanyField::Name
        : edit == EdAdrs                      ? CompanyField::Address
        : edit == EdTel                       ? CompanyField::Phone
                                              : CompanyField::Fax;
    try {
        SystemSetup::setCompanyField(programIni(), Settings, field, edit->text());
    } catch (...) {
        // The field shows what is stored, not the refused text, which the close would only try again.
        edit->setText(SystemSetup::companyField(Settings, field));
        // Rethrown, so the error still reaches the guard around the caller.
        throw;
    }
}

void TSysDataSetF::FormClose()
{
    // Every store is tried, and what failed is told in one box.
    QStringList failures;
    // Only AppError is gathered; a message repeated by several stores, such as an unwritable
    // settings file, is listed once.
    const auto attempt = [&failures](const auto &store) {
        try {
            store();
        } catch (const AppError &e) {
            if (!failures.contains(e.message()))
                failures << e.message();
        }
    };
    for (QLineEdit *e : {EdCorp, EdAdrs, EdTel, EdFax})
        attempt([this, e] { fieldExit(e); });
    attempt([] { SystemSetup::savePhotoPath(programIni(), Settings); });
    // The failures are joined one per line into a single error.
    if (!failures.isEmpty())
        throw AppError(failures.join(u'\n'));
}

void TSysDataSetF::closeEvent(QCloseEvent *event)
{
    // A settings file that cannot be written is reported; the window closes all the same.
    const QScopedValueRollback<bool> storing(m_storing, true);
    // m_storing, set just above, keeps the editingFinished fired as focus leaves during the close
    // from storing a field again.
    guarded([this] { FormClose(); });
    // Accepted whatever FormClose reported.
    event->accept();
}

void TSysDataSetF::SBtnCLOSEClick() { FieldConventions::closeForm(this); }

bool TSysDataSetF::FormKeyDown(QKeyEvent *key)
{
    // The close key and Enter are handled through runCloseAndEnterKeys, with the close button's
    // action as the close.
    return runCloseAndEnterKeys(this, key, [this] { SBtnCLOSEClick(); });
}

TSysDataSetF *ShowSysDataSetForm()
{
    // The lambda writes the window title, the group box title, the four labels and the exit
    // caption.
    return FormLifetime::showMdiChild(SysDataSetF, factoryArea(), [](TSysDataSetF &f) {
        f.setWindowTitle(uiText(Txt::CompanySetup));
        f.GroupBox1->setTitle(uiText(Txt::CompanySetup));
        f.LaCorp->setText(uiText(Txt::CompanyName));
        f.LaAdrs->setText(uiText(Txt::CompanyAddress));
        f.LaTel->setText(uiText(Txt::CompanyPhone));
        f.LaFax->setText(uiText(Txt::CompanyFax));
        setButtonCaption(f.SBtnCLOSE, uiText(Txt::ButtonExit));
    });
}
