#pragma once
#include "platform/ui/TDBGrid.h"
#include "platform/ui/DatasetModel.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <QLineEdit>

// The users' grid model: the password column shows a fixed mask for a set password and never the
// stored text; what is typed into it becomes a new password, kept only as a hash.
class UserGridModel : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool isPasswordColumn(int column) const;
};

// Cell editors of the users' grid: at most the field's width; the password typed unseen and without an
// input method; the code columns without an input method. An untouched password editor changes nothing.
class UserGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Whether the last commit of an editor was taken by the model.
    bool lastCommitTaken() const { return m_taken; }
    QLineEdit *currentEditor() const { return m_editor; }

    // Sees every event of an editor before the delegate's own handling (Enter, Tab, Esc); true
    // consumes it.
    std::function<bool(QObject *editor, QEvent *event)> preview;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    mutable QPointer<QLineEdit> m_editor;
    mutable bool m_taken = true;
};

// The user window's grid. While a row is edited it stays on that row (arrow keys, paging and mouse
// presses on other rows are refused), and every change of column first asks `leavingColumn`, which
// may refuse it or move the cell itself.
class TUserDBGrid : public TDBGrid {
    Q_OBJECT
public:
    explicit TUserDBGrid(QWidget *parent = nullptr);

    std::function<bool()> rowLocked;
    // Returns false to refuse leaving `from` for `to`.
    std::function<bool(int from, int to)> leavingColumn;

    UserGridDelegate *userDelegate() const { return m_delegate; }
    // Writes an open cell editor's text to the row; false when it was refused (the editor stays open).
    bool commitEditor();
    // Closes an open cell editor without writing its text.
    void discardEditor();
    // Moves to the column of the current row after asking `leavingColumn`.
    void goToColumn(int column);
    // Selects the column of the current row without asking.
    void selectColumn(int column);
    void keyboardSearch(const QString &search) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool locked() const { return rowLocked && rowLocked(); }
    // Asks before a change of column; returns the cell to go to (the current one when refused).
    QModelIndex askToLeave(const QModelIndex &target);

    UserGridDelegate *m_delegate;
};
