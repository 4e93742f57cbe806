#include "TInpayAF.h"

#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "core/DateRoutines.h"
#include "core/EditState.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/forms/TSubjId_SF.h"
#include "journal/VoucherNo.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/TextWidth.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

QPointer<TInpayAF> InpayAF;

namespace {

Field &fieldOf(Dataset &ds, const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }

bool plainKey(const QKeyEvent *key) { return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }
bool altKey(const QKeyEvent *key, int which)
{
    return key->key() == which && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}
bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

QString payerItem(const QString &code, const QString &name)
{
    const QString number = code.trimmed();
    return number + QString(std::max(0, 8 - big5Width(number)), u' ') + u' ' + name.trimmed();
}

} // namespace

TInpayAF::TInpayAF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InpayAF"));
    // No system menu and no close box: the dialog ends only through OK and cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("細明體")));
    buildForm();
    Msk_sdate->setEditMask(DateEditMask());
}

TInpayAF::~TInpayAF() = default;

Dataset &TInpayAF::journal() const { return DaM1->QyInPay; }

// --- showing ----------------------------------------------------------------------------------

void TInpayAF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TInpayAF::FormShow()
{
    FillBusnoCombo();
    FillTagCombo();
    EnableDateEdits();
    Dataset &ds = journal();
    SetDateEditFromField(Msk_sdate, fieldOf(ds, "sdate").asDate());
    if (Msk_sdate->valueText().isEmpty()) {
        Msk_sdate->setEditMask(DateEditMask());
        Msk_sdate->setValueText(TodayStr());
    }
    if (InsertingFlag) {
        Edit1->show();
        DBE_mno->hide();
        Msk_sdate->setFocus(Qt::OtherFocusReason);
    } else {
        Edit1->hide();
        DBE_mno->show();
        DBE_subjid->setFocus(Qt::OtherFocusReason);
        const QString item = payerItem(fieldOf(ds, "busno").asString(), fieldOf(ds, "busnm").asString());
        DBC_busno->setCurrentIndex(DBC_busno->findText(item));
    }
}

void TInpayAF::FillBusnoCombo()
{
    DBC_busno->clear();
    QSqlQuery q = DaM1->DB1.query(QStringLiteral("SELECT BUSNO , BUSNM FROM empl ORDER BY BUSNO"));
    int current = -1;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        DBC_busno->addItem(payerItem(code, q.value(1).toString()));
        if (code == CurrentBusno.trimmed() && !code.isEmpty())
            current = DBC_busno->count() - 1;
    }
    q.finish();
    DBC_busno->setCurrentIndex(current);
}

void TInpayAF::FillTagCombo()
{
    CBTAG1->clear();
    QSqlQuery q = DaM1->DB1.query(QStringLiteral("SELECT tagnm,indexs FROM inpaytag ORDER BY indexs"));
    while (q.next())
        CBTAG1->addItem(q.value(0).toString());
    q.finish();
}

void TInpayAF::EnableDateEdits() { Msk_sdate->setEnabled(InsertingFlag); }

// --- voucher number ---------------------------------------------------------------------------

QDate TInpayAF::shownDate() const
{
    QString ad;
    DateEditToAdText(Msk_sdate, ad);
    return ad.isEmpty() ? QDate() : FieldTextToDate(ad);
}

void TInpayAF::ShowProposedMno()
{
    const QDate date = shownDate();
    if (!date.isValid())
        return;
    try {
        Edit1->setText(VoucherNo::next(DaM1->DB1, date, Settings.DateValue));
    } catch (const AppError &) {
        Edit1->clear(); // a day without a free number is reported when the entry is saved
    }
}

void TInpayAF::AssignNewMno()
{
    fieldOf(journal(), "mno").setValue(VoucherNo::next(DaM1->DB1, shownDate(), Settings.DateValue));
}

// --- fields -----------------------------------------------------------------------------------

void TInpayAF::writeDate(const QDate &date)
{
    Dataset &ds = journal();
    if (!ds.isEditing())
        ds.edit();
    Field &sdate = fieldOf(ds, "sdate");
    if (date.isValid())
        sdate.setValue(date);
    else
        sdate.clear();
}

bool TInpayAF::subjectEmpty() const { return DBE_subjid->text().trimmed().isEmpty(); }

bool TInpayAF::requireSubjectFocus()
{
    if (!subjectEmpty())
        return true;
    // Moving the focus while it is arriving elsewhere is left until that has finished.
    QTimer::singleShot(0, this, [this] {
        if (DBE_subjid->isEnabled())
            DBE_subjid->setFocus(Qt::OtherFocusReason);
    });
    return false;
}

void TInpayAF::lockDateForNewRow()
{
    // Only a date that stands is fixed; a refused one keeps the date field open.
    if (!shownDate().isValid())
        return;
    if (Edit1->text().isEmpty())
        ShowProposedMno();
    Msk_sdate->setEnabled(false);
}

void TInpayAF::subjectEntered()
{
    if (DBE_mno->text().trimmed().isEmpty() && InsertingFlag)
        lockDateForNewRow();
}

void TInpayAF::openSubjectPicker()
{
    ShowSubjIdPicker();
    const QString code = fieldOf(DaM1->QySubjId, "subjno").asString();
    Dataset &ds = journal();
    if (!ds.isEditing())
        ds.edit();
    fieldOf(ds, "subjno").setText(code);
}

void TInpayAF::SB1Click()
{
    if (InsertingFlag && DBE_mno->text().trimmed().isEmpty()) {
        if (Msk_sdate->isEnabled())
            DateEditExit(Msk_sdate, [this](const QDate &d) { writeDate(d); });
        lockDateForNewRow();
    }
    openSubjectPicker();
}

void TInpayAF::openTagPicker()
{
    if (!requireSubjectFocus())
        return;
    TagPickerMode = QStringLiteral("inpay");
    ShowTagPicker();
}

void TInpayAF::SBTAGClick() { openTagPicker(); }

bool TInpayAF::eventFilter(QObject *watched, QEvent *event)
{
    QObject *field = watched;
    const bool memo = field == DBMemo1 || field == DBMemo2;
    switch (event->type()) {
    case QEvent::FocusIn: {
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason
            || static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            break;
        if (field == DBE_subjid) {
            guarded([this] { subjectEntered(); });
        } else if (field != Msk_sdate && !requireSubjectFocus()) {
            break;
        } else if (field == DBE_imoney && fieldOf(journal(), "omoney").asFloat() != 0) {
            QTimer::singleShot(0, this, [this] { DBE_omoney->setFocus(Qt::TabFocusReason); });
        } else if (field == DBE_omoney && fieldOf(journal(), "imoney").asFloat() != 0) {
            QTimer::singleShot(0, this, [this] { DBC_busno->setFocus(Qt::TabFocusReason); });
        } else if (memo) {
            ActivateImeByName(Settings.ImeName);
        }
        break;
    }
    case QEvent::FocusOut:
        if (memo && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            ActivateImeByName(QString());
        if (field == DBC_busno && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            guarded([this] {
                Dataset &ds = journal();
                const QString text = DBC_busno->currentText();
                if (ds.isActive() && !text.isEmpty() && CutAtBlank(text) != fieldOf(ds, "busno").asString()) {
                    if (!ds.isEditing())
                        ds.edit();
                    fieldOf(ds, "busno").setText(text);
                }
            });
        break;
    case QEvent::MouseButtonDblClick:
        if (field == DBE_subjid)
            guarded([this] { openSubjectPicker(); });
        else if (field == DBE_TAG)
            guarded([this] { openTagPicker(); });
        return field == DBE_subjid || field == DBE_TAG;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (memo) {
            // The memo takes Enter as its own; Esc does nothing, and Alt with a key types nothing.
            const bool altKeyText = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier)
                && !key->text().isEmpty();
            return key->key() == Qt::Key_Escape || altKeyText;
        }
        if (altKey(key, Qt::Key_Y)) {
            SBtnEnter->click();
            return true;
        }
        if (altKey(key, Qt::Key_N)) {
            SBtnClose->click();
            return true;
        }
        if (key->key() == Qt::Key_F1 && plainKey(key)) {
            if (field == DBE_subjid)
                guarded([this] { openSubjectPicker(); });
            else if (field == DBE_TAG)
                guarded([this] { openTagPicker(); });
            return field == DBE_subjid || field == DBE_TAG;
        }
        if (isEnter(key) && plainKey(key)) {
            FieldConventions::focusNextField(static_cast<QWidget *>(field));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- OK and cancel ----------------------------------------------------------------------------

void TInpayAF::commitTypedText()
{
    // OK is a button that takes no focus: the field being typed in has not been left yet.
    for (FieldBinding *b : std::as_const(m_bindings))
        if (!b->commit())
            throw SilentAbort();
}

void TInpayAF::checkRowBeforeSave()
{
    Dataset &ds = journal();
    if (ds.state() != Dataset::State::Insert)
        return;
    if (Msk_sdate->isEnabled())
        DateEditExit(Msk_sdate, [this](const QDate &d) { writeDate(d); });
    const QDate date = shownDate();
    if (!date.isValid()) {
        if (Msk_sdate->isEnabled())
            Msk_sdate->setFocus(Qt::OtherFocusReason);
        MessageBox::warning(uiText(64600));
        throw SilentAbort();
    }
    if (fieldOf(ds, "sdate").asDate() != date)
        writeDate(date);
    const QString subject = fieldOf(ds, "subjno").asString().trimmed();
    if (subject.isEmpty() || !DaM1->RecordExists(QStringLiteral("subjid"), QStringLiteral("subjno"), subject)) {
        DBE_subjid->setFocus(Qt::OtherFocusReason);
        MessageBox::warning(uiText(64618));
        throw SilentAbort();
    }
}

TInpayAF::RowSnapshot TInpayAF::snapshot() const
{
    Dataset &ds = journal();
    RowSnapshot row;
    row.inserting = ds.state() == Dataset::State::Insert;
    for (int i = 0; i < ds.fieldCount(); ++i)
        row.values << ds.field(i).value();
    return row;
}

void TInpayAF::restore(const RowSnapshot &row)
{
    Dataset &ds = journal();
    if (!ds.isEditing()) {
        // The write went through and was rolled back with its commit: enter the row again.
        DaM1->ResetEditState();
        if (row.inserting) {
            InsertPending = true;
            ds.append();
        } else {
            ds.edit();
        }
    }
    for (int i = 0; i < ds.fieldCount() && i < row.values.size(); ++i) {
        Field &f = ds.field(i);
        // The key stays as the new row was given it; the balance is computed at the next post.
        if (f.isLookup() || f.isReadOnly() || f.name() == QLatin1String("indexs") || f.name() == QLatin1String("amoney"))
            continue;
        if (f.value() != row.values[i])
            f.setValue(row.values[i]);
    }
}

bool TInpayAF::SaveEntry()
{
    Dataset &ds = journal();
    if (!ds.isActive() || !ds.isEditing())
        return true;
    if (!guarded([this] {
            commitTypedText();
            checkRowBeforeSave();
        }))
        return false;
    const RowSnapshot before = snapshot();
    return guarded([&] {
        try {
            if (fieldOf(ds, "mno").asString().trimmed().isEmpty()
                && (ds.state() == Dataset::State::Insert || shownDate().isValid()))
                AssignNewMno();
            if (!DBC_busno->currentText().isEmpty())
                fieldOf(ds, "busno").setValue(CutAtBlank(DBC_busno->currentText()));
            ds.post();
            DaM1->CommitTrans();
        } catch (...) {
            guarded([&] {
                DaM1->RollbackTrans();
                restore(before);
            });
            throw;
        }
    });
}

void TInpayAF::endEntry()
{
    InsertingFlag = false;
    if (InPayF) {
        InPayF->setEditing(false);
        InPayF->UpdateButtons();
    }
}

void TInpayAF::SBtnEnterClick()
{
    if (!SaveEntry())
        return; // reported; the user's entry stays in the dialog
    endEntry();
    if (InPayF) {
        InPayF->ShowBalance();
        InPayF->ShowRowsBeforeCurrent();
    }
    DaM1->ResetEditState();
    finish(QDialog::Accepted);
}

void TInpayAF::SBtnCloseClick()
{
    Dataset &ds = journal();
    if (InsertingFlag) {
        if (!MessageBox::confirm(uiText(64614)))
            return;
    } else {
        const bool inserting = ds.state() == Dataset::State::Insert;
        if (!MessageBox::confirm(uiText(inserting ? 64614 : 64615))) {
            if (InPayF)
                InPayF->UpdateButtons();
            return;
        }
        InsertPending = true;
    }
    if (ds.isActive() && ds.isEditing())
        ds.cancel();
    endEntry();
    finish(QDialog::Rejected);
}

// --- closing ----------------------------------------------------------------------------------

void TInpayAF::finish(int result)
{
    m_closing = true;
    ActivateImeByName(QString());
    done(result);
}

void TInpayAF::reject()
{
    // Esc and the window frame do not end an entry; cancel does.
    if (m_closing)
        QDialog::reject();
}

void TInpayAF::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ShowInpayEditDialog()
{
    FormLifetime::execFreed(InpayAF, factoryFrame(), [](TInpayAF &f) {
        f.setWindowTitle(QStringLiteral("編輯"));
        const std::pair<QLabel *, int> labels[] = {{f.LaDate, 64727},   {f.LaMno, 64728},    {f.LaSubj, 64747},
                                                   {f.LaRemark, 64729}, {f.LaIncome, 64730}, {f.LaExpense, 64731},
                                                   {f.LaPayer, 64783},  {f.LaNote, 64733},   {f.LaTag, 64735}};
        for (const auto &[label, text] : labels)
            label->setText(uiLabelCaption(text));
        setButtonCaption(f.SBtnEnter, uiText(64654));
        setButtonCaption(f.SBtnClose, uiText(64652));
        f.SBtnEnter->setToolTip(QStringLiteral("[Alt]+[Y]"));
        f.SBtnClose->setToolTip(QStringLiteral("[Alt]+[N]"));
        f.DBE_subjid->setToolTip(uiTextShown(64638));
        f.DBE_TAG->setToolTip(uiTextShown(64608));
    });
}
