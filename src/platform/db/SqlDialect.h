#pragma once
#include <QString>
#include <memory>

class QSqlDriver;
class QSqlError;

// Everything engine-specific about the SQL the dataset layer writes. The layer's rule for NULL keys is
// "NULL sorts as the smallest value" (first ascending, last descending); a dialect pins its engine to
// that rule in orderTerm().
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The dialect for an open connection (SQLite unless the driver reports another known engine).
    static std::unique_ptr<SqlDialect> forDriver(const QSqlDriver *driver);

    virtual QString name() const = 0;
    // An expression naming a row of `table` for as long as the row lives.
    virtual QString rowIdExpression(const QString &quotedTable) const = 0;
    // A one-value query giving the row id of the row the connection inserted last.
    virtual QString lastRowIdQuery(const QString &quotedTable) const = 0;
    // The tail that limits a result to `limit` rows after skipping `offset`.
    virtual QString limitClause(int limit, qint64 offset) const = 0;
    // One ORDER BY term sorting NULL as the smallest value.
    virtual QString orderTerm(const QString &expression, bool descending) const = 0;
    // A query of one column listing the index names of the table bound as :tablename.
    virtual QString indexNamesQuery() const = 0;
    // Tables the engine keeps for itself.
    virtual bool isSystemTable(const QString &name) const = 0;
    // A condition true when the two values differ, a NULL being equal only to another NULL.
    virtual QString isDistinct(const QString &left, const QString &right) const;
    // The whole part of a number as an exact integer, the fraction cut off towards zero.
    virtual QString wholePart(const QString &expression) const;
    // An integer expression as its decimal text. The ODBC driver may hand an integer expression over
    // as a 32-bit number, so a value that can leave that range is read as text.
    virtual QString integerText(const QString &expression) const;
    // A statement letting the sorts of this connection use several threads (on) or one again (off);
    // empty where the engine decides that itself.
    virtual QString parallelSortStatement(bool on) const;
    // A statement, run inside the transaction the driver believes open, that succeeds exactly when
    // the engine has none, and then starts one; empty where the driver keeps its state in step itself.
    virtual QString transactionProbe() const;

    // What a failure says of the connection: the file could not be read or written (the engine may
    // hold an undone write until it can), or the connection may only read it.
    enum class Failure { Other, Io, ReadOnly };
    virtual Failure failureOf(const QSqlError &error) const;
    // A query that reads the database file: it succeeds once the engine has the file in hand again
    // (SQLite first rolls back the journal a failed commit left). Empty where no such step is needed.
    virtual QString readProbe() const;
    // A write that fails on a connection that may only read the database, run in a transaction that
    // is rolled back, so that it changes nothing. Empty where no such statement is known.
    virtual QString writeProbe() const;
};

// Text to be matched literally by LIKE: \ % and _ escaped with '\'. The statement says
// `LIKE :p ESCAPE '\'` (LikeEscape), which every engine the program runs on understands.
QString likeLiteral(QStringView text);
inline constexpr const char *LikeEscape = " ESCAPE '\\'";
