/*
 * Tests AddressBook. It builds one address text from nine parts, cuts a text to the payer's field
 * width, and picks a city's table from the product and the city. It also reads and edits districts
 * and streets in the shipped address database. Data-driven slots pair each `_data` method with its
 * test of the same name. Each database test builds its own ShippedCopy, so its edits stay in a
 * temporary file. The last slot replays tools/commondb.sql into a fresh database and compares it
 * with the shipped file table by table.
 */
#include "journal/AddressBook.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/db/Database.h"
#include "support/DatabaseFixture.h"
#include "support/OdbcFixture.h"
#include "support/ShippedAddressDatabase.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Product values handed to AddressBook and tableForCity. In the rows below, Traditional picks one
// table per group of cities and Simplified picks the single cnarea table.
const QString Traditional = QStringLiteral("1735");
const QString Simplified = QStringLiteral("2735");

// A private copy of the shipped address database behind its own data source.
struct ShippedCopy {
    // The steps run in order: copy the file, register the "adrs" data source for that copy, then
    // open the database by that name.
    ShippedCopy()
    {
        file = copyShippedAddressDatabase(dir.path());
        odbc.addDataSource(QStringLiteral("adrs"), file);
        db.open(QStringLiteral("adrs"));
    }
    QStringList rows(const QString &sql) { return queryRows(db, sql); }

    // Members are built in declaration order and destroyed in reverse, so the temporary directory
    // outlives the connection that uses the file inside it.
    QTemporaryDir dir;
    OdbcFixture odbc;
    Database db;
    QString file;
};

// Reads the bytes as UTF-8, so the Chinese literals in the rows arrive intact.
QString u(const char *text) { return QString::fromUtf8(text); }

} // namespace

class TestAddressBook : public QObject {
    Q_OBJECT
private slots:
    void compose_data()
    {
        QTest::addColumn<QStringList>("parts"); // city, district, village, street, lane, alley, number, floor, sub
        QTest::addColumn<QString>("text");
        // Each non-blank part gets its own marker: lane 5 becomes 5巷, number 12 becomes 12號, floor
        // 3 becomes 3樓 and sub-number 1 becomes 之1. The empty village and alley add nothing.
        QTest::newRow("all parts but the village and alley")
            << QStringList{u("台北市"), u("大安區"), "", u("仁愛路四段"), "5", "", "12", "3", "1"}
            << u("台北市大安區仁愛路四段5巷12號3樓之1");
        // Nine empty parts compose to an empty text.
        QTest::newRow("nothing") << QStringList(9) << QString();
        QTest::newRow("number and sub-number only") << QStringList{"", "", "", "", "", "", "12", "", "1"} << u("12號之1");
        QTest::newRow("village and alley") << QStringList{"", "", u("大同"), "", "", "7", "", "", ""} << u("大同村7弄");
        // Parts are trimmed before use. A part that is only spaces counts as absent and gets no
        // marker, and " 2 " becomes 2號.
        QTest::newRow("blank parts leave no suffix") << QStringList{u(" 基隆市 "), " ", "  ", "", " ", "", " 2 ", "", " "}
                                                     << u("基隆市2號");
    }
    void compose()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, text);
        // The nine columns are placed by position, so every row must follow the order in the
        // comment on the column.
        const AddressParts p{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7], parts[8]};
        QCOMPARE(AddressBook::compose(p), text);
    }

    // The payer's address column holds 60 two-byte units: a longer text is cut, never inside a character.
    void composedAndHandedTextsFitTheField()
    {
        // 台北市 is 3 characters of width 2 (6 units). Adding 40 street characters gives 86 units,
        // which must be cut to 60: 6 + 27 × 2 = 60, so 13 street characters and 12號 are dropped.
        const QString street = QString(40, QChar(0x8DEF)); // 40 characters of width 2
        const QString text = AddressBook::compose({u("台北市"), {}, {}, street, {}, {}, "12", {}, {}});
        QCOMPARE(big5Width(text), 60);
        QVERIFY(text.startsWith(u("台北市") + street.left(27)));
        // "1" plus 30 wide characters is 61 units. Dropping the last wide character leaves 59,
        // because a character is never split to reach exactly 60.
        QCOMPARE(AddressBook::fitted("1" + QString(30, QChar(0x8DEF))), "1" + QString(29, QChar(0x8DEF)));
        QCOMPARE(AddressBook::fitted(u("台北市5巷")), u("台北市5巷"));
    }

    // "current" is the table already chosen. A city that is not in cities() keeps it: 台北 keeps KH,
    // and 火星市 with nothing chosen gives an empty table.
    void tableComesFromTheCityPlace_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("table");
        QTest::newRow("first") << Traditional << u("基隆市") << "" << "CL";
        QTest::newRow("county and city share") << Traditional << u("台北縣") << "" << "TP";
        QTest::newRow("city of the pair") << Traditional << u("台北市") << "CL" << "TP";
        QTest::newRow("middle") << Traditional << u("嘉義市") << "" << "CY";
        QTest::newRow("last") << Traditional << u("南海島") << "" << "NH";
        QTest::newRow("typed city keeps the table") << Traditional << u("台北") << "KH" << "KH";
        QTest::newRow("nothing chosen yet") << Traditional << u("火星市") << "" << "";
        QTest::newRow("simplified build: one table") << Simplified << u("台北市") << "" << "cnarea";
    }
    void tableComesFromTheCityPlace()
    {
        QFETCH(QString, product);
        QFETCH(QString, city);
        QFETCH(QString, current);
        QFETCH(QString, table);
        QCOMPARE(AddressBook::tableForCity(product, city, current), table);
        // The city list has 25 entries, checked on every row.
        QCOMPARE(AddressBook::cities().size(), 25);
    }

    // districts trims the city (" 台北市 ") and streets trims the district ("大安區 ") before matching.
    void listsFromTheShippedDatabase()
    {
        ShippedCopy c;
        AddressBook book(c.db, Traditional);
        // Both cities live in TP; each sees only its own districts.
        const QStringList taipei = book.districts("TP", u(" 台北市 "));
        QCOMPARE(taipei.size(), 12);
        QVERIFY(taipei.contains(u("大安區")) && !taipei.contains(u("板橋區")));
        QCOMPARE(book.districts("TP", u("台北縣")).size(), 29);
        QCOMPARE(book.streets("TP", u("台北市"), u("大安區 ")),
                 QStringList({u("仁愛路四段"), u("忠孝東路四段"), u("敦化南路一段")}));
        // A district without streets lists none, not an empty one.
        QCOMPARE(book.streets("TP", u("台北市"), u("士林區")), QStringList());
        // Streets that belong to no district: listed under an empty district, and for a blank one.
        QCOMPARE(book.districts("CY", u("嘉義市")), QStringList({"", u("東區"), u("西區")}));
        // A district of only spaces is treated like the empty one, so this lists the CY streets
        // that belong to no district.
        QCOMPARE(book.streets("CY", u("嘉義市"), " "), QStringList({u("中山路"), u("垂楊路")}));
        // 嘉義縣 shares the CY table but owns none of those streets.
        QCOMPARE(book.streets("CY", u("嘉義縣"), ""), QStringList());
        // Every city of the list has its table in the shipped file.
        for (const QString &city : AddressBook::cities())
            QVERIFY2(!book.districts(AddressBook::tableForCity(Traditional, city, {}), city).isEmpty(), qPrintable(city));

        // The same file is read through the simplified product, which accepts only cnarea and
        // finds no streets there.
        AddressBook simplified(c.db, Simplified);
        QCOMPARE(simplified.districts("cnarea", u("台北市")), QStringList({u("中正区"), u("大安区")}));
        QCOMPARE(simplified.streets("cnarea", u("台北市"), u("大安区")), QStringList());
    }

    // Every city of the list holds its districts with their postal codes; today's counties and merged
    // cities are filed under the names of the list.
    void shippedDistricts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("zipAndDistrict"); // some of them, as "zip|district"
        QTest::newRow("city") << "CL" << u("基隆市") << 7 << QStringList{u("206|七堵區")};
        QTest::newRow("today's 新北市") << "TP" << u("台北縣") << 29 << QStringList{u("220|板橋區"), u("253|石門區")};
        QTest::newRow("today's 桃園市") << "TU" << u("桃園縣") << 13 << QStringList{u("330|桃園區"), u("320|中壢區")};
        QTest::newRow("新竹市 beside the county") << "SC" << u("新竹市") << 3 << QStringList{u("300|香山區")};
        QTest::newRow("新竹縣") << "SC" << u("新竹縣") << 13 << QStringList{u("302|竹北市")};
        QTest::newRow("former 台中市") << "TC" << u("台中市") << 8 << QStringList{u("400|中區"), u("406|北屯區")};
        QTest::newRow("rest of 台中") << "TC" << u("台中縣") << 21 << QStringList{u("420|豐原區"), u("439|大安區")};
        QTest::newRow("former 台南市") << "TN" << u("台南市") << 6 << QStringList{u("700|中西區"), u("709|安南區")};
        QTest::newRow("rest of 台南") << "TN" << u("台南縣") << 31 << QStringList{u("730|新營區")};
        QTest::newRow("former 高雄市") << "KH" << u("高雄市") << 11 << QStringList{u("803|鹽埕區"), u("812|小港區")};
        QTest::newRow("rest of 高雄") << "KH" << u("高雄縣") << 27 << QStringList{u("830|鳳山區"), u("849|那瑪夏區")};
        QTest::newRow("臺 written 台") << "TD" << u("台東縣") << 16 << QStringList{u("950|台東市")};
        QTest::newRow("臺 in a district") << "UL" << u("雲林縣") << 20 << QStringList{u("636|台西鄉")};
        QTest::newRow("islands") << "NH" << u("南海島") << 2 << QStringList{u("817|東沙群島"), u("819|南沙群島")};
        QTest::newRow("last of the list") << "LC" << u("連江縣") << 4 << QStringList{u("212|東引鄉")};
    }
    void shippedDistricts()
    {
        QFETCH(QString, table);
        QFETCH(QString, city);
        QFETCH(int, count);
        QFETCH(QStringList, zipAndDistrict);
        ShippedCopy c;
        AddressBook book(c.db, Traditional);
        QCOMPARE(book.districts(table, city).size(), count);
        // The table name comes from the row data and the city is bound as a parameter. queryRows
        // joins the two columns with "|".
        const QStringList rows = queryRows(c.db, QString("select distinct AddrZip, AddrState from %1 where AddrCity = :city "
                                                         "and AddrState is not null").arg(table),
                                           {{"city", city}});
        QCOMPARE(rows.size(), count); // one postal code a district
        for (const QString &row : zipAndDistrict)
            QVERIFY2(rows.contains(row), qPrintable(row));
        // No stored zip or district name contains 臺; the names are written with 台.
        QVERIFY(!rows.join(u' ').contains(u'臺'));
    }

    void refusesAnUnknownTable_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("table");
        QTest::newRow("not a city table") << Traditional << "XX";
        QTest::newRow("none chosen") << Traditional << "";
        QTest::newRow("statement in the name") << Traditional << "TP; drop table TP";
        QTest::newRow("case differs") << Traditional << "tp";
        QTest::newRow("other build's table") << Traditional << "cnarea";
        QTest::newRow("city table in the simplified build") << Simplified << "TP";
    }
    // Each of the five methods throws AppError when the table is not one the product allows.
    // Matching is case-sensitive, and each product refuses the other product's tables.
    void refusesAnUnknownTable()
    {
        QFETCH(QString, product);
        QFETCH(QString, table);
        ShippedCopy c;
        AddressBook book(c.db, product);
        const QString a = u("台北市"), d = u("大安區"), s = u("仁愛路四段");
        QVERIFY_THROWS_EXCEPTION(AppError, book.districts(table, a));
        QVERIFY_THROWS_EXCEPTION(AppError, book.streets(table, a, d));
        QVERIFY_THROWS_EXCEPTION(AppError, book.add(table, "106", a, d, s));
        QVERIFY_THROWS_EXCEPTION(AppError, book.remove(table, a, d, s));
        QVERIFY_THROWS_EXCEPTION(AppError, book.rename(table, a, d, s, "x", "y"));
        // TP still holds its 53 rows, so none of the refused calls, including the one whose name
        // carries a second statement, changed anything.
        QCOMPARE(c.rows("select count(*) from TP"), QStringList({"53"}));
    }

    void maintenanceOfDistrictsAndStreets()
    {
        ShippedCopy c;
        AddressBook book(c.db, Traditional);
        const QString city = u("基隆市");
        // Lists the CL rows of one district as zip|street|AddrLNo, sorted by street.
        auto rowsOf = [&](const QString &district) {
            return queryRows(c.db, "select AddrZip, AddrStreet, AddrLNo from CL where AddrState = :d "
                                   "and AddrStreet is not null order by AddrStreet",
                             {{"d", district}});
        };

        // The zip, district and street are trimmed. A blank zip is stored as NULL, and each added
        // street gets AddrLNo 全.
        book.add("CL", " 203 ", city, u(" 七堵區 "), u(" 明德一路 "));
        book.add("CL", "  ", city, u("七堵區"), u("百福路"));
        QCOMPARE(rowsOf(u("七堵區")), QStringList({u("203|明德一路|全"), u("NULL|百福路|全")}));
        // Two streets in 七堵區 still list the district only once.
        QCOMPARE(book.districts("CL", city).count(u("七堵區")), 1);

        // A box left blank: nothing happens.
        book.add("CL", "204", city, u("安樂區"), " ");
        // A blank street or a blank city stores no row.
        book.add("CL", "204", " ", u("安樂區"), u("基金一路"));
        QCOMPARE(rowsOf(u("安樂區")), QStringList());

        // A blank new district keeps the old; a new street replaces only the chosen one.
        book.rename("CL", city, u("七堵區"), u("百福路"), " ", u("福五街"));
        QCOMPARE(rowsOf(u("七堵區")), QStringList({u("203|明德一路|全"), u("NULL|福五街|全")}));
        // A new district with a blank new street keeps the street.
        book.rename("CL", city, u("七堵區"), u("明德一路"), u("暖暖區"), "");
        QCOMPARE(rowsOf(u("暖暖區")), QStringList({u("203|明德一路|全")}));
        QCOMPARE(book.streets("CL", city, u("七堵區")), QStringList({u("福五街")}));

        book.remove("CL", city, u("七堵區"), u("福五街"));
        book.remove("CL", city, u("暖暖區"), u("不存在路")); // no such street: nothing, and no complaint
        QCOMPARE(rowsOf(u("七堵區")), QStringList());
        QCOMPARE(rowsOf(u("暖暖區")), QStringList({u("203|明德一路|全")}));
        // The city matters: the same district and street of another city stay.
        book.remove("CL", u("台北市"), u("暖暖區"), u("明德一路"));
        QCOMPARE(rowsOf(u("暖暖區")).size(), 1);
        // The CL row count after all the edits above.
        QCOMPARE(c.rows("select count(*) from CL"), QStringList({"12"}));
    }

    // The simplified product keeps districts without streets. An empty street adds, renames or
    // removes the district row itself. 仁爱区 keeps its zip 200 under the new name 暖暖区.
    void maintenanceWithoutStreets()
    {
        ShippedCopy c;
        AddressBook book(c.db, Simplified);
        const QString city = u("基隆市");
        book.add("cnarea", "203", city, u("七堵区"), {});
        book.rename("cnarea", city, u("仁爱区"), {}, u("暖暖区"), {});
        QCOMPARE(book.districts("cnarea", city), QStringList({u("七堵区"), u("信义区"), u("暖暖区")}));
        book.remove("cnarea", city, u("信义区"), {});
        QCOMPARE(c.rows("select AddrZip, AddrCity, AddrState from cnarea where AddrCity = '基隆市' order by AddrZip"),
                 QStringList({u("200|基隆市|暖暖区"), u("203|基隆市|七堵区")}));
    }

    // The shipped file is built from the script in tools/: the two must not drift apart.
    void shippedFileMatchesItsScript()
    {
        // sourceFile locates the script inside the source tree, not the build directory.
        QFile script(sourceFile(QStringLiteral("tools/commondb.sql")));
        QVERIFY(script.open(QIODevice::ReadOnly));
        DatabaseFixture fresh;
        // Only lines starting with CREATE or INSERT are run, each as one statement with its last
        // character dropped, so every statement must fit on a single line.
        for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n'))
            if (line.startsWith("CREATE") || line.startsWith("INSERT"))
                fresh.db.execute(line.chopped(1));
        ShippedCopy c;
        QStringList tables = c.db.tableNames();
        tables.sort();
        QStringList freshTables = fresh.db.tableNames();
        freshTables.sort();
        // Both databases must hold the same set of tables before their contents are compared.
        QCOMPARE(tables, freshTables);
        for (const QString &t : tables) {
            // Sorting by the first three columns makes the two row lists comparable whatever the
            // insertion order. This needs at least three columns in every table.
            const QString sql = QString("select * from %1 order by 1, 2, 3").arg(t);
            QCOMPARE(c.rows(sql), queryRows(fresh.db, sql));
        }
    }
};

QTEST_GUILESS_MAIN(TestAddressBook)
#include "tst_AddressBook.moc"
