#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// Money amounts are doubles rounded to Decimals (0 to 3; a value outside is taken as the nearest of
// them). Rounding is done in decimal, half away from zero, on the shortest text that reads back as
// the same double, so 1.005 rounds to 1.01. Texts use "," for thousands and "." for decimals
// whatever the locale.

double RoundAmount(int decimals, double amount);
// Thousands separators and exactly that many decimals; never "-0.00".
QString formatAmount(int decimals, double amount);
// An amount held exactly as a count of whole units of `places` places (0 to 3), as formatAmount shows
// it: exact at any size, where a double keeps only fifteen or sixteen digits.
QString formatUnits(int decimals, qint64 units, int places);
// The same count as a plain decimal text with `places` places ("-1234.505"), for sheets.
QString unitsText(qint64 units, int places);
// formatAmount, left-padded with blanks to width (a longer text is returned whole). An empty text
// counts as 0; a text that is no number is padded as it stands.
QString FormatMoneyPadded(int decimals, int width, double amount);
QString FormatMoneyPadded(int decimals, int width, const QString &amountText);
// A typed amount: blanks around it and "," anywhere are ignored; an empty text is 0; anything but a
// plain decimal number (optional sign, digits, one ".") gives nothing.
std::optional<double> parseAmount(const QString &text);

// Number format of money columns in spreadsheets ("#,##0.00_ " for 2 decimals).
QString moneyFormatFor(int decimals);
// Settings.MoneyFormat from Settings.Decimals (once at start-up).
void SetMoneyFormat();
// Display mask of amounts in printed reports ("###,###,###,##0.00;" for 2 decimals).
QString ReportMoneyMask(int decimals);
QString ReportMoneyMask();
