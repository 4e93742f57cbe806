#pragma once
#include <QString>

// The folder of the running program; tests point it at a folder of their own.
QString runningProgramFolder();
void setRunningProgramFolderForTest(const QString &folder);
