/*
 * Stores the report options and the input method name. Each setter first updates Settings in
 * memory, then writes the value to the program INI file. The report options go to the REPORT
 * section and the input method name to USER.
 */
#include "ReportPrintSettings.h"

#include "core/ProgramSettings.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

namespace {

const QString ReportSection = QStringLiteral("REPORT");

IniFile &settingsFile()
{
    // Throws when no program INI is open. Callers have already changed Settings by then, so the
    // in-memory value changes even when the write fails.
    if (!hasProgramIni())
        throw AppError(QStringLiteral("設定檔尚未開啟，無法儲存設定"));
    return programIni();
}

} // namespace

void setReportRowLines(bool on)
{
    Settings.DataU = on ? 1 : 0;
    settingsFile().writeInteger(ReportSection, QStringLiteral("Data_U"), Settings.DataU);
}

void setReportRowShading(bool on)
{
    Settings.DataP = on ? 1 : 0;
    settingsFile().writeInteger(ReportSection, QStringLiteral("Data_P"), Settings.DataP);
}

void setReportPrinter(int index, const QString &name)
{
    Settings.Print4PrinterIndex = index;
    IniFile &ini = settingsFile();
    ini.writeInteger(ReportSection, QStringLiteral("PRINT4_PrinterIndex"), index);
    // Reached only after the index has been written; if that write throws, the name stays as it
    // was in Settings and in the file.
    Settings.FullPrinterName = name;
    ini.writeString(ReportSection, QStringLiteral("full_PrinterName"), name);
}

void setInputMethodName(const QString &name)
{
    Settings.ImeName = name;
    settingsFile().writeString(QStringLiteral("USER"), QStringLiteral("IME"), name);
}

int reportPrinterIndex(const QStringList &printers, int selected, const QString &text)
{
    // The selected position wins when its name matches exactly. Otherwise the first
    // case-insensitive match is used, and -1 when no printer matches.
    if (selected >= 0 && selected < printers.size() && printers[selected] == text)
        return selected;
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
