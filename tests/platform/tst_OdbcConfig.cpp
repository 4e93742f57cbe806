#include "platform/OdbcConfig.h"
#include "support/OdbcFixture.h"

#include <QFile>

#include <sql.h>
#include <odbcinst.h>
#include <QTest>

class TestOdbcConfig : public QObject {
    Q_OBJECT
private slots:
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
