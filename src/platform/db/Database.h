#pragma once
#include "platform/db/SqlDialect.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// Named parameters of a statement: name (with or without the leading ':') -> value. Values keep their
// type when bound: numbers as numbers, QDate as a date, an invalid QVariant as NULL.
using SqlParams = QVariantMap;

// One connection to an ODBC data source (Qt's QODBC driver over unixODBC). Every failure is thrown as
// AppError carrying the database's own message.
class Database : public QObject {
    Q_OBJECT
public:
    enum class Isolation { ReadCommitted, ReadUncommitted };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Connects to the data source `dataSource` (a DSN name; characters that would change the
    // connection string are refused). An empty user name sends none.
    void open(const QString &dataSource, const QString &userName = {});
    void close();
    // Closes and connects again to the same data source with the same settings.
    void reconnect();
    bool isOpen() const;
    QString dataSource() const { return m_dataSource; }
    QString userName() const { return m_userName; }

    // Taken at every connect; a driver that refuses the level keeps its own.
    void setIsolation(Isolation level);
    Isolation isolation() const { return m_isolation; }

    // One transaction at a time: beginning a second one is an error. A transaction stays open for the
    // program until it commits or rolls it back, also when the engine ended it on its own after a
    // failure (a full disk, a trigger's rollback): what the program runs meanwhile is held back with it,
    // and its commit throws the failure that ended it and stores nothing. A failed commit leaves the
    // transaction open for rollback(); a rollback ends it even when it fails.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Tells transactions apart: a new number at each begin, kept until the next one begins.
    quint64 transactionNumber() const { return m_transactionNumber; }
    // The engine ended the open transaction on its own: nothing of it can be stored any more.
    bool transactionLost() const { return !m_lostBy.isEmpty(); }

    // A failure to read or write the file (a failing disk, a drive gone read-only) leaves the connection
    // unfit: until the file can be read again, and the engine has undone what the failed write left
    // (SQLite's hot journal), every statement throws and runs nothing, and so does the commit of the
    // transaction the failure struck. A connection refused a write because it may only read the file
    // is connected again before the next transaction begins, which then writes once the file allows
    // it; datasets on it stay open.
    //
    // Whether this connection may only read the database (asked outside a transaction).
    bool refusesWrites();

    // User tables as the driver reports them (system tables left out).
    QStringList tableNames() const;
    QStringList indexNames(const QString &table) const;
    // The column names of the result of `sql`, in result order; no row is read.
    QStringList columnNames(const QString &sql, const SqlParams &params = {}) const;

    // Runs a statement and returns the query positioned before its first row (forward-only).
    QSqlQuery query(const QString &sql, const SqlParams &params = {}) const;
    // Runs a statement that changes data; returns the number of rows it affected.
    int execute(const QString &sql, const SqlParams &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {}) const;

    // A table or column name quoted for SQL (the name itself must come from the program, not the user).
    QString quoteName(const QString &name) const;
    const SqlDialect &dialect() const;
    QSqlDatabase connection() const { return QSqlDatabase::database(m_connectionName, false); }

signals:
    // The open transaction was rolled back: datasets on this connection re-read what they show.
    void rolledBack();
    // The connection is about to close: datasets on it close first.
    void aboutToClose();
    // The connection reads the file again after a failure that kept it from doing so: datasets that
    // could not re-read then read again.
    void recovered();

private:
    void applyIsolation() const;
    QSqlQuery prepare(const QString &sql, const SqlParams &params) const;
    // After a failed statement or commit: what it says of the connection, and inside the open
    // transaction whether the engine ended it, noted with the message.
    void noteFailure(const QSqlError &error, const QString &message) const;
    bool engineEndedTransaction() const;
    // Before a statement (or, with beginning, a transaction) on a connection a failure left unfit.
    void bringBack(bool beginning) const;

    QString m_connectionName;
    QString m_dataSource;
    QString m_userName;
    Isolation m_isolation = Isolation::ReadCommitted;
    bool m_inTransaction = false;
    quint64 m_transactionNumber = 0;
    // The failure that ended the engine's transaction under the open one; empty while it holds.
    mutable QString m_lostBy;
    // What the last such failure left the connection, and its message; Other once it is fit again.
    mutable SqlDialect::Failure m_unfit = SqlDialect::Failure::Other;
    mutable QString m_unfitBy;
    std::unique_ptr<SqlDialect> m_dialect;
};
