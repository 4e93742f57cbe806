#include "CashGB.h"

#include "UiTexts.h"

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
