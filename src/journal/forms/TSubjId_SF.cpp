#include "TSubjId_SF.h"

#include "platform/ui/TDBGrid.h"
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/DatasetModel.h"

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
    auto *model = new DatasetModel(qy, this);
    model->setColumns({QStringLiteral("subjno"), QStringLiteral("subjnm")});
    model->attachView(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setBrowseState([&qy] { return qy.state() == Dataset::State::Browse; });
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    resize(360, 420);
}

void TSubjId_SF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Picked = false;
    DBGrid1->setFocus();
}

// With no subject listed there is nothing to choose: a caller would take an empty code.
void TSubjId_SF::choose()
{
    Picked = !DaM1->QySubjId.isEmpty();
    accept();
}

bool TSubjId_SF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            choose();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        ActivateImeByName(QStringLiteral("中文 (繁體) - 倉頡"));
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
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
    FormLifetime::execKept(SubjId_SF, factoryFrame(),
                           [](TSubjId_SF &f) { f.setWindowTitle(uiText(Txt::SubjectPicker)); },
                           {[&qy] { qy.close(); }, [&qy] { qy.open(); }});
    FormLifetime::requireChoice(SubjId_SF && SubjId_SF->Picked);
}
