/*
 * Creates and upgrades the journal database's tables and indexes. CreateMissingTables pairs each
 * name in tableNames with a creator by position and runs only the ones the database lacks.
 * UpgradeSchema then adds missing indexes and columns and moves clear passwords to hashes. Adding
 * amoney1 to inpay also renumbers the journal and recomputes its running balances in the same
 * transaction, through RebuildJournal and the BalanceRule helpers.
 */
#include "Schema.h"

#include "core/BalanceRule.h"

#include "platform/PasswordHash.h"
#include "platform/db/Database.h"

namespace Schema {
namespace {

// Runs body inside one transaction: all of it is kept, or none of it and the error is raised.
template <class F> void inTransaction(Database &db, F body)
{
    db.beginTransaction();
    try {
        body();
        db.commit();
    } catch (...) {
        // Any exception rolls back and is rethrown unchanged.
        db.rollback();
        throw;
    }
}

void run(Database &db, const QString &sql) { db.execute(sql); }

} // namespace

const QStringList &tableNames()
{
    // Order matters: CreateMissingTables runs creators[i] for names[i].
    static const QStringList names = {"user1", "empl", "subjid", "inpay", "inpaytot", "commonset", "setsys", "inpaytag"};
    return names;
}

bool tableListed(const QStringList &tables, const QString &name)
{
    // The match ignores case, so "INPAY" counts as "inpay".
    return tables.contains(name, Qt::CaseInsensitive);
}

void CreateEmplTable(Database &db)
{
    run(db, QStringLiteral(
                "CREATE TABLE empl (busno CHAR(8), busnm CHAR(10), sex CHAR(2), lin_k CHAR(10), birthday DATE, "
                "blood CHAR(2), id CHAR(10), wid CHAR(10), adrs1 CHAR(60), adrs2 CHAR(60), email char(60), "
                "tel1 CHAR(16), mobil CHAR(16), indate DATE, outdate DATE, dmoney float, minprice float, "
                "lamoney float, tax1 float, photo CHAR(30), memo1 varchar(254))"));
}

void CreateSubjIdTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE subjid (subjno CHAR(6), subjnm CHAR(20), indexs float)"));
}

void CreateInPayTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE inpay (sdate date, mno CHAR(12), subjno CHAR(6), remark CHAR(254), "
                           "imoney float, omoney float, amoney float, busno CHAR(8), note1 CHAR(254), "
                           "stab CHAR(254), indexs float)"));
}

void CreateInPayTotTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE inpaytot (amoney float, indexs float)"));
}

void CreateUser1Table(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE user1 (user_number CHAR(8), user_name CHAR(10), user_pass CHAR(8), "
                           "busno CHAR(8), busnm CHAR(10), indexs float)"));
}

void CreateCommonSetTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE commonset (setm char(12), setd char(12), setvalue varchar(254))"));
}

void CreateSetSysTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE setsys (decimals int, datevalue int)"));
}

void CreateInPayTagTable(Database &db)
{
    run(db, QStringLiteral("CREATE TABLE inpaytag (tagnm char(20), indexs float)"));
}

void CreateMissingTables(Database &db)
{
    const QStringList existing = db.tableNames();
    using Create = void (*)(Database &);
    // Must stay in the same order as tableNames.
    static const Create creators[] = {CreateUser1Table,     CreateEmplTable,      CreateSubjIdTable,
                                      CreateInPayTable,     CreateInPayTotTable,  CreateCommonSetTable,
                                      CreateSetSysTable,    CreateInPayTagTable};
    for (int i = 0; i < tableNames().size(); ++i)
        if (!tableListed(existing, tableNames()[i]))
            creators[i](db);
}

bool IndexMissing(Database &db, const QString &table, const QString &index)
{
    // Index names are compared without regard to case.
    return !db.indexNames(table).contains(index, Qt::CaseInsensitive);
}

void CreateInPayIndex(Database &db, int which)
{
    run(db, which == 0 ? QStringLiteral("CREATE INDEX mnoind ON inpay (mno)")
                       : QStringLiteral("CREATE INDEX indexind ON inpay (indexs)"));
}

void CreateBalanceIndex(Database &db)
{
    run(db, QStringLiteral("CREATE INDEX balanceind ON inpay (indexs, imoney, omoney)"));
}

void RebuildJournal(Database &db)
{
    const SqlDialect &sql = db.dialect();
    // Rows are matched by the dialect's row identity because indexs itself is being rewritten.
    const QString rid = sql.rowIdExpression(QStringLiteral("inpay"));
    // One set-based statement: each row, by its own identity, gets its place in date and voucher order
    // (equal ones keep their old order) and its running balance. The amounts are added as stored,
    // none rounded to Decimals first.
    constexpr int stored = BalanceRule::StoredPlaces;
    SqlParams params = BalanceRule::storedSqlParams();
    // The opening balance, in stored units, is bound as a statement parameter.
    params.insert(QStringLiteral("opening"), BalanceRule::openingUnits(db, stored));
    // Ties in date and voucher are broken by old indexs and then row identity, so the numbering is
    // fixed. The sum uses a frame of rows, so each row adds exactly its own change to the running
    // total.
    db.execute(QStringLiteral(
                   "WITH w AS (SELECT %1 AS rid, "
                   "row_number() OVER (ORDER BY sdate, mno, indexs, %1) AS n, "
                   "sum(%2) OVER (ORDER BY sdate, mno, indexs, %1 ROWS UNBOUNDED PRECEDING) AS run FROM inpay) "
                   "UPDATE inpay SET amoney = %3, indexs = w.n FROM w WHERE %1 = w.rid")
                   .arg(rid, BalanceRule::changeUnitsSql(sql), BalanceRule::amountSql(QStringLiteral(":opening + w.run"))),
               params);
}

void AddColumnIfMissing(Database &db, const QString &table, const QString &column, const QString &type)
{
    // A select that returns no rows yields the column list without reading any data.
    if (db.columnNames(QStringLiteral("select * from %1 where 1=2").arg(table)).contains(column))
        return;
    inTransaction(db, [&] {
        run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
        // The rebuild runs only when amoney1 has just been added, inside the same transaction as
        // the ALTER.
        if (table == QLatin1String("inpay") && column == QLatin1String("amoney1"))
            RebuildJournal(db);
    });
}

void HashClearPasswords(Database &db)
{
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("user1"));
    QList<QPair<QVariant, QString>> clear;
    {
        // Clear passwords are read in full and the query is closed before any update begins.
        QSqlQuery q = db.query(QStringLiteral("select %1, user_pass from user1 where user_pass is not null and user_pass <> ''").arg(rid));
        while (q.next())
            clear.append({q.value(0), q.value(1).toString().trimmed()});
    }
    // With nothing to convert, no transaction is opened.
    if (clear.isEmpty())
        return;
    inTransaction(db, [&] {
        // Each row gets its hash and an empty user_pass, all within one transaction.
        for (const auto &[id, pass] : clear)
            db.execute(QStringLiteral("update user1 set %1 = :hash, user_pass = '' where %2 = :rid").arg(PasswordHashColumn, rid),
                       {{QStringLiteral("hash"), hashPassword(pass)}, {QStringLiteral("rid"), id}});
    });
}

void UpgradeSchema(Database &db)
{
    // Every index and column step checks first, so running the upgrade again changes nothing.
    if (IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("mnoind")))
        CreateInPayIndex(db, 0);
    if (IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("indexind")))
        CreateInPayIndex(db, 1);
    // The earlier-sum of every post reads only this index, not the journal's rows.
    if (IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("balanceind")))
        CreateBalanceIndex(db);
    AddColumnIfMissing(db, QStringLiteral("inpay"), QStringLiteral("amoney1"), QStringLiteral("float"));
    AddColumnIfMissing(db, QStringLiteral("user1"), PasswordHashColumn, QStringLiteral("varchar(254)"));
    HashClearPasswords(db);
}

} // namespace Schema
