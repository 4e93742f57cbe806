#pragma once
#include <QString>
#include <QTemporaryDir>

// A private unixODBC set-up for one test: its own odbc.ini, selected through ODBCINI, on the test
// program's private driver list (ODBCSYSINI, the SQLite3 driver), so the real home is never touched.
class OdbcFixture {
public:
    OdbcFixture();
    ~OdbcFixture();

    QString dir() const { return m_dir.path(); }
    QString odbcIni() const;
    // Defines (or replaces) a data source on an SQLite file.
    void addDataSource(const QString &dsn, const QString &databaseFile);
    static QString sqliteDriverPath();

private:
    QTemporaryDir m_dir;
    QByteArray m_oldSysIni, m_oldIni;
};
