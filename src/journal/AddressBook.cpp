/*
 * Implements the postal-address lists and their upkeep. Static helpers map a city to its table
 * through the fixed CityList, compose and cut address texts, and tell whether a maintenance
 * section is complete. Instance methods run SQL on the given Database, and each first passes the
 * table name through checkedTable, which throws unless the build keeps that name and then quotes
 * it for splicing into the statement; every value is bound as a named parameter. The product code
 * alone decides whether streets are kept, and that choice selects both the accepted tables and the
 * statements run.
 */
#include "AddressBook.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QSqlQuery>

namespace {

// One list entry: the city name as UTF-8 and the code of the table that holds its addresses.
struct City {
    const char *name;
    const char *table;
};

// In list order: the table is chosen by the city's place, and some city groups share a table.
constexpr City CityList[] = {
    {"基隆市", "CL"}, {"台北縣", "TP"}, {"台北市", "TP"}, {"桃園縣", "TU"}, {"新竹縣", "SC"},
    {"苗栗縣", "ML"}, {"台中縣", "TC"}, {"台中市", "TC"}, {"南投縣", "NT"}, {"彰化縣", "CH"},
    {"雲林縣", "UL"}, {"嘉義縣", "CY"}, {"嘉義市", "CY"}, {"台南縣", "TN"}, {"台南市", "TN"},
    {"高雄縣", "KH"}, {"高雄市", "KH"}, {"屏東縣", "PD"}, {"台東縣", "TD"}, {"花蓮縣", "HL"},
    {"宜蘭縣", "YN"}, {"澎湖縣", "PW"}, {"金門縣", "KM"}, {"連江縣", "LC"}, {"南海島", "NH"},
};

// The single table of the build without streets; isKnownTable accepts only this name there.
const QString DistrictsOnlyTable = QStringLiteral("cnarea");

// Blank means empty after trimming, so a text of only spaces is not filled.
bool filled(const QString &text) { return !text.trimmed().isEmpty(); }

// A trimmed text, or no value when it is blank.
QVariant valueOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

// Example: a programDir of /opt/cash gives /opt/cash/commondb/commondb.mdb.
QString AddressBook::databaseFile(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("commondb/commondb.mdb"));
}

const QStringList &AddressBook::cities()
{
    // Built once, on the first call, from CityList in the same order, so an index into this list
    // is also an index into CityList.
    static const QStringList names = [] {
        QStringList out;
        for (const City &c : CityList)
            out << QString::fromUtf8(c.name);
        return out;
    }();
    return names;
}

// Only the product code "2735" keeps no streets; any other code, the empty one included, keeps
// them.
bool AddressBook::hasStreets(const QString &productCode) { return productCode != QLatin1String("2735"); }

QString AddressBook::tableForCity(const QString &productCode, const QString &city, const QString &current)
{
    if (!hasStreets(productCode))
        return DistrictsOnlyTable;
    // indexOf needs an exact match of the whole name, and distinct cities may share a code; the
    // second and third entries both map to TP.
    const qsizetype at = cities().indexOf(city);
    return at < 0 ? current : QString::fromLatin1(CityList[at].table);
}

bool AddressBook::isKnownTable(const QString &productCode, const QString &table)
{
    // Compares against table codes, not city names, so the shared codes in CityList make no
    // difference here.
    if (!hasStreets(productCode))
        return table == DistrictsOnlyTable;
    for (const City &c : CityList)
        if (table == QLatin1String(c.table))
            return true;
    return false;
}

QString AddressBook::compose(const AddressParts &p)
{
    // Only the sub-number has a prefix, and only village, lane, alley, number and floor have a
    // suffix.
    const struct {
        const QString &value;
        const char *before, *after;
    } parts[] = {
        {p.city, "", ""},         {p.district, "", ""},   {p.village, "", "村"},
        {p.street, "", ""},       {p.lane, "", "巷"},     {p.alley, "", "弄"},
        {p.number, "", "號"},     {p.floor, "", "樓"},    {p.subNumber, "之", ""},
    };
    QString text;
    for (const auto &part : parts) {
        const QString v = part.value.trimmed();
        // A part that is empty after trimming adds neither its value nor its affixes. For example,
        // number "5", a blank floor and sub-number "2" give "5號之2".
        if (!v.isEmpty())
            text += QString::fromUtf8(part.before) + v + QString::fromUtf8(part.after);
    }
    // The cut is by two-byte width up to AddressWidth, not by character count.
    return fitted(text);
}

QString AddressBook::fitted(const QString &text) { return big5Left(text, AddressWidth); }

bool AddressBook::maintenanceReady(const QString &productCode, const QString &city, const QString &district,
                                   const QString &street)
{
    return filled(city) && filled(district) && (!hasStreets(productCode) || filled(street));
}

// Only a reference to db is kept, so the Database must outlive this AddressBook.
AddressBook::AddressBook(Database &db, QString productCode) : m_db(db), m_productCode(std::move(productCode)) {}

QString AddressBook::checkedTable(const QString &table) const
{
    // Refuses unknown names before they are spliced into SQL text with arg(); a known name is
    // quoted by the database first.
    if (!isKnownTable(m_productCode, table))
        throw AppError(QStringLiteral("地址資料表不在縣市清單中"));
    return m_db.quoteName(table);
}

QStringList AddressBook::list(const QString &sql, const QVariantMap &params) const
{
    // Collects the first column of every row as text, in the order the query yields them.
    QSqlQuery q = m_db.query(sql, params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList AddressBook::districts(const QString &table, const QString &city) const
{
    const QString t = checkedTable(table);
    // The trimmed city is bound; a null AddrState comes back from toString as an empty string.
    return list(QStringLiteral("select distinct AddrState from %1 where AddrCity = :city order by AddrState").arg(t),
                {{QStringLiteral("city"), city.trimmed()}});
}

QStringList AddressBook::streets(const QString &table, const QString &city, const QString &district) const
{
    // The table check runs even in the build without streets, so an unknown name throws there
    // before the empty result.
    const QString t = checkedTable(table);
    if (!hasStreets(m_productCode))
        return {};
    // A district's own row holds no street.
    if (filled(district))
        return list(QStringLiteral("select distinct AddrStreet from %1 where AddrState = :district "
                                   "and AddrStreet is not null order by AddrStreet").arg(t),
                    {{QStringLiteral("district"), district.trimmed()}});
    // With a blank district, only the city's rows whose AddrState is null are searched.
    return list(QStringLiteral("select distinct AddrStreet from %1 where AddrCity = :city and AddrState is null "
                               "and AddrStreet is not null order by AddrStreet").arg(t),
                {{QStringLiteral("city"), city.trimmed()}});
}

void AddressBook::add(const QString &table, const QString &zip, const QString &city, const QString &district,
                      const QString &street)
{
    const QString t = checkedTable(table);
    // checkedTable runs before the completeness check, so an unknown table throws even when the
    // boxes are incomplete.
    if (!maintenanceReady(m_productCode, city, district, street))
        return;
    QVariantMap values{{QStringLiteral("zip"), valueOrNull(zip)},
                       {QStringLiteral("city"), city.trimmed()},
                       {QStringLiteral("district"), district.trimmed()}};
    // The build without streets inserts neither the street nor the range column.
    if (!hasStreets(m_productCode)) {
        m_db.execute(QStringLiteral("insert into %1 (AddrZip, AddrCity, AddrState) values (:zip, :city, :district)")
                         .arg(t),
                     values);
        return;
    }
    values.insert(QStringLiteral("street"), street.trimmed());
    values.insert(QStringLiteral("range"), QStringLiteral("全"));
    m_db.execute(QStringLiteral("insert into %1 (AddrZip, AddrCity, AddrState, AddrStreet, AddrLNo) "
                                "values (:zip, :city, :district, :street, :range)").arg(t),
                 values);
}

void AddressBook::remove(const QString &table, const QString &city, const QString &district, const QString &street)
{
    const QString t = checkedTable(table);
    if (!maintenanceReady(m_productCode, city, district, street))
        return;
    // Matching is exact on the trimmed texts, and every matching row is deleted, not just one.
    QVariantMap where{{QStringLiteral("city"), city.trimmed()}, {QStringLiteral("district"), district.trimmed()}};
    if (!hasStreets(m_productCode)) {
        m_db.execute(QStringLiteral("delete from %1 where AddrCity = :city and AddrState = :district").arg(t), where);
        return;
    }
    where.insert(QStringLiteral("street"), street.trimmed());
    m_db.execute(QStringLiteral("delete from %1 where AddrCity = :city and AddrState = :district "
                                "and AddrStreet = :street").arg(t),
                 where);
}

void AddressBook::rename(const QString &table, const QString &city, const QString &district, const QString &street,
                         const QString &newDistrict, const QString &newStreet)
{
    const QString t = checkedTable(table);
    if (!maintenanceReady(m_productCode, city, district, street))
        return;
    // A blank new district falls back to the old one, so an update can change only the street. For
    // example, a blank newDistrict with newStreet "X" leaves AddrState as it was and sets
    // AddrStreet to "X".
    QVariantMap values{{QStringLiteral("city"), city.trimmed()},
                       {QStringLiteral("district"), district.trimmed()},
                       {QStringLiteral("newDistrict"), filled(newDistrict) ? newDistrict.trimmed() : district.trimmed()}};
    if (!hasStreets(m_productCode)) {
        m_db.execute(QStringLiteral("update %1 set AddrState = :newDistrict "
                                    "where AddrCity = :city and AddrState = :district").arg(t),
                     values);
        return;
    }
    values.insert(QStringLiteral("street"), street.trimmed());
    values.insert(QStringLiteral("newStreet"), filled(newStreet) ? newStreet.trimmed() : street.trimmed());
    // Every row with that city, district and street is rewritten, not just one.
    m_db.execute(QStringLiteral("update %1 set AddrState = :newDistrict, AddrStreet = :newStreet "
                                "where AddrCity = :city and AddrState = :district and AddrStreet = :street").arg(t),
                 values);
}
