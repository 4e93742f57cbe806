/*
 * Converts between stored Gregorian dates and the texts the program shows and accepts, in era-year
 * or four-digit-year form. Private helpers build display text from a QDate and put
 * Settings.DateSep between the parts. The public text overloads read field text through
 * FieldTextToDate, then hand the QDate to those helpers, and an invalid date gives empty text.
 * Compact-text routines step days and check validity on plain digit strings, taking month lengths
 * from CalcDaysInMonth. Settings.DateValue chooses the convention, and the masks and DateKeyFilter
 * serve the entry fields.
 */
#include "DateRoutines.h"

#include "core/ProgramSettings.h"
#include "platform/Clock.h"

#include <QRegularExpression>

namespace {
// Era years are the Gregorian year minus this, so 2024 becomes 113.
constexpr int EraOffset = 1911;

// The width is only a minimum: 7 gives "07", while 123 stays "123".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString join(const QString &year, int month, int day)
{
    // With an empty separator the parts run together, e.g. "20240307".
    return year + Settings.DateSep + two(month) + Settings.DateSep + two(day);
}

// The year is padded to four digits, so year 987 shows as "0987".
QString adDisplay(const QDate &d) { return join(QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')), d.month(), d.day()); }
// The era year is not padded: 2024-03-07 with "/" gives "113/03/07", and 1950 gives "39/…".
QString rocDisplay(const QDate &d) { return join(QString::number(d.year() - EraOffset), d.month(), d.day()); }

// Compact text of a date in the current convention; empty for any other convention.
QString compactCfg(const QDate &d)
{
    // For 2024-03-07, convention 0 gives "1130307" and convention 1 gives "20240307".
    switch (Settings.DateValue) {
    case 0: return RemoveDateSep(rocDisplay(d));
    case 1: return DateToCompact(d);
    default: return {};
    }
}

QDate monthStart() { const QDate t = currentDate(); return QDate(t.year(), t.month(), 1); }
// QDate::daysInMonth supplies the last day, so February 2024 ends on the 29th.
QDate monthEnd() { const QDate s = monthStart(); return QDate(s.year(), s.month(), s.daysInMonth()); }

// Unfilled mask places show as blanks; reading them as zeros lets the digit checks run on
// full-length text.
QString blanksToZero(QString text) { return text.replace(QLatin1Char(' '), QLatin1Char('0')); }

// Empty text counts as all digits.
bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// With an empty DateSep the places run together, e.g. "99999999;0; " for the Gregorian mask.
QString mask(const QString &year)
{
    return year + Settings.DateSep + QStringLiteral("99") + Settings.DateSep + QStringLiteral("99;0; ");
}
} // namespace

// Only the first non-digit decides: "2024-03-07" gives "-", "07 Mar 2024" gives "/" because a
// blank comes first, and digits only or empty text give an empty separator.
QString dateSepFromText(const QString &formattedDate)
{
    for (QChar c : formattedDate) {
        if (c >= u'0' && c <= u'9')
            continue;
        if (c == u'/' || c == u'-' || c == u'.')
            return QString(c);
        return QStringLiteral("/");
    }
    return {};
}

void DetectDateSep(const QLocale &locale)
{
    // Today is formatted in the locale's short format, and the separator is taken from that text.
    Settings.DateSep = dateSepFromText(locale.toString(currentDate(), QLocale::ShortFormat));
}

QString TodayRocStr() { return rocDisplay(currentDate()); }
QString TodayAdStr() { return adDisplay(currentDate()); }
// Empty when DateValue is neither 0 nor 1, as for MonthStartCfg and MonthEndCfg.
QString TodayStr() { return compactCfg(currentDate()); }
QString MonthStartAdStr() { return adDisplay(monthStart()); }
QString MonthEndAdStr() { return adDisplay(monthEnd()); }
QString MonthStartRocStr() { return rocDisplay(monthStart()); }
QString MonthEndRocStr() { return rocDisplay(monthEnd()); }
QString MonthStartCfg() { return compactCfg(monthStart()); }
QString MonthEndCfg() { return compactCfg(monthEnd()); }

// The back-reference makes both separators match, so "2024/3/7" and "2024-03-07T10:00" are read
// but "2024/03-07" is not. A part out of range, such as month 13, gives an invalid QDate, and so
// does text that matches neither pattern.
QDate FieldTextToDate(const QString &fieldText)
{
    // Year first, then month and day, joined by one separator or by nothing; a time part may follow.
    static const QRegularExpression withSep(QStringLiteral("^\\s*(\\d{4})([^\\d\\s])(\\d{1,2})\\2(\\d{1,2})(?:[ T].*)?$"));
    // Exactly eight digits with blanks around them allowed, e.g. "20240307".
    static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
    QRegularExpressionMatch m = withSep.match(fieldText);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = compact.match(fieldText);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

// An invalid date, including one read from unreadable field text, gives empty text.
QString DateToAdStr(const QDate &date) { return date.isValid() ? adDisplay(date) : QString(); }
QString DateToAdStr(const QString &fieldText) { return DateToAdStr(FieldTextToDate(fieldText)); }

QString DateToDisplay(const QDate &date, int convention)
{
    if (!date.isValid())
        return {};
    // Conventions other than 0 and 1 give empty text.
    switch (convention) {
    case 0: return rocDisplay(date);
    case 1: return adDisplay(date);
    default: return {};
    }
}
QString DateToDisplay(const QString &fieldText, int convention) { return DateToDisplay(FieldTextToDate(fieldText), convention); }

QString DateToStrCfg(const QDate &date) { return DateToDisplay(date, Settings.DateValue); }
QString DateToStrCfg(const QString &fieldText) { return DateToStrCfg(FieldTextToDate(fieldText)); }

QString DateToCompact(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(); }
QString DateToCompact(const QString &fieldText) { return DateToCompact(FieldTextToDate(fieldText)); }

QString DateToRocCompact(const QDate &date)
{
    if (!date.isValid())
        return {};
    // 2024-03-07 gives "1130307".
    return QString::number(date.year() - EraOffset) + two(date.month()) + two(date.day());
}

// Replaces the year part with a Gregorian one and keeps the rest as typed. The year ends at the
// first DateSep; with no separator it is all but the last four characters. Example: convention 0,
// "113/03/07" cuts at 3 and gives "2024/03/07"; "1130307" also cuts at 3 (7 - 4).
QString DisplayToAd(const QString &text, int convention)
{
    // Two blank leading characters mean nothing was typed.
    if (text.left(2).trimmed().isEmpty())
        return {};
    qsizetype cut;
    if (Settings.DateSep.isEmpty())
        cut = qMax<qsizetype>(0, text.size() - 4); // no separator: the year is all but MMdd
    else {
        cut = text.indexOf(Settings.DateSep);
        if (cut < 0)
            cut = text.size();
    }
    int year = text.left(cut).trimmed().toInt();
    if (convention == 0)
        year += EraOffset;
    return QString::number(year) + text.mid(cut);
}

// Separators are removed and blanks become zeros. The last four digits are month and day, and the
// rest is the year. Two or three year digits are an era year and get 1911 added; four digits are
// taken as Gregorian. Example: "113/03/07" becomes "1130307", yearLen 3, year 2024, giving
// "2024/03/07". Six to eight digits are accepted; any other length, or an all-zero text, gives
// empty text.
QString RocToAdText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString digits = blanksToZero(RemoveDateSep(text));
    const qsizetype yearLen = digits.size() - 4;
    if (yearLen < 2 || yearLen > 4 || IsZeroDateText(digits)) // all zeros: no date
        return {};
    int year = digits.left(yearLen).toInt();
    if (yearLen < 4)
        year += EraOffset;
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + Settings.DateSep + digits.mid(yearLen, 2)
        + Settings.DateSep + digits.right(2);
}

QString RemoveDateSep(const QString &text)
{
    if (Settings.DateSep.isEmpty())
        return text;
    // Every occurrence is removed, not only the two between the parts.
    QString result = text;
    return result.remove(Settings.DateSep);
}

// The month must be two-digit text: "2" is not "02" and falls through to 30. A year below 1000,
// including unreadable text read as 0, is an era year. February has 29 days when the Gregorian
// year divides by 4, e.g. 113 → 2024 → "29".
QString CalcDaysInMonth(const QString &year, const QString &month)
{
    int y = year.trimmed().toInt();
    if (y < 1000)
        y += EraOffset;
    if (month == QLatin1String("02"))
        return y % 4 == 0 ? QStringLiteral("29") : QStringLiteral("28");
    static const QStringList longMonths{"01", "03", "05", "07", "08", "10", "12"};
    return longMonths.contains(month) ? QStringLiteral("31") : QStringLiteral("30");
}

// Empty text gives today in the current convention. The year is everything before the last four
// characters and stays as typed unless New Year is crossed. Example: "1130301" → "113" + "02" +
// "29" = "1130229"; "1130101" → "1121231".
QString PrevDayStr(const QString &compact)
{
    if (compact.isEmpty())
        return TodayStr();
    const QString year = compact.left(compact.size() - 4);
    const int month = compact.mid(compact.size() - 4, 2).toInt();
    const int day = compact.right(2).toInt();
    if (day != 1)
        return year + two(month) + two(day - 1);
    if (month != 1)
        return year + two(month - 1) + CalcDaysInMonth(year, two(month - 1));
    return QString::number(year.toInt() - 1) + QStringLiteral("1231");
}

// Example: "1130228" is below 29, so it gives "1130229"; "20241231" reaches 31 in December, so it
// gives "20250101".
QString NextDayStr(const QString &compact)
{
    if (compact.isEmpty())
        return TodayStr();
    const QString year = compact.left(compact.size() - 4);
    const QString month = compact.mid(compact.size() - 4, 2);
    const int day = compact.right(2).toInt();
    if (day != CalcDaysInMonth(year, month).toInt())
        return year + month + two(day + 1);
    if (month != QLatin1String("12"))
        return year + two(month.toInt() + 1) + QStringLiteral("01");
    return QString::number(year.toInt() + 1) + QStringLiteral("0101");
}

bool IsZeroDateText(const QString &text)
{
    const QString digits = blanksToZero(RemoveDateSep(text));
    // Empty digits give false; "  /  /  " becomes "000000" and gives true.
    return !digits.isEmpty() && digits.count(QLatin1Char('0')) == digits.size();
}

// Empty and all-zero texts count as valid because both mean no date. The Gregorian convention
// needs all eight digits, while era text may have six to eight. Example: "113/02/30" → "1130230",
// era 113 → 2024, February has 29 days, so day 30 fails.
bool IsValidDateText(const QString &text)
{
    const QString digits = blanksToZero(RemoveDateSep(text));
    if (digits.isEmpty())
        return true;
    if (Settings.DateValue == 1 && digits.size() < 8)
        return false;
    if (digits.size() < 6 || digits.size() > 8 || !allDigits(digits))
        return false;
    if (IsZeroDateText(digits))
        return true;
    const qsizetype yearLen = digits.size() - 4;
    const QString yearText = digits.left(yearLen), monthText = digits.mid(yearLen, 2);
    const int year = yearText.toInt(), month = monthText.toInt(), day = digits.right(2).toInt();
    return year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= CalcDaysInMonth(yearText, monthText).toInt();
}

QString GregorianDateMask() { return mask(QStringLiteral("9999")); }
QString RocDateMask3() { return mask(QStringLiteral("!999")); }
QString RocDateMask3Plain() { return mask(QStringLiteral("999")); }
QString RocDateMask2() { return mask(QStringLiteral("99")); }

QString RocDateMask(const QDate &date)
{
    // Era years above 99 need three digits: 2011 gives 100 and takes the three-digit mask, while
    // 2010 gives 99 and takes the two-digit one.
    return date.year() - EraOffset > 99 ? RocDateMask3() : RocDateMask2();
}

QString DateEditMask()
{
    switch (Settings.DateValue) {
    // The era mask's width follows today, not the date in the field.
    case 0: return RocDateMask(currentDate());
    case 1: return GregorianDateMask();
    default: return {};
    }
}

// The display length fixes the year length: 10 is "yyyy/MM/dd", and 9 or 8 are era years of three
// or two digits, each with one-character separators; any other length or convention lets every key
// through. Carets count separators, so month digits sit at yearLen+1 and +2 and day digits at +4
// and +5. The value text has no separators, so its month starts at yearLen and its day at
// yearLen+2.
QChar DateKeyFilter(int convention, int displayLength, int caret, QChar key, const QString &valueText)
{
    if (key < u'0' || key > u'9')
        return key;
    int yearLen;
    if (convention == 1 && displayLength == 10)
        yearLen = 4;
    else if (convention == 0 && displayLength == 9)
        yearLen = 3;
    else if (convention == 0 && displayLength == 8)
        yearLen = 2;
    else
        return key;
    // A three-digit era year may not start with 0.
    if (yearLen == 3 && caret == 0)
        return key == u'0' ? QChar() : key;

    // Unfilled places count as blanks, so the positions below always exist.
    const QString value = valueText.leftJustified(yearLen + 4, QLatin1Char(' '));
    const QChar monthFirst = value[yearLen], dayFirst = value[yearLen + 2];
    const int digit = key.digitValue();
    bool pass = true;
    if (caret == yearLen + 1) {
        // The first month digit may be 0 or 1.
        pass = digit <= 1;
    } else if (caret == yearLen + 2) {
        // After 0 the second month digit is 1 to 9; after 1 it is 0 to 2; after a blank anything
        // passes.
        if (monthFirst == u'0')
            pass = digit >= 1;
        else if (monthFirst == u'1')
            pass = digit <= 2;
    } else if (caret == yearLen + 4) {
        // The first day digit may be 0 to 3, and 3 only outside February; an unfilled month passes
        // 3.
        pass = digit <= 2 || (digit == 3 && value.mid(yearLen, 2) != QLatin1String("02"));
    } else if (caret == yearLen + 5) {
        if (dayFirst == u'0')
            pass = digit >= 1;
        else if (dayFirst == u'3')
            pass = digit <= 1;
        else if (dayFirst >= u'4' && dayFirst <= u'9')
            pass = false;
        // The text up to this digit must also be a valid date: era "113", "02", "2" plus 9 gives
        // "1130229", which is accepted because 2024 divides by 4.
        pass = pass && IsValidDateText(value.left(yearLen + 3) + key);
    }
    return pass ? key : QChar();
}
