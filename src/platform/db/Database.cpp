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

void Database::applyIsolation()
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
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw AppError(messageOf(db.lastError()));
    m_inTransaction = true;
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
        const QString message = messageOf(db.lastError());
        noteFailure(message);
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
    emit rolledBack();
    if (!ok)
        throw AppError(messageOf(db.lastError()));
}

void Database::noteFailure(const QString &message) const
{
    if (m_inTransaction && m_lostBy.isEmpty() && engineEndedTransaction())
        m_lostBy = message;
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
        const QString message = messageOf(q.lastError());
        q.finish();
        noteFailure(message);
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
