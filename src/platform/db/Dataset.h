#pragma once
// A live query over one connection: rows read page by page, a current row, edits written by post().
//
//   Database db;  db.open(QStringLiteral("cashdb"));
//   Dataset pay(db);
//   pay.setSql(QStringLiteral("select * from inpay order by indexs"));
//   pay.setUpdateTable(QStringLiteral("inpay"));        // empty = read-only
//   pay.addField(QStringLiteral("indexs"), Field::Type::Float);
//   pay.addField(QStringLiteral("remark"), Field::Type::String, 254).setDisplayLabel(QStringLiteral("摘要"));
//   pay.beforePost = [](Dataset &d) { if (d.fieldByName(QStringLiteral("remark")).isNull()) throw SilentAbort(); };
//   pay.open();  pay.last();                              // fast on any size: only pages near the row are read
//   pay.append();  pay.fieldByName(QStringLiteral("remark")).setText(QStringLiteral("租金"));
//   pay.post();                                           // INSERT now, inside any open transaction
//
// Writing model: post() and remove() write their row at once, inside whatever transaction is open on
// the connection (none = the engine commits each statement). UPDATE and DELETE address exactly the row
// that was read, by the engine's row id. A failed write throws AppError and leaves the dataset in its
// insert/edit state with the typed values. A rollback of the connection re-reads the rows, so the dataset
// shows what the database holds; when the file cannot be read then, it reads again once the connection
// can. A dataset with a row being typed reads once that row is posted or cancelled, never under it. A row this dataset deleted in the transaction rolled back is current again, unless the dataset
// moved since: a retried delete takes the row the user chose.
//
// Order: rows come in the SQL's ORDER BY order with the row id appended, so equal keys keep a stable
// order and every row has one position. NULL keys sort first ascending. The SQL must be one SELECT
// without LIMIT, naming the update table without an alias. A read-only dataset pages through the SQL
// as written.
//
// Fields: declared fields come first, in declaration order; result columns not declared become fields
// too (after them, hidden from grids), made at open and dropped at close. A declared data field
// missing from the result makes open() fail. A string field declared with a size takes no text wider
// than that size counted with big5Width: the assignment is refused (AppError warning), never cut, so a
// typed text is not shortened behind the user's back; editors bound to the field keep to the same width.
//
// Events run in a fixed order (see each member). A handler refuses by throwing AppError or
// SilentAbort; before-handlers, onNewRecord, afterInsert and afterEdit then undo the operation
// (no new row, no edit state, no move). Handlers after a write (afterPost, afterDelete, afterCancel,
// afterScroll, afterOpen) see the operation done; what they throw reaches the caller. Nothing here
// catches: widgets and models catch at their edge.
#include "platform/db/Database.h"
#include "platform/db/DatasetReader.h"
#include "platform/db/Field.h"

#include <QHash>
#include <QObject>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };
    using Handler = std::function<void(Dataset &)>;

    explicit Dataset(Database &database, QObject *parent = nullptr);
    ~Dataset() override;

    Database &database() const { return m_db; }

    // --- definition (while closed) ---
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return m_params.value(name); }
    const SqlParams &params() const { return m_params; }
    void setUpdateTable(const QString &table);
    const QString &updateTable() const { return m_updateTable; }
    bool canModify() const { return !m_updateTable.isEmpty(); }

    Field &addField(const QString &name, Field::Type type, int size = 0);
    Field &addLookupField(const QString &name, Field::Type type, int size, const Field::Lookup &lookup);
    Field *findField(const QString &name) const; // case-insensitive; nullptr when none
    Field &fieldByName(const QString &name) const; // throws AppError when none
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) const { return *m_fields[size_t(index)]; }

    // --- state and position ---
    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }
    int recordCount() const; // includes a row being inserted
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const { return m_current; } // 0-based; -1 when empty or closed
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // The engine's id of the current row (invalid for a new row or a read-only dataset).
    QVariant rowId() const { return m_buffer.rowId; }

    void open();
    void close(); // an unposted insert or edit is discarded
    // close() and open(); keepPosition returns to the same row (by identity) when it still exists.
    void reopen(bool keepPosition = false);
    // Re-reads count and rows without close/open events, staying on the current row when it exists.
    void refresh();

    // Each move first posts a pending insert or edit (a refused post stops the move).
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Exact match on a field; moves to the first matching row in dataset order.
    bool locate(const QString &fieldName, const QVariant &value);

    void append(); // new row after the last row
    void insert(); // new row at the current position
    void edit();   // on an empty dataset: insert()
    void post();
    // After the transaction of the last post was rolled back (its commit failed): the dataset goes back
    // to the insert or edit state that post wrote from, with the same values and marks of what was
    // assigned, as a failed write leaves it, without events or statements. False, changing nothing,
    // when that post wrote outside a transaction, or the dataset has moved, been edited, closed or
    // posted again since.
    bool unpost();
    void cancel();
    void remove(); // delete the current row (while inserting: cancel)

    // --- events, in the order they run ---
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, onNewRecord, afterInsert; // then beforeScroll..afterScroll around the new row
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;     // the write runs between them
    Handler postError;                 // the write failed; then the error reaches the caller
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete; // beforeDelete, beforeScroll, write, afterDelete, afterScroll
    Handler beforeScroll, afterScroll; // every move; afterScroll only when the row changed

    // --- for grids and bound widgets ---
    QVariant valueAt(int row, const Field &field) const;

signals:
    void stateChanged(Dataset::State state);
    void currentRowChanged(int row);
    void fieldChanged(Field *field); // a value of the current row was assigned
    void rowChanged(int row);
    void aboutToReset();
    void resetDone(); // rows renumbered: open, close, refresh, a posted row that moved
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void written(); // a post or delete reached the database

private:
    friend class Field;
    using Row = DatasetRow;

    QVariant currentValue(const Field &field) const;
    QVariant lookupValue(const Field &field, const QVariant &key) const;
    void assign(Field &field, const QVariant &value);

    void checkActive() const;
    void checkCanModify() const;
    void checkBrowseMode();
    void fire(const Handler &handler) { if (handler) handler(*this); }
    void beginInsert(bool append);
    void go(int row, bool alwaysAfterScroll);
    void loadCurrent();
    const Row *storedRow(int row) const;
    const Row *visibleRow(int row) const;
    void dropPages() const;
    void resolveFields(const QStringList &columns, const QVector<QMetaType> &types);
    void dropAutoFields();
    Row emptyRow() const;
    void writeInsert();
    void writeUpdate();
    void settleAfterWrite(const QVariant &rowId, bool inserted, int displayedAt);
    // The dataset as the last post wrote from it, for unpost().
    struct Unposted {
        State state;
        DatasetRow buffer, old;
        QVector<bool> modified;
        int count, current, insertRow, currentBeforeInsert;
    };
    // The row the last remove() deleted inside a transaction, with where the dataset stood.
    struct Unremoved {
        quint64 transaction;
        DatasetRow row;
        int count, current;
    };
    int positionOfRowId(const QVariant &rowId) const;
    void reread();
    void rereadIfStale();
    void afterRollback();
    void forgetUndos();

    Database &m_db;
    QString m_sql;
    SqlParams m_params;
    QString m_updateTable;
    bool m_skipBeforeClose = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    QStringList m_columns;
    std::unique_ptr<DatasetReader> m_reader;

    State m_state = State::Inactive;
    int m_count = 0;    // stored rows
    int m_current = -1; // visible row
    bool m_bof = true, m_eof = true;
    Row m_buffer;       // the current row as shown (typed values while editing)
    Row m_old;          // the row before edit / before insert
    QVector<bool> m_modified;
    int m_insertRow = -1;
    int m_currentBeforeInsert = -1;
    std::optional<Unposted> m_unposted;
    std::optional<Unremoved> m_unremoved;
    // A re-read the connection's last rollback asked for is still due: it failed (read again when the
    // connection recovers), or it waits for the row being typed to be saved or dropped.
    bool m_stale = false;

    // Bounded cache of pages of stored rows.
    struct Page {
        QVector<Row> rows;
        quint64 used = 0;
    };
    mutable std::unordered_map<int, Page> m_pages;
    mutable quint64 m_useClock = 0;
    mutable QHash<const Field *, QHash<QString, QVariant>> m_lookupCache;
};
