#include "BalanceRecount.h"

#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Work = QStringLiteral("cash_recount");

// The amount rounded as RoundAmount does, in SQL: half away from zero at `decimals` places, decided on
// the amount's decimal text. The product with 10^decimals may fall a few units of the last binary place
// short of an exact half (1.005 * 100 = 100.4999...); the nudge of 2^-50 lifts it over without
// moving any amount of up to fifteen significant digits across a half.
QString roundedSql(const QString &column, const QString &tag)
{
    return QStringLiteral("(CASE WHEN coalesce(%1, 0) < 0 THEN -1 ELSE 1 END) * "
                          "cast(abs(coalesce(%1, 0)) * :scale%2 * :nudge%2 + 0.5 as integer) / :scale%2")
        .arg(column, tag);
}

SqlParams roundingParams(int decimals)
{
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 3));
    const double nudge = 1.0 + std::ldexp(1.0, -50);
    return {{QStringLiteral("scalei"), scale}, {QStringLiteral("nudgei"), nudge},
            {QStringLiteral("scaleo"), scale}, {QStringLiteral("nudgeo"), nudge}};
}

void dropWork(Database &db) { db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + Work); }

} // namespace

double OpeningBalance(Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("select amoney from inpaytot order by indexs desc")
                                 + db.dialect().limitClause(1, 0));
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

qint64 RecountJournal(TDaM1 &dm, int decimals, const RecountProgress &progress, int chunkRows)
{
    Database &db = dm.DB1;
    chunkRows = std::max(chunkRows, 1);
    double carry = OpeningBalance(db);
    const qint64 total = db.scalar(QStringLiteral("select count(*) from inpay")).toLongLong();
    if (progress)
        progress(0, total);
    if (total == 0)
        return 0;

    const SqlDialect &sql = db.dialect();
    const QString rid = sql.rowIdExpression(QStringLiteral("inpay"));
    const QString order = QStringList{sql.orderTerm(QStringLiteral("sdate"), false),
                                      sql.orderTerm(QStringLiteral("mno"), false),
                                      sql.orderTerm(QStringLiteral("indexs"), false), rid}
                              .join(QStringLiteral(", "));
    dm.StartTrans();
    try {
        // Each row's place and rounded amount, fixed once; the chunks then read only their own range.
        dropWork(db);
        db.execute(QStringLiteral("CREATE TEMP TABLE %1 (n integer primary key, rid integer, d float)").arg(Work));
        db.execute(QStringLiteral("INSERT INTO %1 (n, rid, d) SELECT row_number() OVER (ORDER BY %2), %3, %4 - %5 "
                                  "FROM inpay")
                       .arg(Work, order, rid, roundedSql(QStringLiteral("imoney"), QStringLiteral("i")),
                            roundedSql(QStringLiteral("omoney"), QStringLiteral("o"))),
                   roundingParams(decimals));
        for (qint64 from = 1; from <= total; from += chunkRows) {
            const qint64 to = std::min(total, from + chunkRows - 1);
            const SqlParams range{{QStringLiteral("first"), from}, {QStringLiteral("last"), to}};
            SqlParams params = range;
            params.insert(QStringLiteral("carry"), carry);
            db.execute(QStringLiteral("UPDATE inpay SET indexs = w.n, amoney = :carry + w.run "
                                      "FROM (SELECT rid, n, sum(d) OVER (ORDER BY n ROWS UNBOUNDED PRECEDING) AS run "
                                      "FROM %1 WHERE n BETWEEN :first AND :last) AS w WHERE %2 = w.rid")
                           .arg(Work, rid),
                       params);
            // The next chunk goes on from the balance just written, not from a second sum.
            carry = db.scalar(QStringLiteral("SELECT amoney FROM inpay WHERE %1 = (SELECT rid FROM %2 WHERE n = :last)")
                                  .arg(rid, Work),
                              {{QStringLiteral("last"), to}})
                        .toDouble();
            if (progress)
                progress(to, total);
        }
        dropWork(db);
        dm.CommitTrans();
    } catch (...) {
        try {
            dm.RollbackTrans();
        } catch (...) {
            // the failure that stopped the recount is the one to report
        }
        throw;
    }
    return total;
}
