#include "BalanceRecount.h"

#include "core/Schema.h"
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
        // Every row's place and balance in one ordered pass; the journal is then rewritten in row-id
        // ranges, each touching its own part of the table. The order index is rebuilt once at the end
        // rather than moved a million times; the transaction covers that too.
        dropWork(db);
        const bool orderIndex = !Schema::IndexMissing(db, QStringLiteral("inpay"), QStringLiteral("indexind"));
        if (orderIndex)
            db.execute(QStringLiteral("DROP INDEX indexind"));
        db.execute(QStringLiteral("CREATE TEMP TABLE %1 (n integer primary key, rid integer, bal float)").arg(Work));
        SqlParams params = roundingParams(decimals);
        params.insert(QStringLiteral("opening"), OpeningBalance(db));
        db.execute(QStringLiteral("INSERT INTO %1 (n, rid, bal) SELECT row_number() OVER w, %2, :opening + sum(%3 - %4) OVER w "
                                  "FROM inpay WINDOW w AS (ORDER BY %5 ROWS UNBOUNDED PRECEDING)")
                       .arg(Work, rid, roundedSql(QStringLiteral("imoney"), QStringLiteral("i")),
                            roundedSql(QStringLiteral("omoney"), QStringLiteral("o")), order),
                   params);
        db.execute(QStringLiteral("CREATE INDEX %1_rid ON %1 (rid)").arg(Work));
        const qint64 firstId = db.scalar(QStringLiteral("SELECT min(rid) FROM %1").arg(Work)).toLongLong();
        const qint64 lastId = db.scalar(QStringLiteral("SELECT max(rid) FROM %1").arg(Work)).toLongLong();
        // Row ids run with gaps; the ranges are sized so that each holds about chunkRows rows.
        const qint64 step = std::max<qint64>(1, (lastId - firstId + 1) * chunkRows / total);
        qint64 done = 0;
        for (qint64 from = firstId; from <= lastId; from += step) {
            const qint64 to = std::min(lastId, from + step - 1);
            done += db.execute(QStringLiteral("UPDATE inpay SET indexs = w.n, amoney = w.bal FROM %1 AS w "
                                              "WHERE w.rid BETWEEN :first AND :last AND %2 = w.rid")
                                   .arg(Work, rid),
                               {{QStringLiteral("first"), from}, {QStringLiteral("last"), to}});
            if (progress)
                progress(std::min(done, total), total);
        }
        if (orderIndex)
            Schema::CreateInPayIndex(db, 1);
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
