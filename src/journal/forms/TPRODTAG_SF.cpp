/*
 * Tag picker dialog: TagCheckModel shows the rows of DaM1->Qyinpaytag with a check column, and its
 * check states are read through a reference to the dialog's m_checked list. The constructor
 * reloads the tags through TagService, builds the grid, and last, in mode "inpay", calls preCheck
 * to seed m_checked from the journal row's stab. A left click on the check column toggles a name;
 * Enter or a double click confirms, Escape or Alt+C cancels. Confirming gathers the checked names
 * in grid order, builds a tag list, and checks that it fits. It then writes the list to QyInPay's
 * stab or keeps it for PickReportTags, as the global TagPickerMode says.
 */
#include "TPRODTAG_SF.h"

#include "platform/ui/TDBGrid.h"
#include "journal/TagList.h"
#include "journal/TagService.h"
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReadFailure.h"
#include "platform/ui/ButtonCaption.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

QString TagPickerMode;
QPointer<TPRODTAG_SF> PRODTAG_SF;

namespace {
const QString TagNameField = QStringLiteral("tagnm");
}

// The tag rows of a dataset with a check column in front; checks come from the picker's list.
class TagCheckModel : public QAbstractTableModel {
public:
    // Holds references to the tag dataset and to the dialog's checked list. Both outlive the
    // model: the dataset belongs to DaM1, and the list is a member of the dialog that parents the
    // model.
    TagCheckModel(Dataset &tags, const QStringList &checked, QObject *parent)
        : QAbstractTableModel(parent), m_tags(tags), m_checked(checked)
    {
        // A dataset reload becomes a model reset; resetDone also ends the current read-failure
        // episode before the view reads the rows again.
        connect(&tags, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
        connect(&tags, &Dataset::resetDone, this, [this] {
            m_readFailure.end();
            endResetModel();
        });
    }

    // Checks are matched by this tagnm value, so two rows with the same name share one check.
    QString nameAt(int row) const
    {
        return m_tags.fieldByName(TagNameField).valueAt(row).toString();
    }
    void refreshChecks()
    {
        // Refreshes the whole check column for CheckStateRole only; the name column is left alone.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Zero rows while the dataset is inactive, so no view reads fields of a closed dataset.
        return parent.isValid() || !m_tags.isActive() ? 0 : m_tags.recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        try {
            // Column 0 answers only CheckStateRole, from the checked list; column 1 answers only
            // DisplayRole.
            if (index.column() == 0)
                return role == Qt::CheckStateRole
                    ? QVariant(m_checked.contains(nameAt(index.row())) ? Qt::Checked : Qt::Unchecked)
                    : QVariant();
            if (role == Qt::DisplayRole)
                return m_tags.fieldByName(TagNameField).displayTextAt(index.row());
        } catch (...) {
            // painting never throws: an unreadable row shows the mark, unchecked
            m_readFailure.failed();
            if (index.column() == 0 && role == Qt::CheckStateRole)
                return Qt::Unchecked;
            if (index.column() == 1 && role == Qt::DisplayRole)
                return ReadFailure::Mark;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows are numbered from 1: section 0 shows 1.
        if (orientation == Qt::Vertical)
            return section + 1;
        // The check column gets the Select text; the name column gets the field's display label.
        return section == 0 ? uiText(Txt::Select) : m_tags.fieldByName(TagNameField).displayLabel();
    }
    // Not user-checkable: the keyboard never toggles, only a click does.
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

private:
    Dataset &m_tags;
    // A reference, so a toggle in the dialog shows on the next repaint without copying the list.
    const QStringList &m_checked;
    mutable ReadFailure::Episode m_readFailure;
};

TPRODTAG_SF::TPRODTAG_SF(QWidget *parent) : QDialog(parent), m_tags(DaM1->Qyinpaytag)
{
    setObjectName(QStringLiteral("PRODTAG_SF"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // One fixed font for the dialog, 15 pixels high.
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    // The tag rows are reloaded before the model is attached, so the grid starts from the current
    // set.
    TagService(*DaM1).showAll();

    DBGPRODTAG = new TDBGrid(this);
    DBGPRODTAG->setObjectName(QStringLiteral("DBGPRODTAG"));
    // m_checked is still empty here; preCheck fills it at the end of the constructor. The model
    // reads the list by reference, so the first paint already shows those checks.
    m_model = new TagCheckModel(m_tags, m_checked, this);
    DBGPRODTAG->setModel(m_model);
    // Nothing is edited in place; checks change only through the click handling in eventFilter.
    DBGPRODTAG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGPRODTAG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGPRODTAG->setBrowseState([this] { return m_tags.state() == Dataset::State::Browse; });
    DBGPRODTAG->horizontalHeader()->setSectionsMovable(false);
    // The check column stays in view from the first paint: narrow enough for both columns to fit, and
    // the current cell in it, so that the view never scrolls it away to show the name.
    DBGPRODTAG->setColumnWidth(0, 48);
    DBGPRODTAG->setColumnWidth(1, 239);
    // The viewport gets mouse events and the grid gets key events, so both need the filter.
    DBGPRODTAG->viewport()->installEventFilter(this);
    DBGPRODTAG->installEventFilter(this);
    // The current cell starts in the check column of the first row, when there is one.
    if (m_model->rowCount() > 0)
        DBGPRODTAG->setCurrentIndex(m_model->index(0, 0));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(2);
    QFont buttonFont(QStringLiteral("新細明體"));
    buttonFont.setPixelSize(16);
    SBtnENter = new QPushButton(this);
    SBtnENter->setObjectName(QStringLiteral("SBtnENter"));
    SBtnNO = new QPushButton(this);
    SBtnNO->setObjectName(QStringLiteral("SBtnNO"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {SBtnENter, SBtnNO}) {
        b->setFont(buttonFont);
        // Not auto-default, so Enter is not taken by a button but reaches the grid's key handling.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus
        b->setFixedHeight(48);
        buttons->addWidget(b);
    }
    SBtnENter->setToolTip(QStringLiteral("[Alt]+[Y]"));
    SBtnNO->setToolTip(QStringLiteral("[Alt]+[N]"));

    auto *main = new QVBoxLayout(this);
    main->addWidget(DBGPRODTAG, 1);
    main->addWidget(line);
    main->addLayout(buttons);
    resize(356, 541);

    connect(SBtnENter, &QPushButton::clicked, this, guard([this] { SBtnENterClick(); }));
    connect(SBtnNO, &QPushButton::clicked, this, guard([this] { SBtnNOClick(); }));

    preCheck();
}

void TPRODTAG_SF::preCheck()
{
    // Only an entry's own tags are shown checked; the report criteria start from nothing.
    if (TagPickerMode != QLatin1String("inpay") || !DaM1->QyInPay.isActive())
        return;
    // A blank stored list leaves every tag unchecked.
    const QString list = DaM1->QyInPay.fieldByName(QStringLiteral("stab")).asString();
    if (list.trimmed().isEmpty())
        return;
    // Only names that have a tag row are checked. A name in the stored list with no row is not
    // kept, so confirming drops it from the row's list.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->nameAt(row);
        if (TagList::contains(list, name) && !m_checked.contains(name))
            m_checked << name;
    }
}

void TPRODTAG_SF::toggleRow(int row, int column)
{
    // Clicks outside the check column or outside the rows are ignored.
    if (m_model->rowCount() == 0 || column != 0 || row < 0 || row >= m_model->rowCount())
        return;
    const QString name = m_model->nameAt(row);
    // Toggle: removeOne fails when the name is absent, and then it is added. For example, with
    // {"A"} a click on A gives {} and a click on B gives {"A","B"}.
    if (!m_checked.removeOne(name))
        m_checked << name;
    m_model->refreshChecks();
}

void TPRODTAG_SF::SBtnENterClick()
{
    // Names are taken in grid row order, not click order. For example, checking B and then A over
    // rows A, B yields A, B.
    QStringList names;
    if (!m_checked.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_checked.contains(m_model->nameAt(row)))
                names << m_model->nameAt(row);
    const QString list = TagList::build(names);
    // A list that does not fit is refused with a message; the dialog stays open with its checks.
    if (!TagList::fits(list)) {
        MessageBox::plain(uiText(Txt::TagTooLong));
        return;
    }
    if (TagPickerMode == QLatin1String("inpay")) {
        Dataset &pay = DaM1->QyInPay;
        // The journal row is put into edit only when it is not already editing, and then its stab
        // takes the list.
        if (!pay.isEditing())
            pay.edit();
        pay.fieldByName(QStringLiteral("stab")).setValue(list);
    } else if (TagPickerMode == QLatin1String("RepPrint")) {
        m_reportTags = list;
    }
    // Any mode accepts, including one that writes nothing.
    accept();
}

void TPRODTAG_SF::SBtnNOClick() { reject(); }

bool TPRODTAG_SF::eventFilter(QObject *watched, QEvent *event)
{
    // Only a button event is read as a mouse event: the viewport hears every other kind too.
    const bool button = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
    if (watched == DBGPRODTAG->viewport() && button) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A left release on a cell toggles its row through toggleRow, which ignores the name
        // column. Returning false lets the view still move its current cell.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            const QModelIndex at = DBGPRODTAG->indexAt(mouse->position().toPoint());
            if (at.isValid())
                guarded([this, at] { toggleRow(at.row(), at.column()); });
        } else if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            guarded([this] { SBtnENterClick(); });
            return true;
        }
        return false;
    }
    if (watched == DBGPRODTAG && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is dropped, so keypad Enter counts as plain Enter.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            guarded([this] { SBtnENterClick(); });
            return true;
        }
        if ((key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            || (key->key() == Qt::Key_C && mods == Qt::AltModifier)) {
            guarded([this] { SBtnNOClick(); });
            return true;
        }
        // Space is swallowed with any modifier, so the view cannot use it either.
        if (key->key() == Qt::Key_Space)
            return true; // a check is changed by the mouse only
    }
    return false;
}

namespace {
void preparePicker(TPRODTAG_SF &f)
{
    f.setWindowTitle(QStringLiteral("TAG選擇"));
    // Both captions are set by setButtonCaption from the shared OK and Cancel texts.
    setButtonCaption(f.SBtnENter, uiText(Txt::ButtonOk), true);
    setButtonCaption(f.SBtnNO, uiText(Txt::ButtonCancel), true);
}
} // namespace

// Uses whatever TagPickerMode holds at the time of the call, so the caller sets it first.
void ShowTagPicker() { FormLifetime::execFreed(PRODTAG_SF, factoryFrame(), preparePicker); }

std::optional<QString> PickReportTags()
{
    // The mode stays "RepPrint" after the call returns, until something sets it again.
    TagPickerMode = QStringLiteral("RepPrint");
    std::optional<QString> chosen;
    FormLifetime::execFreed(PRODTAG_SF, factoryFrame(), preparePicker, {}, [&chosen](TPRODTAG_SF &f) {
        // Read after the modal run and before the dialog is freed; on cancel chosen stays empty.
        if (f.result() == QDialog::Accepted)
            chosen = f.reportTags();
    });
    return chosen;
}
