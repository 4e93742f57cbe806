#pragma once
#include "platform/ui/ReadFailure.h"

#include <QAbstractTableModel>
#include <QAbstractItemView>
#include <QPointer>
#include <QWidget>
#include <QStringList>

class Dataset;
class Field;
class QAbstractItemView;

// A grid's view of a Dataset: one column per visible field (or the chosen fields), headers from the
// display labels, cells from the fields' display text. Rows are read lazily, a page at a time. Editing
// a cell moves to its row, starts edit() and types through the field's setText; a refusal is shown
// (AppError) or ignored (SilentAbort) and the cell keeps its old value. A cell that cannot be read
// shows ReadFailure::Mark; the failure is told once until the dataset is refilled.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset &dataset, QObject *parent = nullptr);

    Dataset &dataset() const { return m_dataset; }
    // Field names to show, in order; empty = the dataset's visible fields.
    void setColumns(const QStringList &fieldNames);
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    // Shows this model in `view` and keeps the view's current row and the dataset's in step.
    void attachView(QAbstractItemView *view);

    // The caption of an open window (or MDI child) with a model over `dataset`; empty when none.
    static QString captionOfWindowShowing(const Dataset &dataset);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    // For a catch handler of data(): tells the failure (once) and gives the mark.
    QVariant readFailed() const;

private:
    void rebuildColumns();
    void showCurrentInView();
    void viewRowChanged(int row);

    Dataset &m_dataset;
    QStringList m_chosen;
    QList<Field *> m_columns;
    QPointer<QAbstractItemView> m_view;
    bool m_syncing = false;
    bool m_rowsChanging = false;
    mutable ReadFailure::Episode m_readFailure;
};
