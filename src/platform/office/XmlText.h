#pragma once
#include <QString>
#include <QStringView>

namespace sheet {

// Whether a UTF-16 unit can never stand in XML 1.0 text: a control character other than tab, line
// feed and carriage return, or U+FFFE / U+FFFF. Halves of surrogate pairs are judged by xmlWritable.
inline bool isXmlForbiddenUnit(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The text without what an XML part cannot carry: the units above and any half of a surrogate pair
// that stands alone. Everything else, markup characters included, is kept as it is.
QString xmlWritable(QStringView text);

} // namespace sheet
