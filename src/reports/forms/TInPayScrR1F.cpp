/*
 * Asks for the first and last date of a report period in a modal dialog and, for the purge report,
 * deletes that period's records before it accepts. ShowReportDateDialog creates the dialog, fills
 * its captions for the current ReportNo, runs it and frees it. It then reports success only when
 * both RepDateFrom and RepDateTo were left non-empty. Every requested show resets the fields to
 * the configured month start and end and clears both shared results, so an earlier run cannot
 * carry into this one. Buttons and keys reach the same handlers through the form's event filter,
 * and the column-width button calls whatever columnWidthDialog holds.
 */
#include "TInPayScrR1F.h"

#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "journal/PeriodPurge.h"
#include "platform/Errors.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportRunState.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

// As a QPointer it reads null once the dialog object is deleted, so no dangling pointer is left
// behind.
QPointer<TInPayScrR1F> InPayScrR1F;

namespace {
DateEdit *makeDateEdit(QWidget *parent, const char *name, const QRect &at)
{
    auto *e = new DateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    // A no-op writer: leaving the field still checks the date.
    e->setExitWriter([](const QDate &) {});
    e->setKeepsWrongDate(true);
    return e;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &at)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}
} // namespace

// A function-local static, so the holder exists before any report family assigns to it, whatever
// the order of static initialisation.
std::function<void()> &columnWidthDialog()
{
    static std::function<void()> dialog;
    return dialog;
}

TInPayScrR1F::TInPayScrR1F(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InPayScrR1F"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setFixedSize(380, 170);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    Label1 = makeLabel(this, "Label1", QRect(12, 18, 110, 22));
    MEdDate1 = makeDateEdit(this, "MEdDate1", QRect(124, 16, 120, 24));
    Label2 = makeLabel(this, "Label2", QRect(92, 50, 30, 22));
    MEdDate2 = makeDateEdit(this, "MEdDate2", QRect(124, 48, 120, 24));
    LaMessage = makeLabel(this, "LaMessage", QRect(12, 80, 356, 22));
    QPalette red = LaMessage->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LaMessage->setPalette(red);
    SBtnEnter = makeSpeedButton(this, "SBtnEnter", QStyle::SP_DialogApplyButton, QRect(60, 108, 70, 54),
                                QStringLiteral("[Alt]+[Y]"));
    SBtnClose = makeSpeedButton(this, "SBtnClose", QStyle::SP_DialogCancelButton, QRect(150, 108, 70, 54),
                                QStringLiteral("[Alt]+[N]"));
    SBtnRepCol = makeSpeedButton(this, "SBtnRepCol", QStyle::SP_FileDialogDetailedView, QRect(240, 108, 80, 54));
    setTabOrder(MEdDate1, MEdDate2);

    // Clicks and the key filter below call the same three handlers, so a button and its key take
    // one path.
    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnClose, &QToolButton::clicked, this, guard([this] { SBtnCloseClick(); }));
    connect(SBtnRepCol, &QToolButton::clicked, this, guard([this] { SBtnRepColClick(); }));

    // Installed after the field conventions, so that this form sees the fields' keys first.
    FieldConventions::installField(MEdDate1);
    FieldConventions::installField(MEdDate2);
    // The dialog and both date fields are watched, so the confirm and cancel keys work whichever
    // has the focus, and Enter can tell which field it came from.
    installEventFilter(this);
    MEdDate1->installEventFilter(this);
    MEdDate2->installEventFilter(this);
}

void TInPayScrR1F::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for resets the fields; a spontaneous show from the window
    // system, such as restoring a minimised window, keeps what was typed.
    if (event->spontaneous())
        return;
    MEdDate1->setEditMask(DateEditMask());
    MEdDate2->setEditMask(DateEditMask());
    MEdDate1->setValueText(MonthStartCfg());
    MEdDate2->setValueText(MonthEndCfg());
    MEdDate1->setFocus(Qt::OtherFocusReason);
    MEdDate1->selectAll();
    // Cleared here so that leaving by the title-bar close box, which runs neither handler, still
    // reads as cancelled.
    RepDateFrom.clear();
    RepDateTo.clear();
}

bool TInPayScrR1F::readPeriod(QString &from, QString &to)
{
    if (MEdDate1->valueText().isEmpty() || MEdDate2->valueText().isEmpty()) {
        MessageBox::warning(uiText(Txt::DateRequired));
        return false;
    }
    // Era years are converted as typed; Gregorian texts are taken as shown.
    const bool era = Settings.DateValue == 0;
    from = era ? RocToAdText(MEdDate1->displayText()) : MEdDate1->displayText();
    to = era ? RocToAdText(MEdDate2->displayText()) : MEdDate2->displayText();
    return true;
}

void TInPayScrR1F::SBtnEnterClick()
{
    QString from, to;
    if (!readPeriod(from, to))
        return;
    // Only the purge report asks first; declining leaves the dialog open with its dates, nothing
    // purged and both results unset.
    if (ReportNo == PurgeReportNo) {
        if (!MessageBox::confirm(uiText(Txt::AskDelete), uiText(Txt::PurgeRecords), true))
            return;
        // An exception from the purge skips the lines below, so no period is stored and done is
        // not called.
        purgePeriod(from, to);
    }
    RepDateFrom = from;
    RepDateTo = to;
    // Callers go by the two date strings, not by the result code passed here.
    done(QDialog::Accepted);
}

void TInPayScrR1F::purgePeriod(const QString &from, const QString &to)
{
    // The purge works on the open data module; a null one stops it with an AppError before any
    // record is touched.
    if (!DaM1)
        throw AppError(QStringLiteral("資料模組尚未開啟"));
    // The period texts from readPeriod are turned back into dates here, after any era conversion.
    PeriodPurge::purge(*DaM1, FieldTextToDate(from), FieldTextToDate(to), Settings.Decimals, Settings.DateValue);
    // This local name hides QDialog::done inside this method only.
    MessageBox::Box done;
    done.kind = MessageBox::Kind::Information;
    done.text = uiText(Txt::ProcessingDone);
    done.buttons = QMessageBox::Yes;
    done.defaultButton = QMessageBox::Yes;
    MessageBox::show(done, this);
}

void TInPayScrR1F::SBtnCloseClick()
{
    // Both cleared so that ShowReportDateDialog returns false.
    RepDateFrom.clear();
    RepDateTo.clear();
    done(QDialog::Rejected);
}

void TInPayScrR1F::SBtnRepColClick()
{
    // Column widths are kept in the report's layout file in the program folder; without it the
    // click stops here with a notice.
    if (!QFile::exists(QDir(Settings.ProgramDir).filePath(ReportIniName)) || ReportIniName.isEmpty()) {
        MessageBox::plain(uiText(Txt::ReportSettingsNotFound), uiText(Txt::SystemNotice));
        return;
    }
    // Unset until a report family assigns it; the click then does nothing.
    if (columnWidthDialog())
        columnWidthDialog()();
}

bool TInPayScrR1F::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The confirm and cancel key combinations are handled first, from the dialog or from either
    // field.
    if (runOkCancelKeys(key, [this] { SBtnEnterClick(); }, [this] { SBtnCloseClick(); }))
        return true;
    // Plain Enter is always consumed: on the second date it confirms, on the first it moves to the
    // next field, and on the dialog itself it does nothing.
    if (plainEnter(key)) {
        if (watched == MEdDate2)
            guarded([this] { SBtnEnterClick(); });
        else if (watched != this)
            FieldConventions::focusNextField(static_cast<QWidget *>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowReportDateDialog(bool columnWidths)
{
    // The captions are set on every run, because each run gets a newly created dialog.
    FormLifetime::execFreed(InPayScrR1F, factoryFrame(), [columnWidths](TInPayScrR1F &f) {
        f.Label1->setText(dateRangeFromCaption());
        f.Label2->setText(uiText(Txt::RangeTo));
        setButtonCaption(f.SBtnEnter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnClose, QStringLiteral("取消\rAlt+N"));
        setButtonCaption(f.SBtnRepCol, QStringLiteral("設定欄寬"));
        // A report without its own caption keeps the default title; false here, true in the tag
        // dialog.
        if (const auto caption = dateDialogCaption(ReportNo, false))
            f.setWindowTitle(*caption);
        // Only reports with a warning fill the red message line; otherwise it stays empty.
        if (const auto warning = dateDialogWarning(ReportNo))
            f.LaMessage->setText(*warning);
        f.SBtnRepCol->setEnabled(columnWidths);
    });
    // Success is judged from the shared strings, which only a confirmed period fills.
    return !RepDateFrom.isEmpty() && !RepDateTo.isEmpty();
}
