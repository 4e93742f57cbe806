#include "app/FormRoutines.h"
#include "app/ProgramStartup.h"
#include "core/TDaM1.h"
#include "app/TMainF.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemPrinters.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installProgramIcon();
    installFontSubstitutions();
    installSystemPrinters();
    installFormRoutines();
    // Qt's own words (Yes, No, Cancel, the calendar) in the program's language.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Declared in this order so the main window goes before the data module it works on.
    std::unique_ptr<TDaM1> dataModule;
    std::unique_ptr<TMainF> mainWindow;
    StartupSteps steps;
    steps.createDataModule = [&dataModule] {
        dataModule = std::make_unique<TDaM1>();
        dataModule->DataModuleCreate();
    };
    steps.dbVersionMismatch = [] { return DbVersionMismatch; };
    steps.databaseReadOnly = [&dataModule] { return dataModule && dataModule->DatabaseReadOnly(); };
    steps.startWarning = [&dataModule] {
        if (!dataModule)
            return QString();
        QStringList told{dataModule->InterruptedRestore(), dataModule->BackupRefusal()};
        told.removeAll(QString());
        return told.join(QStringLiteral("\n\n"));
    };
    useVersionCheck(steps);
    steps.createMainWindow = [&mainWindow] {
        mainWindow = std::make_unique<TMainF>();
        mainWindow->FormCreate();
        return mainWindow->LoginOK;
    };
    steps.runMessageLoop = [&app, &mainWindow] {
        // Without a window manager "maximised" means nothing: cover the screen ourselves as well.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            mainWindow->setGeometry(screen->availableGeometry());
        mainWindow->showMaximized();
        return app.exec();
    };
    return ProgramStartup(app, steps);
}
