/*
 * Tests the report print setters. Each setter changes the global Settings and writes the program's
 * settings file at once. A fresh ProgramSettings, read back through readReportSettings and
 * readGeneralSettings, must then hold the same values. A second test puts a directory where the
 * file was and expects AppError while the value still changes in memory. A data-driven test checks
 * how reportPrinterIndex turns a combo box's selection and typed text into a list position.
 */
#include "core/ProgramSettings.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "reports/ReportPrintSettings.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestReportPrintSettings : public QObject {
    Q_OBJECT
private slots:
    // Each change reaches the variable and, at once, the settings file that the next start reads.
    void changesReachVariableAndFile()
    {
        TestProgramFolder folder;
        // Every value starts in its off or unset state, so each comparison below can only pass if
        // the setter changed it.
        folder.writeIni("[REPORT]\nData_U=0\nData_P=0\nPRINT4_PrinterIndex=-1\n[USER]\nIME=\n");
        setReportRowLines(true);
        setReportRowShading(true);
        setReportPrinter(2, QStringLiteral("Office Laser"));
        setInputMethodName(QStringLiteral("CHINESE (TRADITIONAL) - PHONETIC"));
        // A true row-lines or row-shading flag is kept as 1 in DataU and DataP.
        QCOMPARE(Settings.DataU, 1);
        QCOMPARE(Settings.DataP, 1);
        QCOMPARE(Settings.Print4PrinterIndex, 2);
        QCOMPARE(Settings.FullPrinterName, QStringLiteral("Office Laser"));
        QCOMPARE(Settings.ImeName, QStringLiteral("CHINESE (TRADITIONAL) - PHONETIC"));

        // The values are read into a separate ProgramSettings rather than Settings, so they can
        // only have come from the file.
        ProgramSettings next;
        IniFile file(programIniPath(folder.path()));
        readReportSettings(file, next);
        readGeneralSettings(file, next);
        QCOMPARE(next.DataU, 1);
        QCOMPARE(next.DataP, 1);
        QCOMPARE(next.Print4PrinterIndex, 2);
        QCOMPARE(next.FullPrinterName, QStringLiteral("Office Laser"));
        QCOMPARE(next.ImeName, QStringLiteral("CHINESE (TRADITIONAL) - PHONETIC"));

        setReportRowLines(false);
        setReportRowShading(false);
        // The IniFile was loaded before the two setters ran again, so it must reload to see what
        // they wrote.
        file.reload();
        QCOMPARE(file.readString("REPORT", "Data_U"), QStringLiteral("0"));
        QCOMPARE(file.readString("REPORT", "Data_P"), QStringLiteral("0"));
        // A sum of 0 shows that both flags are back to 0 in memory as well as in the file.
        QCOMPARE(Settings.DataU + Settings.DataP, 0);
    }

    // A settings file that cannot be written is reported, and the change holds for this run.
    void failedWriteKeepsTheChangeForThisRun()
    {
        TestProgramFolder folder;
        // With the settings file removed and a directory named vosksys.ini in the folder, the
        // setter below is expected to throw AppError.
        QFile::remove(programIniPath(folder.path()));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("vosksys.ini")));
        // The program's own ini object drops the contents it read before the file was removed.
        programIni().reload();
        QVERIFY_THROWS_EXCEPTION(AppError, setReportRowShading(true));
        QCOMPARE(Settings.DataP, 1);
    }

    // Rows give the selected index, the box's text and the expected list position. Typed text that
    // differs from the chosen entry gives -1. Text matching a listed name in another case still
    // finds it, as "label" finds index 2. An out-of-range selection of 7 with text "Office" gives
    // 0.
    void printerBoxPosition_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("chosen entry") << 2 << "Label" << 2;
        QTest::newRow("typed over the chosen entry") << 2 << "Lab" << -1;
        QTest::newRow("typed a listed name") << 0 << "label" << 2;
        QTest::newRow("nothing chosen, empty text") << -1 << "" << -1;
        QTest::newRow("selection beyond the list") << 7 << "Office" << 0;
    }
    void printerBoxPosition()
    {
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(reportPrinterIndex({"Office", "Draft", "Label"}, selected, text), index);
    }
};

QTEST_GUILESS_MAIN(TestReportPrintSettings)
#include "tst_ReportPrintSettings.moc"
