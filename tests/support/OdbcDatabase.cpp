/*
 * Opens a QODBC connection on a data source defined by its own OdbcFixture. Each instance gets a
 * distinct connection name "test-N" from a static counter, so several instances can exist at once.
 * exec and rows end the program with qFatal on failure, while value returns a null QVariant
 * instead.
 */
#include "OdbcDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

OdbcDatabase::OdbcDatabase(const QString &dsn)
{
    static int counter = 0;
    // The file name is fixed, but each fixture has its own temporary folder, so instances never
    // share a file.
    m_file = QDir(m_odbc.dir()).filePath(QStringLiteral("db1.mdb"));
    m_odbc.addDataSource(dsn, m_file);
    m_name = QStringLiteral("test-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    m_db.setDatabaseName(dsn); // the driver adds "DSN=" itself
    if (!m_db.open())
        qFatal("cannot open test data source: %s", qPrintable(m_db.lastError().text()));
}

OdbcDatabase::~OdbcDatabase()
{
    m_db.close();
    // The handle is released before removeDatabase, which otherwise warns that the connection is
    // still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void OdbcDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const auto &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QStringList OdbcDatabase::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The result of prepare is not checked here; a bad statement shows up as the exec failure
    // below.
    q.prepare(sql);
    for (const auto &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString().trimmed());
        out << cells.join(u'|');
    }
    return out;
}

QVariant OdbcDatabase::value(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const auto &v : values)
        q.addBindValue(v);
    // A failed query and an empty result both come back as an invalid QVariant, so callers cannot
    // tell them apart.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}
