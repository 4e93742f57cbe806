/*
 * Stateless character and string helpers; each returns a new value and leaves its input unchanged.
 */
#include "TextRoutines.h"

#include <QLocale>

QChar UpCaseChar(QChar c)
{
    const QString upper = QLocale::system().toUpper(QString(c));
    // Upper-case forms longer than one character, such as ß to SS, fall back to the original
    // character, because a QChar holds only one.
    return upper.size() == 1 ? upper[0] : c;
}

QString CutAtBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= 0x20)
        --end;
    return text.left(end);
}

QChar NextDigitChar(QChar digit)
{
    if (digit < u'0' || digit > u'9')
        return digit;
    return digit == u'9' ? QChar(u'0') : QChar(digit.unicode() + 1);
}
