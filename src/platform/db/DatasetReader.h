#pragma once
#include "platform/db/Database.h"
#include "platform/db/SelectParts.h"

#include <QMetaType>
#include <QVector>

// One stored row of a dataset: the engine's row id (when the dataset has an update table) and the
// values of the result columns.
struct DatasetRow {
    QVariant rowId;
    QVector<QVariant> values;
};

// The queries behind a Dataset: count, pages, a row by id, the position of a row, the first row
// matching a value. Rows are ordered by the SQL's ORDER BY with the row id appended, so every row has
// exactly one position; without an update table the SQL is paged as written.
class DatasetReader {
public:
    // Throws AppError when the SQL cannot be read as one SELECT.
    DatasetReader(const Database &db, const QString &sql, const SqlParams &params, const QString &updateTable);

    bool hasRowIds() const { return !m_table.isEmpty(); }
    const QString &quotedTable() const { return m_quotedTable; }
    const QString &rowIdExpression() const { return m_rowId; }

    int count() const;
    // Rows [offset, offset + limit) in dataset order; `total` lets pages near the end be read backwards.
    QVector<DatasetRow> fetch(qint64 offset, int limit, qint64 total);
    // Known after the first fetch.
    const QStringList &columns() const { return m_columns; }
    const QVector<QMetaType> &types() const { return m_types; }

    // The row with this id as the dataset reads it; false when it is not (or no longer) in the result.
    bool rowById(const QVariant &rowId, DatasetRow *row) const;
    // Position of the row in dataset order; -1 when it is not in the result.
    int positionOf(const QVariant &rowId) const;
    // Row id of the first row (in dataset order) whose result column equals `value`; invalid when none.
    // An empty string also matches NULL.
    QVariant firstRowIdWhere(const QString &column, const QVariant &value) const;

private:
    QString keyInner() const;
    QString orderBy(const QString &rowId, const QStringList &terms, bool reverse) const;
    SqlParams withParams(SqlParams extra) const;
    DatasetRow readRow(const QSqlQuery &q) const;

    const Database &m_db;
    QString m_sql;
    SqlParams m_params;
    QString m_table, m_quotedTable, m_rowId;
    SelectParts m_parts;
    QStringList m_columns;
    QVector<QMetaType> m_types;
};
