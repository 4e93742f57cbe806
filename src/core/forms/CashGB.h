#pragma once
#include "platform/ui/FormLifetime.h"

#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;

class QMdiArea;

// The form factory: one routine per window creates it into its form variable, writes its texts from the
// text table and shows it in its manner, through the helpers of FormLifetime. The routines place their
// windows in the frame registered here.

// The main window registers itself: dialogs are owned by the frame, MDI children go into its area.
void setFactoryFrame(QWidget *frame, QMdiArea *area);
QWidget *factoryFrame();
QMdiArea *factoryArea();

// The main window's caption: AppTitle, the version, " 版", two blanks and the company name.
QString mainFormCaption();

// The six editing buttons that the user, subject and journal windows share, and their captions.
struct EditButtons {
    QAbstractButton *insert, *remove, *edit, *post, *cancel, *close;
};
void SetEditButtonCaptions(const EditButtons &buttons);
// Their delete question: Yes and No, No the default. True on Yes.
bool ConfirmDelete(const QString &question, QWidget *parent);

// What windows of one subsystem ask of the program around them: windows of another subsystem and the
// main window's status line. The program fills these in (installFormRoutines); unset, they do nothing.
struct FormRoutines {
    std::function<void(const QString &)> showStatusText;
    // The payer picker, modal; the chosen payer is the current row of DaM1->QyEmpl_S.
    std::function<void()> showEmplPicker;
    // The printed payer list of DaM1->QyEmpl as the payer window holds it (output chosen by the user).
    std::function<void()> printEmplList;
    // The tag picker for report criteria, modal: the confirmed tag list, or nothing when cancelled.
    std::function<std::optional<QString>()> pickReportTags;
};
FormRoutines &formRoutines();
// The main window's status line (nothing happens while there is none).
void showStatusText(const QString &text);

// The first label of both date dialogs: "日期區間" + two blanks + "從:".
QString dateRangeFromCaption();
// The caption a date dialog gets for the report kind; empty when the design caption stays.
std::optional<QString> dateDialogCaption(int reportNo, bool tagDialog);
// The date dialog's warning label for the report kind: the purge warning, an empty text, or nothing
// (the design text stays).
std::optional<QString> dateDialogWarning(int reportNo);
