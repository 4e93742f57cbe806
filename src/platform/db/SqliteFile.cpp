/*
 * Opens a database file on a connection of its own, registered under a name unique in the process.
 * Statements run on it through rows(), which the other query methods use. The constructor refuses
 * a missing file and throws when the open fails. The destructor closes the connection and removes
 * its registration. syncFileToDisk stands apart and flushes a file by its path.
 */
#include "SqliteFile.h"

#include "platform/Errors.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <unistd.h>

namespace {
// Shared by every object, so connection names stay distinct across threads.
QAtomicInt counter;

QString failure(const QString &what, const QSqlError &e)
{
    // Prefers the engine's own message and falls back to Qt's combined text.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return QStringLiteral("%1：%2").arg(what, text);
}
} // namespace

SqliteFile::SqliteFile(const QString &fileName, Mode mode)
    : m_connection(QStringLiteral("sqlitefile-%1").arg(counter.fetchAndAddRelaxed(1)))
{
    // SQLite would create a missing file even when only asked to read it.
    if (!QFileInfo(fileName).isFile())
        throw AppError(QStringLiteral("找不到檔案：%1").arg(fileName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fileName);
    // Writers on the live file hold their lock only while they commit.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    if (mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString why = failure(fileName, db.lastError());
        // The handle is dropped before removeDatabase so the connection is no longer in use when
        // it is removed. The throw means the destructor never runs for this object.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw AppError(why);
    }
}

SqliteFile::~SqliteFile()
{
    {
        // The inner scope ends this handle before removeDatabase below.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QList<QVariantList> SqliteFile::rows(const QString &sql, const QVariantList &values)
{
    // false: fetches the registered connection without opening it again.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw AppError(failure(sql, q.lastError()));
    // Values bind positionally to the ? placeholders, in order.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw AppError(failure(sql, q.lastError()));
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        result << row;
    }
    return result;
}

void SqliteFile::execute(const QString &sql, const QVariantList &values) { rows(sql, values); }

void SqliteFile::copyTo(const QString &target)
{
    // An existing target is refused with its own message before VACUUM INTO runs.
    if (QFileInfo::exists(target))
        throw AppError(QStringLiteral("檔案已存在：%1").arg(target));
    execute(QStringLiteral("VACUUM INTO ?"), {target});
}

bool SqliteFile::isIntact(QString *problem)
{
    QList<QVariantList> result;
    try {
        result = rows(QStringLiteral("PRAGMA integrity_check"));
    } catch (const AppError &e) {
        if (problem)
            *problem = e.message();
        return false;
    }
    // Only a single row reading "ok" counts as intact; otherwise the first row holds the first
    // problem.
    const bool ok = result.size() == 1 && result.first().value(0).toString() == QLatin1String("ok");
    if (!ok && problem)
        *problem = result.isEmpty() ? QStringLiteral("integrity_check") : result.first().value(0).toString();
    return ok;
}

QStringList SqliteFile::tableNames()
{
    QStringList names;
    // The '_' is escaped because in LIKE it matches any single character.
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        names << row.value(0).toString();
    return names;
}

QStringList SqliteFile::columnNames(const QString &table)
{
    QStringList names;
    for (const QVariantList &row : rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << row.value(0).toString();
    return names;
}

bool syncFileToDisk(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // True only when fsync on the file's descriptor reports success.
    return ::fsync(f.handle()) == 0;
}
