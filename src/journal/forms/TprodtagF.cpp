#include "TprodtagF.h"

#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/MasterEditor.h"
#include "journal/TagList.h"
#include "journal/TagService.h"
#include "platform/TextWidth.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridCellEditor.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDBGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TprodtagF> prodtagF;

namespace {
const QString NameField = QStringLiteral("tagnm");
constexpr int NameWidth = 20;

EditState &editState() { return DaM1->edit; }
} // namespace

TprodtagF::TprodtagF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("prodtagF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    QFont f(QStringLiteral("新細明體"));
    f.setPixelSize(14);
    setFont(f);
    m_service = std::make_unique<TagService>(*DaM1, [this](qint64 done, qint64 total) { showProgress(done, total); });

    DBGprodtag = new TDBGrid(this);
    DBGprodtag->setObjectName(QStringLiteral("DBGprodtag"));
    DSprodtag = new DatasetModel(ds(), this);
    DSprodtag->setColumns({NameField});
    DSprodtag->attachView(DBGprodtag);
    auto *delegate = new GridLineDelegate(
        this, [this](QKeyEvent *key) { return DBGprodtagKeyDown(key) || DBGprodtagKeyPress(key); },
        [](const QModelIndex &) { return NameWidth; },
        [](QLineEdit *e, const QModelIndex &) {
            // A typed name never grows past the column: the rest of a paste is dropped.
            QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
                const QString fitted = big5Left(text, NameWidth);
                if (fitted != text)
                    e->setText(fitted);
            });
        });
    setUpInPlaceGrid(DBGprodtag, delegate, [this] { return ds().state() == Dataset::State::Browse; }, this);
    DBGprodtag->setColumnWidth(0, 226);

    QFont buttonFont(QStringLiteral("細明體"));
    buttonFont.setPixelSize(16);
    auto *panel = new QVBoxLayout;
    auto button = [&](QToolButton *&b, const char *name, const char *hint) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus, as with speed buttons
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFont(buttonFont);
        b->setFixedSize(54, 48);
        b->setToolTip(QString::fromLatin1(hint));
        panel->addWidget(b);
    };
    button(SBtnInsert, "SBtnInsert", "[Alt]+[A]");
    button(SBtnDelete, "SBtnDelete", "[Alt]+[D]");
    button(SBtnEdit, "SBtnEdit", "[Alt]+[U]");
    button(SBtnCancel, "SBtnCancel", "[Alt]+[N]");
    button(SBtnpost, "SBtnpost", "[Alt]+[S]");
    panel->addStretch();
    button(SBtnCLOSE, "SBtnCLOSE", "[Alt]+[E]");

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    auto *top = new QHBoxLayout;
    top->addWidget(DBGprodtag, 1);
    top->addLayout(panel);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addLayout(top, 1);
    main->addWidget(ProgressBar1);
    setFixedSize(297, 356);

    connect(SBtnInsert, &QToolButton::clicked, this, guard([this] { SBtnInsertClick(); }));
    connect(SBtnDelete, &QToolButton::clicked, this, guard([this] { SBtnDeleteClick(); }));
    connect(SBtnEdit, &QToolButton::clicked, this, guard([this] { SBtnEditClick(); }));
    connect(SBtnpost, &QToolButton::clicked, this, guard([this] { SBtnpostClick(); }));
    connect(SBtnCancel, &QToolButton::clicked, this, guard([this] { SBtnCancelClick(); }));
    connect(SBtnCLOSE, &QToolButton::clicked, this, [this] { close(); });

    MasterEditor::Config config;
    config.table = &ds();
    config.codeField = NameField;
    // The save checks the name: a tag keeps its own name through a rename.
    config.save = [this](bool) {
        const QString name = typedName();
        m_typedAtSave = name;
        TagService::Save saved = TagService::Save::Saved;
        busy([&] { saved = m_service->saveTag(name); });
        return saved == TagService::Save::NameTaken ? TDaM1::RowSave::CodeTaken
             : saved == TagService::Save::Dropped   ? TDaM1::RowSave::Dropped
                                                     : TDaM1::RowSave::Saved;
    };
    config.remove = [this] { busy([this] { m_service->deleteTag(); }); };
    // Tags are named in the journal's lists: the save carries a rename from the name the edit began with.
    config.renamedFrom = &editState().OldTagName;
    config.busy = [this] { return m_busy; };
    // The name is checked as typed, before it reaches the row.
    config.commitBeforeSave = false;
    // A new tag's typed name is not in its row at a cancel: the placeholder goes without a question.
    config.askBeforeDroppingNewRow = false;
    // Refused or failed, the save reports it and the row stays as typed; only a failure that could not
    // keep the row open ends the edit.
    config.failedSave = MasterEditor::FailedSave::EndEditWhenRowClosed;
    // Only a placeholder the save itself dropped is deleted after it.
    config.dropBlankRowAfterSave = false;
    // The delete walks the journal's lists.
    config.deleteNotice = Txt::DeleteTakesAWhile;
    config.resetAfterDelete = true;
    config.closeAfterCancel = true;
    MasterEditor::Grid grid;
    grid.view = DBGprodtag;
    grid.openEditor = [this] { openEditor(); };
    grid.closeEditor = [this] { closeEditor(); };
    grid.commitEditor = [this] {
        commitEditor();
        return true;
    };
    m_editor = new MasterEditor(this, std::move(config), std::move(grid),
                                {SBtnInsert, SBtnDelete, SBtnEdit, SBtnpost, SBtnCancel});

    UpdateButtons();
}

TprodtagF::~TprodtagF() = default;

Dataset &TprodtagF::ds() const { return DaM1->Qyinpaytag; }

QString TprodtagF::typedName() const
{
    if (QWidget *e = cellEditor())
        return static_cast<QLineEdit *>(e)->text();
    return ds().currentRow() >= 0 ? ds().fieldByName(NameField).asString() : QString();
}

QWidget *TprodtagF::cellEditor() const { return currentCellEditor(DBGprodtag); }

bool TprodtagF::isEditing() const { return m_editor->editing(); }

void TprodtagF::UpdateButtons() { m_editor->updateButtons(); }

void TprodtagF::showProgress(qint64 done, qint64 total)
{
    ProgressBar1->setMaximum(int(std::min<qint64>(std::max<qint64>(total, 1), INT_MAX)));
    ProgressBar1->setValue(int(std::min<qint64>(done, ProgressBar1->maximum())));
    // The window is painted while the walk runs; what the user does meanwhile is not taken.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

template <typename F>
void TprodtagF::busy(F &&work)
{
    m_busy = true;
    UpdateButtons();
    DBGprodtag->setEnabled(false);
    struct Restore {
        TprodtagF *f;
        ~Restore()
        {
            f->m_busy = false;
            f->DBGprodtag->setEnabled(true);
            f->DBGprodtag->setFocus(); // disabling it took the focus away
            f->ProgressBar1->setValue(0);
            f->UpdateButtons();
        }
    } restore{this};
    work();
}

// --- cell editor ------------------------------------------------------------------------------

void TprodtagF::openEditor()
{
    if (!isEditing() || DSprodtag->rowCount() == 0)
        return;
    const QModelIndex i = DSprodtag->index(std::max(ds().currentRow(), 0), 0);
    DBGprodtag->setCurrentIndex(i);
    const bool open = DBGprodtag->isPersistentEditorOpen(i);
    if (!open)
        DBGprodtag->openPersistentEditor(i);
    if (auto *e = qobject_cast<QLineEdit *>(DBGprodtag->indexWidget(i))) {
        // A refused save leaves what was typed to be put right, though the grid may have renewed its editor.
        if (m_typedAtSave)
            e->setText(*m_typedAtSave);
        else if (ds().isEditing() && !open)
            e->setText(ds().fieldByName(NameField).editText());
        m_typedAtSave.reset();
        e->setFocus();
        e->selectAll();
    }
    ActivateImeByName(Settings.ImeName);
}

void TprodtagF::commitEditor()
{
    if (ds().isEditing())
        commitCellEditor(DBGprodtag);
}

void TprodtagF::closeEditor()
{
    m_typedAtSave.reset();
    closeCellEditors(DBGprodtag);
}

// --- buttons ----------------------------------------------------------------------------------

void TprodtagF::SBtnInsertClick() { m_editor->insert(); }

void TprodtagF::SBtnEditClick() { m_editor->edit(); }

void TprodtagF::SBtnpostClick() { m_editor->post(); }

void TprodtagF::SBtnCancelClick() { m_editor->cancel(); }

void TprodtagF::SBtnDeleteClick() { m_editor->remove(true); }

// --- keys and mouse ---------------------------------------------------------------------------

bool TprodtagF::DBGprodtagKeyDown(QKeyEvent *key)
{
    if (m_busy)
        return true;
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (clickAltKeyButton(key->key(), mods,
                          {{Qt::Key_A, SBtnInsert}, {Qt::Key_D, SBtnDelete}, {Qt::Key_E, SBtnCLOSE},
                           {Qt::Key_N, SBtnCancel}, {Qt::Key_S, SBtnpost}, {Qt::Key_U, SBtnEdit}}))
        return true;
    // While a tag is typed, Tab saves it as Enter does and Shift+Tab does nothing: neither leaves the
    // row with its checks skipped.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isEditing()) {
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && SBtnpost->isEnabled())
            guarded([this] { m_editor->postAndGoOn(); });
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Insert:
        if (SBtnInsert->isEnabled())
            SBtnInsert->click();
        return true;
    case Qt::Key_Delete:
        if (cellEditor())
            return false; // the editor's own key
        if (SBtnDelete->isEnabled())
            SBtnDelete->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guarded([this] {
            if (SBtnEdit->isEnabled()) {
                SBtnEditClick();
                return;
            }
            if (SBtnpost->isEnabled())
                m_editor->postAndGoOn();
        });
        return true;
    case Qt::Key_Escape:
        if (SBtnCancel->isEnabled())
            guarded([this] { SBtnCancelClick(); });
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return isEditing();
    default:
        return false;
    }
}

bool TprodtagF::DBGprodtagKeyPress(QKeyEvent *key)
{
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    // Typed keys follow the name's rules at once; the save applies them to whatever else arrived.
    const auto kept = TagList::nameChar(c);
    if (!kept)
        return true;
    if (*kept != c) {
        QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), QString(*kept));
        if (QWidget *e = cellEditor())
            QCoreApplication::sendEvent(e, &changed);
        return true;
    }
    return false;
}

bool TprodtagF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGprodtag && event->type() == QEvent::KeyPress)
        return DBGprodtagKeyDown(static_cast<QKeyEvent *>(event));
    // Only a button event is read as a mouse event: the viewport hears every other kind too.
    const bool button = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (watched == DBGprodtag->viewport() && button) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton && !m_busy) {
            close();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && isEditing() && !m_busy
            && !m_leavingRow) {
            const QModelIndex at = DBGprodtag->indexAt(mouse->position().toPoint());
            if (at.isValid() && at.row() != ds().currentRow() && cellEditor()) {
                guarded([this, mouse] { leaveRow(*mouse); });
                return true;
            }
            // A click while editing brings the row back into edit when something took it out.
            if (ds().state() == Dataset::State::Browse)
                guarded([this] { ds().edit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TprodtagF::leaveRow(const QMouseEvent &click)
{
    // The typed name would not reach the row the grid posts on its way out: leaving saves it, as Save does.
    if (m_editor->inserting() && TagList::nameFrom(typedName()).isEmpty()) {
        MessageBox::warning(uiText(Txt::NumberRequired), QString(), QMessageBox::Yes);
        openEditor();
        throw SilentAbort();
    }
    m_editor->post();
    const std::unique_ptr<QEvent> again(click.clone());
    const QScopedValueRollback<bool> leaving(m_leavingRow, true);
    QCoreApplication::sendEvent(DBGprodtag->viewport(), again.get());
}

void TprodtagF::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !m_busy) {
        close();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TprodtagF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        editState().InsertingFlag = false;
}

void TprodtagF::reject() { close(); }

void TprodtagF::closeEvent(QCloseEvent *event)
{
    if (!m_editor->mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void ShowTagForm()
{
    Dataset &qy = DaM1->Qyinpaytag;
    FormLifetime::execFreed(prodtagF, factoryFrame(), [](TprodtagF &f) {
        f.setWindowTitle(QStringLiteral("TAG建檔"));
        SetEditButtonCaptions({f.SBtnInsert, f.SBtnDelete, f.SBtnEdit, f.SBtnpost, f.SBtnCancel, f.SBtnCLOSE});
    }, {[&qy] { qy.close(); }, [&qy] { qy.open(); }});
}
