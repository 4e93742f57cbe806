#pragma once
#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

// Dates are stored as Gregorian dates and read and typed in the convention of Settings.DateValue:
// 0 = era years (Gregorian year - 1911, two or three digits), 1 = four-digit Gregorian years. Year,
// month and day are joined by Settings.DateSep (possibly empty).
//
// Text forms: display text "yyyy/MM/dd" (or the era year in front), compact text without separators
// ("yyyyMMdd", era "yyMMdd" or "yyyMMdd"), and field text: what a date field shows, the Gregorian
// display text (ISO text and a compact eight-digit text are read too).

// The separator found in the system's short date of today: "/", "-", "." or none; anything else "/".
QString dateSepFromText(const QString &formattedDate);
// Sets Settings.DateSep once at start-up.
void DetectDateSep(const QLocale &locale = QLocale::system());

// Today and the current month.
QString TodayRocStr();
QString TodayAdStr();
QString TodayStr();
QString MonthStartAdStr();
QString MonthEndAdStr();
QString MonthStartRocStr();
QString MonthEndRocStr();
QString MonthStartCfg();
QString MonthEndCfg();

// Conversions. The text overloads read a field text; an empty or unreadable one gives an empty result.
QDate FieldTextToDate(const QString &fieldText);
QString DateToAdStr(const QDate &date);
QString DateToAdStr(const QString &fieldText);
QString DateToDisplay(const QDate &date, int convention);
QString DateToDisplay(const QString &fieldText, int convention);
QString DateToStrCfg(const QDate &date);
QString DateToStrCfg(const QString &fieldText);
QString DateToCompact(const QDate &date);
QString DateToCompact(const QString &fieldText);
QString DateToRocCompact(const QDate &date);
QString DisplayToAd(const QString &text, int convention);
QString RocToAdText(const QString &text);
QString RemoveDateSep(const QString &text);

// Calendar by the program's leap rule (every fourth year; a year below 1000 is an era year).
QString CalcDaysInMonth(const QString &year, const QString &month);
inline QString DaysInMonthStr(const QString &year, const QString &month) { return CalcDaysInMonth(year, month); }
QString PrevDayStr(const QString &compact);
QString NextDayStr(const QString &compact);
bool IsValidDateText(const QString &text);
// Every digit zero or blank: the entry holds no date.
bool IsZeroDateText(const QString &text);

// Masks of the date entry fields, written as "9999/99/99;0; ": 9 an optional digit, a leading "!"
// shows missing digits as leading blanks, literals are not kept in the value text.
QString DateEditMask();
QString RocDateMask(const QDate &date);
QString GregorianDateMask();
QString RocDateMask3();       // three-digit era year, leading blanks
QString RocDateMask3Plain();  // three-digit era year, as typed
QString RocDateMask2();       // two-digit era year

// Refuses a digit that cannot stand at the caret (0-based position in the display text) by returning
// the null character; every other key is returned unchanged.
QChar DateKeyFilter(int convention, int displayLength, int caret, QChar key, const QString &valueText);
