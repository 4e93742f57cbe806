/*
 * Builds and drives the journal window: a row of tool buttons, a three-by-three check list of
 * optional columns, a read-only balance box, and a grid bound through GridColumnModel to the
 * shared journal dataset. The constructor builds the widgets and wires the button clicks and
 * dataset signals, each followed by UpdateButtons; FormCreate then restores the saved column
 * layout and widths. The first show opens the dataset, shows the balance and moves to the last
 * row, and the first close saves the widths and the layout. Insert and edit put the dataset into
 * editing, set m_editing and call the installed entry dialog, which ends the entry through this
 * window's setEditing(false) and UpdateButtons.
 */
#include "TInPayF.h"
#include "TprodtagF.h"

#include "platform/ui/TDBGrid.h"
#include "journal/forms/TInpayAF.h"
#include "journal/forms/TupinpayF.h"
#include "core/BalanceRule.h"
#include "core/forms/CashGB.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "journal/JournalService.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ShownValues.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Null until ShowInPayForm creates the window; QPointer resets itself when the window is
// destroyed, so the entry dialog's `if (InPayF)` checks still hold after the window is gone.
QPointer<TInPayF> InPayF;
// ShowInPayForm sets this before the window exists, and FormCreate copies it into WidthIniName.
QString GridIniName;

namespace {

// Section name under which LoadGridWidths and SaveGridWidths keep the widths in the width file.
const QString WidthSection = QStringLiteral("DBGInpay");
// Indexes in the first-run column order of designColumns: 2 is subjno and 8 is busno, the two code
// columns that get the double-click hint.
constexpr int SubjectCodeColumn = 2;
constexpr int PayerCodeColumn = 8;
// FillColumnList narrows an optional column wider than 200 pixels to 180, so one over-wide saved
// column cannot push the rest out of view.
constexpr int WideColumn = 200;
constexpr int NarrowedColumn = 180;

// Both accessors dereference DaM1, so they need the data module to exist.
Dataset &journal() { return DaM1->QyInPay; }
EditState &editState() { return DaM1->edit; }

} // namespace

// The column index of each field is its position in this table. The amount columns get a
// right-aligned title, and subjnm and amoney are read-only.
QList<GridColumn> TInPayF::designColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const struct { const char *field; int width; bool readOnly; bool rightTitle; } design[] = {
        {"sdate", 75, false, false},  {"mno", 0, false, false},     {"subjno", 64, false, false},
        {"subjnm", 64, true, false},  {"remark", 64, false, false}, {"imoney", 64, false, true},
        {"omoney", 64, false, true},  {"amoney", 64, true, true},   {"busno", 64, false, false},
        {"busnm", 64, true, false},   {"note1", 64, false, false},  {"stab", 64, false, false}};
    QList<GridColumn> out;
    for (const auto &d : design)
        out << GridColumn{QString::fromLatin1(d.field), d.width, true, d.readOnly, QString(), d.rightTitle ? right : left};
    return out;
}

// A function-local static shared by every window. It stays empty until something assigns it, and
// the callers test it before calling.
std::function<void()> &TInPayF::entryDialog()
{
    static std::function<void()> open;
    return open;
}

// In the first-run order these are subjno, subjnm, remark, busno, busnm, note1 and stab. The date,
// voucher number and the three amount columns get no check box.
const QList<int> &TInPayF::optionalColumns()
{
    static const QList<int> columns{2, 3, 4, 8, 9, 10, 11};
    return columns;
}

TInPayF::TInPayF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InPayF"));
    QFont f = font();
    f.setFamily(QStringLiteral("細明體"));
    setFont(f);

    auto *top = new QHBoxLayout;
    SBtnInsert = makeButton("SBtnInsert", "[Alt]+[A]");
    SBtnDelete = makeButton("SBtnDelete", "[Alt]+[D]");
    SBtnEdit = makeButton("SBtnEdit", "[Alt]+[U]");
    SBtnSTag = makeButton("SBtnSTag", "[Alt]+[T]");
    SBtnRecount = makeButton("SBtnRecount", "[Alt]+[R]");
    SBtnClose = makeButton("SBtnClose", "[Alt]+[E]");
    // Post and cancel are never shown, but UpdateButtons still sets their enabled state and
    // ShowInPayForm gives them captions along with the other edit buttons.
    SBtnPost = makeButton("SBtnPost", "");
    SBtnCancel = makeButton("SBtnCancel", "");
    SBtnPost->hide();
    SBtnCancel->hide();
    for (QToolButton *b : {SBtnInsert, SBtnDelete, SBtnEdit, SBtnSTag, SBtnRecount, SBtnClose})
        top->addWidget(b);

    ChkLB1 = new QListWidget(this);
    ChkLB1->setObjectName(QStringLiteral("ChkLB1"));
    ChkLB1->setFocusPolicy(Qt::NoFocus);
    // Three columns: fixed cells, filled row by row.
    ChkLB1->setFlow(QListView::LeftToRight);
    // With wrapping and a fixed grid size, items flow left to right and break into rows of three.
    // The fixed size below allows three cells in each direction.
    ChkLB1->setWrapping(true);
    ChkLB1->setResizeMode(QListView::Adjust);
    ChkLB1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChkLB1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cell width is the width of a fixed caption text plus 36 pixels, and the height is the
    // font height (at least 16) plus 4. Example: with a caption 72 pixels wide, a 12-pixel font
    // and a frame width of 1, a cell is 108×20 and the list is 336×68.
    const QSize cell(ChkLB1->fontMetrics().horizontalAdvance(QStringLiteral("收付款人編號")) + 36,
                     std::max(ChkLB1->fontMetrics().height(), 16) + 4);
    ChkLB1->setGridSize(cell);
    ChkLB1->setFixedSize(cell.width() * 3 + 2 * ChkLB1->frameWidth() + 10, cell.height() * 3 + 2 * ChkLB1->frameWidth() + 6);
    top->addWidget(ChkLB1);
    top->addStretch(1);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdTot = new QLineEdit(this);
    EdTot->setObjectName(QStringLiteral("EdTot"));
    EdTot->setReadOnly(true);
    EdTot->setFocusPolicy(Qt::NoFocus);
    EdTot->setAlignment(Qt::AlignRight);
    top->addWidget(Label1);
    top->addWidget(EdTot);

    DBGInPay = new TDBGrid(this);
    DBGInPay->setObjectName(QStringLiteral("DBGInPay"));
    // Tests DaM1 first, because the grid may ask for its state while the data module is absent.
    DBGInPay->setBrowseState([] { return DaM1 && journal().state() == Dataset::State::Browse; });
    // A million rows must not cost a million header sections to lay out.
    DBGInPay->verticalHeader()->hide();
    // Fixed row heights of font height plus 6 also let ShowRowsBeforeCurrent add up row heights
    // reliably.
    DBGInPay->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGInPay->verticalHeader()->setDefaultSectionSize(DBGInPay->fontMetrics().height() + 6);
    // Cells are cut at their edge as typed, never wrapped or elided: a right-aligned amount keeps its digits.
    DBGInPay->setWordWrap(false);
    DBGInPay->setTextElideMode(Qt::ElideNone);
    // The model starts with the design columns; FormCreate may replace them with the saved layout
    // and apply that to the grid again.
    DSInPay = new GridColumnModel(journal(), this);
    DSInPay->setGridColumns(designColumns());
    DSInPay->attachView(DBGInPay);
    DSInPay->applyTo(*DBGInPay);
    DSInPay->followWidths(*DBGInPay);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGInPay, 1);

    // Each action runs inside guarded, which returns even when the action throws, as SaveEntry in
    // the entry dialog relies on. The buttons are therefore refreshed whatever the outcome.
    connect(SBtnInsert, &QToolButton::clicked, this, [this] { guarded([this] { SBtnInsertClick(); }); UpdateButtons(); });
    connect(SBtnDelete, &QToolButton::clicked, this, [this] { guarded([this] { SBtnDeleteClick(); }); UpdateButtons(); });
    connect(SBtnEdit, &QToolButton::clicked, this, [this] { guarded([this] { SBtnEditClick(); }); UpdateButtons(); });
    connect(SBtnSTag, &QToolButton::clicked, this, [this] { guarded([this] { SBtnSTagClick(); }); UpdateButtons(); });
    connect(SBtnRecount, &QToolButton::clicked, this, [this] { guarded([this] { SBtnRecountClick(); }); UpdateButtons(); });
    connect(SBtnClose, &QToolButton::clicked, this, [this] { SBtnCloseClick(); });
    // Fires only on the user's toggles, because FillColumnList blocks the list's signals while it
    // fills it.
    connect(ChkLB1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { ChkLB1ClickCheck(item); });
    connect(DBGInPay, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { DBGInPayDblClick(); }); });
    connect(DBGInPay->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { DBGInPayColEnter(current.column()); });
    // The grid itself receives the key presses, while its viewport receives the mouse presses that
    // the right-click close needs.
    DBGInPay->installEventFilter(this);
    DBGInPay->viewport()->installEventFilter(this);

    Dataset &ds = journal();
    // The status caption follows every change of dataset state, and the buttons follow every
    // change of rows or position.
    connect(&ds, &Dataset::stateChanged, this, [this] { DSInPayStateChange(); UpdateButtons(); });
    connect(&ds, &Dataset::resetDone, this, [this] { UpdateButtons(); });
    connect(&ds, &Dataset::rowInserted, this, [this] { UpdateButtons(); });
    connect(&ds, &Dataset::rowRemoved, this, [this] { UpdateButtons(); });
    connect(&ds, &Dataset::currentRowChanged, this, [this] { UpdateButtons(); });
    // New places of amounts, or a database put back from a backup: the balance box follows at once.
    connect(&ShownValues::instance(), &ShownValues::renew, this, [this] { guarded([this] { ShowBalance(); }); });

    // Runs after the model and the grid are wired, because restoring the layout and widths acts on
    // both.
    FormCreate();
    UpdateButtons();
}

TInPayF::~TInPayF() = default;

// The hint becomes the tooltip. NoFocus keeps the grid's focus when a button is clicked, so the
// Alt keys, which reach this window through the grid's key filter, keep working.
QToolButton *TInPayF::makeButton(const char *name, const char *hint)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(64, 40);
    return b;
}

QString TInPayF::widthIniPath() const
{
    // Empty until FormCreate has copied GridIniName; an empty name means no width file is read or
    // written.
    return WidthIniName.isEmpty() ? QString() : QDir(Settings.ProgramDir).filePath(WidthIniName);
}

QString TInPayF::columnLayoutPath() const
{
    // For example, rep/InPayF_<dataset object name>_DBGInPay under the program folder.
    return QDir(Settings.ProgramDir)
        .filePath(QStringLiteral("rep/%1_%2_%3").arg(objectName(), journal().objectName(), DBGInPay->objectName()));
}

void TInPayF::FormCreate()
{
    DBGInPay->horizontalHeader()->setSectionsMovable(false);
    const QList<GridColumn> design = designColumns();
    QStringList known;
    for (const GridColumn &c : design)
        known << c.fieldName;
    // Only the field names in the design are passed as known. A saved layout replaces the design
    // only when readGridColumns returns one.
    if (auto saved = readGridColumns(columnLayoutPath(), known)) {
        // A column the file lacks keeps its first-run form, after the saved ones.
        for (const GridColumn &c : design)
            if (std::none_of(saved->begin(), saved->end(), [&c](const GridColumn &s) { return s.fieldName == c.fieldName; }))
                saved->append(c);
        // Columns the file lacks were appended after the saved ones in the preceding loop, so a
        // field added to the design still appears.
        DSInPay->setGridColumns(*saved);
        DSInPay->applyTo(*DBGInPay);
    }
    // Filled after the layout is applied, so the check marks reflect the hidden flags the saved
    // layout brought.
    FillColumnList();
    WidthIniName = GridIniName;
    const QString widths = widthIniPath();
    if (widths.isEmpty())
        return;
    // An existing file supplies the widths. A missing one is created empty, and because FormClose
    // saves widths only to an existing file, the first close then fills it.
    if (QFileInfo(widths).isFile())
        LoadGridWidths(*DBGInPay, widths, WidthSection);
    else
        writeFileAtomically(widths, QByteArray()); // a missing file is no error; this one is only a marker
}

void TInPayF::FillColumnList()
{
    // Without the blocker, setting each item's check state would raise itemChanged and call
    // ChkLB1ClickCheck during the fill.
    const QSignalBlocker quiet(ChkLB1);
    ChkLB1->clear();
    for (int column : optionalColumns()) {
        // Skips an index beyond the model's column count, which a layout with fewer columns could
        // leave.
        if (column >= DSInPay->columnCount())
            continue;
        auto *item = new QListWidgetItem(DSInPay->headerData(column, Qt::Horizontal).toString(), ChkLB1);
        // The item remembers its grid column, so ChkLB1ClickCheck does not rely on the item's
        // position in the list.
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(DBGInPay->isColumnHidden(column) ? Qt::Unchecked : Qt::Checked);
        if (DBGInPay->columnWidth(column) > WideColumn)
            DBGInPay->setColumnWidth(column, NarrowedColumn);
    }
}

void TInPayF::ChkLB1ClickCheck(QListWidgetItem *item)
{
    const int column = item->data(Qt::UserRole).toInt();
    const bool shown = item->checkState() == Qt::Checked;
    // The column is touched only when its hidden state actually differs from the check mark.
    if (DBGInPay->isColumnHidden(column) != !shown)
        DBGInPay->setColumnHidden(column, !shown);
}

void TInPayF::UpdateButtons()
{
    // Dataset signals can arrive while the data module is absent; the buttons then stay as they
    // are.
    if (!DaM1)
        return;
    const Dataset &ds = journal();
    const bool browse = ds.state() == Dataset::State::Browse;
    const bool hasRows = ds.isActive() && ds.recordCount() > 0;
    SBtnInsert->setEnabled(!m_editing);
    // Delete and edit need browse state, a current row (not both bof and eof), a non-empty active
    // dataset and no open entry dialog.
    const bool rowActions = browse && !(ds.bof() && ds.eof()) && !m_editing && hasRows;
    SBtnDelete->setEnabled(rowActions);
    SBtnEdit->setEnabled(rowActions);
    SBtnPost->setEnabled(m_editing);
    SBtnCancel->setEnabled(m_editing);
    SBtnSTag->setEnabled(browse && !m_editing);
    // Recount needs everything the tag button needs, plus at least one row.
    SBtnRecount->setEnabled(SBtnSTag->isEnabled() && hasRows);
    // While the entry dialog is open, single cells are selected and typing edits them. Otherwise
    // whole rows are selected and nothing is editable in the grid.
    if (m_editing) {
        DBGInPay->setSelectionBehavior(QAbstractItemView::SelectItems);
        DBGInPay->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    } else {
        DBGInPay->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGInPay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void TInPayF::ShowBalance()
{
    // The balance is padded to 14 characters with the configured number of decimals.
    const QString balance = FormatMoneyPadded(Settings.Decimals, 14, JournalService(*DaM1).currentBalance());
    EdTot->setText(balance);
    // Wide enough for any balance the limit admits at the current places, and wider for a stored one
    // beyond it: a digit scrolled out of sight would show another amount.
    const QString widest = FormatMoneyPadded(Settings.Decimals, 14, 1 - BalanceRule::AmountLimit);
    const QFontMetrics metrics = EdTot->fontMetrics();
    // A blank's room in front keeps the first digit off the frame.
    const int text = std::max(metrics.horizontalAdvance(u' ' + widest), metrics.horizontalAdvance(u' ' + balance.trimmed()));
    QStyleOptionFrame frame;
    frame.initFrom(EdTot);
    frame.lineWidth = EdTot->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, EdTot);
    const QMargins margins = EdTot->textMargins();
    // The edit keeps two pixels each side of its text and one for the caret.
    const QSize contents(text + margins.left() + margins.right() + 2 * 2 + 1, metrics.height());
    // The style turns the text size into the size of a whole line edit, frame included, and that
    // becomes the minimum width.
    EdTot->setMinimumWidth(EdTot->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, contents, EdTot).width());
}

void TInPayF::ShowRowsBeforeCurrent()
{
    const int row = journal().currentRow();
    if (row < 0)
        return;
    // The top row from which the current row is the last one wholly in view.
    int top = row;
    // Adds the heights of the rows above, one by one, until the next would overflow the viewport.
    // Example: row 10, rows 20 pixels high, viewport 100: the heights go 20, 40, 60, 80, 100, and
    // then 120 stops the loop at top 6, so rows 6 to 10 fill the view.
    for (int height = DBGInPay->rowHeight(row); top > 0;) {
        height += DBGInPay->rowHeight(top - 1);
        if (height > DBGInPay->viewport()->height())
            break;
        --top;
    }
    // The view scrolls only to a cell it shows: the current cell may be in a hidden column.
    int column = DBGInPay->currentIndex().column();
    if (column < 0 || DBGInPay->isColumnHidden(column))
        column = DBGInPay->horizontalHeader()->logicalIndex(0);
    for (int visual = 0; DBGInPay->isColumnHidden(column) && visual < DSInPay->columnCount(); ++visual)
        column = DBGInPay->horizontalHeader()->logicalIndex(visual);
    DBGInPay->scrollTo(DSInPay->index(top, column), QAbstractItemView::PositionAtTop);
}

void TInPayF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show of this window, not each time it is shown again.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
    UpdateButtons();
}

void TInPayF::FormShow()
{
    Dataset &ds = journal();
    // The dataset is opened only when it is inactive.
    if (!ds.isActive())
        ds.open();
    EdTot->clear();
    ShowBalance();
    // The grid starts on the last journal row, the one whose balance EdTot shows.
    ds.last();
    DBGInPay->setFocus();
}

void TInPayF::SBtnInsertClick()
{
    // The shared flag is cleared before append and set only after it, so the dialog opened below
    // finds InsertingFlag true and m_editing already set.
    DaM1->ResetEditState();
    editState().InsertingFlag = false;
    DBGInPay->setFocus();
    journal().append();
    m_editing = true;
    m_inserting = true;
    editState().InsertingFlag = true;
    // The buttons are refreshed before the dialog opens, so they already reflect the open entry.
    UpdateButtons();
    if (entryDialog())
        entryDialog()();
}

void TInPayF::SBtnEditClick()
{
    editState().InsertingFlag = false;
    Dataset &ds = journal();
    // With no rows there is nothing to edit; the shared flag has already been cleared.
    if (ds.recordCount() == 0)
        return;
    ds.edit();
    m_editing = true;
    m_inserting = false;
    UpdateButtons();
    if (entryDialog())
        entryDialog()();
}

void TInPayF::SBtnDeleteClick()
{
    // While a new row is open the question is about discarding it; otherwise it is about deleting.
    const QString question = uiText(m_inserting ? Txt::AskDiscardInsert : Txt::AskDelete);
    // The row's own voucher number decides, wherever (or whether) the grid shows it.
    const Field *voucher = journal().findField(QStringLiteral("mno"));
    // A row with a blank voucher number is deleted without asking.
    if (voucher && !voucher->displayText().trimmed().isEmpty()) {
        if (!ConfirmDelete(question, this))
            return;
    }
    // The deletion and the reset of the editing flags happen only when the dataset has rows. The
    // balance is shown again either way.
    if (journal().recordCount() > 0) {
        JournalService(*DaM1).deleteEntry();
        editState().InsertingFlag = false;
        m_editing = false;
        m_inserting = false;
    }
    ShowBalance();
}

void TInPayF::SBtnSTagClick() { ShowTagForm(); }

void TInPayF::SBtnRecountClick()
{
    // Returns without recounting when the user declines.
    if (!MessageBox::confirm(uiText(Txt::AskRunLongProcessing)))
        return;
    RunBalanceRecalc();
    ShowBalance();
}

void TInPayF::SBtnCloseClick() { FieldConventions::closeForm(this); }

void TInPayF::closeEvent(QCloseEvent *event)
{
    // m_closed makes FormClose run once, even if the window receives more than one close event.
    if (!m_closed) {
        m_closed = true;
        guarded([this] { FormClose(); });
    }
    QWidget::closeEvent(event);
}

void TInPayF::FormClose()
{
    // A layout that cannot be saved (a read-only drive, told at start) costs only the column widths:
    // the log gets it, not a box at every close.
    const QString widths = widthIniPath();
    // Widths are saved only to a width file that exists, normally the empty one FormCreate
    // created.
    if (!widths.isEmpty() && QFileInfo(widths).isFile()) {
        try {
            SaveGridWidths(*DBGInPay, widths, WidthSection);
        } catch (const AppError &e) {
            qWarning("%s", qUtf8Printable(e.message()));
        }
    }
    // Clears the shared edit state so that no open entry outlives the window.
    DaM1->ResetEditState();
    QString error;
    // The column layout is always written; a failure only goes to the log.
    if (!writeGridColumns(columnLayoutPath(), DSInPay->columns(*DBGInPay), &error))
        qWarning("%s", qUtf8Printable(error));
}

void TInPayF::DSInPayStateChange()
{
    // Only insert, edit and browse change the status text; any other state leaves it as it was.
    int mode = 0;
    switch (journal().state()) {
    case Dataset::State::Insert: mode = Txt::ButtonInsert; break;
    case Dataset::State::Edit: mode = Txt::ButtonEdit; break;
    case Dataset::State::Browse: mode = Txt::Browse; break;
    default: return;
    }
    // Only the first two characters of the state's caption are shown inside the brackets.
    showStatusText(QStringLiteral("  --- [") + uiText(mode).left(2) + QStringLiteral("]"));
}

void TInPayF::DBGInPayDblClick()
{
    // Edit starts only from browse and only when the edit button is enabled, so a double-click
    // cannot open a second entry.
    if (journal().state() == Dataset::State::Browse && SBtnEdit->isEnabled()) {
        SBtnEditClick();
        UpdateButtons();
    }
}

bool TInPayF::DBGInPayKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Dropping the keypad modifier makes keypad Enter count as plain Enter.
    modifiers &= ~Qt::KeypadModifier;
    // Alt with A, D, E, R, T or U clicks the matching button, the same keys that makeButton's
    // tooltips name.
    if (clickAltKeyButton(key, modifiers,
                          {{Qt::Key_A, SBtnInsert}, {Qt::Key_D, SBtnDelete}, {Qt::Key_E, SBtnClose},
                           {Qt::Key_R, SBtnRecount}, {Qt::Key_T, SBtnSTag}, {Qt::Key_U, SBtnEdit}}))
        return true;
    // Plain Enter on the grid behaves like a double-click and opens the current row for editing.
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        guarded([this] { DBGInPayDblClick(); });
        return true;
    }
    return false;
}

void TInPayF::DBGInPayColEnter(int column)
{
    // The hint appears only on the subject-code and payer-code columns and is cleared everywhere
    // else.
    const bool code = column == SubjectCodeColumn || column == PayerCodeColumn;
    DBGInPay->setToolTip(code ? uiTextShown(Txt::HintDoubleClickToOpen) : QString());
}

bool TInPayF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGInPay && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (DBGInPayKeyDown(key->key(), key->modifiers()))
            return true;
    }
    // A right-click anywhere in the grid's cells closes the window, and the press goes no further.
    if (watched == DBGInPay->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        SBtnCloseClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShowInPayForm()
{
    // GridIniName is set only on first creation, before showMdiChild builds the window whose
    // FormCreate reads it.
    const bool creating = !InPayF;
    if (creating)
        GridIniName = QStringLiteral("rep/InPay.ini");
    Dataset &ds = journal();
    // The setup lambda sets the captions. The two callbacks close and reopen the journal dataset,
    // at points that showMdiChild decides.
    FormLifetime::showMdiChild(
        InPayF, factoryArea(),
        [](TInPayF &f) {
            f.setWindowTitle(uiText(Txt::IncomeExpenseManagement));
            f.Label1->setText(uiText(Txt::NetBalanceCaption));
            SetEditButtonCaptions({f.SBtnInsert, f.SBtnDelete, f.SBtnEdit, f.SBtnPost, f.SBtnCancel, f.SBtnClose});
            setButtonCaption(f.SBtnSTag, uiText(Txt::ButtonTag));
            setButtonCaption(f.SBtnRecount, QStringLiteral("重新排序計算\rAlt+R"));
        },
        {[&ds] { ds.close(); }, [&ds] { ds.open(); }});
    // The window is maximised only when it has just been created; a later call leaves its size as
    // it is.
    if (creating)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(InPayF->parentWidget()))
            sub->showMaximized();
}
