#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// The parts of a postal address as the address dialog takes them; every part is trimmed when the text
// is assembled, and an empty part is left out together with its suffix.
struct AddressParts {
    QString city, district, village, street;
    QString lane, alley, number, floor, subNumber;
};

// The postal-address database (commondb/commondb.mdb in the program folder): the fixed city list, the
// districts and streets kept for each city, and their upkeep. The traditional-Chinese build keeps one
// table per city group with streets; the simplified-Chinese build one table of districts without
// streets. Table names come from the fixed list only and are refused otherwise; values are bound.
class AddressBook {
public:
    // The payer table's address columns are this wide (two-byte width); a longer address is cut.
    static constexpr int AddressWidth = 60;

    // The address database under a program folder.
    static QString databaseFile(const QString &programDir);

    // The fixed city list, in the order every city box shows it.
    static const QStringList &cities();
    // Whether the build keeps streets (the traditional-Chinese build does).
    static bool hasStreets(const QString &productCode);
    // The table a section works on once `city` is chosen: the simplified build's one table, else the
    // table of the city's place in the list; a city not in the list keeps `current`.
    static QString tableForCity(const QString &productCode, const QString &city, const QString &current);
    // Whether `table` is one the build keeps.
    static bool isKnownTable(const QString &productCode, const QString &table);

    // The address text: city, district, village + 村, street, lane + 巷, alley + 弄, number + 號,
    // floor + 樓, 之 + sub-number, joined without separators and cut to AddressWidth.
    static QString compose(const AddressParts &parts);
    // A text handed over to an address field: cut to AddressWidth.
    static QString fitted(const QString &text);

    // Whether a maintenance section's boxes are filled (blank after trimming counts as empty); the
    // street counts only where the build keeps streets.
    static bool maintenanceReady(const QString &productCode, const QString &city, const QString &district,
                                 const QString &street);

    AddressBook(Database &db, QString productCode);

    // Districts of `city` in `table`, sorted; a district left empty in the table is listed as "".
    QStringList districts(const QString &table, const QString &city) const;
    // Streets of `district` in `table`, sorted; for a blank district, the streets of `city` that
    // belong to no district. A row without a street (a district of its own) lists none. The simplified
    // build has none.
    QStringList streets(const QString &table, const QString &city, const QString &district) const;

    // The maintenance: each does nothing unless maintenanceReady() holds for the texts given. Added
    // rows get the number range "全"; a blank postal code is stored as no value. A blank new district
    // or street keeps the old one.
    void add(const QString &table, const QString &zip, const QString &city, const QString &district,
             const QString &street);
    void remove(const QString &table, const QString &city, const QString &district, const QString &street);
    void rename(const QString &table, const QString &city, const QString &district, const QString &street,
                const QString &newDistrict, const QString &newStreet);

private:
    QString checkedTable(const QString &table) const;
    QStringList list(const QString &sql, const QVariantMap &params) const;

    Database &m_db;
    QString m_productCode;
};
