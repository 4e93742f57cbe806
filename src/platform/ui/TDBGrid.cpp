#include "TDBGrid.h"

#include "platform/db/Field.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldBinding.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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

    // A right-aligned cell holds a number: one too wide for its column is drawn smaller until it fits,
    // never cut short. Its padding blanks go first; only a column too narrow for the smallest legible
    // size shows where digits are left out.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.displayAlignment & Qt::AlignRight)
            fitNumber(opt);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    static void fitNumber(QStyleOptionViewItem &opt)
    {
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width() - 2 * margin;
        const auto width = [](const QFont &font, const QString &text) { return QFontMetrics(font).horizontalAdvance(text); };
        if (width(opt.font, opt.text) <= room)
            return;
        qsizetype blanks = 0;
        while (blanks < opt.text.size() && opt.text[blanks] == u' ')
            ++blanks;
        opt.text.remove(0, blanks);
        constexpr int SmallestPixels = 7;
        QFont font = opt.font;
        for (int pixels = QFontInfo(font).pixelSize(); width(font, opt.text) > room && pixels > SmallestPixels;) {
            pixels = std::max(SmallestPixels, std::min(pixels - 1, pixels * room / std::max(1, width(font, opt.text))));
            font.setPixelSize(pixels);
        }
        opt.font = font;
        if (width(font, opt.text) > room)
            opt.textElideMode = Qt::ElideLeft;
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

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The view opens an editor only on a key that types; the editor then takes the paste key itself.
    if (event->matches(QKeySequence::Paste) && state() != EditingState && (editTriggers() & AnyKeyPressed)
        && edit(currentIndex(), AnyKeyPressed, event))
        return;
    QTableView::keyPressEvent(event);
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
