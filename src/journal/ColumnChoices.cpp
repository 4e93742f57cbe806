/*
 * Keeps the column choices of a list key as rows of the commonset table and edits them through two
 * lists held in memory. Each step reads the key's rows afresh through rowsOfKey, and itemsMarked
 * turns them into one item per field name, so the first row of a field in setd order is the one
 * that counts. ColumnChooser::load adds and relabels rows and then fills both lists. choose,
 * remove, chooseAll, removeAll, moveUp and moveDown only rearrange the lists in memory. save
 * writes the setd codes back by row id and reads the lists again, and no path here deletes a row.
 */
#include "ColumnChoices.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString Table = QStringLiteral("commonset");

// The text before the first ';', or the whole string when there is none; labelOf gives the text
// after it, or empty. For example, "busno;Number" gives "busno" and "Number".
QString fieldNameOf(const QString &setvalue) { return setvalue.section(u';', 0, 0); }
QString labelOf(const QString &setvalue)
{
    const qsizetype at = setvalue.indexOf(u';');
    return at < 0 ? QString() : setvalue.mid(at + 1);
}

} // namespace

// A leading zero is added only below 10: ('Y', 3) gives "Y03" and ('N', 13) gives "N13".
QString columnChoiceCode(QChar mark, int number)
{
    return QString(mark) + (number < 10 ? QStringLiteral("0%1").arg(number) : QString::number(number));
}

namespace {

// id holds the value of the dialect's row-id expression, and the updates in load and save address
// the row by it.
struct Row {
    QVariant id;
    QString setd;
    QString setvalue;
    QString fieldName() const { return fieldNameOf(setvalue); }
};

// The key's rows in setd order (rows of equal setd in the order they were written).
QList<Row> rowsOfKey(const Database &db, const QString &key)
{
    const QString table = db.quoteName(Table);
    const QString id = db.dialect().rowIdExpression(table);
    QSqlQuery q = db.query(QStringLiteral("select %1, setd, setvalue from %2 where setm = :key order by setd, %1").arg(id, table),
                           {{QStringLiteral("key"), key}});
    QList<Row> rows;
    while (q.next())
        rows.append(Row{q.value(0), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return rows;
}

// One item per field name, from the rows whose setd begins with `mark`; a field with a row of the
// other mark earlier in the list (seen) is left out.
QList<ColumnChoice> itemsMarked(const QList<Row> &rows, QChar mark, QSet<QString> &seen)
{
    QList<ColumnChoice> items;
    for (const Row &r : rows) {
        if (!r.setd.startsWith(mark))
            continue;
        const QString name = r.fieldName();
        // A second row of the same field is dropped, whatever its mark. With rows Y01 "a;A" and
        // Y05 "a;Old", one item labelled "A" results.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        items.append({name, labelOf(r.setvalue)});
    }
    return items;
}

} // namespace

QList<ColumnChoice> chosenColumns(const Database &db, const QString &key)
{
    // A fresh set, so only the Y rows are read and no unchosen row can hide a chosen one.
    QSet<QString> seen;
    return itemsMarked(rowsOfKey(db, key), u'Y', seen);
}

ColumnChooser::ColumnChooser(Database &db, const Dataset &fields, const QString &key)
    : m_db(db), m_fields(fields), m_key(key)
{
}

// Hidden fields are not counted. For fields [a visible, b hidden, c visible], fieldIndex("c") is
// 1.
int ColumnChooser::fieldIndex(const QString &fieldName) const
{
    int index = 0;
    for (int i = 0; i < m_fields.fieldCount(); ++i) {
        const Field &f = m_fields.field(i);
        if (!f.isVisible())
            continue;
        if (f.name() == fieldName)
            return index;
        ++index;
    }
    return -1;
}

// The rows are read once, before any insert. Every row of a field whose setvalue differs is
// rewritten, not only the first. A field with no row is inserted as chosen under its visible index
// from 0, while save numbers chosen places from 1.
void ColumnChooser::load()
{
    const QList<Row> rows = rowsOfKey(m_db, m_key);
    const QString table = m_db.quoteName(Table);
    const QString id = m_db.dialect().rowIdExpression(table);
    int index = 0;
    for (int i = 0; i < m_fields.fieldCount(); ++i) {
        const Field &f = m_fields.field(i);
        if (!f.isVisible())
            continue;
        const QString setvalue = f.name() + u';' + f.displayLabel();
        bool found = false;
        for (const Row &r : rows) {
            if (r.fieldName() != f.name())
                continue;
            found = true;
            if (r.setvalue != setvalue)
                m_db.execute(QStringLiteral("update %1 set setvalue = :value where %2 = :id").arg(table, id),
                             {{QStringLiteral("value"), setvalue}, {QStringLiteral("id"), r.id}});
        }
        if (!found)
            m_db.execute(QStringLiteral("insert into %1 (setm, setd, setvalue) values (:key, :setd, :value)").arg(table),
                         {{QStringLiteral("key"), m_key},
                          {QStringLiteral("setd"), columnChoiceCode(u'Y', index)},
                          {QStringLiteral("value"), setvalue}});
        ++index;
    }
    // Reading again brings the rows just inserted into both lists.
    readLists(true);
}

// The Y rows always fill seen. Without chosenToo, the list in memory is kept and its names are
// added as well, so no field appears in both lists. The unchosen list comes from the N rows in
// setd order.
void ColumnChooser::readLists(bool chosenToo)
{
    const QList<Row> rows = rowsOfKey(m_db, m_key);
    QSet<QString> seen;
    QList<ColumnChoice> chosen = itemsMarked(rows, u'Y', seen);
    if (chosenToo)
        m_chosen = chosen;
    else
        for (const ColumnChoice &c : std::as_const(m_chosen))
            seen.insert(c.fieldName);
    m_notChosen = itemsMarked(rows, u'N', seen);
}

// The rows are read before writing, and a row whose setd already matches is not updated. A chosen
// list [b, a] writes "Y01" for b and "Y02" for a. An unchosen field that is not among the visible
// fields keeps its old code.
void ColumnChooser::save()
{
    const QString table = m_db.quoteName(Table);
    const QList<Row> rows = rowsOfKey(m_db, m_key);
    auto write = [&](const QString &fieldName, const QString &setd) {
        // Every row of the field: an older database may hold one per label it ever had.
        for (const Row &r : rows)
            if (r.fieldName() == fieldName && r.setd != setd)
                m_db.execute(QStringLiteral("update %1 set setd = :setd where %2 = :id")
                                 .arg(table, m_db.dialect().rowIdExpression(table)),
                             {{QStringLiteral("setd"), setd}, {QStringLiteral("id"), r.id}});
    };
    for (int p = 0; p < m_chosen.size(); ++p)
        write(m_chosen[p].fieldName, columnChoiceCode(u'Y', p + 1));
    for (const ColumnChoice &c : std::as_const(m_notChosen)) {
        const int index = fieldIndex(c.fieldName);
        if (index >= 0)
            write(c.fieldName, columnChoiceCode(u'N', index));
    }
    readLists(false);
}

namespace {
// The selection is taken by value, sorted, and cleared of duplicates. It is walked from the
// highest index down, so each takeAt leaves the lower indexes valid, and indexes out of range are
// skipped. From [a,b,c,d] with {3,1,1}, d arrives first and then b.
void moveSelected(QList<ColumnChoice> &from, QList<ColumnChoice> &to, QList<int> selected)
{
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (*it < 0 || *it >= from.size())
            continue;
        to.append(from.takeAt(*it));
    }
}
} // namespace

void ColumnChooser::choose(const QList<int> &selected) { moveSelected(m_notChosen, m_chosen, selected); }

void ColumnChooser::remove(const QList<int> &selected) { moveSelected(m_chosen, m_notChosen, selected); }

// The first item whose field is not visible stops the loop, so it and every item after it stay
// unchosen.
void ColumnChooser::chooseAll()
{
    while (!m_notChosen.isEmpty() && fieldIndex(m_notChosen.first().fieldName) >= 0)
        m_chosen.append(m_notChosen.takeFirst());
}

// The chosen items follow the unchosen ones in their chosen order; nothing is re-sorted here.
void ColumnChooser::removeAll()
{
    m_notChosen.append(m_chosen);
    m_chosen.clear();
}

// Row 0 and rows outside the list return -1 and leave the list unchanged, as the last row does in
// moveDown.
int ColumnChooser::moveUp(int row)
{
    if (row <= 0 || row >= m_chosen.size())
        return -1;
    m_chosen.swapItemsAt(row, row - 1);
    return row - 1;
}

int ColumnChooser::moveDown(int row)
{
    if (row < 0 || row + 1 >= m_chosen.size())
        return -1;
    m_chosen.swapItemsAt(row, row + 1);
    return row + 1;
}
