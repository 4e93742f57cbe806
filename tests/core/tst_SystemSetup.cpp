/*
 * Tests SystemSetup, which changes the decimals, the date style, the company fields and the data
 * folder. Each test builds a program folder with a settings file, and sometimes a database and
 * ODBC data sources as well. It then calls a SystemSetup function with programIni() and the shared
 * Settings. Afterwards it checks the settings file on disk, the setsys table, the Settings
 * variables and odbc.ini. appErrorOf turns a thrown error into its message, and an empty text
 * means the call was accepted. The failure tests break one store on purpose and check that every
 * store is left agreeing.
 */
#include "core/SystemSetup.h"

#include "core/ProgramSettings.h"
#include "core/Schema.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/TestRoutines.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

namespace {
// A db1.mdb in the folder: a database of this program as its first start leaves it, or another file.
void makeDatabase(OdbcFixture &odbc, const QString &folder, const QString &kind)
{
    // The path is worked out for every kind, but "none" returns before anything is made, so that
    // folder has no db1.mdb.
    const QString file = QDir(folder).filePath("db1.mdb");
    if (kind == "none")
        return;
    // These two kinds are plain files, not databases: "not a database" holds 4096 filler bytes,
    // and "a file" is empty.
    if (kind == "not a database" || kind == "a file") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "not a database")
            f.write(QByteArray(4096, '\x5a'));
        return;
    }
    // The static counter gives each database made across data rows its own data source name, such
    // as made1 and then made2, so no row redefines an earlier row's source.
    static int made = 0;
    const QString dsn = QStringLiteral("made%1").arg(++made);
    odbc.addDataSource(dsn, file);
    Database db;
    db.open(dsn);
    // "another program's" gets only a table of its own. Every other kind gets this program's full
    // schema, and "another version's" also gets a prga table, which is the table the data module's
    // start treats as a foreign version's.
    if (kind == "another program's")
        db.execute("create table accounts (id int)");
    else
        Schema::CreateMissingTables(db);
    if (kind == "another version's")
        db.execute("create table prga (x int)");
}
} // namespace

// Every slot works on the shared Settings and programIni(), so each test sets the fields it relies
// on before calling SystemSetup.
class TestSystemSetup : public QObject {
    Q_OBJECT
private slots:
    // The dialog's two stores: the file and setsys. setsys wins at the next start, and the journal
    // shows its amounts and dates by the new values at once.
    void decimalsAndDateStyleReachFileTableAndJournal()
    {
        // The file starts at 2 decimals and date style 1, and setsys has no row yet, so the start
        // stores the file's values.
        DataModuleFixture fx(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\n"));
        TDaM1 &dm = fx.create();
        addJournalRows(dm.DB1, {{QDate(2024, 3, 5), "202403050001", 1234.5, 0.0, 1234.5, 1}});
        dm.QyInPay.open();
        // With 2 decimals, 1234.5 shows as 1,234.50, and with date style 1 the date shows as
        // 2024/03/05.
        QCOMPARE(dm.QyInPay.fieldByName("imoney").displayText().trimmed(), QString("1,234.50"));
        QCOMPARE(dm.QyInPay.fieldByName("sdate").displayText(), QString("2024/03/05"));

        // The date style goes only to the file and Settings. The next line's saveDecimals writes
        // both values to setsys, as the 0|0 row below shows.
        SystemSetup::setDateValue(programIni(), Settings, 0);
        SystemSetup::saveDecimals(dm.DB1, programIni(), Settings, 0);

        const QString ini = fx.folder.readIni();
        // The keys the start reads, updated in place rather than added a second time.
        QCOMPARE(ini.count(QStringLiteral("ecimals="), Qt::CaseInsensitive), 1);
        QCOMPARE(programIni().readInteger("SYSTEM", "Decimals", -1), 0);
        QCOMPARE(programIni().readInteger("SYSTEM", "DateValue", -1), 0);
        QCOMPARE(queryRows(dm.DB1, "select decimals, datevalue from setsys"), QStringList{"0|0"});
        // With zero decimals, 1234.5 rounds to 1,235. The open query shows the new values without
        // being reopened.
        QCOMPARE(dm.QyInPay.fieldByName("imoney").displayText().trimmed(), QString("1,235"));
        // Date style 0 shows 2024 as year 113, that is 2024 − 1911.
        QCOMPARE(dm.QyInPay.fieldByName("sdate").displayText(), QString("113/03/05"));

        // The file says otherwise by the next start; the table's row wins.
        programIni().writeInteger("SYSTEM", "Decimals", 3);
        // The file now says 3 decimals. Settings is set to 3 as well, so reading 0 after the
        // restart proves that the setsys row was read and that it won.
        fx.destroy();
        Settings.Decimals = 3;
        fx.create();
        QCOMPARE(Settings.Decimals, 0);
        QCOMPARE(Settings.DateValue, 0);
    }

    void decimalsAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("zero") << "0" << 0;
        // decimalsFromText checks only that the text is a whole number of zero or more. The range
        // check is left to saveDecimals, which refuses 4, as shown further down.
        QTest::newRow("above three is the caller's") << "5" << 5;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("letters") << "2a" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void decimalsAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        int got = -1;
        // got stays at -1 when the call throws before assigning, so the refused rows compare
        // against -1.
        const QString error = appErrorOf([&] { got = SystemSetup::decimalsFromText(text); });
        QCOMPARE(got, value);
        QCOMPARE(error.isEmpty(), value >= 0);
    }

    // A refused text is quoted on one line of its box, however much was pasted.
    void refusedTextIsQuotedOnOneLine()
    {
        // This builds 200 lines, "2a1", "2a2" and so on. The message quotes only the start of the
        // first one and then an ellipsis.
        QString lines;
        for (int i = 1; i <= 200; ++i)
            lines += QStringLiteral("2a%1\n").arg(i);
        QCOMPARE(appErrorOf([&] { SystemSetup::decimalsFromText(lines); }), QString::fromUtf8("'2a1…' 不是有效的整數"));
        TestProgramFolder program;
        // The folder name holds newlines, a section header and 200 letters. The message must cut
        // it to one short line that still ends in an ellipsis.
        const QString folder = program.file(QStringLiteral("x\n[evil]\n") + QString(200, u'y'));
        const QString error = appErrorOf([&] { SystemSetup::setDataFolder(programIni(), Settings, folder); });
        QVERIFY2(error.startsWith(QString::fromUtf8("路徑名稱無效：")) && error.endsWith(u'…') && !error.contains(u'\n')
                     && error.size() < 80,
                 qPrintable(error));
    }

    // setsys wins over the file at the next start, so when one store cannot take the new values the
    // other goes back to agree with it, and the variables show what the next start will read.
    void failedStoreLeavesFileAndSetsysAgreeing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("kept"); // decimals|datevalue
        // When setsys takes no write, its old row 2|1 stands. The file goes back to match it,
        // which also undoes the date style 0 set earlier.
        QTest::newRow("setsys refuses its row") << "setsys abort" << "2|1";
        QTest::newRow("setsys ends the transaction") << "setsys rollback" << "2|1"; // as a full disk does
        QTest::newRow("another window's transaction is open") << "transaction" << "2|1";
        // When the file cannot be written, it keeps Decimals=2 and the DateValue=0 it took at the
        // start. setsys is then written to the same 2|0.
        QTest::newRow("file cannot be written") << "file" << "2|0"; // the year style went in at once
    }
    void failedStoreLeavesFileAndSetsysAgreeing()
    {
        QFETCH(QString, failure);
        QFETCH(QString, kept);
        DataModuleFixture fx(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\n"));
        TDaM1 &dm = fx.create();
        // This changes only the file and Settings. The stores therefore already disagree on the
        // date style before the save.
        SystemSetup::setDateValue(programIni(), Settings, 0);
        const QString iniFile = programIniPath(fx.folder.path());
        const QString fileBefore = fx.folder.readIni();
        // The trigger fires on an insert into setsys. It raises either abort or rollback, the
        // second word of the row's failure text.
        if (failure.startsWith("setsys"))
            dm.DB1.execute(QString("create trigger no_setsys before insert on setsys begin select raise(%1, 'no'); end")
                               .arg(failure.section(' ', 1)));
        else if (failure == "transaction")
            dm.StartTrans();
        else // a folder where the file was: the file keeps what it held
            QVERIFY(QFile::remove(iniFile) && QDir().mkdir(iniFile));

        // A save of 0 decimals must be refused in every row.
        QVERIFY(!appErrorOf([&] { SystemSetup::saveDecimals(dm.DB1, programIni(), Settings, 0); }).isEmpty());

        // The open transaction is rolled back so that the checks below read only what was
        // committed.
        if (failure == "transaction")
            dm.RollbackTrans();
        if (failure == "file") {
            // The folder is replaced by the text the file held before the save, so the IniFile
            // below reads what the file would have kept.
            QVERIFY(QDir().rmdir(iniFile));
            fx.folder.writeIni(fileBefore);
        }
        // A separate IniFile reads the file from disk rather than the cached programIni().
        const IniFile file(iniFile);
        QCOMPARE(QStringList{QString("%1|%2").arg(file.readInteger("SYSTEM", "Decimals", -1)).arg(file.readInteger("SYSTEM", "DateValue", -1))},
                 QStringList{kept});
        QCOMPARE(queryRows(dm.DB1, "select decimals, datevalue from setsys"), QStringList{kept});
        QCOMPARE(QString("%1|%2").arg(Settings.Decimals).arg(Settings.DateValue), kept);

        // The next store, and the next change anywhere, run in transactions of their own.
        if (failure.startsWith("setsys"))
            dm.DB1.execute("drop trigger no_setsys");
        // After the failure, a save of 1 decimal must succeed. This shows no failed transaction
        // was left blocking it.
        SystemSetup::saveDecimals(dm.DB1, programIni(), Settings, 1);
        QCOMPARE(queryRows(dm.DB1, "select decimals from setsys"), QStringList{"1"});
        // The insert is rolled back and inpay stays empty. This shows StartTrans opened a real
        // transaction and did not join one left open by the failure.
        dm.StartTrans();
        dm.DB1.execute("insert into inpay (mno, indexs) values ('x', 1)");
        dm.RollbackTrans();
        QCOMPARE(dm.DB1.scalar("select count(*) from inpay").toInt(), 0);
    }

    // A number of decimals or a date style out of range is refused and stored nowhere.
    void outOfRangeBasicsAreNotStored_data()
    {
        // true tests the number of decimals, and false tests the date style.
        QTest::addColumn<bool>("decimals"); // or the date style
        QTest::addColumn<int>("value");
        QTest::newRow("4 decimals") << true << 4;
        QTest::newRow("-2 decimals") << true << -2;
        QTest::newRow("date style 5") << false << 5;
        QTest::newRow("date style -1") << false << -1;
    }
    void outOfRangeBasicsAreNotStored()
    {
        QFETCH(bool, decimals);
        QFETCH(int, value);
        DataModuleFixture fx;
        TDaM1 &dm = fx.create();
        const QStringList before = queryRows(dm.DB1, "select decimals, datevalue from setsys");
        const QString fileBefore = fx.folder.readIni();
        const QString error = appErrorOf([&] {
            if (decimals)
                SystemSetup::saveDecimals(dm.DB1, programIni(), Settings, value);
            else
                SystemSetup::setDateValue(programIni(), Settings, value);
        });
        QVERIFY(!error.isEmpty());
        QCOMPARE(queryRows(dm.DB1, "select decimals, datevalue from setsys"), before);
        QCOMPARE(fx.folder.readIni(), fileBefore);
        // Settings must still match the untouched setsys row, for example 2|1 for "2|1".
        QCOMPARE(QString("%1|%2").arg(Settings.Decimals).arg(Settings.DateValue), before.value(0));
    }

    void companyFieldsStayOneLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Blanks at either end are kept, not trimmed.
        QTest::newRow("plain, untrimmed") << " 柯氏商行 " << " 柯氏商行 ";
        // A newline would start a new section in the settings file and let the text overwrite
        // DriveType, so each line break becomes one blank.
        QTest::newRow("LF with a section after") << "A\n[Main]\nDriveType=evil" << "A [Main] DriveType=evil";
        QTest::newRow("CR LF") << "A\r\nB" << "A B";
        QTest::newRow("lone CR") << "A\rB" << "A B";
        QTest::newRow("line separator") << QString("A") + QChar(0x2028) + "B" << "A B";
        // Tabs and other control characters are dropped without a blank, so "A\tB\x01" becomes
        // "AB".
        QTest::newRow("other control") << "A\tB\x01" << "AB";
    }
    void companyFieldsStayOneLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestProgramFolder folder;
        // DriveType is there to prove that the other sections survive the write unchanged.
        folder.writeIni("[Main]\nDriveType=cash\n[CORP]\nCORPNMC=old\n");
        SystemSetup::setCompanyField(programIni(), Settings, SystemSetup::CompanyField::Name, typed);
        QCOMPARE(Settings.CorpName, kept);
        IniFile again(programIniPath(folder.path()));
        QCOMPARE(again.readString("Main", "DriveType"), QString("cash"));
        QCOMPARE(again.readString("CORP", "CORPNMC"), kept);
        // The file holds the text as kept, in quotes where blanks end it.
        const QString line = kept == kept.trimmed() ? kept : u'"' + kept + u'"';
        QVERIFY2(folder.readIni().remove(u'\r').split(u'\n').contains("CORPNMC=" + line), qPrintable(folder.readIni()));
        // Four newlines means the file is still four lines long: the CORPNMC line was replaced in
        // place, and no line was added.
        QCOMPARE(folder.readIni().count(u'\n'), 4);
    }

    // Each field lands in its own setting and its own key of the file.
    void eachCompanyFieldHasItsKey()
    {
        using SystemSetup::CompanyField;
        // This table maps each field to its Settings member, through a member pointer, and to its
        // key in the file.
        const struct { CompanyField field; QString ProgramSettings::*setting; const char *key; } fields[] = {
            {CompanyField::Name, &ProgramSettings::CorpName, "CORPNMC"},
            {CompanyField::Address, &ProgramSettings::CorpAdrs, "CORPADRS"},
            {CompanyField::Phone, &ProgramSettings::CorpTel, "CORPTEL"},
            {CompanyField::Fax, &ProgramSettings::CorpFax, "CORPFAX"}};
        TestProgramFolder folder;
        folder.writeIni("[Main]\nDriveType=cash\n");
        for (const auto &f : fields)
            SystemSetup::setCompanyField(programIni(), Settings, f.field, QString::fromLatin1(f.key).toLower());
        IniFile again(programIniPath(folder.path()));
        for (const auto &f : fields) {
            QCOMPARE(Settings.*f.setting, QString::fromLatin1(f.key).toLower());
            QCOMPARE(again.readString("CORP", f.key), QString::fromLatin1(f.key).toLower());
        }
    }

    // A Big5 settings file refuses what Big5 cannot hold: the company's name stays what the file says.
    void refusedCompanyTextKeepsTheOldOne()
    {
        TestProgramFolder folder;
        // windows-950 is the Big5 code page. The file is written in it, and not in UTF-8, so the
        // setter must keep that encoding.
        QStringEncoder cp950("windows-950");
        QFile file(programIniPath(folder.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cp950.encode(QStringLiteral("[CORP]\r\nCORPNMC=瑞禾實業\r\n")));
        file.close();
        // The reload makes programIni() read the Big5 file. Settings is then set as a start would
        // set it.
        programIni().reload();
        Settings.CorpName = programIni().readString("CORP", "CORPNMC");
        const QByteArray before = readAll(file.fileName());
        // Hangul has no code in code page 950, so the text must be refused rather than written as
        // lossy bytes.
        QVERIFY(!appErrorOf([] { SystemSetup::setCompanyField(programIni(), Settings, SystemSetup::CompanyField::Name,
                                                              QStringLiteral("한빛상사")); }).isEmpty());
        QCOMPARE(Settings.CorpName, QStringLiteral("瑞禾實業"));
        // The file's bytes must be exactly as they were before, not rewritten with the same
        // meaning.
        QCOMPARE(readAll(file.fileName()), before);
    }

    void dataFolder_data()
    {
        // The folder name is taken as relative to the test's own program folder.
        QTest::addColumn<QString>("folderName"); // under the test's own folder
        QTest::addColumn<QString>("database");   // what its db1.mdb is
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("refusal");    // empty: accepted
        QTest::newRow("good folder") << "shared data" << "this program's" << "cashdata" << "";
        // A trailing blank in the folder name is accepted and kept.
        QTest::newRow("folder name ending in a blank") << "p4 " << "this program's" << "cashdata" << "";
        QTest::newRow("no db1.mdb") << "empty" << "none" << "cashdata" << uiText(Txt::DatabaseNotFound);
        QTest::newRow("not a database") << "junk" << "not a database" << "cashdata" << QString::fromUtf8("資料庫檔案已損壞");
        QTest::newRow("another program's database") << "other" << "another program's" << "cashdata"
                                                    << QString::fromUtf8("不是本系統的資料庫檔案");
        QTest::newRow("another version's database") << "older" << "another version's" << "cashdata"
                                                    << QString::fromUtf8("不是本系統的資料庫檔案");
        // The newline is refused before anything is written, so neither file gets the "[evil]"
        // section.
        QTest::newRow("newline in the folder name") << "x\n[evil]\nDriver=y" << "a file" << "cashdata" << "路徑名稱無效";
        // A bracket and newline in the data source name would open a new section in odbc.ini, so
        // that name is refused.
        QTest::newRow("bracket in the source name") << "fine" << "this program's" << "cash]\n[evil" << "資料來源名稱無效";
    }
    void dataFolder()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, database);
        QFETCH(QString, dsn);
        QFETCH(QString, refusal);
        TestProgramFolder program;
        OdbcFixture odbc;
        // "cashdata" first points at the program folder's own db1.mdb, and odbc_name names that
        // same folder.
        odbc.addDataSource("cashdata", program.file("db1.mdb"));
        program.writeIni(QStringLiteral("[SYSTEM]\nodbc_name=%1\n").arg(program.path()));
        Settings.DriveType = dsn;
        Settings.OdbcName = program.path();
        const QString folder = program.file(folderName);
        QVERIFY(QDir().mkpath(folder));
        makeDatabase(odbc, folder, database);
        const QByteArray odbcBefore = readAll(odbc.odbcIni());
        const QString iniBefore = program.readIni();

        const QString error = appErrorOf([&] { SystemSetup::setDataFolder(programIni(), Settings, folder); });

        // A refusal is matched by its start, because the message may go on with details such as
        // the path.
        QVERIFY2(refusal.isEmpty() ? error.isEmpty() : error.startsWith(refusal), qPrintable(error));
        if (refusal.isEmpty()) {
            // On success, the data source points at the new folder's db1.mdb through the SQLite3
            // driver. Both the file and Settings then name the folder.
            QCOMPARE(OdbcConfig::dataSourceAttribute("cashdata", "Database"), QDir(folder).filePath("db1.mdb"));
            QCOMPARE(OdbcConfig::dataSourceAttribute("cashdata", "Driver"), QString("SQLite3"));
            QCOMPARE(programIni().readString("SYSTEM", "odbc_name"), folder);
            QCOMPARE(Settings.OdbcName, folder);
        } else {
            // On refusal, odbc.ini and the settings file must keep their exact bytes.
            QCOMPARE(readAll(odbc.odbcIni()), odbcBefore);
            QCOMPARE(program.readIni(), iniBefore);
            QVERIFY(!readAll(odbc.odbcIni()).contains("evil"));
        }
    }

    // The data source is written first: when the installer refuses it, the folder is not stored.
    void refusedDataSourceKeepsTheFolder()
    {
        TestProgramFolder program;
        OdbcFixture odbc;
        program.writeIni(QStringLiteral("[SYSTEM]\nodbc_name=%1\n").arg(program.path()));
        const QString folder = program.file("other");
        QVERIFY(QDir().mkpath(folder));
        makeDatabase(odbc, folder, "this program's");
        Settings.DriveType = "cashdata";
        const QByteArray oldIni = qgetenv("ODBCINI");
        // Pointing ODBCINI into a missing folder makes the installer's write of the data source
        // fail.
        qputenv("ODBCINI", QFile::encodeName(program.file("no such folder/odbc.ini")));
        const QString error = appErrorOf([&] { SystemSetup::setDataFolder(programIni(), Settings, folder); });
        // The variable is put back before any check, because a failing check returns from the test
        // at once.
        qputenv("ODBCINI", oldIni);
        QVERIFY2(error.startsWith(QStringLiteral("資料來源設定失敗")), qPrintable(error));
        // The folder stored in odbc_name is still the old one, so the refused data source left
        // nothing half set.
        QCOMPARE(programIni().readString("SYSTEM", "odbc_name"), program.path());
    }

    // ... and when the settings file then cannot be written, the data source gets its old definition
    // back (none, when it had none of the user's), so that both still name the old folder.
    void unwritableSettingsFilePutsTheDataSourceBack_data()
    {
        QTest::addColumn<bool>("definedBefore");
        QTest::newRow("defined") << true;
        QTest::newRow("not defined") << false;
    }
    void unwritableSettingsFilePutsTheDataSourceBack()
    {
        QFETCH(bool, definedBefore);
        TestProgramFolder program;
        OdbcFixture odbc;
        const QString folder = program.file("shared");
        QVERIFY(QDir().mkpath(folder));
        makeDatabase(odbc, folder, "this program's");
        // "cashback" has a user definition only in the "defined" row. In the other row, undoing
        // must remove the definition it wrote.
        if (definedBefore)
            odbc.addDataSource("cashback", program.file("db1.mdb"));
        program.writeIni(QStringLiteral("[SYSTEM]\nodbc_name=%1\n").arg(program.path()));
        Settings.DriveType = "cashback";
        const QByteArray odbcBefore = readAll(odbc.odbcIni());
        // A folder in the settings file's place: no write can replace it.
        const QString settingsFile = programIniPath(program.path());
        // A folder takes the settings file's place, so writing the file fails only after the data
        // source has been written.
        QVERIFY(QFile::remove(settingsFile) && QDir().mkdir(settingsFile));

        const QString error = appErrorOf([&] { SystemSetup::setDataFolder(programIni(), Settings, folder); });

        // The message names the settings file that could not be written.
        QVERIFY2(error.contains(settingsFile), qPrintable(error));
        QCOMPARE(readAll(odbc.odbcIni()), odbcBefore);
        // A user definition exists afterwards exactly when one existed before.
        QCOMPARE(OdbcConfig::userDataSource("cashback").isEmpty(), !definedBefore);
    }
};

// The tests need no GUI, so they run under a core application.
QTEST_GUILESS_MAIN(TestSystemSetup)
#include "tst_SystemSetup.moc"
