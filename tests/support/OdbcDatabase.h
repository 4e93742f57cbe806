#pragma once
#include "OdbcFixture.h"

#include <QSqlDatabase>
#include <QVariant>

// An ODBC connection for a test, on a fresh SQLite file behind a private data source.
class OdbcDatabase {
public:
    explicit OdbcDatabase(const QString &dsn = QStringLiteral("cashtest"));
    ~OdbcDatabase();
    QSqlDatabase &db() { return m_db; }
    QString file() const { return m_file; }
    OdbcFixture &odbc() { return m_odbc; }
    // Runs one statement; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    // All rows of a query, each row's values joined with "|" (NULL as "NULL").
    QStringList rows(const QString &sql, const QVariantList &values = {});
    QVariant value(const QString &sql, const QVariantList &values = {});

private:
    OdbcFixture m_odbc;
    QString m_file, m_name;
    QSqlDatabase m_db;
};
