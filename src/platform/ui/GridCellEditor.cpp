/*
 * Makes the line editors of an in-place grid and keeps the view from acting on its own.
 * createEditor builds a frameless QLineEdit and hands it to `prepare`. setModelData stores the
 * text cut by big5Left to the width `widthOf` gives for that cell. eventFilter offers each key
 * press to `keys` first and swallows the keys the view would use to commit or close. The free
 * functions wire a grid to such a delegate and find, commit or close the editors the view holds.
 */
#include "GridCellEditor.h"

#include "platform/TextWidth.h"
#include "platform/ui/TDBGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

GridLineDelegate::GridLineDelegate(QObject *parent, Keys keys, WidthOf widthOf, Prepare prepare)
    : QStyledItemDelegate(parent), m_keys(std::move(keys)), m_widthOf(std::move(widthOf)), m_prepare(std::move(prepare))
{
}

QWidget *GridLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    if (m_prepare)
        m_prepare(e, index);
    return e;
}

void GridLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The cut text goes to the model through setData with its default edit role; the editor's own
    // text is left as typed.
    model->setData(index, big5Left(static_cast<QLineEdit *>(editor)->text(), m_widthOf(index)));
}

bool GridLineDelegate::eventFilter(QObject *, QEvent *event)
{
    // Returning false lets every other event reach the editor unchanged.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_keys(key))
        return true;
    // Letters, digits and arrows the window left fall through to the editor; only these five are
    // eaten.
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape
        || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

void setUpInPlaceGrid(TDBGrid *grid, GridLineDelegate *delegate, std::function<bool()> isBrowsing, QObject *filter)
{
    grid->setItemDelegate(delegate);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setTabKeyNavigation(false);
    grid->setBrowseState(std::move(isBrowsing));
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->installEventFilter(filter);
    // Mouse presses arrive at the viewport, not at the grid itself, so both need the filter.
    grid->viewport()->installEventFilter(filter);
}

QWidget *currentCellEditor(const QAbstractItemView *view)
{
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? view->indexWidget(i) : nullptr;
}

void commitCellEditor(QAbstractItemView *view)
{
    const QModelIndex i = view->currentIndex();
    if (QWidget *e = i.isValid() ? view->indexWidget(i) : nullptr)
        view->itemDelegateForIndex(i)->setModelData(e, view->model(), i);
}

void closeCellEditors(QAbstractItemView *view)
{
    QWidget *editor = currentCellEditor(view);
    // Read before closing, since closing deletes the editor and its focus would otherwise move
    // elsewhere.
    const bool hadFocus = editor && editor->hasFocus();
    const QAbstractItemModel *model = view->model();
    // Every cell is checked, so this costs rowCount times columnCount lookups.
    for (int c = 0; c < model->columnCount(); ++c)
        for (int r = 0; r < model->rowCount(); ++r)
            if (view->isPersistentEditorOpen(model->index(r, c)))
                view->closePersistentEditor(model->index(r, c));
    if (hadFocus)
        view->setFocus();
}
