/*
 * Gives the cleaned folder of the running executable unless a test has set an override. Setting an
 * empty override restores the real folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString runningProgramFolder()
{
    if (!overridden().isEmpty())
        return overridden();
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void setRunningProgramFolderForTest(const QString &folder) { overridden() = QDir::cleanPath(folder); }
