/*
 * Checks how ProgramSettings is filled from the program's ini file. It covers the defaults a fresh
 * object holds, the keys a first start writes, which stored paths follow a moved program folder,
 * and how the stored report printer is matched against the printers present. Each slot works in
 * its own TestProgramFolder, and the readers take the IniFile and the settings they fill, so a
 * slot calls only the readers it needs. Reopening the file through programIniPath shows what
 * reached disk.
 */
#include "core/ProgramSettings.h"
#include "platform/IniFile.h"
#include "support/TestProgramFolder.h"

#include <QTest>

class TestProgramSettings : public QObject {
    Q_OBJECT
private slots:
    void initialValues()
    {
        ProgramSettings s;
        QCOMPARE(s.AdrsDsn, QString("vosk3cashcomdb"));
        // A fresh object holds 0 decimals; the 2 that firstStartWritesItsKeys expects comes from
        // reading an ini without the key.
        QCOMPARE(s.Decimals, 0);
        QVERIFY(!s.ChkNewVer);
        QCOMPARE(ProductCode, QString("1735"));
        QCOMPARE(ProgramVersion, QString("2.120"));
    }

    void firstStartWritesItsKeys()
    {
        TestProgramFolder folder;
        ProgramSettings s;
        IniFile &ini = programIni();
        // The running folder is passed in, so the result does not depend on where the test binary
        // lives.
        readProgramDir(ini, s, folder.path());
        readDataSourceSettings(ini, s);
        readVersionCheckSettings(ini, s);
        readGeneralSettings(ini, s);
        readReportSettings(ini, s);
        // An empty printer list means no stored printer can match, so the index written is -1.
        checkReportPrinter(ini, s, {});
        IniFile again(programIniPath(folder.path()));
        QCOMPARE(again.readString("Main", "PROGRAM"), folder.path());
        // On a first start odbc_name is seeded from the program folder.
        QCOMPARE(again.readString("SYSTEM", "odbc_name"), folder.path());
        QCOMPARE(again.readString("SYSTEM", "adrs_odbc"), QString("vosk3cashcomdb"));
        QCOMPARE(again.readString("REPORT", "PRINT4_PrinterIndex"), QString("-1"));
        QVERIFY(again.hasKey("REPORT", "full_PrinterName"));
        QCOMPARE(s.Decimals, 2);
        QCOMPARE(s.DateValue, 1);
        QCOMPARE(s.FontSizeSet, 10);
        QCOMPARE(s.BackupDir, folder.file("Backup"));
        QCOMPARE(lockFolder(ini, s), folder.path());
    }

    // When the folder moves, PROGRAM follows the running folder, while odbc_name keeps the stored
    // /old/place.
    void movedFolderUpdatesProgramOnly()
    {
        TestProgramFolder folder;
        folder.writeIni("[Main]\nPROGRAM=/old/place\n[SYSTEM]\nodbc_name=/old/place\n");
        ProgramSettings s;
        readProgramDir(programIni(), s, folder.path());
        readDataSourceSettings(programIni(), s);
        QCOMPARE(s.ProgramDir, folder.path());
        QCOMPARE(s.OdbcName, QString("/old/place"));
    }

    // A folder name with blanks at its end is stored and read back whole, and a second start finds it
    // unchanged and writes nothing.
    void folderEndingInABlankReadsBackWhole()
    {
        TestProgramFolder folder;
        // The trailing blank in p4 is the case at stake: trimming it on write or read would make
        // the stored folder differ from the running one on every start.
        const QString running = folder.file("p4 ");
        ProgramSettings s;
        readProgramDir(programIni(), s, running);
        readDataSourceSettings(programIni(), s);
        QCOMPARE(s.ProgramDir, running);
        QCOMPARE(s.OdbcName, running);
        const QString written = folder.readIni();
        ProgramSettings next;
        IniFile again(programIniPath(folder.path()));
        readProgramDir(again, next, running);
        readDataSourceSettings(again, next);
        QCOMPARE(next.ProgramDir, running);
        QCOMPARE(next.OdbcName, running);
        QCOMPARE(folder.readIni(), written);
    }

    // The stored name is matched against the printers present without regard to case. A match
    // keeps the stored spelling and takes the match's position as index, so laser stored at 0
    // becomes index 2 of LASER. A missing or empty name clears the name and sets -1. The file is
    // rewritten only when something changed.
    void printerCheck_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("written");
        QTest::newRow("removed printer") << "Gone" << 1 << "" << -1 << true;
        QTest::newRow("empty name") << "" << 0 << "" << -1 << true;
        QTest::newRow("moved, other case") << "laser" << 0 << "laser" << 2 << true;
        QTest::newRow("unchanged") << "Laser" << 2 << "Laser" << 2 << false;
    }
    void printerCheck()
    {
        QFETCH(QString, storedName);
        QFETCH(int, storedIndex);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(bool, written);
        TestProgramFolder folder;
        folder.writeIni(QStringLiteral("[REPORT]\nPRINT4_PrinterIndex=%1\nfull_PrinterName=%2\n").arg(storedIndex).arg(storedName));
        const QString before = folder.readIni();
        ProgramSettings s;
        readReportSettings(programIni(), s);
        checkReportPrinter(programIni(), s, {"PDF", "Ink", "LASER"});
        QCOMPARE(s.FullPrinterName, name);
        QCOMPARE(s.Print4PrinterIndex, index);
        QCOMPARE(folder.readIni() != before, written);
        // Reading back with a default of 99 shows that the key holds the checked index.
        QCOMPARE(programIni().readInteger("REPORT", "PRINT4_PrinterIndex", 99), index);
    }
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_ProgramSettings.moc"
