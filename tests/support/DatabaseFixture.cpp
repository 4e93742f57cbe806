/*
 * Creates test.db in the OdbcFixture's directory, registers it under the given data source name
 * and opens it. It also provides helpers that flatten query results to strings and that make
 * commits fail.
 */
#include "DatabaseFixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

DatabaseFixture::DatabaseFixture(const QString &dsn)
{
    m_file = QDir(odbc.dir()).filePath(QStringLiteral("test.db"));
    odbc.addDataSource(dsn, m_file);
    db.open(dsn);
}

void DatabaseFixture::run(const QStringList &statements)
{
    for (const QString &s : statements)
        db.execute(s);
}

QStringList queryRows(Database &db, const QString &sql, const SqlParams &params)
{
    QSqlQuery q = db.query(sql, params);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString().trimmed());
        out << cells.join(u'|');
    }
    return out;
}

void failCommitsOfInsertsInto(Database &db, const QString &table)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // cash_test_parent stays empty, so the child row pointing at id 1 can never find its parent.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS cash_test_parent (id integer PRIMARY KEY)"));
    // DEFERRABLE INITIALLY DEFERRED moves the key check from the insert to the COMMIT.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS cash_test_child "
                              "(id integer REFERENCES cash_test_parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    // The trigger name carries the table name, so each table gets its own trigger.
    db.execute(QStringLiteral("CREATE TRIGGER cash_test_late_%1 AFTER INSERT ON %1 "
                              "BEGIN INSERT INTO cash_test_child VALUES (1); END")
                   .arg(table));
}
