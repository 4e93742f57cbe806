#pragma once
#include <QString>
#include <QStringList>

class Database;

// The journal database's tables, created when missing and upgraded once, at every start.
namespace Schema {

// The tables in the order they are created.
const QStringList &tableNames();
// True when the name is in the list, without regard to case.
bool tableListed(const QStringList &tables, const QString &name);

void CreateMissingTables(Database &db);
void CreateEmplTable(Database &db);
void CreateSubjIdTable(Database &db);
void CreateInPayTable(Database &db);
void CreateInPayTotTable(Database &db);
void CreateUser1Table(Database &db);
void CreateCommonSetTable(Database &db);
void CreateSetSysTable(Database &db);
void CreateInPayTagTable(Database &db);

// The two indexes of the journal, the balance column with its one-time rebuild, and the password hashes.
void UpgradeSchema(Database &db);
bool IndexMissing(Database &db, const QString &table, const QString &index);
void CreateInPayIndex(Database &db, int which);
// The index on (indexs, imoney, omoney) from which the earlier-sum of every post is read.
void CreateBalanceIndex(Database &db);
// Adds the column when absent; for inpay.amoney1 the journal is then rebuilt in the same transaction.
void AddColumnIfMissing(Database &db, const QString &table, const QString &column, const QString &type);
// Renumbers the journal 1..N in date and voucher order and recomputes every balance from the opening
// balance, the running sum of the amounts as stored. Runs inside the caller's transaction.
void RebuildJournal(Database &db);
// Hashes passwords still stored in the clear and empties them.
void HashClearPasswords(Database &db);

// Name of the column that holds the salted password hash of user1.
inline const QString PasswordHashColumn = QStringLiteral("pass_hash");

} // namespace Schema
