/*
 * Holds the single Settings object and the program's ini file, and fills Settings from that file
 * in separate start-up steps. openProgramIni must run before programIni, which dereferences the
 * holder; hasProgramIni reports whether the file is open, and closeProgramIni releases it. Each
 * step takes the file and the settings explicitly, and several write a value back so that the file
 * holds what the program then uses. Ranged numbers pass through storedOrDefault, so bad stored
 * values fall back to defaults.
 */
#include "ProgramSettings.h"

#include "platform/IniFile.h"

#include <QDir>

ProgramSettings Settings;

namespace {
std::unique_ptr<IniFile> &iniHolder()
{
    static std::unique_ptr<IniFile> ini;
    return ini;
}

// A null, non-numeric or out-of-range value gives the fallback: with range 0..3 and fallback 2, 5
// gives 2 and 1 gives 1.
int storedOrDefault(const QVariant &stored, int low, int high, int fallback)
{
    bool ok = false;
    const int value = stored.isNull() ? 0 : stored.toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}
} // namespace

int decimalsOrDefault(const QVariant &stored) { return storedOrDefault(stored, 0, 3, DefaultDecimals); }
int dateValueOrDefault(const QVariant &stored) { return storedOrDefault(stored, 0, 1, DefaultDateValue); }

IniFile &programIni() { return *iniHolder(); }
bool hasProgramIni() { return iniHolder() != nullptr; }

QString programIniPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("vosksys.ini"));
}

void openProgramIni(const QString &programFolder)
{
    iniHolder() = std::make_unique<IniFile>(programIniPath(programFolder));
}

void closeProgramIni() { iniHolder().reset(); }

void readProgramDir(IniFile &ini, ProgramSettings &s, const QString &runningFolder)
{
    s.ProgramDir = ini.readString(QStringLiteral("Main"), QStringLiteral("PROGRAM"));
    // When the stored folder differs from the running one, the running folder is written and read
    // back, so ProgramDir holds what the file now contains.
    if (s.ProgramDir != runningFolder) {
        ini.writeString(QStringLiteral("Main"), QStringLiteral("PROGRAM"), runningFolder);
        s.ProgramDir = ini.readString(QStringLiteral("Main"), QStringLiteral("PROGRAM"));
    }
}

void readDataSourceSettings(IniFile &ini, ProgramSettings &s)
{
    s.DriveType = ini.readString(QStringLiteral("Main"), QStringLiteral("DriveType"));
    s.OdbcName = ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name"));
    s.AdrsDsn = ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("adrs_odbc"), QStringLiteral("vosk3cashcomdb"));
    // Writing the name back stores the default in the file when the key was missing.
    ini.writeString(QStringLiteral("SYSTEM"), QStringLiteral("adrs_odbc"), s.AdrsDsn);
    // An empty data source name defaults to the program folder, read back from the file.
    if (s.OdbcName.isEmpty()) {
        ini.writeString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name"), s.ProgramDir);
        s.OdbcName = ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name"));
    }
}

QString lockFolder(IniFile &ini, const ProgramSettings &s)
{
    // Falls back to ProgramDir when the key is absent.
    return ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name"), s.ProgramDir);
}

void readVersionCheckSettings(IniFile &ini, ProgramSettings &s)
{
    ini.readBool(QStringLiteral("SYSTEM"), QStringLiteral("NextChkVer"), false); // read, no effect
    s.ChkNewVer = ini.readBool(QStringLiteral("SYSTEM"), QStringLiteral("ChkNewVer"), false);
    s.UpdateServer = ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("UpdateServer")).trimmed();
    // A blank server text falls back to the struct's default server.
    if (s.UpdateServer.isEmpty())
        s.UpdateServer = ProgramSettings{}.UpdateServer;
    // Stored seconds are held to 1..60 before conversion: 0 gives 1000 ms, 90 gives 60000 ms, and
    // a missing key gives 10000 ms.
    s.UpdateTimeoutMs = 1000 * qBound(1, ini.readInteger(QStringLiteral("SYSTEM"), QStringLiteral("UpdateTimeout"), 10), 60);
}

void readGeneralSettings(IniFile &ini, ProgramSettings &s)
{
    const QString corp = QStringLiteral("CORP"), sys = QStringLiteral("SYSTEM");
    s.CorpName = ini.readString(corp, QStringLiteral("CORPNMC"));
    s.CorpAdrs = ini.readString(corp, QStringLiteral("CORPADRS"));
    s.CorpTel = ini.readString(corp, QStringLiteral("CORPTEL"));
    s.CorpFax = ini.readString(corp, QStringLiteral("CORPFAX"));
    s.ImeName = ini.readString(QStringLiteral("USER"), QStringLiteral("IME"));
    // Decimals and DateValue are checked against their ranges here, so a bad value in the file
    // never reaches the money and date routines.
    s.Decimals = decimalsOrDefault(ini.readInteger(sys, QStringLiteral("Decimals"), DefaultDecimals));
    s.DateValue = dateValueOrDefault(ini.readInteger(sys, QStringLiteral("DateValue"), DefaultDateValue));
    ini.readString(sys, QStringLiteral("FontSet")); // read, no effect
    s.FontSizeSet = ini.readInteger(sys, QStringLiteral("FontSizeSet"), 10);
    ini.readInteger(sys, QStringLiteral("DBSet"), 0); // read, no effect
    s.BackupDir = ini.readString(sys, QStringLiteral("BackupDir"));
    // Without a stored backup folder, a Backup folder inside the program folder is used.
    if (s.BackupDir.isEmpty())
        s.BackupDir = QDir(s.ProgramDir).filePath(QStringLiteral("Backup"));
}

void readReportSettings(IniFile &ini, ProgramSettings &s)
{
    const QString rep = QStringLiteral("REPORT");
    s.DataU = ini.readInteger(rep, QStringLiteral("Data_U"), 0);
    s.DataP = ini.readInteger(rep, QStringLiteral("Data_P"), 0);
    for (int i = 1; i <= 3; ++i) // read, no effect
        ini.readInteger(rep, QStringLiteral("PRINT%1_PrinterIndex").arg(i), -1);
    s.Print4PrinterIndex = ini.readInteger(rep, QStringLiteral("PRINT4_PrinterIndex"), -1);
    s.FullPrinterName = ini.readString(rep, QStringLiteral("full_PrinterName"));
}

// Looks for the stored printer name among the available printers. An unset or absent name clears
// both keys in the file and in Settings. A match at a new position rewrites only the index, and an
// unchanged index writes nothing.
void checkReportPrinter(IniFile &ini, ProgramSettings &s, const QStringList &printers)
{
    int found = -1;
    if (!s.FullPrinterName.isEmpty()) {
        for (int i = 0; i < printers.size(); ++i) {
            if (printers[i].compare(s.FullPrinterName, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
    }
    const QString rep = QStringLiteral("REPORT");
    if (found < 0) {
        ini.writeInteger(rep, QStringLiteral("PRINT4_PrinterIndex"), -1);
        ini.writeString(rep, QStringLiteral("full_PrinterName"), QString());
        s.FullPrinterName.clear();
        s.Print4PrinterIndex = -1;
    } else if (found != s.Print4PrinterIndex) {
        s.Print4PrinterIndex = found;
        ini.writeInteger(rep, QStringLiteral("PRINT4_PrinterIndex"), found);
    }
}
