#pragma once
#include <QDate>
#include <QString>

class Database;

// Voucher numbers of the journal (inpay.mno): twelve characters, the date's prefix followed by a
// sequence of digits counting the day's entries.
namespace VoucherNo {

constexpr int Length = 12;

// The date's part in the date convention (0 era years, 1 Gregorian): yyyyMMdd; era yyyMMdd, "0"yyMMdd
// for the era years 90 to 99, yyMMdd for the others. Empty for an invalid date.
QString prefix(const QDate &date, int dateValue);

// The sequence after `sequence`: the last digit steps up, a 9 becomes 0 and carries into the digit
// before it. Empty when every digit is 9: the same length holds no further number.
QString nextSequence(const QString &sequence);

// The statement behind largestWithPrefix, with the bounds :low and :high of the prefix's range.
QString largestQuery();
// The largest number that starts with `prefix`; empty when there is none.
QString largestWithPrefix(Database &db, const QString &prefix);

// The number the next entry of `date` gets: one more than the largest number of the day's prefix, or
// the first of the day. Throws AppError when the date is invalid or the day's numbers are used up,
// so that no number is ever given twice.
QString next(Database &db, const QDate &date, int dateValue);

} // namespace VoucherNo
