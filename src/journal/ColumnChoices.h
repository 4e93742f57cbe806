#pragma once
#include <QList>
#include <QString>

class Database;
class Dataset;

// Which fields of a dataset a printed list shows, and in which order: one row of the settings table
// commonset per field and list key (setm the key, setvalue "field;label", setd "Y" or "N" and a number
// of at least two digits). Chosen rows print in setd order; the others keep the dataset's order.
//
// A row belongs to its field by the field's name: a label that changes in a later version of the
// program is written over the old one, so the field keeps its place and can still be unchosen.

// The key of the printed payer list.
inline const QString PayerListKey = QStringLiteral("empls");

struct ColumnChoice {
    QString fieldName;
    QString label;
    bool operator==(const ColumnChoice &) const = default;
};

// "Y" or "N" with the number, two digits below 10 ("Y01", "N13", "Y100").
QString columnChoiceCode(QChar mark, int number);

// The chosen columns of a key in printing order, one per field name (the first row of a field counts
// when an older database holds several). The label is the one stored with the row.
QList<ColumnChoice> chosenColumns(const Database &db, const QString &key);

// The column chooser's two lists over the visible fields of a dataset. Rows are written at once, each
// on its own; nothing here deletes a row.
class ColumnChooser {
public:
    ColumnChooser(Database &db, const Dataset &fields, const QString &key);

    // Gives every field without a row one, chosen at its index in the dataset (counted from 0), brings
    // the stored labels up to date and fills both lists from the table.
    void load();
    // Writes the lists back: a chosen field gets "Y" and its place from 1, another "N" and its index in
    // the dataset. The unchosen list is then read again in dataset order; the chosen one stays.
    void save();

    const QList<ColumnChoice> &chosen() const { return m_chosen; }
    const QList<ColumnChoice> &notChosen() const { return m_notChosen; }

    // The selected items, walked from the last to the first, go to the end of the other list (so that
    // several arrive in reverse order).
    void choose(const QList<int> &selected);
    void remove(const QList<int> &selected);
    // Unchosen items move over from the top down until one whose field the dataset lacks.
    void chooseAll();
    void removeAll();
    // Swaps a chosen item with its neighbour; returns its new place, or -1 when it cannot move.
    int moveUp(int row);
    int moveDown(int row);

    // The index of the named field among the dataset's visible fields; -1 when it has none.
    int fieldIndex(const QString &fieldName) const;

private:
    void readLists(bool chosenToo);

    Database &m_db;
    const Dataset &m_fields;
    QString m_key;
    QList<ColumnChoice> m_chosen, m_notChosen;
};
