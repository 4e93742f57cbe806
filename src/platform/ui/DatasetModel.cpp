/*
 * Table model over a Dataset. Columns are pointers to the dataset's Field objects and rows are its
 * records. The dataset's signals are forwarded as model resets, single-row inserts and removes,
 * and data changes. Cells are read and formatted through the Field on each data() call. After
 * attachView, the view's current row and the dataset's current row follow each other. m_syncing
 * and m_rowsChanging keep a move from echoing back. setData moves the dataset to the edited row
 * and starts editing before setting the field's text.
 */
#include "DatasetModel.h"

#include "platform/Errors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReadFailure.h"
#include "platform/ui/ShownValues.h"
#include "platform/db/Dataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMdiSubWindow>
#include <QItemSelectionModel>
#include <QTimer>

// Datasets are matched by address across every top-level widget tree. For a matching model, the
// nearest ancestor that is a window or sits in an MDI subwindow decides: its title is returned
// when it is visible. Empty when no window shows the dataset.
QString DatasetModel::captionOfWindowShowing(const Dataset &dataset)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        const QList<DatasetModel *> models = top->findChildren<DatasetModel *>();
        for (const DatasetModel *model : models) {
            if (&model->dataset() != &dataset)
                continue;
            for (QObject *o = model->parent(); o; o = o->parent()) {
                auto *w = qobject_cast<QWidget *>(o);
                if (w && (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))) {
                    // A kept picker lies hidden between its uses.
                    if (w->isVisible())
                        return w->windowTitle();
                    // A hidden nearest window is not passed over for an outer one; the search
                    // moves on to other models.
                    break;
                }
            }
        }
    }
    return {};
}

DatasetModel::DatasetModel(Dataset &dataset, QObject *parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    rebuildColumns();
    connect(&m_dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    // The columns are rebuilt before endResetModel so the view asks for the new column count, and
    // the current row is shown only after that.
    connect(&m_dataset, &Dataset::resetDone, this, [this] {
        m_readFailure.end();
        rebuildColumns();
        endResetModel();
        showCurrentInView();
    });
    // While the dataset adds or drops a row the view moves its current row by itself; that move must
    // not reach the dataset (it would post the row being cancelled).
    connect(&m_dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        // The flag goes up before beginInsertRows, so a current-row change the view emits during
        // the insert is ignored by viewRowChanged.
        m_rowsChanging = true;
        beginInsertRows({}, row, row);
    });
    connect(&m_dataset, &Dataset::rowInserted, this, [this] {
        endInsertRows();
        m_rowsChanging = false;
    });
    connect(&m_dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        m_rowsChanging = true;
        beginRemoveRows({}, row, row);
    });
    connect(&m_dataset, &Dataset::rowRemoved, this, [this] {
        endRemoveRows();
        m_rowsChanging = false;
        showCurrentInView();
    });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        // With no columns there is no valid last column, so nothing is emitted.
        if (row >= 0 && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(&m_dataset, &Dataset::currentRowChanged, this, [this] { showCurrentInView(); });
    // Cells are formatted as they are painted: the view repaints what it shows, nothing is read again.
    connect(&ShownValues::instance(), &ShownValues::renew, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    });
}

void DatasetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    // An empty list means every visible field of the dataset; a name with no field behind it is
    // left out.
    m_chosen = fieldNames;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::rebuildColumns()
{
    m_columns.clear();
    if (m_chosen.isEmpty()) {
        for (int i = 0; i < m_dataset.fieldCount(); ++i)
            if (m_dataset.field(i).isVisible())
                m_columns << &m_dataset.field(i);
    } else {
        for (const QString &name : std::as_const(m_chosen))
            if (Field *f = m_dataset.findField(name))
                m_columns << f;
    }
}

// QList::value gives nullptr for a column out of range, which callers test for.
Field *DatasetModel::fieldAt(int column) const { return m_columns.value(column); }

int DatasetModel::columnOf(const QString &fieldName) const
{
    // Names compare case-insensitively and the first match wins; -1 when none does.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // An inactive dataset shows no rows, and no cell has children.
    return parent.isValid() || !m_dataset.isActive() ? 0 : m_dataset.recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Field *f = fieldAt(index.column());
    if (!f)
        return {};
    // Painting must never throw: a row that cannot be read shows the mark.
    try {
        // The flag is true only for the display role, so editing gets the field's edit text.
        return f->textOf(f->valueAt(index.row()), role == Qt::DisplayRole);
    } catch (...) {
        return readFailed();
    }
}

QVariant DatasetModel::readFailed() const
{
    // Records the failure even though data() is const.
    m_readFailure.failed();
    return ReadFailure::Mark;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field *f = fieldAt(section);
    return f ? f->displayLabel() : QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field *f = fieldAt(index.column());
    // Editable only when the field is writable and the dataset can be modified at all.
    if (f && !f->isReadOnly() && m_dataset.canModify())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = fieldAt(index.column());
    if (!f || role != Qt::EditRole)
        return false;
    try {
        // The move comes first so that the edit applies to the index's row. On an AppError, shown
        // to the user, or a SilentAbort, false is returned and the view keeps the old value.
        if (index.row() != m_dataset.currentRow())
            m_dataset.moveTo(index.row());
        if (!m_dataset.isEditing())
            m_dataset.edit();
        f->setText(value.toString());
        return true;
    } catch (const AppError &e) {
        MessageBox::show(e);
    } catch (const SilentAbort &) {
    }
    return false;
}

void DatasetModel::attachView(QAbstractItemView *view)
{
    m_view = view;
    view->setModel(this);
    // setModel replaces the view's selection model, so the connection is made after it.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current.row()); });
    showCurrentInView();
}

void DatasetModel::viewRowChanged(int row)
{
    // Ignored while this model moves the view itself, while a row is added or dropped, for no row,
    // or when the dataset is already there.
    if (m_syncing || m_rowsChanging || row < 0 || row == m_dataset.currentRow())
        return;
    try {
        m_dataset.moveTo(row);
        return;
    } catch (const AppError &e) {
        MessageBox::show(e);
    } catch (const SilentAbort &) {
    }
    // Refused (a pending post failed): the view goes back to the dataset's row once this signal ends.
    QTimer::singleShot(0, this, [this] { showCurrentInView(); });
}

void DatasetModel::showCurrentInView()
{
    if (!m_view || !m_view->selectionModel())
        return;
    const int row = m_dataset.currentRow();
    const QModelIndex now = m_view->selectionModel()->currentIndex();
    // Nothing happens when the dataset has no current row, the row is past the end, or the view is
    // already there.
    if (row < 0 || row >= rowCount() || now.row() == row)
        return;
    // The flag makes viewRowChanged ignore the currentRowChanged this call causes; the view's
    // column is kept and the whole row is selected.
    m_syncing = true;
    const int column = now.isValid() ? now.column() : 0;
    m_view->selectionModel()->setCurrentIndex(index(row, std::max(column, 0)),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}
