/*
 * Builds the user window: a grid over the shared user dataset, with a column of six tool buttons
 * beside it. Inserting, editing, posting, cancelling and deleting are handed to a MasterEditor,
 * which reaches the data through UserService callbacks. The grid's column enter and exit hooks
 * lock a stored user's number and run the editor's code checks. A double-click or F1 on the busno
 * column opens the payer picker. One event filter serves the grid, its viewport and the open cell
 * editor, turning keys into button clicks, moves between columns and filtered characters.
 */
#include "TUserF.h"

#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UserService.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "core/forms/MasterEditor.h"
#include "core/forms/UserGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Tracks the open window; ShowUserForm passes it to FormLifetime::showMdiChild to create the
// window or reuse it.
QPointer<TUserF> UserF;

namespace {
// These names feed the model's columns and dataset lookups; column() is called with the same names
// as literals, so both spellings must match.
const QString NumberField = QStringLiteral("user_number");
const QString NameField = QStringLiteral("user_name");
const QString PassField = QStringLiteral("user_pass");
const QString BusnoField = QStringLiteral("busno");
const QString BusnmField = QStringLiteral("busnm");

Dataset &users() { return DaM1->QyUser; }
EditState &editState() { return DaM1->edit; }

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Only Alt, Shift and Control are kept, so a flag such as Qt's KeypadModifier cannot make Alt+A
// compare unequal to a bare AltModifier.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent *key)
{
    return key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
}
} // namespace

TUserF::TUserF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UserF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(558, 368);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(14);
    setFont(f);

    DBGUser = new TUserDBGrid(this);
    DBGUser->setObjectName(QStringLiteral("DBGUser"));
    DSUser = new UserGridModel(users(), this);
    // The column order fixes the widths below: user_number 80, user_name 97, user_pass 76, busno
    // 89, busnm 110.
    DSUser->setColumns({NumberField, NameField, PassField, BusnoField, BusnmField});
    DSUser->attachView(DBGUser);
    const int widths[] = {80, 97, 76, 89, 110};
    for (int c = 0; c < 5; ++c)
        DBGUser->setColumnWidth(c, widths[c]);
    DBGUser->verticalHeader()->setDefaultSectionSize(22);

    auto *panel = new QWidget(this);
    auto *buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(2);
    // Each entry gives the member to fill, its object name, a standard icon and a tooltip naming
    // its Alt shortcut; captions come later from ShowUserForm.
    const struct { QToolButton **button; const char *name; QStyle::StandardPixmap icon; const char *hint; } made[] = {
        {&SBtnInsert, "SBtnInsert", QStyle::SP_FileIcon, "[Alt]+[A]"},
        {&SBtnDelete, "SBtnDelete", QStyle::SP_TrashIcon, "[Alt]+[D]"},
        {&SBtnEdit, "SBtnEdit", QStyle::SP_FileDialogDetailedView, "[Alt]+[U]"},
        {&SBtnPost, "SBtnPost", QStyle::SP_DialogSaveButton, "[Alt]+[S]"},
        {&SBtnCancel, "SBtnCancel", QStyle::SP_DialogCancelButton, "[Alt]+[N]"},
        {&SBtnClose, "SBtnClose", QStyle::SP_DialogCloseButton, "[Alt]+[E]"}};
    for (const auto &m : made) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(m.name));
        b->setFixedSize(50, 57);
        b->setIcon(style()->standardIcon(m.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Buttons take no focus, so keyboard focus stays in the grid and the event filter keeps
        // seeing its keys after a click.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QLatin1String(m.hint));
        buttons->addWidget(b);
        *m.button = b;
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the grid all spare width; the button panel keeps its natural size.
    layout->addWidget(DBGUser, 1);
    layout->addWidget(panel);

    connect(SBtnInsert, &QToolButton::clicked, this, guard([this] { SBtnInsertClick(); }));
    connect(SBtnDelete, &QToolButton::clicked, this, guard([this] { SBtnDeleteClick(); }));
    connect(SBtnEdit, &QToolButton::clicked, this, guard([this] { SBtnEditClick(); }));
    connect(SBtnPost, &QToolButton::clicked, this, guard([this] { SBtnPostClick(); }));
    connect(SBtnCancel, &QToolButton::clicked, this, guard([this] { SBtnCancelClick(); }));
    connect(SBtnClose, &QToolButton::clicked, this, guard([this] { SBtnCloseClick(); }));

    MasterEditor::Config config;
    config.table = &users();
    config.codeField = NumberField;
    // The editor asks this whenever a typed number must be checked against numbers already stored.
    config.codeTaken = [](const QString &number) { return UserService(*DaM1).numberTaken(number); };
    // A user's number stays once stored, and a new name reaches no other table: a rename carries nothing.
    config.save = [](bool inserting) { return UserService(*DaM1).save(inserting); };
    config.remove = [] { UserService(*DaM1).deleteCurrent(); };
    // Delete and edit work whenever the table is open and holds rows.
    config.rowToolsOnlyWhileBrowsing = false;
    // Esc throws away what the open cell holds.
    config.commitBeforeCancel = false;
    // A number found taken at the save drops the row and starts a fresh one, as on leaving its column.
    config.takenCodeAtSave = MasterEditor::TakenCodeAtSave::StartAfresh;
    MasterEditor::Grid grid;
    grid.view = DBGUser;
    grid.selectCodeColumn = [this] { DBGUser->selectColumn(column("user_number")); };
    grid.selectNameColumn = [this] { DBGUser->selectColumn(column("user_name")); };
    grid.closeEditor = [this] { DBGUser->discardEditor(); };
    grid.commitEditor = [this] { return DBGUser->commitEditor(); };
    // Cells take typing only while a row is edited.
    grid.onButtons = [this] {
        // SBtnClose is not in the button list given to the editor, so it is enabled here on every
        // refresh; whether closing is allowed is decided in closeEvent.
        SBtnClose->setEnabled(true);
        DBGUser->setEditTriggers(editing() ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                                 | QAbstractItemView::SelectedClicked
                                           : QAbstractItemView::NoEditTriggers);
    };
    // The five buttons are handed to the editor, which enables and disables them as its state
    // changes.
    m_editor = new MasterEditor(this, std::move(config), std::move(grid),
                                {SBtnInsert, SBtnDelete, SBtnEdit, SBtnPost, SBtnCancel});

    DBGUser->setBrowseState([this] { return !editing(); });
    // The same two states also block plain Up and Down in DBGUserKeyDown.
    DBGUser->rowLocked = [this] { return editing() || m_editor->inserting(); };
    // guarded reports false when DBGUserColExit threw, which tells the grid to refuse leaving the
    // column.
    DBGUser->leavingColumn = [this](int from, int) { return guarded([this, from] { DBGUserColExit(from); }); };
    connect(DBGUser->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) { guarded([this, current] { DBGUserColEnter(current.column()); }); });
    connect(DBGUser, &QAbstractItemView::doubleClicked, this, guard([this] { DBGUserDblClick(); }));
    // A cell editor's events reach the same filter as the grid's, so shortcuts and the character
    // rules below also apply while a cell is open.
    DBGUser->userDelegate()->preview = [this](QObject *editor, QEvent *event) { return eventFilter(editor, event); };
    DBGUser->installEventFilter(this);
    DBGUser->viewport()->installEventFilter(this);
    // Sets the buttons and edit triggers before the window is first shown.
    UpdateButtons();
}

TUserF::~TUserF() = default;

int TUserF::column(const char *field) const { return DSUser->columnOf(QLatin1String(field)); }

int TUserF::selectedColumn() const { return DBGUser->currentIndex().column(); }

bool TUserF::editing() const { return m_editor->editing(); }

void TUserF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs on the first show only, not again when the window is restored.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TUserF::FormShow()
{
    // Resets the shared edit state's InsertingFlag when the window first appears.
    editState().InsertingFlag = false;
    UpdateButtons();
}

void TUserF::UpdateButtons() { m_editor->updateButtons(); }

// The blank row is stored at once; the data module first removes earlier blank rows and numbers it.
void TUserF::SBtnInsertClick() { m_editor->insert(); }

void TUserF::SBtnEditClick() { m_editor->edit(); }

void TUserF::SBtnPostClick() { m_editor->post(); }

void TUserF::SBtnCancelClick() { m_editor->cancel(); }

void TUserF::SBtnDeleteClick() { m_editor->remove(true); }

void TUserF::SBtnCloseClick() { FieldConventions::closeForm(this); }

void TUserF::closeEvent(QCloseEvent *event)
{
    // A close during an edit only cancels; the user closes again.
    if (!m_editor->mayClose()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
}

void TUserF::DBGUserColEnter(int col)
{
    if (col == column("user_number") && m_editor->storedCodeLocked())
        DBGUser->selectColumn(column("user_name")); // an existing user keeps its number
    else if (col == column("busno"))
        DBGUser->setToolTip(uiTextShown(Txt::HintOpenPayerPicker));
}

void TUserF::DBGUserColExit(int col)
{
    // The hint is cleared before the editing check, so it also goes while merely browsing.
    if (col == column("busno"))
        DBGUser->setToolTip(QString());
    if (!editing())
        return;
    if (col == column("user_number")) {
        // A new number is checked on leaving its column; per the config above, a taken one drops
        // the row and starts afresh.
        m_editor->checkNewCode();
    } else if (col == column("user_pass") && m_editor->inserting()) {
        // An empty number is caught at the password column, when a row is being inserted.
        if (m_editor->code().isEmpty())
            m_editor->refuseEmptyCode();
    } else if (col == column("busno")) {
        // Leaving busno, the last column that is checked, posts the row and lets the editor carry
        // on.
        m_editor->postAndGoOn();
    }
}

// The chosen payer can be written only into a row being entered or edited.
void TUserF::DBGUserDblClick()
{
    if (selectedColumn() != column("busno") || !editing())
        return;
    // The open cell editor is dropped before the picker takes the focus.
    DBGUser->discardEditor();
    // With no picker hook set, nothing happens.
    if (!formRoutines().showEmplPicker)
        return;
    formRoutines().showEmplPicker();
    DBGUser->setFocus();
    // Copies busno from the current row of QyEmpl_S into the user row being edited.
    users().fieldByName(BusnoField).setValue(DaM1->QyEmpl_S.fieldByName(BusnoField).asString());
}

bool TUserF::eventFilter(QObject *watched, QEvent *event)
{
    // A right-click anywhere in the grid's cell area closes the window and is consumed.
    if (event->type() == QEvent::MouseButtonPress && watched == DBGUser->viewport()
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        guarded([this] { SBtnCloseClick(); });
        return true;
    }
    // Viewport key presses and all other events take the default path; keys are handled when they
    // come from the grid itself or an open cell editor.
    if (event->type() != QEvent::KeyPress || watched == DBGUser->viewport())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Shortcuts and moves are tried first; only a key they do not consume goes on to the character
    // filter. True stops the event.
    return DBGUserKeyDown(key) || DBGUserKeyPress(key, watched);
}

bool TUserF::DBGUserKeyDown(QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = heldModifiers(key);
    if (mods == Qt::AltModifier) {
        const struct { int key; QToolButton *button; } altKeys[] = {
            {Qt::Key_A, SBtnInsert}, {Qt::Key_D, SBtnDelete}, {Qt::Key_E, SBtnClose},
            {Qt::Key_S, SBtnPost},   {Qt::Key_U, SBtnEdit}};
        for (const auto &k : altKeys) {
            if (k.key == key->key()) {
                // A shortcut whose button is disabled is still consumed, so the letter never
                // reaches the grid or a cell.
                if (k.button->isEnabled())
                    k.button->click();
                return true;
            }
        }
    }
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::NoModifier)
        return m_editor->inserting() || editing();
    if (isEnter(key)) {
        // Enter starts an edit while browsing, or moves one column right while editing, which runs
        // the column exit checks; otherwise it passes on.
        if (SBtnEdit->isEnabled())
            guarded([this] { SBtnEditClick(); });
        else if (editing())
            DBGUser->goToColumn(selectedColumn() + 1);
        return SBtnEdit->isEnabled() || editing();
    }
    // Tab moves between the columns as Enter does, with the same checks.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editing()
        && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        // Tab moves one column right and Backtab one column left.
        DBGUser->goToColumn(selectedColumn() + (key->key() == Qt::Key_Tab ? 1 : -1));
        return true;
    }
    if (key->key() == Qt::Key_Escape && SBtnCancel->isEnabled()) {
        guarded([this] { SBtnCancelClick(); });
        return true;
    }
    if (key->key() == Qt::Key_F1 && selectedColumn() == column("busno")) {
        // F1 goes through DBGUserDblClick, so the same column and editing checks apply.
        guarded([this] { DBGUserDblClick(); });
        return true;
    }
    return false;
}

// Code columns take digits and capitals only; small letters become capitals in every typed column.
bool TUserF::DBGUserKeyPress(QKeyEvent *key, QObject *watched)
{
    const QString text = key->text();
    // Only a single printable character typed without Alt or Control is filtered.
    if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    const QChar c = text[0];
    const int col = selectedColumn();
    const bool code = col == column("user_number") || col == column("user_pass") || col == column("busno");
    if (!code && col != column("user_name"))
        return false;
    if (c >= u'a' && c <= u'z') {
        // A small letter is sent again as its capital to the same object and the original is
        // consumed; 'a' comes back through this filter as 'A', which passes the code check below.
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(UpCaseChar(c)), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
    // In user_name any other character passes unchanged.
    if (!code)
        return false;
    const bool accepted = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    // Returning true drops the character: in busno, '7' and 'K' pass, while '-' is swallowed.
    return !accepted;
}

TUserF *ShowUserForm()
{
    // The setup lambda titles the window and captions all six buttons; the two callbacks passed to
    // showMdiChild close and reopen QyUser.
    return FormLifetime::showMdiChild(
        UserF, factoryArea(),
        [](TUserF &f) {
            f.setWindowTitle(uiText(Txt::UserRightsSetup));
            SetEditButtonCaptions({f.SBtnInsert, f.SBtnDelete, f.SBtnEdit, f.SBtnPost, f.SBtnCancel, f.SBtnClose});
        },
        {[] { DaM1->QyUser.close(); }, [] { DaM1->QyUser.open(); }});
}
