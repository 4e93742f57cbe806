#pragma once
#include <QChar>
#include <QString>

class QWidget;

// Upper-case form by the system's locale rules; a character without a one-character one stays.
QChar UpCaseChar(QChar c);
// The text up to its first blank.
QString CutAtBlank(const QString &text);
// "0" -> "1" ... "9" -> "0" (the carry is the caller's); any other character is returned unchanged.
QChar NextDigitChar(QChar digit);
// A code field: the letters a to z typed into it arrive as capitals, and it takes no input method.
void makeCodeField(QWidget *field);
