#include "BalanceRecount.h"

#include "core/BalanceRule.h"
#include "core/Schema.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Work = QStringLiteral("cash_recount");

void dropWork(Database &db) { db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + Work); }

// The indexes that hold indexs. Each moved row leaves them and enters again at a random spot; once more
// than 1/RebuildShare of the journal moves, building them afresh in one sorted pass costs far less.
struct OrderIndex {
    const char *name;
    void (*create)(Database &);
};
const OrderIndex OrderIndexes[] = {{"indexind", [](Database &db) { Schema::CreateInPayIndex(db, 1); }},
                                   {"balanceind", Schema::CreateBalanceIndex}};
constexpr qint64 RebuildShare = 32;

// Lets the engine's sorts use several threads for as long as it lives.
class ParallelSort {
public:
    explicit ParallelSort(Database &db) : m_db(db) { set(true); }
    ~ParallelSort()
    {
        try {
            set(false);
        } catch (...) {
            // a connection that fails here fails again at its next statement, where it is reported
        }
    }
    ParallelSort(const ParallelSort &) = delete;
    ParallelSort &operator=(const ParallelSort &) = delete;

private:
    void set(bool on)
    {
        const QString statement = m_db.dialect().parallelSortStatement(on);
        if (!statement.isEmpty())
            m_db.execute(statement);
    }
    Database &m_db;
};

} // namespace

qint64 RecountJournal(TDaM1 &dm, int decimals, const RecountProgress &progress, int chunkRows)
{
    Database &db = dm.DB1;
    dm.RefuseWhileChangePending();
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
    ParallelSort sorting(db);
    dm.StartTrans();
    try {
        // Every row's place and balance in one ordered pass. Only rows whose stored place or balance
        // differs go to the work table, keyed by row id so that the journal is then written front to
        // back; `moved` marks those whose place changes.
        dropWork(db);
        db.execute(QStringLiteral("CREATE TEMP TABLE %1 (rid integer primary key, n integer, bal float, moved integer)")
                       .arg(Work));
        SqlParams params = BalanceRule::sqlParams(decimals);
        params.insert(QStringLiteral("opening"), BalanceRule::openingUnits(db, decimals));
        const QString movedCond = sql.isDistinct(QStringLiteral("n"), QStringLiteral("indexs"));
        db.execute(QStringLiteral("INSERT INTO %1 (rid, n, bal, moved) "
                                  "SELECT rid, n, bal, CASE WHEN %2 THEN 1 ELSE 0 END FROM ("
                                  "SELECT %3 AS rid, indexs, amoney, row_number() OVER w AS n, %4 AS bal "
                                  "FROM inpay WINDOW w AS (ORDER BY %5 ROWS UNBOUNDED PRECEDING)) r "
                                  "WHERE %2 OR %6 ORDER BY rid")
                       .arg(Work, movedCond, rid,
                            BalanceRule::amountSql(QStringLiteral(":opening + sum(%1) OVER w").arg(BalanceRule::changeUnitsSql(sql))),
                            order,
                            sql.isDistinct(QStringLiteral("bal"), QStringLiteral("amoney"))),
                   params);
        qint64 changed = 0, moved = 0, firstId = 0, lastId = 0;
        {
            QSqlQuery q = db.query(QStringLiteral("SELECT count(*), sum(moved), min(rid), max(rid) FROM %1").arg(Work));
            if (q.next()) {
                changed = q.value(0).toLongLong();
                moved = q.value(1).toLongLong();
                firstId = q.value(2).toLongLong();
                lastId = q.value(3).toLongLong();
            }
        }
        QList<const OrderIndex *> rebuilt;
        if (moved * RebuildShare > total)
            for (const OrderIndex &index : OrderIndexes)
                if (!Schema::IndexMissing(db, QStringLiteral("inpay"), QLatin1String(index.name))) {
                    db.execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name)));
                    rebuilt << &index;
                }
        // A row that keeps its place gets only its balance, which no index holds.
        const QString moveRows = QStringLiteral("UPDATE inpay SET indexs = w.n, amoney = w.bal FROM %1 AS w "
                                                "WHERE w.rid BETWEEN :first AND :last AND w.moved = 1 AND %2 = w.rid")
                                     .arg(Work, rid);
        const QString rebalanceRows = QStringLiteral("UPDATE inpay SET amoney = w.bal FROM %1 AS w "
                                                     "WHERE w.rid BETWEEN :first AND :last AND w.moved = 0 AND %2 = w.rid")
                                          .arg(Work, rid);
        // Row ids run with gaps; the ranges are sized so that each holds about chunkRows changed rows.
        const qint64 step = changed ? std::max<qint64>(1, (lastId - firstId + 1) * chunkRows / changed) : 1;
        qint64 done = 0;
        for (qint64 from = firstId; changed && from <= lastId; from += step) {
            const qint64 to = std::min(lastId, from + step - 1);
            const SqlParams range{{QStringLiteral("first"), from}, {QStringLiteral("last"), to}};
            if (moved > 0)
                done += db.execute(moveRows, range);
            if (moved < changed)
                done += db.execute(rebalanceRows, range);
            if (progress && to < lastId)
                progress(std::min(total, total * done / changed), total);
        }
        for (const OrderIndex *index : rebuilt)
            index->create(db);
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
    if (progress)
        progress(total, total);
    return total;
}
