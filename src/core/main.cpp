#include "ProgramStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    StartupSteps steps;
    return ProgramStartup(app, steps);
}
