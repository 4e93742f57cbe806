#include "BalanceRule.h"

#include "core/MoneyRoutines.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>

namespace BalanceRule {
namespace {
constexpr int MaxDecimals = StoredPlaces;

int places(int decimals) { return std::clamp(decimals, 0, MaxDecimals); }
double scaleOf(int decimals) { return std::pow(10.0, places(decimals)); }
constexpr qint64 StoredScale = 1000;
static_assert(StoredPlaces == 3, "StoredScale is 10^StoredPlaces");
// Whole units of `decimals` places in one unit of the finest stored place.
qint64 stepOf(int decimals)
{
    qint64 step = 1;
    for (int i = places(decimals); i < StoredPlaces; ++i)
        step *= 10;
    return step;
}
} // namespace

bool withinLimit(double amount) { return std::isfinite(amount) && std::fabs(amount) < AmountLimit; }

void checkWithinLimit(double amount)
{
    if (!withinLimit(amount))
        throw AppError::refusal(uiText(Txt::NumberTooLarge));
}

qint64 toUnits(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return 0;
    // RoundAmount leaves the double nearest a decimal of `decimals` places; scaling it lands within a
    // small fraction of the whole unit, which llround takes exactly.
    return std::llround(RoundAmount(places(decimals), amount) * scaleOf(decimals));
}

// Both operands are exact, so the one division rounds once, to the nearest double.
double fromUnits(qint64 units, int decimals) { return double(units) / scaleOf(decimals); }

qint64 changeUnits(double income, double expense, int decimals)
{
    return toUnits(income, decimals) - toUnits(expense, decimals);
}

double balanceAfter(double before, double income, double expense, int decimals)
{
    return fromUnits(toUnits(before, decimals) + changeUnits(income, expense, decimals), decimals);
}

qint64 roundStoredUnits(qint64 storedUnits, int decimals)
{
    const qint64 step = stepOf(decimals);
    const qint64 whole = storedUnits / step, rest = storedUnits % step;
    if (2 * (rest < 0 ? -rest : rest) >= step)
        return whole + (storedUnits < 0 ? -1 : 1);
    return whole;
}

// Half away from zero, decided as RoundAmount decides it on the decimal text. An amount of at most
// the stored places is first taken whole in those places (exact: the product lies well within half a
// unit of its whole number) and then rounded in integers. Any other amount keeps the scaled form: its
// product may fall a few units of the last binary place short of an exact half (1.005 * 100 =
// 100.4999...), which the nudge of 2^-50 lifts over; at the bound's thirteen digits that nudge would
// be worth more than half a unit, so it never touches an amount the journal stores.
QString unitsSql(const SqlDialect &sql, const QString &column, const QString &tag)
{
    const QString stored = sql.wholePart(QStringLiteral("abs(%1) * %2 + 0.5").arg(column).arg(StoredScale));
    const QString exact = QStringLiteral("CASE WHEN %1 < 0 THEN -1 ELSE 1 END * %2")
                              .arg(column, sql.wholePart(QStringLiteral("(%1 + :half%2) / :step%2").arg(stored, tag)));
    // The whole part cuts towards zero, so the half is added away from zero on either side.
    const QString scaled = sql.wholePart(
        QStringLiteral("coalesce(%1, 0) * :scale%2 * :nudge%2 + CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END").arg(column, tag));
    return QStringLiteral("(CASE WHEN %1 / %2.0 = abs(%3) THEN %4 ELSE %5 END)")
        .arg(stored).arg(StoredScale).arg(column, exact, scaled);
}

QString sumOfUnitsSql(const SqlDialect &sql, const QString &column, const QString &tag)
{
    return QStringLiteral("sum(CASE WHEN %1 IS NULL THEN NULL ELSE %2 END)").arg(column, unitsSql(sql, column, tag));
}

QString changeUnitsSql(const SqlDialect &sql)
{
    return unitsSql(sql, QStringLiteral("imoney"), QStringLiteral("i")) + QStringLiteral(" - ")
         + unitsSql(sql, QStringLiteral("omoney"), QStringLiteral("o"));
}

QString amountSql(const QString &unitsExpression) { return QStringLiteral("((%1) / :scale)").arg(unitsExpression); }

qint64 sumUnits(Database &db, const QString &unitsExpression, const QString &fromWhere, const SqlParams &params)
{
    const QString sum = QStringLiteral("coalesce(sum(%1), 0)").arg(unitsExpression);
    const QString text = db.scalar(QStringLiteral("SELECT ") + db.dialect().integerText(sum) + fromWhere, params).toString();
    bool ok = false;
    const qint64 units = text.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("金額合計無法讀取：%1").arg(text));
    return units;
}

SqlParams sqlParams(int decimals, const QStringList &tags)
{
    const double scale = scaleOf(decimals);
    const double nudge = 1.0 + std::ldexp(1.0, -50);
    const qint64 step = stepOf(decimals);
    SqlParams params{{QStringLiteral("scale"), scale}};
    for (const QString &tag : tags) {
        params.insert(QStringLiteral("scale") + tag, scale);
        params.insert(QStringLiteral("nudge") + tag, nudge);
        params.insert(QStringLiteral("step") + tag, step);
        params.insert(QStringLiteral("half") + tag, step / 2);
    }
    return params;
}

SqlParams storedSqlParams(const QStringList &tags)
{
    // An amount with more places is taken to the nearest unit: no nudge, which at this scale would
    // move amounts of thirteen digits.
    SqlParams params = sqlParams(StoredPlaces, tags);
    for (const QString &tag : tags)
        params.insert(QStringLiteral("nudge") + tag, 1.0);
    return params;
}

qint64 openingUnits(Database &db, int decimals)
{
    const SqlDialect &sql = db.dialect();
    const QString tag = QStringLiteral("t");
    // At the stored places it counts as stored amounts do, at fewer as a rounded amount does.
    const SqlParams params = places(decimals) == StoredPlaces ? storedSqlParams({tag}) : sqlParams(decimals, {tag});
    // Of rows sharing the highest key, the last one stored.
    const QString latest = QStringLiteral(" FROM (SELECT amoney FROM inpaytot ORDER BY %1, %2%3) opening")
                               .arg(sql.orderTerm(QStringLiteral("indexs"), true),
                                    sql.orderTerm(sql.rowIdExpression(QStringLiteral("inpaytot")), true),
                                    sql.limitClause(1, 0));
    const qint64 units = sumUnits(db, unitsSql(sql, QStringLiteral("amoney"), tag), latest, params);
    // An amount far beyond the limit comes back as the engine's largest integer, which this refuses too.
    checkWithinLimit(fromUnits(units, decimals));
    return units;
}

} // namespace BalanceRule
