/*
 * Runs the dialog that edits one journal row: date, voucher number (Edit1 for a new row, DBE_mno
 * for an existing one), subject, income and expense, payer combo, memos and tag. FormShow fills
 * the payer and tag combos from JournalService and sets the date and first focus according to the
 * shared InsertingFlag. An event filter on the fields makes the subject come first, skips an
 * amount field when the other amount is already non-zero, switches the input method for the memos
 * and handles Alt+Y, Alt+N, F1 and Enter. OK commits typed text and hands the entry to
 * JournalService::saveEntry. OK and cancel both end through endEntry and finish, and until finish
 * sets m_closing the dialog ignores close events.
 */
#include "TInpayAF.h"

#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/forms/TSubjId_SF.h"
#include "journal/JournalService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/TextWidth.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/MemoEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

// The dialog pointer that FormLifetime::execFreed receives; it is null when no dialog exists.
QPointer<TInpayAF> InpayAF;

namespace {

Field &fieldOf(Dataset &ds, const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }

EditState &editState() { return DaM1->edit; }
JournalService service() { return JournalService(*DaM1); }

// Both key tests ignore the keypad modifier, so keypad Enter counts as a plain Enter.
bool plainKey(const QKeyEvent *key) { return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }
bool altKey(const QKeyEvent *key, int which)
{
    return key->key() == which && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}
bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Pads the code with blanks to 8 display columns by big5Width, then adds one blank and the name.
// Example: code "A12" gives "A12", five blanks, one blank, then the name; a code 8 or more columns
// wide gets only the single blank. FormShow's findText needs exactly this text, and the focus-out
// handler cuts the text at its first blank to compare it with busno.
QString payerItem(const QString &code, const QString &name)
{
    const QString number = code.trimmed();
    return number + QString(std::max(0, 8 - big5Width(number)), u' ') + u' ' + name.trimmed();
}

} // namespace

TInpayAF::TInpayAF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InpayAF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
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
    // Only shows started by the program refill the dialog. A spontaneous show from the window
    // system keeps what has been typed.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TInpayAF::FormShow()
{
    FillBusnoCombo();
    FillTagCombo();
    EnableDateEdits();
    Dataset &ds = journal();
    // An empty date field leaves the date edit blank, and the date edit then gets today's date.
    SetDateEditFromField(Msk_sdate, fieldOf(ds, "sdate").asDate());
    if (Msk_sdate->valueText().isEmpty()) {
        Msk_sdate->setEditMask(DateEditMask());
        Msk_sdate->setValueText(TodayStr());
    }
    // A new row shows the proposed-number box and starts at the date. An existing row shows its
    // stored number, starts at the subject and selects its payer; findText returns -1 when the
    // rebuilt text is not in the list, which leaves no payer selected.
    if (editState().InsertingFlag) {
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
    int current = -1;
    for (const JournalService::Payer &payer : service().payers()) {
        const QString code = payer.number.trimmed();
        DBC_busno->addItem(payerItem(code, payer.name));
        // The remembered payer is selected only if its trimmed code is non-blank and matches;
        // otherwise the index stays -1, with nothing selected.
        if (code == editState().CurrentBusno.trimmed() && !code.isEmpty())
            current = DBC_busno->count() - 1;
    }
    DBC_busno->setCurrentIndex(current);
}

void TInpayAF::FillTagCombo()
{
    CBTAG1->clear();
    CBTAG1->addItems(service().tagNames());
}

// The date can be typed only for a new row.
void TInpayAF::EnableDateEdits() { Msk_sdate->setEnabled(editState().InsertingFlag); }

// --- voucher number ---------------------------------------------------------------------------

QDate TInpayAF::shownDate() const
{
    // A date edit without text gives an invalid QDate, which every caller treats as "no date".
    QString ad;
    DateEditToAdText(Msk_sdate, ad);
    return ad.isEmpty() ? QDate() : FieldTextToDate(ad);
}

void TInpayAF::ShowProposedMno()
{
    const QDate date = shownDate();
    // Without a valid date there is no number to propose, and Edit1 keeps what it has.
    if (!date.isValid())
        return;
    try {
        Edit1->setText(service().proposedVoucherNo(date));
    } catch (const AppError &) {
        Edit1->clear(); // a day without a free number is reported when the entry is saved
    }
}

void TInpayAF::AssignNewMno()
{
    // The number is taken for the date shown in the date edit.
    service().assignVoucherNo(shownDate());
}

// --- fields -----------------------------------------------------------------------------------

void TInpayAF::writeDate(const QDate &date)
{
    Dataset &ds = journal();
    // Writing a field needs the dataset in an editing state; an invalid date clears the field
    // instead of storing it.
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
    // Returns true when a subject is present. Otherwise it queues the focus back to the subject
    // and returns false, so the caller stops.
    if (!subjectEmpty())
        return true;
    // Moving the focus while it is arriving elsewhere is left until that has finished.
    QTimer::singleShot(0, this, [this] {
        // The check runs when the queued call fires, because by then the field may have been
        // disabled.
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
    // A number is proposed only once; Edit1 keeps an existing proposal.
    if (Edit1->text().isEmpty())
        ShowProposedMno();
    Msk_sdate->setEnabled(false);
}

void TInpayAF::subjectEntered()
{
    // Only a new row without a voucher number fixes its date on reaching the subject.
    if (DBE_mno->text().trimmed().isEmpty() && editState().InsertingFlag)
        lockDateForNewRow();
}

void TInpayAF::openSubjectPicker()
{
    ShowSubjIdPicker();
    const QString code = SubjId_SF->PickedCode;
    Dataset &ds = journal();
    if (!ds.isEditing())
        ds.edit();
    // The picked code is written into subjno even when the dataset was not editing before the
    // picker ran.
    fieldOf(ds, "subjno").setText(code);
}

void TInpayAF::SB1Click()
{
    // For a new row, the typed date is first written as leaving the date field would do, then
    // fixed, before the picker opens.
    if (editState().InsertingFlag && DBE_mno->text().trimmed().isEmpty()) {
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
    // The mode string tells the shared tag picker which form opened it.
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
        // Focus returning from window activation or from a popup, such as a picker or the combo's
        // list, runs none of the field rules, so closing a picker does not trigger them again.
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
            // The memos switch to the input method named in the settings, and their focus-out
            // switches back to the default (an empty name).
            ActivateImeByName(Settings.ImeName);
        }
        break;
    }
    case QEvent::FocusOut:
        if (memo && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            ActivateImeByName(QString());
        // Leaving the payer combo, except into its own popup, writes the combo text to busno, but
        // only when the code part before the first blank differs from the stored code.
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
        // The double-click is consumed only on the subject and tag fields, where it opens the
        // matching picker.
        return field == DBE_subjid || field == DBE_TAG;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (memo) // the memo takes Enter as its own; Esc does nothing
            return key->key() == Qt::Key_Escape;
        // Alt+Y and Alt+N click OK and cancel, so each key takes the same path as its button.
        if (altKey(key, Qt::Key_Y)) {
            SBtnEnter->click();
            return true;
        }
        if (altKey(key, Qt::Key_N)) {
            SBtnClose->click();
            return true;
        }
        // F1 opens the picker on the subject and tag fields and is passed on unchanged elsewhere.
        if (key->key() == Qt::Key_F1 && plainKey(key)) {
            if (field == DBE_subjid)
                guarded([this] { openSubjectPicker(); });
            else if (field == DBE_TAG)
                guarded([this] { openTagPicker(); });
            return field == DBE_subjid || field == DBE_TAG;
        }
        // Enter moves to the next field instead of reaching the dialog's default-button handling.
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
    // The date being typed is checked as leaving its field would; what the entry may hold is the
    // service's to decide.
    if (journal().state() == Dataset::State::Insert && Msk_sdate->isEnabled())
        DateEditExit(Msk_sdate, [this](const QDate &d) { writeDate(d); });
}

void TInpayAF::focusRefusedField(JournalService::EntryField field)
{
    // After a refusal, a subject problem puts the cursor in the subject field; anything else goes
    // to the date, and only while the date is editable.
    if (field == JournalService::EntryField::Subject)
        DBE_subjid->setFocus(Qt::OtherFocusReason);
    else if (Msk_sdate->isEnabled())
        Msk_sdate->setFocus(Qt::OtherFocusReason);
}

bool TInpayAF::SaveEntry()
{
    Dataset &ds = journal();
    // With nothing being edited there is nothing to save, and the result true lets OK close the
    // dialog.
    if (!ds.isActive() || !ds.isEditing())
        return true;
    // A refused typed text (SilentAbort) or a refused date stops here with false, before anything
    // reaches the service.
    if (!guarded([this] {
            commitTypedText();
            checkRowBeforeSave();
        }))
        return false;
    return guarded([this] {
        try {
            // The service gets the shown date and the whole payer combo text.
            service().saveEntry({shownDate(), DBC_busno->currentText()});
        } catch (const JournalService::EntryRefused &e) {
            // The field is focused, then the refusal is rethrown so that guarded reports it and
            // returns false.
            focusRefusedField(e.field());
            throw;
        }
    });
}

void TInpayAF::endEntry()
{
    // Clears both the shared flag and the journal window's own editing state, then refreshes its
    // buttons.
    editState().InsertingFlag = false;
    if (InPayF) {
        InPayF->setEditing(false);
        InPayF->UpdateButtons();
    }
}

void TInpayAF::SBtnEnterClick()
{
    if (!SaveEntry())
        return; // reported; the user's entry stays in the dialog
    // The entry ends before the window refreshes its balance and scroll position, so it updates
    // its buttons in the browsing state.
    endEntry();
    if (InPayF) {
        InPayF->ShowBalance();
        InPayF->ShowRowsBeforeCurrent();
    }
    // The shared edit state is reset before the dialog closes.
    DaM1->ResetEditState();
    finish(QDialog::Accepted);
}

void TInpayAF::SBtnCloseClick()
{
    // The question's box takes the focus from the field being typed in. That is no leaving of the
    // field: a refused text must not be refused again over the question.
    for (FieldBinding *b : std::as_const(m_bindings))
        b->setCommitOnFocusOut(false);
    // The guard restores commit-on-leave on every return, whether the user declines or cancels.
    const auto restore = qScopeGuard([this] {
        for (FieldBinding *b : std::as_const(m_bindings))
            b->setCommitOnFocusOut(true);
    });
    Dataset &ds = journal();
    // When the shared flag marks a new row, a "no" returns at once. Otherwise the dataset's state
    // picks the question, and a "no" also refreshes the window's buttons.
    if (editState().InsertingFlag) {
        if (!MessageBox::confirm(uiText(Txt::AskDiscardInsert)))
            return;
    } else {
        const bool inserting = ds.state() == Dataset::State::Insert;
        if (!MessageBox::confirm(uiText(inserting ? Txt::AskDiscardInsert : Txt::AskDiscardEdit))) {
            if (InPayF)
                InPayF->UpdateButtons();
            return;
        }
    }
    cancelEntry();
    finish(QDialog::Rejected);
}

void TInpayAF::cancelEntry()
{
    Dataset &ds = journal();
    // Cancels only an active dataset that is still editing; endEntry runs either way.
    if (ds.isActive() && ds.isEditing())
        ds.cancel();
    endEntry();
}

// --- closing ----------------------------------------------------------------------------------

void TInpayAF::finish(int result)
{
    // Setting m_closing before done() lets the reject() and closeEvent() that done() may cause
    // pass straight through.
    m_closing = true;
    // The input method returns to its default, since the focus-out of a memo may never come.
    ActivateImeByName(QString());
    done(result);
}

void TInpayAF::keyPressEvent(QKeyEvent *event)
{
    // Esc does not end an entry; cancel does.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInpayAF::reject()
{
    if (m_closing) {
        // Once finish is running, reject only closes; it does not cancel a second time.
        QDialog::reject();
        return;
    }
    // Esc and the window frame never get here: a caller that rejects has decided, so nothing is asked.
    guarded([this] { cancelEntry(); });
    finish(QDialog::Rejected);
}

void TInpayAF::closeEvent(QCloseEvent *event)
{
    // A close that finish did not start is ignored, so the entry cannot be ended from outside OK
    // and cancel.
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
        // Each label is paired with its caption key, so every caption comes from uiLabelCaption.
        const std::pair<QLabel *, int> labels[]
            = {{f.LaDate, Txt::Date},          {f.LaMno, Txt::SerialNumber},    {f.LaSubj, Txt::SubjectNumber},
               {f.LaRemark, Txt::Description}, {f.LaIncome, Txt::IncomeAmount}, {f.LaExpense, Txt::ExpenseAmount},
               {f.LaPayer, Txt::PayerNumber},  {f.LaNote, Txt::Note},           {f.LaTag, Txt::Tag}};
        for (const auto &[label, text] : labels)
            label->setText(uiLabelCaption(text));
        setButtonCaption(f.SBtnEnter, uiText(Txt::ButtonOk));
        setButtonCaption(f.SBtnClose, uiText(Txt::ButtonCancel));
        f.SBtnEnter->setToolTip(QStringLiteral("[Alt]+[Y]"));
        f.SBtnClose->setToolTip(QStringLiteral("[Alt]+[N]"));
        f.DBE_subjid->setToolTip(uiTextShown(Txt::HintOpenSubjectPicker));
        f.DBE_TAG->setToolTip(uiTextShown(Txt::HintOpenTagPicker));
    });
}
