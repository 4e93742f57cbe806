#include "TupinpayF.h"

#include "journal/BalanceRecount.h"
#include "core/forms/CashGB.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/FormLifetime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

QPointer<TupinpayF> upinpayF;
int RecalcPauseMs = 500;

namespace {

// Paints without letting the user act: clicks and keys wait until the recount is over.
void letWindowsPaint() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        letWindowsPaint();
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(0, ms - t.elapsed())));
    } while (t.elapsed() < ms);
}

} // namespace

TupinpayF::TupinpayF(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("upinpayF"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Nothing else may change the journal while it is renumbered.
    setWindowModality(Qt::ApplicationModal);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(PBar1);
    setFixedSize(sizeHint());
}

void TupinpayF::RecalcBalances()
{
    m_running = true;
    try {
        RecountJournal(*DaM1, Settings.Decimals, [this](qint64 done, qint64 total) {
            PBar1->setRange(0, int(std::min<qint64>(total, INT_MAX)));
            PBar1->setValue(int(std::min<qint64>(done, INT_MAX)));
            letWindowsPaint();
        });
    } catch (...) {
        m_running = false;
        m_failed = true;
        throw;
    }
    m_running = false;
}

void TupinpayF::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    guarded([this] { FormClose(); });
    // Freed once control is back in the event loop; the next recount makes a new window before that.
    if (upinpayF == this)
        upinpayF.clear();
    QWidget::closeEvent(event);
}

void TupinpayF::FormClose()
{
    Dataset &journal = DaM1->QyInPay;
    if (!journal.isActive()) {
        journal.open();
        journal.last();
        return;
    }
    // Read again in place: a journal that cannot be read now (the failure that stopped the recount)
    // stays open and reads again once the file does, where a closed one would wait for a re-open
    // that nobody makes, and the journal window could not go on.
    try {
        journal.refresh();
    } catch (const AppError &) {
        if (m_failed)
            return; // the recount's own message tells it
        throw;
    }
    journal.last();
}

void RunBalanceRecalc()
{
    if (upinpayF) {
        upinpayF->show();
        return;
    }
    FormLifetime::create(upinpayF, [] { return new TupinpayF(factoryFrame()); }, [](TupinpayF &f) {
        f.setWindowTitle(QStringLiteral("收支資料處理"));
        f.Label1->setText(QStringLiteral("資料處理中，請稍後...."));
    });
    QPointer<TupinpayF> form = upinpayF;
    form->show();
    letWindowsPaint();
    pause(RecalcPauseMs);
    try {
        form->RecalcBalances();
    } catch (...) {
        if (form)
            form->close();
        throw;
    }
    pause(RecalcPauseMs);
    if (form)
        form->close();
}
