/*
 * Shows the result of a query over the Database connection page by page, and edits one row at a
 * time. A reader built at open supplies the count, the columns and pages of 128 rows; storedRow
 * fetches pages on demand, keeps at most 64 and drops the least recently used. Editing works on
 * the buffer row m_buffer, with m_old as the copy to restore; visibleRow lays the buffer over the
 * stored rows. post writes the buffer as an INSERT or UPDATE, then settleAfterWrite re-reads the
 * row by its id and finds its new position. The connection's rolledBack, recovered and
 * aboutToClose signals drive re-reads, the return of a deleted row and closing; the undo state
 * m_unposted and m_unremoved is kept only for writes made inside a transaction.
 */
#include "Dataset.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"

#include <algorithm>
#include <utility>

namespace {
// Row n lives in page n / 128 at index n % 128: row 300 is index 44 of page 2.
constexpr int kPageRows = 128;
constexpr size_t kMaxPages = 64; // about 8,000 rows held at most
// Per lookup field: when a field's cache reaches this size it is emptied whole rather than trimmed
// one entry at a time.
constexpr int kMaxLookupEntries = 4096;
} // namespace

// With the default connection type, afterRollback runs inside Database::rollback, after the
// driver's rollback and before that call returns or throws.
Dataset::Dataset(Database &database, QObject *parent) : QObject(parent), m_db(database)
{
    connect(&m_db, &Database::rolledBack, this, [this] { afterRollback(); });
    // Queued: the connection comes back inside some statement, maybe this dataset's own read.
    connect(&m_db, &Database::recovered, this, [this] {
        // A row being typed is not read under the user: it reads once the row is saved or dropped.
        if (!isEditing())
            rereadIfStale();
    }, Qt::QueuedConnection);
    // Database::close emits this before it rolls back and closes the driver, so the reader is
    // dropped while the connection still works.
    connect(&m_db, &Database::aboutToClose, this, [this] {
        // The connection goes regardless (it may be closing from a destructor): a refusing
        // beforeClose cannot keep the dataset open on it.
        try {
            close();
        } catch (...) {
            // fire(beforeClose) comes first in close, so a throwing handler left the dataset fully
            // open; the second close runs without it.
            m_skipBeforeClose = true;
            close();
            m_skipBeforeClose = false;
        }
    });
}

Dataset::~Dataset() = default;

// --- definition -------------------------------------------------------------------------------

void Dataset::setSql(const QString &sql)
{
    // The SQL is read only by the next open, which builds the reader from it.
    if (isActive())
        throw AppError(QStringLiteral("資料已開啟，無法執行此操作"));
    m_sql = sql;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // Keys are stored without the colon, so ":id" and "id" set the same parameter; unlike the
    // other setters this is allowed while the dataset is open.
    m_params.insert(name.startsWith(u':') ? name.mid(1) : name, value);
}

void Dataset::setUpdateTable(const QString &table)
{
    if (isActive())
        throw AppError(QStringLiteral("資料已開啟，無法執行此操作"));
    m_updateTable = table;
}

Field &Dataset::addField(const QString &name, Field::Type type, int size)
{
    if (isActive())
        throw AppError(QStringLiteral("資料已開啟，無法執行此操作"));
    // A declared field starts unbound; open binds it to a result column by name or fails.
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, type, size, Field::Kind::Data)));
    return *m_fields.back();
}

Field &Dataset::addLookupField(const QString &name, Field::Type type, int size, const Field::Lookup &lookup)
{
    if (isActive())
        throw AppError(QStringLiteral("資料已開啟，無法執行此操作"));
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, type, size, Field::Kind::Lookup)));
    // f points into m_fields and serves only as the cache key; each written signal of the source
    // (after a post or a delete there) drops this field's cached lookups.
    Field *f = m_fields.back().get();
    f->m_lookup = lookup;
    if (lookup.source)
        connect(lookup.source, &Dataset::written, this, [this, f] { m_lookupCache.remove(f); });
    return *f;
}

Field *Dataset::findField(const QString &name) const
{
    // Case-insensitive and first match wins, so a declared field always hides an automatic one of
    // the same name.
    for (const auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw AppError(QStringLiteral("找不到欄位「%1」").arg(name));
}

// --- values -----------------------------------------------------------------------------------

int Dataset::recordCount() const { return m_count + (m_state == State::Insert ? 1 : 0); }

void Dataset::dropPages() const { m_pages.clear(); }

const Dataset::Row *Dataset::storedRow(int row) const
{
    // Rows outside [0, m_count), or any row with no reader, give null.
    if (row < 0 || row >= m_count || !m_reader)
        return nullptr;
    const int pageNo = row / kPageRows;
    auto it = m_pages.find(pageNo);
    if (it == m_pages.end()) {
        // Picks the page with the smallest use stamp, the one touched longest ago.
        if (m_pages.size() >= kMaxPages) {
            auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                           [](const auto &a, const auto &b) { return a.second.used < b.second.used; });
            m_pages.erase(oldest);
        }
        // With m_count 300, page 2 starts at row 256 and asks for min(128, 44) = 44 rows.
        const qint64 offset = qint64(pageNo) * kPageRows;
        Page page;
        page.rows = m_reader->fetch(offset, int(std::min<qint64>(kPageRows, m_count - offset)), m_count);
        it = m_pages.emplace(pageNo, std::move(page)).first;
    }
    // Every access stamps the page, even a hit, so the eviction order follows use and not load
    // time.
    it->second.used = ++m_useClock;
    const int inPage = row % kPageRows;
    // Fewer rows than counted: the table changed under the dataset; the row shows empty.
    return inPage < it->second.rows.size() ? &it->second.rows[inPage] : nullptr;
}

const Dataset::Row *Dataset::visibleRow(int row) const
{
    // With a row inserted at 5, row 5 is the buffer, row 6 reads stored row 5, and rows 0 to 4 are
    // unchanged.
    if (m_state == State::Insert) {
        if (row == m_insertRow)
            return &m_buffer;
        if (row > m_insertRow)
            --row;
    } else if (m_state == State::Edit && row == m_current) {
        return &m_buffer;
    }
    return storedRow(row);
}

QVariant Dataset::valueAt(int row, const Field &field) const
{
    // The key is read at the same row through valueAt, so a key that is itself a lookup field
    // resolves in turn.
    if (field.isLookup()) {
        const Field *key = findField(field.lookup().keyField);
        return key ? lookupValue(field, valueAt(row, *key)) : QVariant();
    }
    const Row *r = visibleRow(row);
    return r && field.m_column >= 0 ? r->values.value(field.m_column) : QVariant();
}

QVariant Dataset::currentValue(const Field &field) const
{
    // Set only while onValidate runs, so a handler reading any value of the field sees the one
    // under test.
    if (field.m_proposed)
        return *field.m_proposed;
    if (field.isLookup()) {
        const Field *key = findField(field.lookup().keyField);
        return key ? lookupValue(field, currentValue(*key)) : QVariant();
    }
    if (m_current < 0 || field.m_column < 0)
        return QVariant();
    return m_buffer.values.value(field.m_column);
}

QVariant Dataset::lookupValue(const Field &field, const QVariant &key) const
{
    // A null key or a closed connection gives an invalid value without a query, and nothing is
    // cached.
    if (key.isNull() || !m_db.isOpen())
        return QVariant();
    auto &cache = m_lookupCache[&field];
    // The cache is keyed by the key's text, so 5 and "5" share one entry.
    const QString cacheKey = key.toString();
    auto it = cache.constFind(cacheKey);
    if (it != cache.constEnd())
        return *it;
    const Field::Lookup &l = field.lookup();
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key").arg(
                            m_db.quoteName(l.resultColumn), m_db.quoteName(l.table), m_db.quoteName(l.keyColumn))
        + m_db.dialect().limitClause(1, 0);
    // scalar gives an invalid QVariant when no row matches; that result is cached too, so a
    // missing key is not asked again until the cache is cleared.
    const QVariant v = m_db.scalar(sql, {{QStringLiteral("key"), key}});
    if (cache.size() >= kMaxLookupEntries)
        cache.clear();
    cache.insert(cacheKey, v);
    return v;
}

void Dataset::assign(Field &field, const QVariant &value)
{
    if (!isEditing())
        throw AppError(QStringLiteral("資料不在新增或修改狀態"));
    if (field.isReadOnly() || field.m_column < 0)
        throw AppError(QStringLiteral("欄位「%1」不可修改").arg(field.name()));
    // The value is converted to the field's type before the width check and validation see it.
    const QVariant v = field.convert(value);
    // Text wider than its column is refused rather than cut, so that nothing typed is lost unseen.
    if (field.type() == Field::Type::String && field.size() > 0 && !v.isNull()
        && big5Width(v.toString()) > field.size())
        throw AppError::refusal(QStringLiteral("「%1」最多只能輸入 %2 個字元（一個中文字算兩個）")
                                    .arg(field.displayLabel())
                                    .arg(field.size()));
    if (field.onValidate) {
        // The previous proposal is kept so that a handler assigning the same field again restores
        // it; m_proposed points at the local v, so both paths reset it before v goes out of scope.
        const QVariant *outer = field.m_proposed;
        field.m_proposed = &v;
        try {
            field.onValidate(field, v);
        } catch (...) {
            field.m_proposed = outer;
            throw;
        }
        field.m_proposed = outer;
    }
    // The buffer changes only after validation passed; m_modified marks the column for writeInsert
    // and writeUpdate.
    m_buffer.values[field.m_column] = v;
    m_modified[field.m_column] = true;
    emit fieldChanged(&field);
    emit rowChanged(m_current);
}

// --- open and close ---------------------------------------------------------------------------

void Dataset::resolveFields(const QStringList &columns, const QVector<QMetaType> &types)
{
    // Declared fields are bound by case-insensitive name; the loop does not stop at a match, so
    // with duplicate column names the last one wins.
    m_columns = columns;
    for (auto &f : m_fields) {
        if (f->isLookup()) {
            if (!findField(f->lookup().keyField))
                throw AppError(QStringLiteral("找不到欄位「%1」").arg(f->lookup().keyField));
            continue;
        }
        f->m_column = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(f->name(), Qt::CaseInsensitive) == 0)
                f->m_column = i;
        if (f->m_column < 0)
            throw AppError(QStringLiteral("找不到欄位「%1」").arg(f->name()));
    }
    // Each column with no field gets an automatic, hidden field typed from the column's metatype;
    // any type not listed becomes String.
    for (int i = 0; i < columns.size(); ++i) {
        if (findField(columns[i]))
            continue;
        Field::Type type = Field::Type::String;
        switch (types.value(i).id()) {
        case QMetaType::Double: case QMetaType::Float: type = Field::Type::Float; break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: type = Field::Type::Integer; break;
        case QMetaType::QDate: case QMetaType::QDateTime: type = Field::Type::Date; break;
        case QMetaType::Bool: type = Field::Type::Boolean; break;
        default: break;
        }
        auto f = std::unique_ptr<Field>(new Field(this, columns[i], type, 0, Field::Kind::Data));
        // Marks the field for dropAutoFields, so the next open rebuilds the automatic fields from
        // its own columns.
        f->m_declared = false;
        f->m_visible = false;
        f->m_column = i;
        m_fields.push_back(std::move(f));
    }
}

void Dataset::dropAutoFields()
{
    // Declared fields survive with their settings but lose their columns until the next open binds
    // them again.
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(), [](const auto &f) { return !f->m_declared; }),
                   m_fields.end());
    for (auto &f : m_fields)
        f->m_column = -1;
    m_columns.clear();
}

Dataset::Row Dataset::emptyRow() const
{
    // Bound columns take what their field's convert makes of no value; unbound ones stay invalid.
    Row r;
    r.values.resize(m_columns.size());
    for (const auto &f : m_fields)
        if (f->m_column >= 0)
            r.values[f->m_column] = f->convert(QVariant());
    return r;
}

void Dataset::loadCurrent()
{
    // A stored row is copied; a current row the reader no longer returns shows as an empty row; no
    // current row leaves a Row with no values.
    const Row *r = m_current >= 0 ? storedRow(m_current) : nullptr;
    m_buffer = r ? *r : (m_current >= 0 ? emptyRow() : Row());
}

void Dataset::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    emit aboutToReset();
    // Any failure undoes the partial open: no reader, no automatic fields, no rows; resetDone
    // still answers the aboutToReset already sent.
    try {
        m_lookupCache.clear();
        dropPages();
        m_reader = std::make_unique<DatasetReader>(m_db, m_sql, m_params, m_updateTable);
        m_count = m_reader->count();
        // The first page also tells the columns.
        Page first;
        first.rows = m_reader->fetch(0, kPageRows, m_count);
        first.used = ++m_useClock;
        resolveFields(m_reader->columns(), m_reader->types());
        // Page 0 is kept only when there are rows; the fetch still ran so the columns are known
        // for an empty result.
        if (m_count > 0)
            m_pages.emplace(0, std::move(first));
    } catch (...) {
        m_reader.reset();
        dropAutoFields();
        m_count = 0;
        emit resetDone();
        throw;
    }
    m_state = State::Browse;
    m_stale = false;
    // A non-empty result starts on row 0 with bof set; an empty one has no current row and both
    // bof and eof set.
    m_current = m_count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_count == 0;
    loadCurrent();
    emit resetDone();
    emit stateChanged(m_state);
    fire(afterOpen);
    emit currentRowChanged(m_current);
    fire(afterScroll);
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (!m_skipBeforeClose)
        fire(beforeClose);
    emit aboutToReset();
    m_state = State::Inactive;
    forgetUndos();
    m_reader.reset();
    dropPages();
    m_lookupCache.clear();
    dropAutoFields();
    m_count = 0;
    m_current = -1;
    m_buffer = Row();
    m_old = Row();
    m_bof = m_eof = true;
    emit resetDone();
    emit stateChanged(m_state);
    fire(afterClose);
}

void Dataset::reopen(bool keepPosition)
{
    // A row being typed is posted first; a failing post throws and leaves the dataset open as it
    // was.
    checkBrowseMode();
    const QVariant rowId = m_buffer.rowId;
    const int row = m_current;
    close();
    open();
    if (!keepPosition || m_count == 0)
        return;
    // The row is followed by its id when it has one, else by index, clamped: at row 7 with 5 rows
    // now, it goes to row 4.
    const int target = rowId.isValid() ? positionOfRowId(rowId) : row;
    if (target >= 0)
        go(std::min(target, m_count - 1), false);
}

int Dataset::positionOfRowId(const QVariant &rowId) const
{
    // The row is often still where it was.
    if (m_current >= 0 && m_current < m_count) {
        // The cheap check at the old index avoids the reader's search in the common case.
        const Row *r = storedRow(m_current);
        if (r && r->rowId == rowId)
            return m_current;
    }
    // -1 when the reader gives rows no ids, or the id is gone.
    return m_reader && m_reader->hasRowIds() ? m_reader->positionOf(rowId) : -1;
}

void Dataset::reread()
{
    emit aboutToReset();
    dropPages();
    m_lookupCache.clear();
    try {
        // In Browse the row is followed by id, else kept at its index clamped to the new count:
        // row 9 of a result now holding 5 rows becomes row 4, and an empty result leaves no
        // current row.
        m_count = m_reader->count();
        if (m_state == State::Browse) {
            int row = m_buffer.rowId.isValid() ? m_reader->positionOf(m_buffer.rowId) : -1;
            if (row < 0)
                row = std::min(m_current, m_count - 1);
            m_current = m_count > 0 ? std::max(row, 0) : -1;
            loadCurrent();
        } else if (m_state == State::Insert) {
            // Edit keeps its buffer and row as typed; Insert keeps its new row inside the new
            // count.
            m_insertRow = std::min(m_insertRow, m_count);
            m_current = m_insertRow;
        }
    } catch (...) {
        // Pages are already dropped, so after a failure later reads fetch again instead of showing
        // old rows.
        emit resetDone();
        throw;
    }
    emit resetDone();
    emit currentRowChanged(m_current);
}

// A moved, newly edited or closed dataset no longer stands where a write of it could be undone.
void Dataset::forgetUndos()
{
    m_unposted.reset();
    m_unremoved.reset();
}

void Dataset::afterRollback()
{
    // Taken out before the active check, so the record never outlives this rollback.
    const std::optional<Unremoved> undeleted = std::exchange(m_unremoved, std::nullopt);
    if (!isActive())
        return;
    // The deleted row is back: the dataset stands on it again, not on the row that took its place,
    // also while the file cannot be read and the re-read waits.
    if (undeleted && undeleted->transaction == m_db.transactionNumber() && m_state == State::Browse) {
        emit aboutToReset();
        dropPages();
        // The count and row from before the delete are put back without a read, so this holds even
        // if the re-read below fails.
        m_count = undeleted->count;
        m_current = undeleted->current;
        m_buffer = undeleted->row;
        m_bof = m_eof = false;
        emit resetDone();
        emit currentRowChanged(m_current);
    }
    // Every dataset on the connection hears of the rollback: one that cannot read now shows so
    // until the connection reads again. One with a row being typed reads when the row is saved or
    // dropped: a re-read now would reset its grid under an open cell editor and could move the row.
    m_stale = true;
    if (!isEditing())
        rereadIfStale();
}

void Dataset::rereadIfStale()
{
    if (!m_stale || !isActive())
        return;
    // Failures are swallowed and m_stale stays true: the read waits for the next chance.
    try {
        reread();
        m_stale = false;
    } catch (...) {
    }
}

// Unlike rereadIfStale, a failure is thrown to the caller, and the dataset is left stale for a
// later retry.
void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    // One that cannot read now stays open and reads again once the connection does.
    try {
        reread();
    } catch (...) {
        m_stale = true;
        throw;
    }
    m_stale = false;
}

// --- moving -----------------------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!isActive())
        throw AppError(QStringLiteral("資料未開啟，無法執行此操作"));
}

void Dataset::checkCanModify() const
{
    if (!canModify())
        throw AppError(QStringLiteral("唯讀資料不可修改"));
}

// Leaving an edit always posts, never cancels; a failed post stops whatever called this.
void Dataset::checkBrowseMode()
{
    if (isEditing())
        post();
}

void Dataset::go(int row, bool alwaysAfterScroll)
{
    // Clamped: with 10 rows, 15 becomes 9; with none, -1.
    row = m_count > 0 ? std::clamp(row, 0, m_count - 1) : -1;
    // beforeScroll fires even when the row does not change, and a throwing handler stops the move
    // before any undo is forgotten.
    fire(beforeScroll);
    forgetUndos();
    const bool moved = row != m_current;
    if (moved) {
        m_current = row;
        loadCurrent();
        emit currentRowChanged(row);
    }
    // Callers that pass true (first, last) fire afterScroll even when already on the row.
    if (moved || alwaysAfterScroll)
        fire(afterScroll);
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    go(0, true);
    m_bof = true;
    m_eof = m_count == 0;
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    go(m_count - 1, true);
    m_eof = true;
    m_bof = m_count == 0;
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // Past the end, beforeScroll still fires and eof is set, but no row changes and afterScroll
    // does not fire; an empty dataset lands here too.
    if (m_current >= m_count - 1) {
        fire(beforeScroll);
        m_eof = true;
        return;
    }
    go(m_current + 1, false);
    m_bof = m_eof = false;
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    // Mirrors next at the start: bof is set without moving.
    if (m_current <= 0) {
        fire(beforeScroll);
        m_bof = true;
        return;
    }
    go(m_current - 1, false);
    m_bof = m_eof = false;
}

void Dataset::moveTo(int row)
{
    checkActive();
    if (isEditing()) {
        // Clicking the row being typed only posts it.
        if (row == m_current) {
            post();
            return;
        }
        // Posting may renumber the rows: follow the target row by its identity.
        const Row *target = visibleRow(row);
        const QVariant rowId = target ? target->rowId : QVariant();
        post();
        if (rowId.isValid())
            row = positionOfRowId(rowId);
        if (row < 0)
            return;
    }
    go(row, false);
    // Both flags are true only when there are no rows.
    m_bof = m_eof = m_count == 0;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    checkActive();
    checkBrowseMode();
    Field &f = fieldByName(fieldName);
    const QVariant v = f.convert(value);
    int row = -1;
    // With row ids the reader searches in SQL and the row's position follows from the first match;
    // otherwise every row is scanned through valueAt, which can fetch every page.
    if (m_reader->hasRowIds() && !f.isLookup()) {
        const QVariant rowId = m_reader->firstRowIdWhere(m_columns[f.m_column], v);
        if (!rowId.isValid())
            return false;
        row = m_reader->positionOf(rowId);
    } else {
        // For a String field an empty text also matches a NULL cell; a NULL wanted value matches
        // only NULL cells.
        const bool emptyMatchesNull = f.type() == Field::Type::String && !v.isNull() && v.toString().isEmpty();
        const QString wanted = f.defaultText(v);
        for (int i = 0; i < m_count && row < 0; ++i) {
            const QVariant cell = valueAt(i, f);
            if (cell.isNull() ? (v.isNull() || emptyMatchesNull) : (!v.isNull() && f.defaultText(cell) == wanted))
                row = i;
        }
    }
    if (row < 0)
        return false;
    go(row, false);
    m_bof = m_eof = false;
    return true;
}

// --- editing ----------------------------------------------------------------------------------

void Dataset::append() { beginInsert(true); }
void Dataset::insert() { beginInsert(false); }

void Dataset::beginInsert(bool atEnd)
{
    checkActive();
    checkCanModify();
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    forgetUndos();
    // append and an empty dataset put the row after the last; insert puts it at the current row,
    // pushing that row down.
    const int row = atEnd || m_current < 0 ? m_count : m_current;
    // Kept for cancel and for undoing a failed onNewRecord or afterInsert.
    m_currentBeforeInsert = m_current;
    m_old = m_buffer;
    emit rowAboutToBeInserted(row);
    m_insertRow = row;
    m_current = row;
    m_state = State::Insert;
    m_buffer = emptyRow();
    m_modified = QVector<bool>(m_columns.size(), false);
    emit rowInserted(row);
    emit stateChanged(m_state);
    try {
        fire(onNewRecord);
        fire(afterInsert);
    } catch (...) {
        emit rowAboutToBeRemoved(row);
        m_state = State::Browse;
        m_current = m_currentBeforeInsert;
        m_buffer = m_old;
        emit rowRemoved(row);
        emit stateChanged(m_state);
        throw;
    }
    m_bof = m_eof = false;
    emit currentRowChanged(m_current);
    fire(afterScroll);
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty dataset starts an insert instead.
    if (m_count == 0) {
        insert();
        return;
    }
    checkCanModify();
    fire(beforeEdit);
    forgetUndos();
    m_old = m_buffer;
    // No column is marked, so a post with no assignment sends no UPDATE.
    m_modified = QVector<bool>(m_columns.size(), false);
    m_state = State::Edit;
    emit stateChanged(m_state);
    try {
        fire(afterEdit);
    } catch (...) {
        m_buffer = m_old;
        m_state = State::Browse;
        emit stateChanged(m_state);
        throw;
    }
}

void Dataset::writeInsert()
{
    QStringList names, holders;
    SqlParams params;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_modified[c])
            continue; // unassigned columns take the table's defaults
        // Parameters are named by column index, so they stay distinct and valid whatever the
        // column names are.
        const QString p = QStringLiteral("cash_v%1").arg(c);
        names << m_db.quoteName(m_columns[c]);
        holders << u':' + p;
        params.insert(p, m_buffer.values[c]);
    }
    const QString table = m_reader->quotedTable();
    // With no assigned column the table's defaults fill the whole row.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                               holders.join(QStringLiteral(", ")));
    m_db.execute(sql, params);
    // The new row's id comes from the dialect's query, run on the same connection right after the
    // insert.
    const QVariant rowId = m_db.scalar(m_db.dialect().lastRowIdQuery(table));
    settleAfterWrite(rowId, true, m_insertRow);
}

void Dataset::writeUpdate()
{
    QStringList sets;
    SqlParams params;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_modified[c])
            continue;
        const QString p = QStringLiteral("cash_v%1").arg(c);
        sets << m_db.quoteName(m_columns[c]) + QStringLiteral(" = :") + p;
        params.insert(p, m_buffer.values[c]);
    }
    // Nothing assigned: no statement and no re-read, only back to Browse.
    if (sets.isEmpty()) {
        m_state = State::Browse;
        emit stateChanged(m_state);
        return;
    }
    params.insert(QStringLiteral("cash_rid"), m_buffer.rowId);
    const int changed = m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :cash_rid")
                                         .arg(m_reader->quotedTable(), sets.join(QStringLiteral(", ")),
                                              m_reader->rowIdExpression()),
                                     params);
    // The dataset stays in Edit, so the user can change the row or cancel.
    if (changed == 0)
        throw AppError(QStringLiteral("找不到這筆資料，或已被其他使用者修改"));
    settleAfterWrite(m_buffer.rowId, false, m_current);
}

// After the row reached the database: browse state, the row re-read as stored and found at its place
// in the dataset's order.
void Dataset::settleAfterWrite(const QVariant &rowId, bool inserted, int displayedAt)
{
    emit aboutToReset();
    // Browse is set before anything can fail: the write is already done, and a failed re-read must
    // not leave the row editable for a second write.
    m_state = State::Browse;
    dropPages();
    m_lookupCache.clear();
    try {
        // Rows that changed while this one was typed are counted afresh; the write itself says the
        // connection reads.
        const bool counted = m_stale;
        if (counted) {
            m_count = m_reader->count();
            m_stale = false;
        }
        Row row;
        // Found by id: placed where the query now puts it. Not found after an update: it left the
        // query, so the count drops and the row at its index is shown, for example row 9 of 10
        // becomes row 8 of 9.
        if (m_reader->rowById(rowId, &row)) {
            if (inserted && !counted)
                ++m_count;
            m_current = m_reader->positionOf(rowId);
            m_buffer = row;
        } else {
            if (!inserted && !counted)
                --m_count; // the row no longer meets the query
            m_current = m_count > 0 ? std::min(displayedAt, m_count - 1) : -1;
            loadCurrent();
        }
    } catch (...) {
        // The buffer is left empty rather than showing a row that was not re-read.
        m_current = m_count > 0 ? std::min(displayedAt, m_count - 1) : -1;
        m_buffer = Row();
        emit resetDone();
        emit stateChanged(m_state);
        throw;
    }
    emit resetDone();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    fire(beforePost);
    // The state before the write, kept so unpost can bring the row back as typed if the
    // transaction is rolled back.
    Unposted before{m_state, m_buffer, m_old, m_modified, m_count, m_current, m_insertRow, m_currentBeforeInsert};
    const bool undoable = m_db.inTransaction(); // a row written on its own is stored for good
    try {
        if (m_state == State::Insert)
            writeInsert();
        else
            writeUpdate();
    } catch (const AppError &) {
        fire(postError);
        throw;
    }
    forgetUndos();
    // Set after forgetUndos, so this post's snapshot is the only undo kept.
    if (undoable)
        m_unposted = std::move(before);
    emit written();
    fire(afterPost);
}

bool Dataset::unpost()
{
    // False when no post inside a transaction happened since the last move, or a row is being
    // typed.
    if (!m_unposted || m_state != State::Browse)
        return false;
    const Unposted before = *std::exchange(m_unposted, std::nullopt);
    emit aboutToReset();
    // Without the re-read the rollback asked for, the rows are as they were before the write.
    if (m_stale)
        m_count = before.count;
    m_state = before.state;
    m_buffer = before.buffer;
    m_old = before.old;
    m_modified = before.modified;
    if (m_state == State::Insert) {
        m_currentBeforeInsert = before.currentBeforeInsert;
        // The new row goes back to its place, clamped to the count: the rollback may have removed
        // rows before it.
        m_insertRow = std::min(before.insertRow, m_count);
        m_current = m_insertRow;
    } else if (m_stale) {
        m_current = before.current;
    }
    dropPages();
    m_lookupCache.clear();
    emit resetDone();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    return true;
}

void Dataset::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    fire(beforeCancel);
    if (m_state == State::Insert) {
        const int row = m_insertRow;
        emit rowAboutToBeRemoved(row);
        m_state = State::Browse;
        // Back to the row from before the insert, clamped: an insert into an empty dataset returns
        // to no current row.
        m_current = std::min(m_currentBeforeInsert, m_count - 1);
        m_buffer = m_old;
        // A saved buffer without an id is read again from the pages.
        if (m_current >= 0 && !m_buffer.rowId.isValid())
            loadCurrent();
        emit rowRemoved(row);
        emit currentRowChanged(m_current);
    } else {
        m_buffer = m_old;
        m_state = State::Browse;
        emit rowChanged(m_current);
    }
    emit stateChanged(m_state);
    // A re-read put off by a rollback during typing runs now.
    rereadIfStale();
    fire(afterCancel);
}

void Dataset::remove()
{
    checkActive();
    // Deleting a row not yet written only drops it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_count == 0)
        throw AppError(QStringLiteral("沒有資料，無法執行此操作"));
    checkCanModify();
    fire(beforeDelete);
    fire(beforeScroll);
    forgetUndos();
    // The row is identified by its id from m_old while editing, from m_buffer otherwise.
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :cash_rid").arg(m_reader->quotedTable(), m_reader->rowIdExpression()),
                 {{QStringLiteral("cash_rid"), m_state == State::Edit ? m_old.rowId : m_buffer.rowId}});
    const int row = m_current;
    // Kept so afterRollback can stand on the row again if this transaction is rolled back.
    if (m_db.inTransaction())
        m_unremoved = Unremoved{m_db.transactionNumber(), m_state == State::Edit ? m_old : m_buffer, m_count, row};
    // Out of edit state before anyone hears of the removal: a grid must not post the deleted row.
    m_state = State::Browse;
    emit rowAboutToBeRemoved(row);
    // The count drops without asking the database again.
    --m_count;
    dropPages();
    m_lookupCache.clear();
    // Deleting row 4 of 5 shows row 3 of 4, and eof is set.
    m_current = m_count > 0 ? std::min(row, m_count - 1) : -1;
    loadCurrent();
    m_eof = m_count == 0 || m_current == m_count - 1;
    emit rowRemoved(row);
    emit stateChanged(m_state);
    emit written();
    fire(afterDelete);
    emit currentRowChanged(m_current);
    fire(afterScroll);
}
