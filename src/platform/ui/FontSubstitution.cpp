/*
 * Maps the Chinese font names the program asks for onto installed substitute fonts, so Qt can
 * still draw that text when a named font is missing.
 */
#include "FontSubstitution.h"

#include <QFont>
#include <QStringList>

// insertSubstitutions adds to any substitutes a name already has, and Qt tries them in the order
// given.
void installFontSubstitutions()
{
    // First the face closest in style, then the broad Noto fallbacks.
    QFont::insertSubstitutions(QStringLiteral("細明體"),
                               {QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Serif CJK TC")});
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Serif CJK TC")});
    QFont::insertSubstitutions(QStringLiteral("標楷體"),
                               {QStringLiteral("AR PL UKai TW"), QStringLiteral("Noto Serif CJK TC")});
    QFont::insertSubstitutions(QStringLiteral("宋體"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")});
}
