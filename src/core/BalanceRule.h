#pragma once
#include "platform/db/Database.h"
#include "platform/db/SqlDialect.h"

#include <QString>

// The journal's running balance, in one place: a row's balance is the balance before it plus its
// income less its expense, each amount first rounded to `decimals` places (a NULL amount counts as 0).
// Sums are kept in whole units of the last decimal place, so every balance is exact and is written as
// the double nearest its decimal value, never with binary drift.
namespace BalanceRule {

// Every amount and every balance stays below 10^12 in magnitude. With the three stored places that is
// fifteen significant digits: each such decimal has a double that reads back as it, unitsSql rounds
// it exactly, and its whole units (below 10^15, under 2^53) are exact as doubles and far from the
// 64-bit bounds that the SQL sums of them must not cross.
constexpr double AmountLimit = 1e12;
// Whether an amount or balance, as it is stored, lies within AmountLimit.
bool withinLimit(double amount);
// Refuses ("資料超過: 輸入的數字太大") an amount or balance beyond AmountLimit.
void checkWithinLimit(double amount);

// The amount rounded to `decimals` places, in whole units of the last place.
qint64 toUnits(double amount, int decimals);
// The double nearest units / 10^decimals.
double fromUnits(qint64 units, int decimals);
// What a row adds to the balance: its income less its expense, each rounded.
qint64 changeUnits(double income, double expense, int decimals);
// The balance after a row whose earlier rows' balance is `before`.
double balanceAfter(double before, double income, double expense, int decimals);

// Amounts are stored with at most this many places, whatever Decimals was when they were typed.
constexpr int StoredPlaces = 3;
// A sum of stored amounts, held exactly in whole units of the finest stored place, rounded half
// away from zero to `decimals` places (in whole units of the last of them).
qint64 roundStoredUnits(qint64 storedUnits, int decimals);

// The same rule in SQL. Each expression names the parameters that sqlParams(decimals) binds.
// A rounded amount (or NULL as 0) in whole units; `tag` keeps the parameter names of two uses apart.
QString unitsSql(const SqlDialect &sql, const QString &column, const QString &tag);
// The sum of a column over a group, each amount as unitsSql takes it; NULL when no row of the group
// holds an amount, as sum() gives.
QString sumOfUnitsSql(const SqlDialect &sql, const QString &column, const QString &tag);
// A journal row's change in whole units: imoney less omoney.
QString changeUnitsSql(const SqlDialect &sql);
// An amount of whole units, as the double the program stores.
QString amountSql(const QString &unitsExpression);
// The sum of a units expression over `fromWhere` (" FROM ... WHERE ..."), 0 when no row counts. Read
// whole, however far it lies beyond 32 bits.
qint64 sumUnits(Database &db, const QString &unitsExpression, const QString &fromWhere, const SqlParams &params);
// The parameters of the expressions above for every tag in `tags` (and :scale for amountSql).
SqlParams sqlParams(int decimals, const QStringList &tags = {QStringLiteral("i"), QStringLiteral("o")});
// The parameters that make unitsSql count a stored amount as it is, in whole units of the finest
// stored place: no amount is rounded to fewer places before it is summed.
SqlParams storedSqlParams(const QStringList &tags = {QStringLiteral("i"), QStringLiteral("o")});

// The balance carried in from before the journal's first row, in whole units of `decimals` places:
// the amoney of the inpaytot row with the highest indexs, taken as a journal amount is (NULL, or no
// row, as 0). Every balance that starts before the first row starts here. Refuses an opening beyond
// AmountLimit.
qint64 openingUnits(Database &db, int decimals);

} // namespace BalanceRule
