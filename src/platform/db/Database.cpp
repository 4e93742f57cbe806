#include "Database.h"

#include "platform/Errors.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

namespace {

// The user reads a short line of their own language; the driver's words follow for whoever has to fix it.
QString messageOf(const QSqlError &error, const QString &lead = QStringLiteral("資料庫作業失敗"))
{
    const QString db = error.databaseText().trimmed();
    const QString detail = db.isEmpty() ? error.text().trimmed() : db;
    return detail.isEmpty() ? lead : lead + QStringLiteral("：\n") + detail;
}

QString placeholder(const QString &name) { return name.startsWith(u':') ? name : u':' + name; }

// ODBC refuses these in a data source name; any of them would also let the name add attributes of
// its own to the connection string.
bool validDataSourceName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]{}(),;?*=!@\\\\\\x00-\\x1f]"));
    return !name.trimmed().isEmpty() && !name.contains(bad);
}

} // namespace

Database::Database(QObject *parent) : QObject(parent)
{
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("cashdb-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::open(const QString &dataSource, const QString &userName)
{
    if (!validDataSourceName(dataSource))
        throw AppError(QStringLiteral("找不到資料來源名稱：%1").arg(dataSource));
    close();
    m_dataSource = dataSource;
    m_userName = userName;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    db.setDatabaseName(dataSource); // the driver makes "DSN=<name>" of it
    db.setUserName(userName);
    if (!db.open())
        throw AppError(messageOf(db.lastError(), QStringLiteral("無法連接資料庫 %1").arg(dataSource)));
    m_dialect = SqlDialect::forDriver(db.driver());
    applyIsolation();
}

void Database::close()
{
    if (!isOpen())
        return;
    emit aboutToClose();
    QSqlDatabase db = connection();
    if (m_inTransaction) {
        engineEndedTransaction();
        db.rollback();
    }
    m_inTransaction = false;
    m_lostBy.clear();
    m_unfit = SqlDialect::Failure::Other;
    m_unfitBy.clear();
    db.close();
}

void Database::reconnect()
{
    const QString dsn = m_dataSource, user = m_userName;
    close();
    open(dsn, user);
}

bool Database::isOpen() const { return QSqlDatabase::contains(m_connectionName) && connection().isOpen(); }

void Database::setIsolation(Isolation level)
{
    m_isolation = level;
    if (isOpen() && !m_inTransaction)
        applyIsolation();
}

void Database::applyIsolation() const
{
    const QVariant handle = connection().driver()->handle();
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return;
    SQLHDBC hdbc = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!hdbc)
        return;
    const SQLULEN level = m_isolation == Isolation::ReadUncommitted ? SQL_TXN_READ_UNCOMMITTED : SQL_TXN_READ_COMMITTED;
    // A driver that cannot take the level keeps its own; that is not an error for the program.
    SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), SQL_IS_UINTEGER);
}

void Database::beginTransaction()
{
    if (m_inTransaction)
        throw AppError(QStringLiteral("交易已在進行中"));
    bringBack(true);
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        const QSqlError error = db.lastError();
        const QString message = messageOf(error);
        noteFailure(error, message);
        throw AppError(message);
    }
    m_inTransaction = true;
    ++m_transactionNumber;
    m_lostBy.clear();
}

void Database::commit()
{
    if (!m_inTransaction)
        return;
    if (!m_lostBy.isEmpty()) {
        // What the transaction held is gone with the engine's own rollback: reporting this commit as
        // done would report lost work as stored.
        const QString message = m_lostBy;
        quietly([this] { rollback(); });
        throw AppError(message);
    }
    QSqlDatabase db = connection();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        const QString message = messageOf(error);
        noteFailure(error, message);
        throw AppError(message);
    }
    m_inTransaction = false;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = connection();
    m_inTransaction = false;
    m_lostBy.clear();
    // Whatever the engine ended, it now holds a transaction the driver can roll back.
    engineEndedTransaction();
    const bool ok = db.rollback();
    const QSqlError error = db.lastError();
    if (!ok)
        noteFailure(error, messageOf(error));
    emit rolledBack();
    if (!ok)
        throw AppError(messageOf(error));
}

void Database::noteFailure(const QSqlError &error, const QString &message) const
{
    const SqlDialect::Failure failure = m_dialect ? m_dialect->failureOf(error) : SqlDialect::Failure::Other;
    if (failure == SqlDialect::Failure::Io || (failure == SqlDialect::Failure::ReadOnly && m_unfit == SqlDialect::Failure::Other)) {
        m_unfit = failure;
        m_unfitBy = message;
    }
    // What a transaction held when the file failed under it cannot be trusted: its commit stores nothing.
    if (m_inTransaction && m_lostBy.isEmpty() && (failure == SqlDialect::Failure::Io || engineEndedTransaction()))
        m_lostBy = message;
}

void Database::bringBack(bool beginning) const
{
    using Failure = SqlDialect::Failure;
    if (m_unfit == Failure::Other)
        return;
    if (m_unfit == Failure::Io) {
        // Only the rollback of the transaction the failure struck runs on it.
        if (m_inTransaction)
            throw AppError(m_unfitBy);
        // The engine keeps the file in an error state until its statements are reset and the journal the
        // failed write left is rolled back, which its next read of the file does. No statement is kept
        // open between calls here, so one read tells whether the connection is itself again.
        const QString probe = dialect().readProbe();
        if (!probe.isEmpty()) {
            QSqlQuery q(connection());
            const bool read = q.exec(probe);
            const QSqlError error = q.lastError();
            q.finish();
            if (!read)
                throw AppError(messageOf(error, QStringLiteral("資料庫無法讀寫，請確認資料庫所在的磁碟正常後再試")));
        }
        m_unfit = Failure::Other;
        m_unfitBy.clear();
        emit const_cast<Database *>(this)->recovered();
        return;
    }
    // The engine keeps a file it opened for reading only so for the connection's life: the next
    // transaction starts on a new one. Nothing here holds a statement, so the datasets stay open.
    if (m_inTransaction || (!beginning && isOpen()))
        return;
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        throw AppError(messageOf(db.lastError(), QStringLiteral("無法連接資料庫 %1").arg(m_dataSource)));
    applyIsolation();
    m_unfit = Failure::Other;
    m_unfitBy.clear();
}

bool Database::refusesWrites()
{
    const QString probe = dialect().writeProbe();
    if (probe.isEmpty() || m_inTransaction)
        return false;
    bringBack(true);
    // On the connection's own transaction calls, not the program's: no dataset has anything to re-read.
    QSqlDatabase db = connection();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    const bool wrote = q.exec(probe);
    const QSqlError error = q.lastError();
    q.finish();
    db.rollback();
    if (wrote || dialect().failureOf(error) != SqlDialect::Failure::ReadOnly)
        return false;
    noteFailure(error, messageOf(error));
    return true;
}

// A driver that keeps its own "in transaction" flag (SQLite's) goes on believing in a transaction the
// engine ended by itself; it then sends no BEGIN, so every later statement would commit on its own,
// and its COMMIT and ROLLBACK fail for good. The dialect's probe starts a transaction in the engine
// exactly when it has none: driver and engine agree again, and what runs until the program ends the
// transaction is held back as before.
bool Database::engineEndedTransaction() const
{
    const QString probe = m_dialect ? m_dialect->transactionProbe() : QString();
    if (probe.isEmpty() || !isOpen())
        return false;
    QSqlQuery q(connection());
    const bool ended = q.exec(probe);
    q.finish();
    return ended;
}

QStringList Database::tableNames() const
{
    QStringList names;
    const QStringList all = connection().tables(QSql::Tables);
    for (const QString &name : all)
        if (!dialect().isSystemTable(name))
            names << name;
    return names;
}

QStringList Database::indexNames(const QString &table) const
{
    QSqlQuery q = query(dialect().indexNamesQuery(), {{QStringLiteral("tablename"), table}});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Database::columnNames(const QString &sql, const SqlParams &params) const
{
    const QSqlRecord rec = query(sql, params).record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

QSqlQuery Database::prepare(const QString &sql, const SqlParams &params) const
{
    bringBack(false);
    if (!isOpen())
        throw AppError(QStringLiteral("資料庫尚未連線"));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw AppError(messageOf(q.lastError()));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // An untyped NULL has no ODBC type to bind as.
        const QVariant v = it.value().isValid() ? it.value() : QVariant(QMetaType::fromType<QString>());
        q.bindValue(placeholder(it.key()), v);
    }
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        const QString message = messageOf(error);
        q.finish();
        noteFailure(error, message);
        throw AppError(message);
    }
    return q;
}

QSqlQuery Database::query(const QString &sql, const SqlParams &params) const { return prepare(sql, params); }

int Database::execute(const QString &sql, const SqlParams &params)
{
    return prepare(sql, params).numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const SqlParams &params) const
{
    QSqlQuery q = prepare(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

QString Database::quoteName(const QString &name) const
{
    return connection().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

const SqlDialect &Database::dialect() const
{
    if (!m_dialect)
        throw AppError(QStringLiteral("資料庫尚未連線"));
    return *m_dialect;
}
