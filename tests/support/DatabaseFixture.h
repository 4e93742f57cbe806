#pragma once
#include "OdbcFixture.h"
#include "platform/db/Database.h"

// A fresh SQLite file behind a private data source, with a Database connected to it.
class DatabaseFixture {
public:
    explicit DatabaseFixture(const QString &dsn = QStringLiteral("testdb"));

    QString file() const { return m_file; }
    // Runs statements in order (test set-up; failures throw AppError).
    void run(const QStringList &statements);

    OdbcFixture odbc;
    Database db;

private:
    QString m_file;
};

// All rows of a query, each row's values joined with "|" (NULL as "NULL", text trimmed).
QStringList queryRows(Database &db, const QString &sql, const SqlParams &params = {});
