#include "MasterEditor.h"

#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "platform/Errors.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>

namespace {
EditState &editState() { return DaM1->edit; }
} // namespace

MasterEditor::MasterEditor(QWidget *window, Config config, Grid grid, Buttons buttons)
    : QObject(window), m_window(window), m_config(std::move(config)), m_grid(std::move(grid)), m_buttons(buttons)
{
    // Whatever changes the table, the buttons follow it.
    Dataset &ds = table();
    const auto follow = [this] { updateButtons(); };
    connect(&ds, &Dataset::resetDone, this, follow);
    connect(&ds, &Dataset::rowInserted, this, follow);
    connect(&ds, &Dataset::rowRemoved, this, follow);
    connect(&ds, &Dataset::written, this, follow);
    connect(&ds, &Dataset::stateChanged, this, follow);
    connect(&ds, &Dataset::currentRowChanged, this, follow);
    // A close drops a row being typed; the close tells of it only after the row's state is gone.
    connect(&ds, &Dataset::aboutToReset, this, [this] { m_tableWasEditing = table().isEditing(); });
    connect(&ds, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state == Dataset::State::Inactive && m_editing && m_tableWasEditing)
            m_rowDropped = true;
    });
}

void MasterEditor::run(const std::function<void()> &step)
{
    if (step)
        step();
}

QString MasterEditor::code() const
{
    const Dataset &ds = table();
    return ds.currentRow() < 0 ? QString() : ds.fieldByName(m_config.codeField).asString().trimmed();
}

bool MasterEditor::storedCodeLocked() const { return m_editing && !m_inserting; }

void MasterEditor::setInserting(bool on)
{
    m_inserting = on;
    editState().InsertingFlag = on;
}

void MasterEditor::updateButtons()
{
    const Dataset &ds = table();
    const bool busy = m_config.busy && m_config.busy();
    const bool rowTools = ds.isActive() && !ds.isEmpty() && !m_editing && !busy
        && (!m_config.rowToolsOnlyWhileBrowsing || ds.state() == Dataset::State::Browse);
    m_buttons.insert->setEnabled(!m_editing && !busy);
    m_buttons.remove->setEnabled(rowTools);
    m_buttons.edit->setEnabled(rowTools);
    m_buttons.post->setEnabled(m_editing && !busy);
    m_buttons.cancel->setEnabled(m_editing && !busy);
    m_grid.view->setSelectionBehavior(m_editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    run(m_grid.onButtons);
}

void MasterEditor::insert()
{
    m_rowDropped = false;
    run(m_grid.closeEditor);
    DaM1->ResetEditState();
    setInserting(false);
    if (m_config.renamedFrom)
        m_config.renamedFrom->clear();
    // The placeholder: the data module removes earlier blank rows and stores the new one at once.
    table().append();
    try {
        table().post();
    } catch (...) {
        // Nothing of it was stored: no new row waits in the grid either.
        try {
            if (table().state() == Dataset::State::Insert)
                table().cancel();
        } catch (...) {
        }
        throw;
    }
    m_editing = true;
    setInserting(true);
    updateButtons();
    table().edit();
    run(m_grid.selectCodeColumn);
    m_grid.view->setFocus();
    run(m_grid.openEditor);
}

void MasterEditor::edit()
{
    m_rowDropped = false;
    setInserting(false);
    if (table().isEmpty())
        return;
    run(m_grid.selectCodeColumn);
    table().edit();
    m_grid.view->setFocus();
    m_editing = true;
    updateButtons();
    run(m_grid.selectNameColumn);
    run(m_grid.openEditor);
}

void MasterEditor::endEdit()
{
    setInserting(false);
    m_editing = false;
    m_rowDropped = false;
    updateButtons();
    // The closed cell editor may have lost the focus to a question box first; the grid takes it back
    // so that the next keys reach it.
    m_grid.view->setFocus();
}

bool MasterEditor::endDroppedEdit(bool tell)
{
    if (!m_rowDropped)
        return false;
    m_rowDropped = false;
    const bool inserting = m_inserting;
    run(m_grid.closeEditor);
    endEdit();
    Dataset &ds = table();
    // The new row's placeholder was stored without a code; nothing else is taken away.
    if (inserting && ds.isActive() && ds.state() == Dataset::State::Browse)
        quietly([&] {
            if (ds.locate(m_config.codeField, QString()))
                m_config.remove();
        });
    ActivateImeByName(QString());
    if (tell)
        MessageBox::warning(QStringLiteral("正在輸入的資料已隨資料重新開啟而取消，沒有儲存任何資料，請重新輸入。"),
                            QString(), QMessageBox::Ok);
    return true;
}

void MasterEditor::post()
{
    if (endDroppedEdit(true))
        throw SilentAbort();
    if (m_config.commitBeforeSave && m_grid.commitEditor && !m_grid.commitEditor())
        return;
    TDaM1::RowSave saved = TDaM1::RowSave::Saved;
    try {
        saved = m_config.save(m_inserting);
    } catch (const AppError &e) {
        MessageBox::show(e);
        if (m_config.failedSave == FailedSave::KeepEditing || table().isEditing()) {
            // The row stays open with what was typed, to be put right or cancelled.
            run(m_grid.openEditor);
            throw SilentAbort();
        }
        // Failed and rolled back: the grid shows what is stored, and the edit is over.
    }
    if (saved == TDaM1::RowSave::CodeTaken) {
        if (m_config.takenCodeAtSave == TakenCodeAtSave::StartAfresh)
            refuseTakenCode();
        MessageBox::warning(uiText(Txt::DuplicateNumber), QString(), QMessageBox::Ok);
        run(m_grid.selectCodeColumn);
        run(m_grid.openEditor);
        throw SilentAbort();
    }
    run(m_grid.closeEditor);
    const bool blank = m_config.dropBlankRowAfterSave && table().state() == Dataset::State::Browse && code().isEmpty();
    if (saved == TDaM1::RowSave::Dropped || blank)
        remove(false);
    endEdit();
    DaM1->ResetEditState();
    ActivateImeByName(QString());
}

void MasterEditor::cancel()
{
    // Nothing typed is left to throw away.
    if (endDroppedEdit(false))
        return;
    if (m_config.commitBeforeCancel) {
        if (table().isEditing() && m_grid.commitEditor)
            m_grid.commitEditor();
    } else {
        run(m_grid.closeEditor);
    }
    if (m_inserting) {
        remove(m_config.askBeforeDroppingNewRow);
    } else {
        const bool inserting = table().state() == Dataset::State::Insert;
        if (!MessageBox::confirm(uiText(inserting ? Txt::AskDiscardInsert : Txt::AskDiscardEdit))) {
            updateButtons();
            run(m_grid.openEditor);
            return;
        }
        if (table().isEditing())
            table().cancel();
    }
    run(m_grid.closeEditor);
    endEdit();
    ActivateImeByName(QString());
}

void MasterEditor::remove(bool ask)
{
    if (ask && !code().isEmpty()) {
        QString question = uiTextShown(m_inserting ? Txt::AskDiscardInsert : Txt::AskDelete);
        if (m_config.deleteNotice && !m_inserting)
            question = uiTextShown(m_config.deleteNotice) + QStringLiteral("..") + question;
        if (!ConfirmDelete(question, m_window)) {
            run(m_grid.openEditor);
            throw SilentAbort();
        }
    }
    if (table().isEmpty())
        return;
    run(m_grid.closeEditor);
    // What was typed goes with the row; deleting from browse state keeps the grid from posting it
    // while the row is being taken away.
    if (table().isEditing())
        table().cancel();
    m_config.remove();
    if (m_config.resetAfterDelete)
        DaM1->ResetEditState();
}

bool MasterEditor::postAndGoOn()
{
    const bool inserting = m_inserting;
    if (m_editing)
        post();
    m_grid.view->setFocus();
    // Rows are typed one after another.
    if (inserting)
        insert();
    return inserting;
}

void MasterEditor::checkNewCode()
{
    if (endDroppedEdit(true))
        throw SilentAbort();
    if (!m_inserting)
        return;
    const QString typed = code();
    if (typed.isEmpty())
        refuseEmptyCode();
    if (m_config.codeTaken && m_config.codeTaken(typed))
        refuseTakenCode();
}

void MasterEditor::refuseEmptyCode()
{
    run(m_grid.selectCodeColumn);
    run(m_grid.openEditor);
    MessageBox::warning(uiText(Txt::NumberRequired), QString(), QMessageBox::Yes);
    throw SilentAbort();
}

void MasterEditor::refuseTakenCode()
{
    MessageBox::warning(uiText(Txt::DuplicateNumber), QString(), QMessageBox::Ok);
    run(m_grid.closeEditor);
    table().cancel();
    insert();
    throw SilentAbort();
}

bool MasterEditor::mayClose()
{
    if (m_config.busy && m_config.busy())
        return false;
    if (m_editing) {
        // An open row is dealt with first.
        guarded([this] { cancel(); });
        if (!m_config.closeAfterCancel || m_editing)
            return false;
    }
    DaM1->ResetEditState();
    return true;
}
