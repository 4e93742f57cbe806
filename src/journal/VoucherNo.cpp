#include "VoucherNo.h"

#include "core/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"

namespace VoucherNo {

QString prefix(const QDate &date, int dateValue)
{
    if (!date.isValid())
        return {};
    const QString monthDay = date.toString(QStringLiteral("MMdd"));
    if (dateValue == 1)
        return QString::number(date.year()).rightJustified(4, u'0') + monthDay;
    const int era = date.year() - 1911;
    const QString year = QString::number(era);
    // A leading zero keeps the era years 90 to 99 apart from the three-digit years in the sort order.
    return (era >= 90 && era <= 99 ? QStringLiteral("0") : QString()) + year + monthDay;
}

QString nextSequence(const QString &sequence)
{
    QString s = sequence.trimmed();
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != u'9') {
            s[i] = NextDigitChar(s[i]);
            return s;
        }
        s[i] = u'0';
    }
    return {};
}

QString largestQuery()
{
    // A range on mno alone, so that the engine answers from the mno index on any journal size. The
    // day's date is left out on purpose: a row whose date was changed keeps its number, and the
    // number must not come round again.
    return QStringLiteral("select max(mno) as maxid from inpay where mno >= :low and mno <= :high");
}

QString largestWithPrefix(Database &db, const QString &prefix)
{
    const qsizetype digits = qMax<qsizetype>(1, Length - prefix.size());
    const QVariant maxid = db.scalar(largestQuery(),
                                     {{QStringLiteral("low"), prefix + QString(digits, u'0')},
                                      {QStringLiteral("high"), prefix + QString(digits, u'9')}});
    return maxid.isNull() ? QString() : maxid.toString().trimmed();
}

QString next(Database &db, const QDate &date, int dateValue)
{
    const QString start = prefix(date, dateValue);
    if (start.isEmpty())
        throw AppError(QStringLiteral("輸入錯誤日期"));
    const qsizetype digits = qMax<qsizetype>(1, Length - start.size());
    const QString largest = largestWithPrefix(db, start);
    QString sequence = largest.isEmpty() ? QString(digits, u'0') : largest.mid(start.size(), digits);
    sequence = sequence.rightJustified(digits, u'0');
    const QString following = nextSequence(sequence);
    if (following.isEmpty())
        throw AppError(QStringLiteral("本日流水號已用完，無法再新增"));
    return start + following;
}

} // namespace VoucherNo
