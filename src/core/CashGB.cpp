/*
 * Keeps the main frame and MDI area that the program's factories open windows in, and fills the
 * main form, the report date dialogs and the edit buttons with numbered UI texts. setFactoryFrame
 * stores both widgets as guarded pointers, so factoryFrame and factoryArea give null once a widget
 * is destroyed. Report dialog captions come from a base text number offset by the report number.
 */
#include "CashGB.h"

#include "ProgramSettings.h"
#include "TMainF.h"
#include "UiTexts.h"
#include "platform/ui/ButtonCaption.h"

#include <QAction>
#include <QMenu>

#include <QMdiArea>
#include <QPointer>

namespace {
// QPointer clears itself when its widget is deleted, so neither getter hands back a dangling
// pointer.
QPointer<QWidget> Frame;
QPointer<QMdiArea> Area;

// Report n's caption is its base plus n - 1, so the offsets rely on these runs staying
// consecutive.
constexpr int PlainReportTitle = 64706; // reports 1 to 5: 64706 to 64710
constexpr int TagReportTitle = 64712;   // their tag twins: 64712 to 64716
constexpr int PurgeReportNo = 6;
} // namespace

void setFactoryFrame(QWidget *frame, QMdiArea *area)
{
    Frame = frame;
    Area = area;
}

QWidget *factoryFrame() { return Frame.data(); }
QMdiArea *factoryArea() { return Area.data(); }

QString mainFormCaption()
{
    return Settings.AppTitle + ProgramVersion + QStringLiteral(" ") + uiText(64777) + QStringLiteral("  ")
        + Settings.CorpName;
}

void SetMainFormTexts(TMainF &form)
{
    form.setWindowTitle(mainFormCaption());
    const std::pair<QAction *, int> fromTable[] = {
        {form.Basic->menuAction(), 64778}, {form.Empl, 64782},          {form.SubjId, 64745},
        {form.InPay, 64726},               {form.Report->menuAction(), 64705},
        {form.InPayRep1, 64706},           {form.InPayRep1Tag, 64712},  {form.InPayRep2, 64707},
        {form.InPayRep2TAG, 64713},        {form.InPayRep3, 64708},     {form.InPayRep3TAG, 64714},
        {form.InPayRep4, 64709},           {form.InPayRep4TAG, 64715},  {form.InPayRep5, 64710},
        {form.InPayRep5TAG, 64716},        {form.InPayRep6, 64711},     {form.SysSet->menuAction(), 64717},
        {form.SysDataSet, 64719},          {form.UserSet, 64695},       {form.Basicset, 64718},
        {form.PrintSet, 64674},            {form.FileDel, 64701},       {form.Backup1, 64699},
        {form.ReBackup, 64703},            {form.AccessOdbc, 64672},    {form.Exit1, 64666},
    };
    // Basic, Report and SysSet are menus, so the table names their menuAction, which carries the
    // menu's title.
    for (const auto &[item, text] : fromTable)
        item->setText(uiText(text));
    form.N1->setText(QStringLiteral("檢查更新"));
    form.N4->menuAction()->setText(QStringLiteral("說明"));
    form.Nhelp->setText(QStringLiteral("說明主題"));
    form.Nabout->setText(QStringLiteral("關於"));
}

QString dateRangeFromCaption() { return uiText(64670) + QStringLiteral("  ") + uiText(64671); }

std::optional<QString> dateDialogCaption(int reportNo, bool tagDialog)
{
    // For report 3, a tag dialog gets text 64712 + 3 - 1 = 64714 and a plain dialog 64708,
    // matching InPayRep3TAG and InPayRep3 above.
    if (reportNo >= 1 && reportNo <= 5)
        return uiText((tagDialog ? TagReportTitle : PlainReportTitle) + reportNo - 1);
    // The purge report has only a plain dialog; a tag dialog for it, or any other number, gives
    // nullopt.
    if (reportNo == PurgeReportNo && !tagDialog)
        return uiText(64701);
    return std::nullopt;
}

std::optional<QString> dateDialogWarning(int reportNo)
{
    // An empty string means "no warning" for reports 1 to 5, while nullopt marks a report number
    // that has no dialog.
    if (reportNo >= 1 && reportNo <= 5)
        return QString();
    if (reportNo == PurgeReportNo)
        return uiText(64622);
    return std::nullopt;
}

void SetEditButtonCaptions(const EditButtons &b)
{
    setButtonCaption(b.insert, uiText(64647));
    setButtonCaption(b.remove, uiText(64648));
    setButtonCaption(b.edit, uiText(64650));
    setButtonCaption(b.post, uiText(64651));
    setButtonCaption(b.cancel, uiText(64652));
    setButtonCaption(b.close, uiText(64653));
}
