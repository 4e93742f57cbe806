#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "support/OdbcFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sql.h>
#include <odbcinst.h>
#include <QTest>

class TestOdbcConfig : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { OdbcConfig::failInstallerWriteForTest(0); }

    void writesAndRedefines()
    {
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/p/commondb/commondb.mdb"}, {"Timeout", "2000"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Database"), QString("/p/commondb/commondb.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Driver"), QString("SQLite3"));
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/q/c.mdb"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Database"), QString("/q/c.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("AdrsDsn", "Timeout"), QString());
    }

    // A write of a redefinition that fails at any point leaves the old definition as it was; one of a
    // new name leaves nothing behind.
    void failedWriteKeepsTheOldDefinition_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("driver") << 1;
        QTest::newRow("first attribute") << 2;
        QTest::newRow("last attribute") << 3;
        QTest::newRow("dropping an old attribute") << 4;
    }
    void failedWriteKeepsTheOldDefinition()
    {
        QFETCH(int, failing);
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/old/db1.mdb"}, {"Timeout", "2000"}, {"Extra", "1"}}));
        QFile file(odbc.odbcIni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        OdbcConfig::failInstallerWriteForTest(failing);
        QString error;
        QVERIFY(!OdbcConfig::writeDataSource("Cash", "SQLite3", {{"Database", "/new/db1.mdb"}, {"Timeout", "5"}}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Driver"), QString("SQLite3"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Database"), QString("/old/db1.mdb"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Timeout"), QString("2000"));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Cash", "Extra"), QString("1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();

        OdbcConfig::failInstallerWriteForTest(qMin(failing, 3)); // a new name has nothing to drop
        QVERIFY(!OdbcConfig::writeDataSource("Other", "SQLite3", {{"Database", "/new/db1.mdb"}, {"Timeout", "5"}}));
        QCOMPARE(OdbcConfig::dataSourceAttribute("Other", "Driver"), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The start script defines the program's data source only while it is missing: a data folder
    // chosen in the program stays chosen.
    void startScriptKeepsADefinedDataSource()
    {
        OdbcFixture odbc;
        QTemporaryDir prog;
        QFile settings(QDir(prog.path()).filePath("vosksys.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Main]\r\nDriveType=CashStart\r\n");
        settings.close();
        auto start = [&] {
            QProcess p;
            p.start("bash", {QDir(qEnvironmentVariable("CASH_SOURCE_DIR")).filePath("tools/define-data-source.sh"), prog.path()});
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        // Read from the file: the installer library keeps what it read of it before another program wrote it.
        auto database = [&] { return IniFile(odbc.odbcIni()).readString("CashStart", "Database"); };

        QVERIFY(start());
        QCOMPARE(database(), QDir(prog.path()).filePath("db1.mdb"));
        QVERIFY(OdbcConfig::writeDataSource("CashStart", "SQLite3", {{"Database", "/chosen/db1.mdb"}, {"Timeout", "2000"}}));
        QVERIFY(start());
        QCOMPARE(database(), QString("/chosen/db1.mdb"));
    }

    void driversStillSeeSystemDataSources()
    {
        OdbcFixture odbc;
        QVERIFY(OdbcConfig::writeDataSource("AdrsDsn", "SQLite3", {{"Database", "/p/c.mdb"}}));
        // Drivers read their attributes in whatever mode the installer library was left in.
        UWORD mode = 0;
        QVERIFY(SQLGetConfigMode(&mode));
        QCOMPARE(mode, UWORD(ODBC_BOTH_DSN));
    }

    void refusesWhatCouldAddSections_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("value");
        QTest::newRow("bracket in name") << "a]\n[b" << "/x";
        QTest::newRow("newline in value") << "ok" << "/x\n[evil]\nDriver=y";
        QTest::newRow("empty name") << "" << "/x";
    }
    void refusesWhatCouldAddSections()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, value);
        OdbcFixture odbc;
        QString error;
        QVERIFY(!OdbcConfig::writeDataSource(dsn, "SQLite3", {{"Database", value}}, &error));
        QVERIFY(!error.isEmpty());
        QFile f(odbc.odbcIni());
        f.open(QIODevice::ReadOnly);
        QVERIFY(!f.readAll().contains("evil"));
    }
};

QTEST_GUILESS_MAIN(TestOdbcConfig)
#include "tst_OdbcConfig.moc"
