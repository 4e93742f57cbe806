/*
 * Builds and runs the SQL behind a dataset. The constructor splits the SELECT into parts and, when
 * there is an update table, works out the quoted table and the engine's row-id expression. fetch
 * reads pages and records the column names and types on the first page. count, rowById, positionOf
 * and firstRowIdWhere wrap the same select list and FROM part in subqueries aliased cash_q. Every
 * ordered query appends the row id as its last sort term, so no two rows tie. Each query's own
 * parameters are merged with the dataset's through withParams.
 */
#include "DatasetReader.h"

#include "platform/Errors.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace {
// The row id is selected under this alias so outer queries can filter and sort on it by name.
const QString kRid = QStringLiteral("cash_rid");
QString keyName(int i) { return QStringLiteral("cash_k%1").arg(i); }
} // namespace

DatasetReader::DatasetReader(const Database &db, const QString &sql, const SqlParams &params,
                             const QString &updateTable)
    : m_db(db), m_sql(sql.trimmed()), m_params(params), m_table(updateTable)
{
    // Text left over after the single SELECT counts as invalid, the same as SQL that does not
    // parse.
    const bool parsed = m_parts.parse(m_sql);
    if (!parsed || !m_parts.tail.isEmpty())
        throw AppError(QStringLiteral("資料查詢的 SQL 敘述無效：%1").arg(m_sql));
    if (!m_table.isEmpty()) {
        // Adding the row id to a DISTINCT select list would make duplicate rows distinct, so such
        // SQL is refused for an updatable dataset.
        if (m_parts.selectList.startsWith(QStringLiteral("distinct"), Qt::CaseInsensitive))
            throw AppError(QStringLiteral("唯讀資料不可修改：%1").arg(m_sql));
        m_quotedTable = db.quoteName(m_table);
        m_rowId = db.dialect().rowIdExpression(m_quotedTable);
    }
}

// `extra` is a copy; the dataset's own parameters are inserted into it after the query-specific
// ones.
SqlParams DatasetReader::withParams(SqlParams extra) const
{
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        extra.insert(it.key(), it.value());
    return extra;
}

// "SELECT <row id>, <order keys> FROM ...": what positions are computed on.
QString DatasetReader::keyInner() const
{
    QString s = QStringLiteral("SELECT ") + m_rowId + QStringLiteral(" AS ") + kRid;
    for (int i = 0; i < m_parts.orderBy.size(); ++i)
        s += QStringLiteral(", ") + m_parts.orderBy[i].expression + QStringLiteral(" AS ") + keyName(i);
    return s + u' ' + m_parts.fromPart;
}

// A term's direction is its declared direction flipped when `reverse` is set. For example, a
// descending key read backwards sorts ascending. The row id follows as the final tie-breaker,
// ascending unless reversed.
QString DatasetReader::orderBy(const QString &rowId, const QStringList &terms, bool reverse) const
{
    const SqlDialect &d = m_db.dialect();
    QStringList out;
    for (int i = 0; i < terms.size(); ++i)
        out << d.orderTerm(terms[i], m_parts.orderBy[i].descending != reverse);
    out << d.orderTerm(rowId, reverse);
    return QStringLiteral(" ORDER BY ") + out.join(QStringLiteral(", "));
}

int DatasetReader::count() const
{
    // Without the ORDER BY: an engine may sort the whole result just to count it.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ") + m_parts.selectList + u' ' + m_parts.fromPart
                           + QStringLiteral(") cash_q"),
                       m_params)
        .toInt();
}

DatasetRow DatasetReader::readRow(const QSqlQuery &q) const
{
    DatasetRow row;
    // With row ids, column 0 of the query is the id and the result columns start at 1.
    const int first = hasRowIds() ? 1 : 0;
    if (hasRowIds())
        row.rowId = q.value(0);
    row.values.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        row.values[i] = q.value(first + i);
    return row;
}

QVector<DatasetRow> DatasetReader::fetch(qint64 offset, int limit, qint64 total)
{
    const SqlDialect &d = m_db.dialect();
    // Near the end, read backwards from the end: an engine skips `offset` rows one by one.
    const bool backwards = hasRowIds() && offset > total / 2;
    QString sql;
    if (hasRowIds()) {
        QStringList terms;
        for (const auto &t : m_parts.orderBy)
            terms << t.expression;
        sql = QStringLiteral("SELECT ") + m_rowId + QStringLiteral(" AS ") + kRid + QStringLiteral(", ")
            + m_parts.selectList + u' ' + m_parts.fromPart + orderBy(m_rowId, terms, backwards);
    } else {
        // A read-only dataset pages its SQL exactly as written; it never reads backwards because
        // that needs row ids.
        sql = m_sql;
    }
    const qint64 skip = backwards ? std::max<qint64>(0, total - offset - limit) : offset;
    const int take = backwards ? int(std::min<qint64>(limit, total - offset)) : limit;
    QSqlQuery q = m_db.query(sql + d.limitClause(take, skip), m_params);
    // Names and types are captured once, from the first fetch, leaving out the row-id column.
    if (m_columns.isEmpty()) {
        const QSqlRecord rec = q.record();
        for (int i = hasRowIds() ? 1 : 0; i < rec.count(); ++i) {
            m_columns << rec.fieldName(i);
            m_types << rec.field(i).metaType();
        }
    }
    QVector<DatasetRow> rows;
    rows.reserve(take);
    while (q.next())
        rows << readRow(q);
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

bool DatasetReader::rowById(const QVariant &rowId, DatasetRow *row) const
{
    // The subquery exposes cash_rid as a plain column, so the outer WHERE can compare it with the
    // bound id.
    const QString sql = QStringLiteral("SELECT * FROM (SELECT ") + m_rowId + QStringLiteral(" AS ") + kRid
        + QStringLiteral(", ") + m_parts.selectList + u' ' + m_parts.fromPart + QStringLiteral(") cash_q WHERE ")
        + kRid + QStringLiteral(" = :cash_rid");
    QSqlQuery q = m_db.query(sql, withParams({{kRid, rowId}}));
    if (!q.next())
        return false;
    *row = readRow(q);
    return true;
}

int DatasetReader::positionOf(const QVariant &rowId) const
{
    const QString inner = keyInner();
    const int keys = int(m_parts.orderBy.size());
    // Which keys of the row are NULL decides the shape of each comparison (NULL sorts lowest).
    QString probe = QStringLiteral("SELECT 1");
    for (int i = 0; i < keys; ++i)
        probe += QStringLiteral(", CASE WHEN %1 IS NULL THEN 1 ELSE 0 END").arg(keyName(i));
    probe += QStringLiteral(" FROM (") + inner + QStringLiteral(") cash_q WHERE ") + kRid + QStringLiteral(" = :cash_rid");
    QSqlQuery q = m_db.query(probe, withParams({{kRid, rowId}}));
    if (!q.next())
        return -1;
    QVector<bool> isNull(keys);
    for (int i = 0; i < keys; ++i)
        isNull[i] = q.value(1 + i).toInt() != 0;

    // Rows before R: for each key i, the rows equal to R on keys 0..i-1 and before it on key i; last
    // the rows equal on every key with a smaller row id. The row's own values are read by the
    // engine itself, so no value makes a round trip through text.
    SqlParams params = withParams({});
    int paramNo = 0;
    // Each use binds the same row id under a fresh parameter name. The subquery lets the engine
    // read the row's own key value.
    auto ownKey = [&](const QString &column) {
        const QString p = QStringLiteral("cash_p%1").arg(paramNo++);
        params.insert(p, rowId);
        return QStringLiteral("(SELECT %1 FROM (%2) cash_r WHERE cash_r.%3 = :%4)").arg(column, inner, kRid, p);
    };
    QStringList counts;
    QStringList equalSoFar;
    // Example with one ascending key. If the row's key is not NULL, the position is the count of
    // rows with a NULL or smaller key, plus the count with an equal key and a smaller row id. If
    // its key is NULL, nothing sorts before it on the key, so only NULL-key rows with a smaller id
    // count.
    for (int i = 0; i <= keys; ++i) {
        QString before;
        if (i == keys) {
            before = kRid + QStringLiteral(" < ") + ownKey(kRid);
        } else {
            const QString k = keyName(i);
            const bool desc = m_parts.orderBy[i].descending;
            // NULL sorts lowest, so under a descending key every non-NULL row precedes a NULL one.
            if (isNull[i])
                before = desc ? k + QStringLiteral(" IS NOT NULL") : QString();
            else
                before = desc ? QStringLiteral("%1 > %2").arg(k, ownKey(k))
                              : QStringLiteral("(%1 IS NULL OR %1 < %2)").arg(k, ownKey(k));
        }
        if (!before.isEmpty()) {
            QStringList where = equalSoFar;
            where << before;
            counts << QStringLiteral("(SELECT COUNT(*) FROM (") + inner + QStringLiteral(") cash_q WHERE ")
                    + where.join(QStringLiteral(" AND ")) + u')';
        }
        if (i < keys)
            equalSoFar << (isNull[i] ? keyName(i) + QStringLiteral(" IS NULL")
                                     : QStringLiteral("%1 = %2").arg(keyName(i), ownKey(keyName(i))));
    }
    if (counts.isEmpty())
        return 0;
    return m_db.scalar(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), params).toInt();
}

QVariant DatasetReader::firstRowIdWhere(const QString &column, const QVariant &value) const
{
    // The sort keys and the select list share one subquery, so both the searched column and the
    // keys are reachable through cash_q.
    QString sql = QStringLiteral("SELECT ") + kRid + QStringLiteral(" FROM (SELECT ") + m_rowId + QStringLiteral(" AS ") + kRid;
    QStringList keys;
    for (int i = 0; i < m_parts.orderBy.size(); ++i) {
        sql += QStringLiteral(", ") + m_parts.orderBy[i].expression + QStringLiteral(" AS ") + keyName(i);
        keys << keyName(i);
    }
    const QString col = QStringLiteral("cash_q.") + m_db.quoteName(column);
    sql += QStringLiteral(", ") + m_parts.selectList + u' ' + m_parts.fromPart + QStringLiteral(") cash_q WHERE ");
    SqlParams params = withParams({});
    if (value.isNull()) {
        sql += col + QStringLiteral(" IS NULL");
    } else {
        params.insert(QStringLiteral("cash_v"), value);
        // An empty string also matches NULL, so a blank value entered in a field finds rows stored
        // as NULL.
        sql += (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            ? QStringLiteral("(%1 = :cash_v OR %1 IS NULL)").arg(col)
            : col + QStringLiteral(" = :cash_v");
    }
    // Sorting by the keys and the row id, then taking one row, gives the first match in dataset
    // order.
    sql += orderBy(kRid, keys, false) + m_db.dialect().limitClause(1, 0);
    return m_db.scalar(sql, params);
}
