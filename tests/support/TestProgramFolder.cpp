/*
 * Points the program at a test folder for the object's lifetime, with default settings at the
 * start and end and the program ini of that folder open in between. writeIni replaces the ini file
 * and reloads the open copy, so later reads see the new content.
 */
#include "TestProgramFolder.h"

#include "core/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

TestProgramFolder::TestProgramFolder()
{
    setRunningProgramFolderForTest(path());
    // Settings are reset so that no earlier test's values remain.
    Settings = ProgramSettings{};
    openProgramIni(path());
}

TestProgramFolder::~TestProgramFolder()
{
    closeProgramIni();
    setRunningProgramFolderForTest(QString());
    Settings = ProgramSettings{};
}

QString TestProgramFolder::file(const QString &name) const { return QDir(path()).filePath(name); }

void TestProgramFolder::writeIni(const QString &content) const
{
    QFile f(programIniPath(path()));
    f.open(QIODevice::WriteOnly);
    f.write(content.toUtf8());
    f.close();
    // The ini is reloaded only when one is open; otherwise the file is just written for a later
    // open.
    if (hasProgramIni())
        programIni().reload();
}

QString TestProgramFolder::readIni() const
{
    QFile f(programIniPath(path()));
    f.open(QIODevice::ReadOnly);
    // The result of open is not checked, so a missing file reads as an empty string.
    return QString::fromUtf8(f.readAll());
}
