#include "Schema.h"

#include "platform/Errors.h"
#include "platform/PasswordHash.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace Schema {
namespace {

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw AppError(q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw AppError(q.lastError().text());
    return q;
}

// Runs body inside one transaction: all of it is kept, or none of it and the error is raised.
template <class F> void inTransaction(QSqlDatabase &db, F body)
{
    if (!db.transaction())
        throw AppError(db.lastError().text());
    try {
        body();
        if (!db.commit())
            throw AppError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

QStringList columnsOf(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q = run(db, QStringLiteral("select * from %1 where 1=2").arg(table));
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

} // namespace

const QStringList &tableNames()
{
    static const QStringList names = {"user1", "empl", "subjid", "inpay", "inpaytot", "commonset", "setsys", "inpaytag"};
    return names;
}

bool tableListed(const QStringList &tables, const QString &name)
{
    return tables.contains(name, Qt::CaseInsensitive);
}

void CreateEmplTable(QSqlDatabase &db)
{
    run(db, QStringLiteral(
                "CREATE TABLE empl (busno CHAR(8), busnm CHAR(10), sex CHAR(2), lin_k CHAR(10), birthday DATE, "
                "blood CHAR(2), id CHAR(10), wid CHAR(10), adrs1 CHAR(60), adrs2 CHAR(60), email char(60), "
                "tel1 CHAR(16), mobil CHAR(16), indate DATE, outdate DATE, dmoney float, minprice float, "
                "lamoney float, tax1 float, photo CHAR(30), memo1 varchar(254))"));
}

void CreateSubjIdTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE subjid (subjno CHAR(6), subjnm CHAR(20), indexs float)"));
}

void CreateInPayTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE inpay (sdate date, mno CHAR(12), subjno CHAR(6), remark CHAR(254), "
                           "imoney float, omoney float, amoney float, busno CHAR(8), note1 CHAR(254), "
                           "stab CHAR(254), indexs float)"));
}

void CreateInPayTotTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE inpaytot (amoney float, indexs float)"));
}

void CreateUser1Table(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE user1 (user_number CHAR(8), user_name CHAR(10), user_pass CHAR(8), "
                           "busno CHAR(8), busnm CHAR(10), indexs float)"));
}

void CreateCommonSetTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE commonset (setm char(12), setd char(12), setvalue varchar(254))"));
}

void CreateSetSysTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE setsys (decimals int, datevalue int)"));
}

void CreateInPayTagTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE inpaytag (tagnm char(20), indexs float)"));
}

void CreateMissingTables(QSqlDatabase &db)
{
    const QStringList existing = db.tables(QSql::Tables);
    using Create = void (*)(QSqlDatabase &);
    static const Create creators[] = {CreateUser1Table,     CreateEmplTable,      CreateSubjIdTable,
                                      CreateInPayTable,     CreateInPayTotTable,  CreateCommonSetTable,
                                      CreateSetSysTable,    CreateInPayTagTable};
    for (int i = 0; i < tableNames().size(); ++i)
        if (!tableListed(existing, tableNames()[i]))
            creators[i](db);
}

bool IndexMissing(QSqlDatabase &db, const QString &table, const QString &index)
{
    QSqlQuery q = run(db, QStringLiteral("select name from sqlite_master where type = 'index' and lower(tbl_name) = lower(?)"),
                      {table});
    while (q.next())
        if (q.value(0).toString().compare(index, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void CreateInPayIndex(QSqlDatabase &db, int which)
{
    run(db, which == 0 ? QStringLiteral("CREATE INDEX mnoind ON inpay (mno)")
                       : QStringLiteral("CREATE INDEX indexind ON inpay (indexs)"));
}

void RebuildJournal(QSqlDatabase &db)
{
    QSqlQuery open = run(db, QStringLiteral("select amoney from inpaytot order by indexs desc limit 1"));
    const double opening = open.next() ? open.value(0).toDouble() : 0.0;
    open.finish();
    // One set-based statement: each row, by its own identity, gets its place in date and voucher order
    // (equal ones keep their old order) and the running sum; NULL amounts count as 0.
    run(db, QStringLiteral(
                "WITH w AS (SELECT rowid AS rid, "
                "row_number() OVER (ORDER BY sdate, mno, indexs, rowid) AS n, "
                "sum(coalesce(imoney, 0) - coalesce(omoney, 0)) OVER (ORDER BY sdate, mno, indexs, rowid "
                "ROWS UNBOUNDED PRECEDING) AS run FROM inpay) "
                "UPDATE inpay SET amoney = ? + w.run, indexs = w.n FROM w WHERE inpay.rowid = w.rid"),
        {opening});
}

void AddColumnIfMissing(QSqlDatabase &db, const QString &table, const QString &column, const QString &type)
{
    if (columnsOf(db, table).contains(column))
        return;
    inTransaction(db, [&] {
        run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
        if (table == QLatin1String("inpay") && column == QLatin1String("amoney1"))
            RebuildJournal(db);
    });
}

void HashClearPasswords(QSqlDatabase &db)
{
    QList<QPair<qlonglong, QString>> clear;
    {
        QSqlQuery q = run(db, QStringLiteral("select rowid, user_pass from user1 where user_pass is not null and user_pass <> ''"));
        while (q.next())
            clear.append({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    }
    if (clear.isEmpty())
        return;
    inTransaction(db, [&] {
        for (const auto &[rid, pass] : clear)
            run(db, QStringLiteral("update user1 set %1 = ?, user_pass = '' where rowid = ?").arg(PasswordHashColumn),
                {hashPassword(pass), rid});
    });
}

void UpgradeSchema(QSqlDatabase &db)
{
    if (IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("mnoind")))
        CreateInPayIndex(db, 0);
    if (IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("indexind")))
        CreateInPayIndex(db, 1);
    AddColumnIfMissing(db, QStringLiteral("inpay"), QStringLiteral("amoney1"), QStringLiteral("float"));
    AddColumnIfMissing(db, QStringLiteral("user1"), PasswordHashColumn, QStringLiteral("varchar(254)"));
    HashClearPasswords(db);
}

} // namespace Schema
