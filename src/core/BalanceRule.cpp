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
    qint64 step = 1;
    for (int i = places(decimals); i < StoredPlaces; ++i)
        step *= 10;
    const qint64 whole = storedUnits / step, rest = storedUnits % step;
    if (2 * (rest < 0 ? -rest : rest) >= step)
        return whole + (storedUnits < 0 ? -1 : 1);
    return whole;
}

// Half away from zero, decided as RoundAmount decides it on the decimal text: the product with
// 10^decimals may fall a few units of the last binary place short of an exact half
// (1.005 * 100 = 100.4999...); the nudge of 2^-50 lifts it over without moving any amount of up to
// fifteen significant digits across a half.
QString unitsSql(const SqlDialect &sql, const QString &column, const QString &tag)
{
    // The whole part cuts towards zero, so the half is added away from zero on either side.
    return sql.wholePart(QStringLiteral("coalesce(%1, 0) * :scale%2 * :nudge%2 + CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END")
                             .arg(column, tag));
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
    SqlParams params{{QStringLiteral("scale"), scale}};
    for (const QString &tag : tags) {
        params.insert(QStringLiteral("scale") + tag, scale);
        params.insert(QStringLiteral("nudge") + tag, nudge);
    }
    return params;
}

SqlParams storedSqlParams(const QStringList &tags)
{
    // A stored amount times 10^StoredPlaces lies within a few units of the last binary place of its
    // whole number, far from any half: taking the nearest one needs no nudge, which at this scale
    // would move amounts of thirteen digits.
    const double scale = scaleOf(StoredPlaces);
    SqlParams params{{QStringLiteral("scale"), scale}};
    for (const QString &tag : tags) {
        params.insert(QStringLiteral("scale") + tag, scale);
        params.insert(QStringLiteral("nudge") + tag, 1.0);
    }
    return params;
}

double openingBalance(Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("select amoney from inpaytot order by indexs desc")
                                 + db.dialect().limitClause(1, 0));
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

} // namespace BalanceRule
