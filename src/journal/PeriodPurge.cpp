#include "PeriodPurge.h"

#include "core/BalanceRule.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"

namespace PeriodPurge {
namespace {

const QString InPeriod = QStringLiteral(" from inpay where sdate between :from and :to");

SqlParams periodParams(const QDate &from, const QDate &to)
{
    return {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

// The net of the period in whole units, each amount rounded first as the running balance rounds it.
qint64 netUnits(Database &db, const QDate &from, const QDate &to, int decimals)
{
    SqlParams params = BalanceRule::sqlParams(decimals);
    params.insert(periodParams(from, to));
    return BalanceRule::sumUnits(db, BalanceRule::changeUnitsSql(db.dialect()), InPeriod, params);
}

} // namespace

QString carriedForwardRemark() { return QString::fromUtf8("轉自上期金額"); }

QString carriedForwardVoucherNo(Database &db, const QDate &day, int dateValue)
{
    if (!day.isValid())
        throw AppError::refusal(uiText(Txt::InvalidDate));
    const QString year = dateValue == 1 ? QString::number(day.year()).rightJustified(4, u'0')
                                        : QString::number(day.year() - 1911);
    const QString dayPrefix = year + day.toString(QStringLiteral("MMdd"));
    const QVariant maxid = db.scalar(QStringLiteral("select max(mno) as maxid from inpay where sdate = :today"),
                                     {{QStringLiteral("today"), day}});
    int sequence = 1;
    const QString largest = maxid.isNull() ? QString() : maxid.toString().trimmed();
    if (!largest.isEmpty()) {
        bool ok = false;
        sequence = largest.mid(dayPrefix.size(), 4).toInt(&ok) + 1;
        if (!ok)
            throw AppError(QString::fromUtf8("傳票號碼格式錯誤：") + largest);
    }
    return dayPrefix + QString::number(sequence).rightJustified(4, u'0');
}

Result purge(TDaM1 &dm, const QDate &from, const QDate &to, int decimals, int dateValue)
{
    if (!from.isValid() || !to.isValid())
        throw AppError::refusal(uiText(Txt::InvalidDate));
    if (from > to)
        throw AppError::refusal(QString::fromUtf8("起始日期不可大於結束日期"));
    Database &db = dm.DB1;
    dm.RefuseWhileChangePending();

    Result result;
    dm.StartTrans();
    try {
        const qint64 net = netUnits(db, from, to, decimals);
        // The carried-forward row holds the net as one amount, so it must be one the journal takes.
        BalanceRule::checkWithinLimit(BalanceRule::fromUnits(net, decimals));
        result.deleted = db.execute(QStringLiteral("delete") + InPeriod, periodParams(from, to));
        // Numbered after the deletion, so the last day's own rows no longer count.
        result.mno = carriedForwardVoucherNo(db, to, dateValue);
        if (net != 0) {
            result.carried = true;
            const double amount = BalanceRule::fromUnits(net > 0 ? net : -net, decimals);
            (net > 0 ? result.imoney : result.omoney) = amount;
            db.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, indexs, busno) "
                                      "values (:sdate, :mno, '', :remark, :imoney, :omoney, 0, '')"),
                       {{QStringLiteral("sdate"), to},
                        {QStringLiteral("mno"), result.mno},
                        {QStringLiteral("remark"), carriedForwardRemark()},
                        {QStringLiteral("imoney"), result.imoney},
                        {QStringLiteral("omoney"), result.omoney}});
        }
        dm.CommitTrans();
    } catch (...) {
        try {
            dm.RollbackTrans();
        } catch (const AppError &) {
            // the failure that stopped the purge is the one to report
        }
        throw;
    }
    // An open journal window shows what is left.
    if (dm.QyInPay.isActive())
        dm.QyInPay.reopen();
    return result;
}

} // namespace PeriodPurge
