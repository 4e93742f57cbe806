#pragma once
#include <QDate>
#include <QString>

class Database;
class TDaM1;

// Clearing a period out of the journal: its entries are deleted and, when they did not net to zero,
// one carried-forward entry with their net amount takes their place on the period's last day.
namespace PeriodPurge {

// The remark of the carried-forward entry.
QString carriedForwardRemark();

// The next voucher number of `day` among the rows dated that day: the year (four digits, or the
// era year in two or three when dateValue is not 1), month and day, then a four-digit sequence.
QString carriedForwardVoucherNo(Database &db, const QDate &day, int dateValue);

struct Result {
    qint64 deleted = 0;   // rows deleted
    bool carried = false; // whether a carried-forward entry was written
    QString mno;          // its voucher number (also when none was written)
    double imoney = 0;    // its income or expense: the net, rounded to the decimals
    double omoney = 0;
};

// Deletes every journal entry dated from..to (both included) and writes the carried-forward entry,
// in one transaction. The caller asks the user first: this does the work without a question. The
// running balances are left as they are; the journal's recount puts them right. Throws AppError for
// a missing date or a first date after the last, for an unfinished edit of the journal, and for a net
// beyond BalanceRule::AmountLimit, all without a change; a database failure is rolled back and
// rethrown as AppError.
Result purge(TDaM1 &dm, const QDate &from, const QDate &to, int decimals, int dateValue);

} // namespace PeriodPurge
