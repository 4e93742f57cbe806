#include "CashGB.h"

#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/ui/ButtonCaption.h"

#include <QAction>
#include <QMenu>

#include <QMdiArea>
#include <QPointer>

namespace {
QPointer<QWidget> Frame;
QPointer<QMdiArea> Area;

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

FormRoutines &formRoutines()
{
    static FormRoutines routines;
    return routines;
}

void showStatusText(const QString &text)
{
    if (formRoutines().showStatusText)
        formRoutines().showStatusText(text);
}

QString dateRangeFromCaption() { return uiText(64670) + QStringLiteral("  ") + uiText(64671); }

std::optional<QString> dateDialogCaption(int reportNo, bool tagDialog)
{
    if (reportNo >= 1 && reportNo <= 5)
        return uiText((tagDialog ? TagReportTitle : PlainReportTitle) + reportNo - 1);
    if (reportNo == PurgeReportNo && !tagDialog)
        return uiText(64701);
    return std::nullopt;
}

std::optional<QString> dateDialogWarning(int reportNo)
{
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
