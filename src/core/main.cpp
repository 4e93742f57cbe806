#include "ProgramStartup.h"
#include "TDaM1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    StartupSteps steps;
    steps.createDataModule = [&app] { (new TDaM1(&app))->DataModuleCreate(); };
    steps.dbVersionMismatch = [] { return DbVersionMismatch; };
    return ProgramStartup(app, steps);
}
