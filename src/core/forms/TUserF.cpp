#include "TUserF.h"

#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UserService.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "core/forms/UserGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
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

QPointer<TUserF> UserF;

namespace {
const QString NumberField = QStringLiteral("user_number");
const QString NameField = QStringLiteral("user_name");
const QString PassField = QStringLiteral("user_pass");
const QString BusnoField = QStringLiteral("busno");
const QString BusnmField = QStringLiteral("busnm");

Dataset &users() { return DaM1->QyUser; }
EditState &editState() { return DaM1->edit; }

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

Qt::KeyboardModifiers heldModifiers(const QKeyEvent *key)
{
    return key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
}
} // namespace

TUserF::TUserF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UserF"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(558, 368);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(14);
    setFont(f);

    DBGUser = new TUserDBGrid(this);
    DBGUser->setObjectName(QStringLiteral("DBGUser"));
    DSUser = new UserGridModel(users(), this);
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
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QLatin1String(m.hint));
        buttons->addWidget(b);
        *m.button = b;
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGUser, 1);
    layout->addWidget(panel);

    connect(SBtnInsert, &QToolButton::clicked, this, guard([this] { SBtnInsertClick(); }));
    connect(SBtnDelete, &QToolButton::clicked, this, guard([this] { SBtnDeleteClick(); }));
    connect(SBtnEdit, &QToolButton::clicked, this, guard([this] { SBtnEditClick(); }));
    connect(SBtnPost, &QToolButton::clicked, this, guard([this] { SBtnPostClick(); }));
    connect(SBtnCancel, &QToolButton::clicked, this, guard([this] { SBtnCancelClick(); }));
    connect(SBtnClose, &QToolButton::clicked, this, guard([this] { SBtnCloseClick(); }));

    DBGUser->setBrowseState([this] { return !Editing; });
    DBGUser->rowLocked = [this] { return Editing || editState().InsertingFlag; };
    DBGUser->leavingColumn = [this](int from, int) { return guarded([this, from] { DBGUserColExit(from); }); };
    connect(DBGUser->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) { guarded([this, current] { DBGUserColEnter(current.column()); }); });
    connect(DBGUser, &QAbstractItemView::doubleClicked, this, guard([this] { DBGUserDblClick(); }));
    DBGUser->userDelegate()->preview = [this](QObject *editor, QEvent *event) { return eventFilter(editor, event); };
    DBGUser->installEventFilter(this);
    DBGUser->viewport()->installEventFilter(this);

    Dataset &u = users();
    const auto changed = [this] { DSUserDataChange(); };
    connect(&u, &Dataset::resetDone, this, changed);
    connect(&u, &Dataset::rowInserted, this, changed);
    connect(&u, &Dataset::rowRemoved, this, changed);
    connect(&u, &Dataset::written, this, changed);
    connect(&u, &Dataset::stateChanged, this, changed);
    connect(&u, &Dataset::currentRowChanged, this, changed);
    UpdateButtons();
}

TUserF::~TUserF() = default;

int TUserF::column(const char *field) const { return DSUser->columnOf(QLatin1String(field)); }

int TUserF::selectedColumn() const { return DBGUser->currentIndex().column(); }

QString TUserF::currentNumber() const
{
    const Dataset &u = users();
    return u.currentRow() < 0 ? QString() : u.fieldByName(NumberField).asString().trimmed();
}

void TUserF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TUserF::FormShow()
{
    editState().InsertingFlag = false;
    Editing = false;
    UpdateButtons();
}

void TUserF::DSUserDataChange() { UpdateButtons(); }

void TUserF::UpdateButtons()
{
    const Dataset &u = users();
    const bool rows = u.isActive() && !u.isEmpty();
    SBtnInsert->setEnabled(!Editing);
    SBtnDelete->setEnabled(rows && !Editing);
    SBtnEdit->setEnabled(rows && !Editing);
    SBtnPost->setEnabled(Editing);
    SBtnCancel->setEnabled(Editing);
    SBtnClose->setEnabled(true);
    DBGUser->setSelectionBehavior(Editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBGUser->setEditTriggers(Editing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
}

// The blank row is stored at once; the data module first removes earlier blank rows and numbers it.
void TUserF::SBtnInsertClick()
{
    DaM1->ResetEditState();
    editState().InsertingFlag = false;
    Dataset &u = users();
    u.append();
    u.post();
    Editing = true;
    editState().InsertingFlag = true;
    UpdateButtons();
    u.edit();
    DBGUser->selectColumn(column("user_number"));
    DBGUser->setFocus();
}

void TUserF::startNewRow() { SBtnInsertClick(); }

void TUserF::SBtnEditClick()
{
    editState().InsertingFlag = false;
    Dataset &u = users();
    if (u.isEmpty())
        return;
    DBGUser->selectColumn(column("user_number"));
    u.edit();
    DBGUser->setFocus();
    Editing = true;
    UpdateButtons();
    DBGUser->selectColumn(column("user_name"));
}

bool TUserF::numberTaken(const QString &number) const { return UserService(*DaM1).numberTaken(number); }

void TUserF::refuseEmptyNumber()
{
    DBGUser->selectColumn(column("user_number"));
    MessageBox::warning(uiText(Txt::NumberRequired), {}, QMessageBox::Yes);
    throw SilentAbort();
}

void TUserF::refuseDuplicateNumber()
{
    MessageBox::warning(uiText(Txt::DuplicateNumber));
    DBGUser->discardEditor();
    users().cancel();
    startNewRow();
    throw SilentAbort();
}

void TUserF::SaveUser()
{
    if (UserService(*DaM1).save(editState().InsertingFlag) == TDaM1::RowSave::CodeTaken)
        refuseDuplicateNumber();
}

void TUserF::SBtnPostClick()
{
    if (!DBGUser->commitEditor())
        return;
    SaveUser();
    if (currentNumber().isEmpty())
        SBtnDeleteClick();
    editState().InsertingFlag = false;
    Editing = false;
    UpdateButtons();
    DaM1->ResetEditState();
}

void TUserF::SBtnCancelClick()
{
    DBGUser->discardEditor();
    Dataset &u = users();
    if (!editState().InsertingFlag) {
        const int question = u.state() == Dataset::State::Insert ? Txt::AskDiscardInsert : Txt::AskDiscardEdit;
        if (!MessageBox::confirm(uiText(question))) {
            UpdateButtons();
            return;
        }
        if (u.isEditing())
            u.cancel();
    } else {
        SBtnDeleteClick();
    }
    editState().InsertingFlag = false;
    Editing = false;
    UpdateButtons();
}

void TUserF::SBtnDeleteClick()
{
    Dataset &u = users();
    const int question = editState().InsertingFlag ? Txt::AskDiscardInsert : Txt::AskDelete;
    if (!currentNumber().isEmpty()) {
        if (!ConfirmDelete(uiText(question), this))
            throw SilentAbort();
    }
    if (u.isEmpty())
        return;
    UserService(*DaM1).deleteCurrent();
}

void TUserF::SBtnCloseClick() { FieldConventions::closeForm(this); }

void TUserF::closeEvent(QCloseEvent *event)
{
    // A close during an edit only cancels; the user closes again.
    if (SBtnCancel->isEnabled()) {
        guarded([this] { SBtnCancelClick(); });
        event->ignore();
        return;
    }
    DaM1->ResetEditState();
    event->accept();
}

void TUserF::DBGUserColEnter(int col)
{
    if (col == column("user_number") && Editing && !editState().InsertingFlag)
        DBGUser->selectColumn(column("user_name")); // an existing user keeps its number
    else if (col == column("busno"))
        DBGUser->setToolTip(uiTextShown(Txt::HintOpenPayerPicker));
}

void TUserF::DBGUserColExit(int col)
{
    if (col == column("busno"))
        DBGUser->setToolTip(QString());
    if (!Editing)
        return;
    if (col == column("user_number") && editState().InsertingFlag) {
        const QString number = currentNumber();
        if (number.isEmpty())
            refuseEmptyNumber();
        if (numberTaken(number))
            refuseDuplicateNumber();
    } else if (col == column("user_pass") && editState().InsertingFlag) {
        if (currentNumber().isEmpty())
            refuseEmptyNumber();
    } else if (col == column("busno") && SBtnPost->isEnabled()) {
        const bool wasNew = editState().InsertingFlag;
        SBtnPostClick();
        DBGUser->setFocus();
        if (wasNew)
            startNewRow();
    }
}

// The chosen payer can be written only into a row being entered or edited.
void TUserF::DBGUserDblClick()
{
    if (selectedColumn() != column("busno") || !Editing)
        return;
    DBGUser->discardEditor();
    if (!formRoutines().showEmplPicker)
        return;
    formRoutines().showEmplPicker();
    DBGUser->setFocus();
    users().fieldByName(BusnoField).setValue(DaM1->QyEmpl_S.fieldByName(BusnoField).asString());
}

bool TUserF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == DBGUser->viewport()
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        guarded([this] { SBtnCloseClick(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress || watched == DBGUser->viewport())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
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
                if (k.button->isEnabled())
                    k.button->click();
                return true;
            }
        }
    }
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::NoModifier)
        return editState().InsertingFlag || Editing;
    if (isEnter(key)) {
        if (SBtnEdit->isEnabled())
            guarded([this] { SBtnEditClick(); });
        else if (Editing)
            DBGUser->goToColumn(selectedColumn() + 1);
        return SBtnEdit->isEnabled() || Editing;
    }
    // Tab moves between the columns as Enter does, with the same checks.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && Editing
        && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        DBGUser->goToColumn(selectedColumn() + (key->key() == Qt::Key_Tab ? 1 : -1));
        return true;
    }
    if (key->key() == Qt::Key_Escape && SBtnCancel->isEnabled()) {
        guarded([this] { SBtnCancelClick(); });
        return true;
    }
    if (key->key() == Qt::Key_F1 && selectedColumn() == column("busno")) {
        guarded([this] { DBGUserDblClick(); });
        return true;
    }
    return false;
}

// Code columns take digits and capitals only; small letters become capitals in every typed column.
bool TUserF::DBGUserKeyPress(QKeyEvent *key, QObject *watched)
{
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    const QChar c = text[0];
    const int col = selectedColumn();
    const bool code = col == column("user_number") || col == column("user_pass") || col == column("busno");
    if (!code && col != column("user_name"))
        return false;
    if (c >= u'a' && c <= u'z') {
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(UpCaseChar(c)), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
    if (!code)
        return false;
    const bool accepted = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    return !accepted;
}

TUserF *ShowUserForm()
{
    return FormLifetime::showMdiChild(
        UserF, factoryArea(),
        [](TUserF &f) {
            f.setWindowTitle(uiText(Txt::UserRightsSetup));
            SetEditButtonCaptions({f.SBtnInsert, f.SBtnDelete, f.SBtnEdit, f.SBtnPost, f.SBtnCancel, f.SBtnClose});
        },
        {[] { DaM1->QyUser.close(); }, [] { DaM1->QyUser.open(); }});
}
