#pragma once
#include <QDialog>
#include <QPointer>

#include <functional>

class DateEdit;
class QLabel;
class QToolButton;

// The period of a report, or of the period purge (ReportNo 6): a first and a last date. Confirming
// sets RepDateFrom and RepDateTo; anything else leaves both empty. Freed when it closes.
class TInPayScrR1F : public QDialog {
    Q_OBJECT
public:
    explicit TInPayScrR1F(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *LaMessage;
    DateEdit *MEdDate1, *MEdDate2;
    QToolButton *SBtnEnter, *SBtnClose, *SBtnRepCol;

    virtual void SBtnEnterClick();
    virtual void SBtnCloseClick();
    void SBtnRepColClick();

protected:
    // The two dates as period texts; false (after its warning) when either is empty.
    bool readPeriod(QString &from, QString &to);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void purgePeriod(const QString &from, const QString &to);
};

extern QPointer<TInPayScrR1F> InPayScrR1F;

// The column-width dialog the column-width button opens when the report's layout file exists; the
// report family sets it. Unset, the button does nothing then.
std::function<void()> &columnWidthDialog();

// Creates the dialog for ReportNo, shows it modally and frees it; returns whether it left both
// dates of the period set.
bool ShowReportDateDialog(bool columnWidths);
