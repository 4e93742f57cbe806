#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class IniFile;

// The build's product code (its first digit chooses the default font) and version.
inline const QString ProductCode = QStringLiteral("1735");
inline const QString ProgramVersion = QStringLiteral("2.120");

// Program-wide settings, filled once at start-up and read by every part of the program. A window that
// changes one writes the variable and the settings file at the same moment.
struct ProgramSettings {
    QString DriveType, ProgramDir, OdbcName, CorpName, CorpAdrs, CorpTel, CorpFax, ImeName, BackupDir,
        FullPrinterName, PhotoPath;
    QString AdrsDsn = QStringLiteral("vosk3cashcomdb");
    int Decimals = 0, DateValue = 0, FontSizeSet = 0, DataU = 0, DataP = 0, Print4PrinterIndex = 0;
    bool ChkNewVer = false;
    // The update server (scheme and host) and the time-out of a version check, however it ends.
    QString UpdateServer = QStringLiteral("https://www.vosk.com.tw");
    int UpdateTimeoutMs = 10000;
    QString DateSep, MoneyFormat, AppTitle, DefaultFontName;
};

extern ProgramSettings Settings;

// Decimals is 0 to 3 and DateValue 0 (era years) or 1 (Gregorian years), whichever store they come
// from: a value outside, or none (NULL, not a number), is taken as the default.
constexpr int DefaultDecimals = 2;
constexpr int DefaultDateValue = 1;
int decimalsOrDefault(const QVariant &stored);
int dateValueOrDefault(const QVariant &stored);

// The one settings object on vosksys.ini, created first at start-up and kept until the program ends.
IniFile &programIni();
bool hasProgramIni();
void openProgramIni(const QString &programFolder);
void closeProgramIni();

// The settings file's name in a program folder.
QString programIniPath(const QString &programFolder);

// Start-up reads, in the order the data module's creation calls them.
void readProgramDir(IniFile &ini, ProgramSettings &s, const QString &runningFolder);
void readDataSourceSettings(IniFile &ini, ProgramSettings &s);
QString lockFolder(IniFile &ini, const ProgramSettings &s);
void readVersionCheckSettings(IniFile &ini, ProgramSettings &s);
void readGeneralSettings(IniFile &ini, ProgramSettings &s);
void readReportSettings(IniFile &ini, ProgramSettings &s);
// Looks the report printer up by name (without regard to case) and keeps both keys in step.
void checkReportPrinter(IniFile &ini, ProgramSettings &s, const QStringList &printers);
