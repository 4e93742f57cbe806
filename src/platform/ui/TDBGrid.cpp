#include "TDBGrid.h"

#include "platform/db/Field.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldBinding.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {
// A cell editor of a sized text column keeps to the column's width, like a bound editor.
class FieldCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (const auto *model = qobject_cast<const DatasetModel *>(index.model()))
            if (const Field *field = model->fieldAt(index.column()))
                limitToFieldWidth(editor, *field);
        return editor;
    }
};
} // namespace

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent)
{
    // None of the grids selects more than one row.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FieldCellDelegate(this));
}

void TDBGrid::setBrowseState(std::function<bool()> isBrowsing) { m_isBrowsing = std::move(isBrowsing); }

bool TDBGrid::isBrowsing() const { return !m_isBrowsing || m_isBrowsing(); }

void TDBGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event); // sideways scrolling is no wheel turn
        return;
    }
    event->accept();
    if (isBrowsing())
        moveCurrentRow(delta < 0 ? 1 : -1);
}

// A held Ctrl must not turn a click into a deselection: a click always selects its one row.
void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    event->setModifiers(event->modifiers() & ~Qt::ControlModifier);
    QTableView::mousePressEvent(event);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->setModifiers(event->modifiers() & ~Qt::ControlModifier);
    QTableView::mouseReleaseEvent(event);
}

void TDBGrid::moveCurrentRow(int step)
{
    QAbstractItemModel *m = model();
    if (!m || m->rowCount(rootIndex()) == 0)
        return;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int target = row + step;
    if (target < 0 || target >= m->rowCount(rootIndex()))
        return;
    int column = current.isValid() ? current.column() : 0;
    while (column < m->columnCount(rootIndex()) - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex next = m->index(target, column, rootIndex());
    setCurrentIndex(next);
    scrollTo(next);
}

void TSubjIdDBGrid::wheelEvent(QWheelEvent *event) { event->accept(); }

void TSubjIdDBGrid::mousePressEvent(QMouseEvent *event)
{
    if (isBrowsing())
        TDBGrid::mousePressEvent(event);
    else
        event->accept();
}

void TSubjIdDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isBrowsing())
        TDBGrid::mouseDoubleClickEvent(event);
    else
        event->accept();
}

void TSubjIdDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (isBrowsing())
        TDBGrid::mouseReleaseEvent(event);
    else
        event->accept();
}
