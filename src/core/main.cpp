/*
 * Starts the application by installing font substitutions and then handing ProgramStartup its
 * steps: data module, version check, main window with its LoginOK, and the maximized window's
 * event loop.
 */
#include "ProgramStartup.h"
#include "TDaM1.h"
#include "TMainF.h"
#include "platform/ui/FontSubstitution.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    // Kept in main so the window built in createMainWindow outlives that step; runMessageLoop
    // dereferences it and so needs createMainWindow to have run first.
    std::unique_ptr<TMainF> mainWindow;
    StartupSteps steps;
    steps.createDataModule = [&app] { (new TDaM1(&app))->DataModuleCreate(); };
    steps.dbVersionMismatch = [] { return DbVersionMismatch; };
    steps.createMainWindow = [&mainWindow] {
        mainWindow = std::make_unique<TMainF>();
        mainWindow->FormCreate();
        return mainWindow->LoginOK;
    };
    steps.runMessageLoop = [&app, &mainWindow] {
        mainWindow->showMaximized();
        return app.exec();
    };
    return ProgramStartup(app, steps);
}
