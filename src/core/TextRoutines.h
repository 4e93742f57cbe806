#pragma once
#include <QChar>
#include <QString>

// Upper-case form by the system's locale rules; a character without a one-character one stays.
QChar UpCaseChar(QChar c);
// The text up to its first blank.
QString CutAtBlank(const QString &text);
// The text without the blanks and control characters (up to U+0020) at its end, as fixed-width
// columns come back from the database.
QString TrimRight(const QString &text);
// "0" -> "1" ... "9" -> "0" (the carry is the caller's); any other character is returned unchanged.
QChar NextDigitChar(QChar digit);
