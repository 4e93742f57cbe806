/*
 * Installs the hooks through which lower layers reach windows and the main window: the form
 * routines, the data module's tag rename and name rule, the entry dialog, the column-width dialog,
 * the read-failure teller and withdrawer, the login and the report print job. Each hook is a plain
 * assignment, so running it a second time puts the same routines back in place.
 */
#include "FormRoutines.h"

#include "app/TMainF.h"
#include "core/TDaM1.h"
#include "core/forms/CashGB.h"
#include "core/forms/TLoginF.h"
#include "journal/TagService.h"
#include "journal/forms/TEMPL_SF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TInpayAF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "platform/ui/ReadFailure.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/TEMPL_SearchPF.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/Tsetrepcol.h"

void installFormRoutines()
{
    formRoutines().showStatusText = &TMainF::setStatusText;
    formRoutines().showEmplPicker = &ShowEmplPicker;
    formRoutines().pickReportTags = &PickReportTags;
    formRoutines().printEmplList = &PrintEmplList;
    TDaM1::tagRenameInJournal() = &carryTagRenameIntoJournal;
    TDaM1::tagNameRule() = &TagService::acceptedName;
    TInPayF::entryDialog() = &ShowInpayEditDialog;
    columnWidthDialog() = &ShowColumnWidthDialog;
    // Failed reads are told through setStatusText, which does nothing while no main window exists.
    ReadFailure::teller() = &TMainF::setStatusText;
    // Clears the line only while it still shows exactly this message, so a caption written after
    // the failure is kept.
    ReadFailure::withdrawer() = [](const QString &message) {
        if (TMainF::statusText() == message) // not what a menu item or a window wrote since
            TMainF::setStatusText(QString());
    };
    setLoginRoutine(&RunLogin);
    setReportPrintJob(&PrintOnReportPrinter);
}
