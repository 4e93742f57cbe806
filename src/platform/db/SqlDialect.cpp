#include "SqlDialect.h"

#include <QSqlError>

namespace {

class SqliteDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    QString rowIdExpression(const QString &quotedTable) const override
    {
        return quotedTable + QStringLiteral(".rowid");
    }
    QString lastRowIdQuery(const QString &) const override { return QStringLiteral("SELECT last_insert_rowid()"); }
    QString limitClause(int limit, qint64 offset) const override
    {
        return QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    }
    // SQLite already sorts NULL as the smallest value.
    QString orderTerm(const QString &expression, bool descending) const override
    {
        return descending ? expression + QStringLiteral(" DESC") : expression;
    }
    QString indexNamesQuery() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :tablename "
                              "COLLATE NOCASE ORDER BY name");
    }
    bool isSystemTable(const QString &name) const override
    {
        return name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
    }
    // IS DISTINCT FROM arrived only in 3.39; IS NOT means the same in every version.
    QString isDistinct(const QString &left, const QString &right) const override
    {
        return QStringLiteral("(%1 IS NOT %2)").arg(left, right);
    }
    QString wholePart(const QString &expression) const override
    {
        return QStringLiteral("CAST(%1 AS integer)").arg(expression);
    }
    QString integerText(const QString &expression) const override
    {
        return QStringLiteral("CAST(%1 AS TEXT)").arg(expression);
    }
    // The sorter runs single-threaded unless asked; four helpers halve the big sorts of a recount.
    QString parallelSortStatement(bool on) const override
    {
        return on ? QStringLiteral("PRAGMA threads = 4") : QStringLiteral("PRAGMA threads = 0");
    }
    // SQLite ends a transaction by itself on a full disk or a trigger's RAISE(ROLLBACK); BEGIN then
    // succeeds, and fails with "cannot start a transaction within a transaction" while one is open.
    QString transactionProbe() const override { return QStringLiteral("BEGIN"); }
    // The driver passes the engine's result code as the native code; extended codes keep it in their
    // low byte.
    Failure failureOf(const QSqlError &error) const override
    {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
        if (!ok)
            return Failure::Other;
        return code == 10 ? Failure::Io : code == 8 ? Failure::ReadOnly : Failure::Other; // SQLITE_IOERR, SQLITE_READONLY
    }
    QString readProbe() const override { return QStringLiteral("SELECT count(*) FROM sqlite_master"); }
    // A change of the schema, since BEGIN IMMEDIATE on a file opened for reading takes a read lock only.
    QString writeProbe() const override { return QStringLiteral("CREATE TABLE cash_write_probe (x integer)"); }
};

} // namespace

QString SqlDialect::isDistinct(const QString &left, const QString &right) const
{
    return QStringLiteral("(%1 IS DISTINCT FROM %2)").arg(left, right);
}

QString SqlDialect::parallelSortStatement(bool) const { return {}; }

QString SqlDialect::transactionProbe() const { return {}; }

SqlDialect::Failure SqlDialect::failureOf(const QSqlError &) const { return Failure::Other; }

QString SqlDialect::readProbe() const { return {}; }

QString SqlDialect::writeProbe() const { return {}; }

QString SqlDialect::wholePart(const QString &expression) const
{
    return QStringLiteral("CAST(trunc(%1) AS bigint)").arg(expression);
}

QString SqlDialect::integerText(const QString &expression) const
{
    return QStringLiteral("CAST(%1 AS varchar(24))").arg(expression);
}

std::unique_ptr<SqlDialect> SqlDialect::forDriver(const QSqlDriver *)
{
    // Only the embedded engine is spoken today; a server dialect is chosen here from the driver's
    // DBMS type when one is added.
    return std::make_unique<SqliteDialect>();
}

QString likeLiteral(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}
