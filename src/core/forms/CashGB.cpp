/*
 * Registers the main window's frame and MDI area for the form routines, keeps the table of
 * routines one subsystem asks of another, and builds the shared captions and the delete question.
 * The frame and area are held by QPointer, so once those widgets are destroyed the getters return
 * null rather than a dangling pointer.
 */
#include "CashGB.h"

#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QMenu>

#include <QMdiArea>
#include <QPointer>

namespace {
QPointer<QWidget> Frame;
QPointer<QMdiArea> Area;

// The five report titles have consecutive text numbers: report 3 of the tag dialog takes
// TagReportTitle + 2.
constexpr int PlainReportTitle = Txt::ReportDetail; // reports 1 to 5 follow in order
constexpr int TagReportTitle = Txt::TagReportDetail; // and so do their tag twins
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
    return Settings.AppTitle + ProgramVersion + QStringLiteral(" ") + uiText(Txt::VersionSuffix) + QStringLiteral("  ")
        + Settings.CorpName;
}

FormRoutines &formRoutines()
{
    // The table is one function-local static, created on first use. The program fills its routines
    // in, and callers test each routine before calling it.
    static FormRoutines routines;
    return routines;
}

void showStatusText(const QString &text)
{
    if (formRoutines().showStatusText)
        formRoutines().showStatusText(text);
}

QString dateRangeFromCaption() { return uiText(Txt::DateRange) + QStringLiteral("  ") + uiText(Txt::RangeFrom); }

std::optional<QString> dateDialogCaption(int reportNo, bool tagDialog)
{
    if (reportNo >= 1 && reportNo <= 5)
        return uiText((tagDialog ? TagReportTitle : PlainReportTitle) + reportNo - 1);
    // The purge caption is given only to the plain dialog; the tag dialog with PurgeReportNo gets
    // nothing and keeps its design caption.
    if (reportNo == PurgeReportNo && !tagDialog)
        return uiText(Txt::PurgeRecords);
    return std::nullopt;
}

std::optional<QString> dateDialogWarning(int reportNo)
{
    // Reports 1 to 5 get an empty text, which blanks the design warning instead of keeping it.
    if (reportNo >= 1 && reportNo <= 5)
        return QString();
    if (reportNo == PurgeReportNo)
        return uiText(Txt::PurgeWarning);
    return std::nullopt;
}

void SetEditButtonCaptions(const EditButtons &b)
{
    setButtonCaption(b.insert, uiText(Txt::ButtonInsert));
    setButtonCaption(b.remove, uiText(Txt::ButtonDelete));
    setButtonCaption(b.edit, uiText(Txt::ButtonEdit));
    setButtonCaption(b.post, uiText(Txt::ButtonSave));
    setButtonCaption(b.cancel, uiText(Txt::ButtonCancel));
    setButtonCaption(b.close, uiText(Txt::ButtonExit));
}

bool ConfirmDelete(const QString &question, QWidget *parent)
{
    // No is the default button, so pressing Enter does not delete.
    const MessageBox::Box box{MessageBox::Kind::Information, uiText(Txt::ConfirmDeleteTitle), question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    return MessageBox::show(box, parent) == QMessageBox::Yes;
}
