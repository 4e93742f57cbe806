/*
 * The subject picker dialog lists subjects in a grid and records the user's pick in Picked and
 * PickedCode. At each programmatic showing, chooseList attaches the grid either to the shared
 * QySubjId model or, while QySubjId is being edited, to a private query of stored subjects that is
 * re-run each time. A double-click in the viewport or Return/Enter in the grid calls choose, which
 * reads the code from whichever dataset listed reports and accepts. Esc rejects. Hiding puts the
 * shared model back and closes the private query. ShowSubjIdPicker runs the kept dialog modally
 * and then requires a pick.
 */
#include "TSubjId_SF.h"

#include "platform/ui/TDBGrid.h"
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/Guarded.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QVBoxLayout>

QPointer<TSubjId_SF> SubjId_SF;

TSubjId_SF::TSubjId_SF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SubjId_SF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Dataset &qy = DaM1->QySubjId;
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    const QStringList columns{QStringLiteral("subjno"), QStringLiteral("subjnm")};
    m_shared = new DatasetModel(qy, this);
    m_shared->setColumns(columns);
    // Read-only: nothing is typed into the stored list, and the typed row's placeholder is no choice.
    m_stored = new Dataset(DaM1->DB1, this);
    m_stored->setSql(TDaM1::StoredSubjectsSql());
    // The private query gets the same two columns as QySubjId, with the same type, size and
    // display label, so both models show alike.
    for (const QString &name : columns) {
        const Field &f = qy.fieldByName(name);
        m_stored->addField(name, f.type(), f.size()).setDisplayLabel(f.displayLabel());
    }
    m_storedModel = new DatasetModel(*m_stored, this);
    m_storedModel->setColumns(columns);
    // The grid starts on the shared model, and showModel compares against the attached model to
    // switch it.
    m_shared->attachView(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The browse state is asked of whichever dataset the grid lists at that moment.
    DBGrid1->setBrowseState([this] { return listed().state() == Dataset::State::Browse; });
    DBGrid1->installEventFilter(this);
    // Mouse clicks arrive at the viewport, not the grid, so the viewport is filtered too for
    // double-clicks.
    DBGrid1->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    resize(360, 420);
}

void TSubjId_SF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system keep the previous pick. Only a programmatic showing
    // resets it and picks the list again.
    if (event->spontaneous())
        return;
    Picked = false;
    PickedCode.clear();
    guarded([this] { chooseList(); });
    DBGrid1->setFocus();
}

// The list is decided by the attached model rather than by a flag, so it always agrees with
// showModel.
Dataset &TSubjId_SF::listed() const { return DBGrid1->model() == m_storedModel ? *m_stored : DaM1->QySubjId; }

void TSubjId_SF::showModel(DatasetModel *model)
{
    // Returning early keeps the current selection model from being deleted while still in use.
    if (DBGrid1->model() == model)
        return;
    QItemSelectionModel *old = DBGrid1->selectionModel();
    model->attachView(DBGrid1);
    // The grid's previous selection model is deleted only after the new model is attached.
    delete old;
}

void TSubjId_SF::chooseList()
{
    if (!DaM1->QySubjId.isEditing()) {
        showModel(m_shared);
        return;
    }
    // The typed row is the subjects window's: it is not stored yet, and a move here would post it.
    showModel(m_storedModel);
    // Closing and then opening re-runs the stored-subjects query, so subjects stored since the
    // last showing appear.
    m_stored->close();
    m_stored->open();
}

void TSubjId_SF::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    showModel(m_shared);
    m_stored->close();
}

// With no subject listed, or on a row without a code (a new subject's placeholder), there is nothing
// to choose: a caller would take an empty code.
void TSubjId_SF::choose()
{
    const Dataset &list = listed();
    // An empty list or no current row gives an empty code. A code of only spaces also counts as no
    // pick, yet the dialog is still accepted with Picked false.
    PickedCode = !list.isEmpty() && list.currentRow() >= 0 ? list.fieldByName(QStringLiteral("subjno")).asString() : QString();
    Picked = !PickedCode.trimmed().isEmpty();
    accept();
}

bool TSubjId_SF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            choose();
            return true;
        }
        // All other viewport events, single clicks included, go on to the grid.
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // Each time the grid gets focus, the input method named here is activated.
        ActivateImeByName(QStringLiteral("中文 (繁體) - 倉頡"));
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Picked is cleared before rejecting, so an Esc never leaves a pick behind.
            Picked = false;
            reject();
            return true;
        }
    }
    return false;
}

void ShowSubjIdPicker()
{
    Dataset &qy = DaM1->QySubjId;
    // A subject being typed would go with a re-open.
    FormLifetime::DatasetCycle cycle;
    // Only when no subject is being typed is the cycle given functions that close and reopen
    // QySubjId.
    if (!qy.isEditing())
        cycle = {[&qy] { qy.close(); }, [&qy] { qy.open(); }};
    FormLifetime::execKept(SubjId_SF, factoryFrame(),
                           [](TSubjId_SF &f) { f.setWindowTitle(uiText(Txt::SubjectPicker)); }, cycle);
    // Picked is false both when the window is gone and when nothing was chosen.
    FormLifetime::requireChoice(SubjId_SF && SubjId_SF->Picked);
}
