#pragma once
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class TDBGrid;
class QKeyEvent;
class QLineEdit;

// The line editor of a grid whose rows are typed in place. Every key goes to the window first (`keys`
// returns true when it used the key up); the editor never commits or closes on its own: a Tab, Esc or
// Enter the window leaves is dropped, as the view would otherwise close the editor behind the window's
// back. What is typed is stored cut to the column's stored width (`widthOf`); `prepare` sets up a new
// editor of a column (a length limit, no input method ...).
class GridLineDelegate : public QStyledItemDelegate {
public:
    using Keys = std::function<bool(QKeyEvent *)>;
    using WidthOf = std::function<int(const QModelIndex &)>;
    using Prepare = std::function<void(QLineEdit *, const QModelIndex &)>;

    GridLineDelegate(QObject *parent, Keys keys, WidthOf widthOf, Prepare prepare = {});

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *, QEvent *event) override;

private:
    Keys m_keys;
    WidthOf m_widthOf;
    Prepare m_prepare;
};

// Sets a grid up for rows typed in place through `delegate`: the view opens no editor and moves between
// cells on no key of its own (the window does both), whole rows are selected, and the grid's keys and
// mouse presses go through `filter` first.
void setUpInPlaceGrid(TDBGrid *grid, GridLineDelegate *delegate, std::function<bool()> isBrowsing, QObject *filter);

// The editor open in the view's current cell, if any.
QWidget *currentCellEditor(const QAbstractItemView *view);
// Stores the current cell's editor text through the view's delegate.
void commitCellEditor(QAbstractItemView *view);
// Closes every editor open in the view; the view takes the focus back when an editor had it.
void closeCellEditors(QAbstractItemView *view);
