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

// Every row inserted into `table` breaks a deferred foreign key: the insert goes through and the COMMIT
// that would store it fails, as a full disk or an outside reader's lock fails it. The key checks, which
// the program's connection leaves off, are turned on until the connection closes; run it with no
// transaction open, where SQLite takes that setting.
void failCommitsOfInsertsInto(Database &db, const QString &table);
