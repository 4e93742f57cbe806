/*
 * Customizes the users' grid. The model masks the password column and turns an edit of it into a
 * new password. The delegate builds line editors with per-column typing rules, width cuts,
 * password masking and input-method control, and the grid holds the cursor on a row while that row
 * is locked. The delegate remembers its latest editor and whether the last commit was taken, and
 * commitEditor reads both right after commitData to decide whether to close the editor or keep it
 * open with the row's value selected. goToColumn always, and key or mouse moves while the row is
 * locked, pass a column change through askToLeave.
 */
#include "UserGrid.h"

#include "core/Schema.h"
#include "core/TextRoutines.h"
#include "core/UserPassword.h"
#include "platform/Errors.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PasswordMask.h"
#include "platform/ui/TypingRule.h"
#include "platform/TextWidth.h"
#include "platform/db/Dataset.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace {
// Exact field name that marks the password column, compared with Field::name() by both the model
// and the delegate.
const QString PasswordField = QStringLiteral("user_pass");
}

// fieldAt may return null, so a column with no field is never the password column.
bool UserGridModel::isPasswordColumn(int column) const
{
    const Field *f = fieldAt(column);
    return f && f->name() == PasswordField;
}

QVariant UserGridModel::data(const QModelIndex &index, int role) const
{
    // Every role other than display or edit, and every other column, goes to the base model
    // unchanged.
    if (!index.isValid() || !isPasswordColumn(index.column()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return DatasetModel::data(index, role);
    // Editing the password always starts from an empty text, so the stored value never reaches an
    // editor.
    if (role == Qt::EditRole)
        return QString();
    try {
        return UserPassword::isSet(dataset(), index.row()) ? UserPassword::Mask : QString();
    } catch (...) {
        // An exception from UserPassword::isSet becomes whatever readFailed() returns instead of
        // propagating out of data().
        return readFailed();
    }
}

bool UserGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edit-role writes to the password column are handled here.
    if (!index.isValid() || !isPasswordColumn(index.column()) || role != Qt::EditRole)
        return DatasetModel::setData(index, value, role);
    try {
        Dataset &users = dataset();
        // The dataset works on its current row, so the cursor is moved to the edited row and put
        // into edit mode before UserPassword::set receives the typed text.
        if (index.row() != users.currentRow())
            users.moveTo(index.row());
        if (!users.isEditing())
            users.edit();
        UserPassword::set(users, value.toString());
        return true;
    } catch (const AppError &e) {
        MessageBox::show(e);
    } catch (const SilentAbort &) {
    }
    return false;
}

QWidget *UserGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Each cell gets a frameless QLineEdit; with no DatasetModel or no field under the column,
    // only the plain editor remains.
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    const auto *model = qobject_cast<const DatasetModel *>(index.model());
    const Field *field = model ? model->fieldAt(index.column()) : nullptr;
    // A paste follows the rule of the typed keys first (TUserF::DBGUserKeyPress); what is left is cut to
    // the width.
    const QStringList codes{QStringLiteral("user_number"), PasswordField, QStringLiteral("busno")};
    // user_number, user_pass and busno are code columns, and user_name gets only the letter
    // handling. For example, typing "A1-" keeps "A1" in a code column, because '-' is dropped, but
    // keeps all three characters in user_name.
    if (field && (codes.contains(field->name()) || field->name() == QLatin1String("user_name")))
        keepTypingRule(editor, [code = codes.contains(field->name())](QChar c) -> std::optional<QChar> {
            if (c >= u'a' && c <= u'z')
                return UpCaseChar(c);
            if (code && !(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z'))
                return std::nullopt;
            return c;
        });
    // Only a positive field size sets a cap; a size of zero or less leaves the text unbounded.
    if (field && field->size() > 0) {
        const int width = field->size();
        // textEdited fires only on user edits, not on setText, so the cut does not trigger itself
        // again.
        connect(editor, &QLineEdit::textEdited, editor, [editor, width] {
            if (const QString text = editor->text(); big5Width(text) > width)
                editor->setText(big5Left(text, width));
        });
    }
    if (field && field->name() == PasswordField)
        setStarPasswordMask(editor);
    // Every column except user_name, including the password and code columns, has its input method
    // turned off.
    if (field && field->name() != QLatin1String("user_name"))
        disableInputMethod(editor);
    // Held through a QPointer, so currentEditor() yields null once the editor is destroyed.
    m_editor = editor;
    return editor;
}

bool UserGridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // Without a preview callback, or when it returns false, the standard delegate filter handles
    // the event.
    if (preview && preview(editor, event))
        return true;
    return QStyledItemDelegate::eventFilter(editor, event);
}

void UserGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cast relies on createEditor always making a QLineEdit.
    auto *line = static_cast<QLineEdit *>(editor);
    // A key that opened the editor is already in it; refilling would drop it.
    if (line->isModified())
        return;
    // For the password column this fills in an empty text, as UserGridModel::data returns for the
    // edit role.
    line->setText(index.data(Qt::EditRole).toString());
}

void UserGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    const auto *m = qobject_cast<const DatasetModel *>(model);
    const Field *field = m ? m->fieldAt(index.column()) : nullptr;
    // Passing through the password column keeps the password.
    if (field && field->name() == PasswordField && !line->isModified()) {
        m_taken = true;
        return;
    }
    // m_taken is mutable because setModelData is const; commitEditor reads it right after
    // commitData.
    m_taken = model->setData(index, line->text(), Qt::EditRole);
}

TUserDBGrid::TUserDBGrid(QWidget *parent) : TDBGrid(parent), m_delegate(new UserGridDelegate(this))
{
    setItemDelegate(m_delegate);
}

bool TUserDBGrid::commitEditor()
{
    // With no live editor or no editing state there is nothing to write, and that counts as
    // success.
    QLineEdit *editor = m_delegate->currentEditor();
    if (!editor || state() != EditingState)
        return true;
    commitData(editor);
    if (!m_delegate->lastCommitTaken()) {
        // The cell shows what the row holds now (a refused payer number leaves it empty), selected, so
        // that the next typing replaces it rather than adding to the refused text.
        editor->setModified(false);
        // setModified(false) must come first, or setEditorData would see a modified editor and
        // keep the refused text.
        m_delegate->setEditorData(editor, currentIndex());
        editor->selectAll();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TUserDBGrid::discardEditor()
{
    // Closing without commitData drops the typed text; nothing happens when no editor is open.
    if (QLineEdit *editor = m_delegate->currentEditor(); editor && state() == EditingState)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TUserDBGrid::selectColumn(int column)
{
    // Only a DatasetModel knows the dataset's current row; otherwise, or for a negative column,
    // nothing changes.
    auto *m = qobject_cast<DatasetModel *>(model());
    if (!m || column < 0)
        return;
    const int row = m->dataset().currentRow();
    // A negative current row leaves the selection alone, and the column is not checked against the
    // column count here.
    if (row >= 0)
        setCurrentIndex(m->index(row, column));
}

void TUserDBGrid::goToColumn(int column)
{
    // A refused commit keeps the cursor on the open editor.
    if (!commitEditor() || !model())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid() || column < 0 || column >= model()->columnCount())
        return;
    const QModelIndex target = model()->index(current.row(), column);
    // Staying in the same column needs no question; otherwise askToLeave picks the cell, which is
    // the current one when the move is refused.
    setCurrentIndex(column == current.column() ? target : askToLeave(target));
}

QModelIndex TUserDBGrid::askToLeave(const QModelIndex &target)
{
    const QModelIndex before = currentIndex();
    // On refusal the current cell is returned, which the callback may itself have moved.
    if (leavingColumn && !leavingColumn(before.column(), target.column()))
        return currentIndex();
    // The check may have saved the row and started another one.
    return currentIndex() != before ? currentIndex() : target;
}

QModelIndex TUserDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // The base grid computes the move first, and the result is then filtered only while the row is
    // locked.
    const QModelIndex target = TDBGrid::moveCursor(action, modifiers);
    if (!locked() || !current.isValid())
        return target;
    // While locked, any move off the row, or to no cell, returns the current cell, so arrow keys
    // and paging stay on the row.
    if (!target.isValid() || target.row() != current.row())
        return current;
    return target.column() == current.column() ? target : askToLeave(target);
}

void TUserDBGrid::mousePressEvent(QMouseEvent *event)
{
    // Only left presses on a locked grid are filtered; other buttons, and unlocked grids, go
    // straight to the base handler.
    if (event->button() == Qt::LeftButton && locked()) {
        const QModelIndex at = indexAt(event->position().toPoint());
        const QModelIndex current = currentIndex();
        // Presses outside any cell, with no current cell, or on another row are accepted and
        // dropped.
        if (!at.isValid() || !current.isValid() || at.row() != current.row()) {
            event->accept();
            return;
        }
        if (at.column() != current.column()) {
            // A press on another column goes through only when the editor commits and askToLeave
            // returns exactly the pressed cell; if the check moved the cell elsewhere, the press
            // is dropped.
            if (!commitEditor() || askToLeave(at) != at) {
                event->accept();
                return;
            }
        }
    }
    TDBGrid::mousePressEvent(event);
}

// Typing in a cell that takes no text must not jump to another row while one is edited.
void TUserDBGrid::keyboardSearch(const QString &search)
{
    if (!locked())
        TDBGrid::keyboardSearch(search);
}
