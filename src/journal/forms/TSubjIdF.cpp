/*
 * Subject master window: an MDI child whose grid shows DaM1->QySubjId, with code and name columns
 * edited in place. MasterEditor runs insert, edit, post, cancel and delete and the button states.
 * It calls back into this window through hooks given in the constructor (select a column, open,
 * close or commit the cell editor), and it saves through JournalService. Keys from the grid and
 * from the cell editor go through DBGSubjIdKeyDown; Enter and Tab move along the row, running each
 * column's exit check. Typed code characters are cut down to digits and capitals. ShowSubjIdForm
 * hands FormLifetime a step that closes QySubjId and one that opens it.
 */
#include "TSubjIdF.h"

#include "platform/ui/TDBGrid.h"
#include "core/forms/CashGB.h"
#include "core/forms/MasterEditor.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "journal/JournalService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/TextWidth.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridCellEditor.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/TypingRule.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TSubjIdF> SubjIdF;

namespace {
// The column numbers below follow the order given to setColumns: code first, then name.
const QString CodeField = QStringLiteral("subjno");
constexpr int CodeColumn = 0;
constexpr int NameColumn = 1;

// A code takes the digits and the capitals; a to z become capitals, everything else is refused.
std::optional<QChar> codeChar(QChar c)
{
    // For example, '7' and 'Q' stay, 'b' becomes 'B', and '-' is refused.
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return c;
    if (c >= u'a' && c <= u'z')
        return c.toUpper();
    return std::nullopt;
}
} // namespace

TSubjIdF::TSubjIdF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubjIdF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    DBGSubjid = new TSubjIdDBGrid(this);
    DBGSubjid->setObjectName(QStringLiteral("DBGSubjid"));
    DSSubjid = new DatasetModel(ds(), this);
    DSSubjid->setColumns({CodeField, QStringLiteral("subjnm")});
    DSSubjid->attachView(DBGSubjid);
    // Keys in a cell editor go first to DBGSubjIdKeyDown, then to DBGSubjIdKeyPress. The code
    // editor takes up to 6 characters, with the input method off and codeChar applied while
    // typing; the name editor takes up to 20 characters.
    auto *delegate = new GridLineDelegate(
        this, [this](QKeyEvent *key) { return DBGSubjIdKeyDown(key) || DBGSubjIdKeyPress(key); },
        [](const QModelIndex &index) { return index.column() == CodeColumn ? 6 : 20; },
        [](QLineEdit *e, const QModelIndex &index) {
            if (index.column() == CodeColumn) {
                disableInputMethod(e);
                keepTypingRule(e, codeChar, 6);
            }
        });
    setUpInPlaceGrid(DBGSubjid, delegate, [this] { return ds().state() == Dataset::State::Browse; }, this);
    // The name column is at least 64 pixels wide, or as wide as the sample text when that is
    // wider.
    DBGSubjid->setColumnWidth(NameColumn, std::max(64, fontMetrics().horizontalAdvance(QStringLiteral("科目名稱科目名稱"))));

    auto *panel = new QVBoxLayout;
    auto button = [this, panel](QToolButton *&b, const char *name) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus, as with speed buttons
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(72, 48);
        panel->addWidget(b);
    };
    button(SBtnInsert, "SBtnInsert");
    button(SBtnDelete, "SBtnDelete");
    button(SBtnEdit, "SBtnEdit");
    button(SBtnPost, "SBtnPost");
    button(SBtnCancel, "SBtnCancel");
    panel->addStretch();
    button(SBtnClose, "SBtnClose");

    auto *main = new QHBoxLayout(this);
    main->addWidget(DBGSubjid, 1);
    main->addLayout(panel);
    resize(420, 400);

    connect(SBtnInsert, &QToolButton::clicked, this, guard([this] { SBtnInsertClick(); }));
    connect(SBtnDelete, &QToolButton::clicked, this, guard([this] { SBtnDeleteClick(); }));
    connect(SBtnEdit, &QToolButton::clicked, this, guard([this] { SBtnEditClick(); }));
    connect(SBtnPost, &QToolButton::clicked, this, guard([this] { SBtnPostClick(); }));
    connect(SBtnCancel, &QToolButton::clicked, this, guard([this] { SBtnCancelClick(); }));
    // Close goes through FieldConventions::closeForm; an open row is then handled by closeEvent.
    connect(SBtnClose, &QToolButton::clicked, this, [this] { FieldConventions::closeForm(this); });

    MasterEditor::Config config;
    config.table = &ds();
    config.codeField = CodeField;
    config.codeTaken = [](const QString &code) { return JournalService(*DaM1).subjectCodeTaken(code); };
    // A subject's code stays once stored, and a new name reaches no other table: a rename carries nothing.
    config.save = [](bool inserting) { return JournalService(*DaM1).saveSubject(inserting); };
    config.remove = [] { JournalService(*DaM1).deleteSubject(); };
    MasterEditor::Grid grid;
    grid.view = DBGSubjid;
    // Selecting the name column also switches to the input method named in the settings.
    grid.selectCodeColumn = [this] { selectColumn(CodeColumn); };
    grid.selectNameColumn = [this] {
        selectColumn(NameColumn);
        ActivateImeByName(Settings.ImeName);
    };
    grid.openEditor = [this] { openEditor(); };
    grid.closeEditor = [this] { closeEditor(); };
    // Reports success whatever commitEditor did.
    grid.commitEditor = [this] {
        commitEditor();
        return true;
    };
    m_editor = new MasterEditor(this, std::move(config), std::move(grid),
                                {SBtnInsert, SBtnDelete, SBtnEdit, SBtnPost, SBtnCancel});

    // The buttons start in the state the editor gives for the current dataset state.
    UpdateButtons();
}

Dataset &TSubjIdF::ds() const { return DaM1->QySubjId; }

int TSubjIdF::currentColumn() const
{
    const QModelIndex i = DBGSubjid->currentIndex();
    // With no current cell, the code column is assumed.
    return i.isValid() ? i.column() : CodeColumn;
}

QWidget *TSubjIdF::cellEditor() const { return currentCellEditor(DBGSubjid); }

bool TSubjIdF::isEditing() const { return m_editor->editing(); }

void TSubjIdF::UpdateButtons() { m_editor->updateButtons(); }

// --- cell editor ------------------------------------------------------------------------------

void TSubjIdF::openEditor()
{
    const QModelIndex i = DBGSubjid->currentIndex();
    // Opens an editor only while a row is being edited and a cell is current.
    if (!isEditing() || !i.isValid())
        return;
    if (!DBGSubjid->isPersistentEditorOpen(i))
        DBGSubjid->openPersistentEditor(i);
    if (auto *e = qobject_cast<QLineEdit *>(DBGSubjid->indexWidget(i))) {
        // The editor is loaded with the field's edit text and all of it is selected, so typing
        // replaces the value.
        e->setText(ds().fieldByName(DSSubjid->fieldAt(i.column())->name()).editText());
        e->setFocus();
        e->selectAll();
    }
}

void TSubjIdF::commitEditor()
{
    // Typed text is written back only while the dataset is editing.
    if (ds().isEditing())
        commitCellEditor(DBGSubjid);
}

void TSubjIdF::closeEditor() { closeCellEditors(DBGSubjid); }

// --- columns ----------------------------------------------------------------------------------

void TSubjIdF::selectColumn(int column)
{
    // Uses the dataset's current row, treating -1 as 0; an empty grid selects nothing.
    const int row = std::max(ds().currentRow(), 0);
    if (DSSubjid->rowCount() == 0)
        return;
    DBGSubjid->setCurrentIndex(DSSubjid->index(row, column));
}

void TSubjIdF::moveToColumn(int column)
{
    // Order: commit the typed text, run the exit check of the column being left, close the editor,
    // select, run the enter logic, reopen. If an exit check throws, the move stops with the editor
    // still open. Moving to the column already current only reopens the editor.
    const int from = currentColumn();
    if (from != column) {
        commitEditor();
        DBGSubjIdColExit(from);
        closeEditor();
        selectColumn(column);
        DBGSubjIdColEnter();
    }
    openEditor();
}

void TSubjIdF::nextColumn()
{
    // From the code column this goes to the name column. From the name column it moves to the next
    // record, only in Browse state, and then returns to the code column.
    if (currentColumn() < DSSubjid->columnCount() - 1) {
        moveToColumn(currentColumn() + 1);
        return;
    }
    if (ds().state() == Dataset::State::Browse)
        ds().next();
    moveToColumn(CodeColumn);
}

void TSubjIdF::DBGSubjIdColEnter()
{
    if (currentColumn() == NameColumn) {
        ActivateImeByName(Settings.ImeName);
    } else if (m_editor->storedCodeLocked()) {
        // A stored code is not changed through the grid.
        selectColumn(NameColumn);
        ActivateImeByName(Settings.ImeName);
    }
}

void TSubjIdF::DBGSubjIdColExit(int column)
{
    if (column == CodeColumn) {
        // checkNewCode may throw and so stop the move.
        m_editor->checkNewCode();
        return;
    }
    // Leaving the name column ends the row.
    if (m_editor->postAndGoOn())
        throw SilentAbort(); // the new placeholder already stands at the code column
    // The input method is switched off again for the code column.
    ActivateImeByName(QString());
}

// --- buttons ----------------------------------------------------------------------------------

void TSubjIdF::SBtnInsertClick() { m_editor->insert(); }

void TSubjIdF::SBtnEditClick() { m_editor->edit(); }

void TSubjIdF::SBtnPostClick() { m_editor->post(); }

void TSubjIdF::SBtnCancelClick() { m_editor->cancel(); }

void TSubjIdF::SBtnDeleteClick() { m_editor->remove(true); }

// --- keys and mouse ---------------------------------------------------------------------------

bool TSubjIdF::DBGSubjIdKeyDown(QKeyEvent *key)
{
    // The keypad modifier is dropped, so keypad keys match their plain ones.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    // Alt plus a letter clicks the mapped button; for example, Alt+S clicks Post. The tooltips in
    // ShowSubjIdForm list the same keys.
    if (clickAltKeyButton(key->key(), mods,
                          {{Qt::Key_A, SBtnInsert}, {Qt::Key_D, SBtnDelete}, {Qt::Key_E, SBtnClose},
                           {Qt::Key_N, SBtnCancel}, {Qt::Key_S, SBtnPost}, {Qt::Key_U, SBtnEdit}}))
        return true;
    // While a row is typed, Tab goes along it as Enter does, through the same checks, and Shift+Tab
    // does nothing: neither leaves the row with its checks skipped.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isEditing()) {
        // Tab with a modifier is swallowed too while editing.
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)
            guarded([this] { nextColumn(); });
        return true;
    }
    // Other keys with modifiers are left to the grid.
    if (mods != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guarded([this] {
            // On a browsed row Enter starts editing; while editing it advances one column.
            if (SBtnEdit->isEnabled())
                SBtnEditClick();
            else
                nextColumn();
        });
        return true;
    case Qt::Key_Escape:
        // Escape is swallowed even while Cancel is disabled.
        if (SBtnCancel->isEnabled())
            guarded([this] { SBtnCancelClick(); });
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Row moves are swallowed while inserting or editing, so the row is not left unchecked.
        return m_editor->inserting() || isEditing();
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Columns change through Enter and Tab only, so that leaving one is always checked.
        return isEditing() && !cellEditor();
    default:
        return false;
    }
}

bool TSubjIdF::DBGSubjIdKeyPress(QKeyEvent *key)
{
    const QString text = key->text();
    // Only single printable characters in the code column are filtered; Backspace and the name
    // column pass through.
    if (currentColumn() != CodeColumn || text.size() != 1 || key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.at(0);
    if (!c.isPrint())
        return false;
    const std::optional<QChar> kept = codeChar(c);
    // A digit or a capital goes on unchanged.
    if (kept == c)
        return false;
    // A lowercase letter is swallowed and sent again to the cell editor as its capital ('a'
    // arrives as 'A'). A refused character is swallowed and nothing is sent.
    if (kept) {
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(*kept));
        if (QWidget *e = cellEditor())
            QCoreApplication::sendEvent(e, &upper);
    }
    return true;
}

bool TSubjIdF::eventFilter(QObject *watched, QEvent *event)
{
    // Keys on the grid itself take the same route as keys from the cell editor.
    if (watched == DBGSubjid && event->type() == QEvent::KeyPress)
        return DBGSubjIdKeyDown(static_cast<QKeyEvent *>(event));
    // A right click in the grid closes the window, but only while browsing.
    if (watched == DBGSubjid->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
        && ds().state() == Dataset::State::Browse) {
        FieldConventions::closeForm(this);
        return true;
    }
    return false;
}

void TSubjIdF::closeEvent(QCloseEvent *event)
{
    // An open row is dealt with first; the window stays whatever the answer.
    if (!m_editor->mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void ShowSubjIdForm()
{
    Dataset &qy = DaM1->QySubjId;
    // The title, captions and tooltips are written when FormLifetime runs this setup.
    FormLifetime::showMdiChild(SubjIdF, factoryArea(), [](TSubjIdF &f) {
        f.setWindowTitle(uiText(Txt::SubjectManagement));
        SetEditButtonCaptions({f.SBtnInsert, f.SBtnDelete, f.SBtnEdit, f.SBtnPost, f.SBtnCancel, f.SBtnClose});
        const struct { QToolButton *button; const char *hint; } hints[] = {
            {f.SBtnInsert, "[Alt]+[A]"}, {f.SBtnDelete, "[Alt]+[D]"}, {f.SBtnEdit, "[Alt]+[U]"},
            {f.SBtnPost, "[Alt]+[S]"},   {f.SBtnCancel, "[Alt]+[N]"}, {f.SBtnClose, "[Alt]+[E]"}};
        for (const auto &h : hints)
            h.button->setToolTip(QString::fromLatin1(h.hint));
    }, {[&qy] { qy.close(); }, [&qy] { qy.open(); }});
}
