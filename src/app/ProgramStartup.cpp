/*
 * Runs start-up in a fixed order: read the program's ini, take the single-instance guard, create
 * the data module behind a splash and check the database version, warn on a read-only database or
 * a start warning, check for a new version, offer the update, then create the main window and run
 * the message loop. Any empty StartupSteps member is skipped, except createMainWindow, whose
 * absence ends start-up. The exit code is 1 when the ini or the data module fails, and 0 for a
 * second instance, a foreign database, a started update or a failed login.
 */
#include "ProgramStartup.h"

#include "core/ProgramSettings.h"
#include "core/forms/TFwelcome.h"
#include "core/forms/TLiveConfirmF.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QIcon>

const char *const AlreadyRunningText = "對不起，本程式正在執行中\n無法再執行!";
const char *const ForeignDatabaseText = "不同資料庫版本\r程式即將關閉";
const char *const ReadOnlyDatabaseText = "資料庫檔案為唯讀：可以查詢及列印，但無法存檔。";

void installProgramIcon() { QApplication::setWindowIcon(QIcon(QStringLiteral(":/cash/cash.png"))); }

void useVersionCheck(StartupSteps &steps)
{
    steps.checkNewVersion = &CheckNewVersionAndReport;
    steps.askForUpdate = &AskForUpdateWhenFound;
}

int ProgramStartup(QApplication &app, const StartupSteps &steps)
{
    try {
        // Any AppError from opening the ini, including its unreadable bytes, is shown and ends
        // with 1 before the guard is taken.
        openProgramIni(runningProgramFolder());
        // Its bytes are neither code page's text: told, and never written over.
        if (!programIni().unreadable().isEmpty())
            throw AppError(programIni().unreadable());
    } catch (const AppError &e) {
        MessageBox::show(e);
        return 1;
    }
    // The drive type read here is handed to the guard, so the ini must be open first.
    const QString driveType = programIni().readString(QStringLiteral("Main"), QStringLiteral("DriveType"));

    // Held until the process ends; the system releases it however the process dies.
    static InstanceGuard guard;
    // A second instance is not an error: it is told and ends with 0.
    if (!guard.acquire(driveType)) {
        MessageBox::plain(QString::fromUtf8(AlreadyRunningText));
        return 0;
    }

    {
        TFwelcome splash;
        splash.show();
        splash.repaint();
        // Lets the splash paint before the data module's creation holds up the event loop.
        app.processEvents();

        try {
            if (steps.createDataModule)
                steps.createDataModule();
        } catch (const SilentAbort &) {
            return 1;
        } catch (const AppError &e) {
            MessageBox::show(e);
            return 1;
        } catch (const std::exception &e) {
            MessageBox::error(QString::fromUtf8(e.what()));
            return 1;
        }
        // Checked only after the data module was created, since the check reads its outcome.
        if (steps.dbVersionMismatch && steps.dbVersionMismatch()) {
            MessageBox::warning(QString::fromUtf8(ForeignDatabaseText));
            return 0;
        }
    } // the splash is closed on every path that leaves the data module's creation

    if (steps.databaseReadOnly && steps.databaseReadOnly())
        MessageBox::warning(QString::fromUtf8(ReadOnlyDatabaseText));
    if (steps.startWarning)
        if (const QString warning = steps.startWarning(); !warning.isEmpty())
            MessageBox::warning(warning);

    // Settings.ChkNewVer is read after the data module, which fills the settings.
    if (Settings.ChkNewVer && steps.checkNewVersion)
        steps.checkNewVersion();
    // A true answer ends with 0 before any main window exists.
    if (steps.askForUpdate && steps.askForUpdate())
        return 0;

    // No main window step, or a failed login, ends with 0 without a message loop.
    if (!steps.createMainWindow || !steps.createMainWindow())
        return 0;
    return steps.runMessageLoop ? steps.runMessageLoop() : app.exec();
}
