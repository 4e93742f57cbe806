#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The small progress window of the journal recount. It holds off user input while the recount runs and
// cannot be closed until it ends; closing it reads the journal dataset again and stands it on its last row.
class TupinpayF : public QWidget {
    Q_OBJECT
public:
    explicit TupinpayF(QWidget *parent = nullptr);

    // Runs the recount with this window's progress bar; throws AppError after rolling everything back.
    void RecalcBalances();
    bool isRunning() const { return m_running; }

    QLabel *Label1 = nullptr;
    QProgressBar *PBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    bool m_running = false;
    // The recount failed and told so.
    bool m_failed = false;
};

extern QPointer<TupinpayF> upinpayF;

// Shows the progress window and runs the recount (only brings the window up when it is already there).
// A failed recount closes the window and its error goes on to the caller.
void RunBalanceRecalc();

// How long the window stays up before and after the recount, in milliseconds (tests shorten it).
extern int RecalcPauseMs;
