#pragma once
#include <QString>
#include <QStringList>

// The report settings the print settings window changes. Each sets the program-wide variable first and
// then writes its key through the program's one settings object, so a write that fails (AppError)
// still leaves the change in force for this run.

// Rows separated by lines: DataU and REPORT/Data_U, 1 or 0.
void setReportRowLines(bool on);
// Rows shaded alternately: DataP and REPORT/Data_P, 1 or 0.
void setReportRowShading(bool on);
// The report printer: Print4PrinterIndex and REPORT/PRINT4_PrinterIndex, then FullPrinterName and
// REPORT/full_PrinterName.
void setReportPrinter(int index, const QString &name);
// The input method Chinese text fields switch on: ImeName and USER/IME.
void setInputMethodName(const QString &name);

// The position in the printer list that a printer box stands for: the selected entry while the text
// is still that entry's name, otherwise the first entry equal to the text without regard to case (as
// the start-up check matches the stored name), -1 when there is none.
int reportPrinterIndex(const QStringList &printers, int selected, const QString &text);
