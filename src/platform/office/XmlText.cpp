/*
 * Removes the UTF-16 units XML cannot carry, scanning first so that a text needing nothing removed
 * is returned without rebuilding it.
 */
#include "XmlText.h"

namespace sheet {

QString xmlWritable(QStringView text)
{
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isXmlForbiddenUnit(c) || QChar::isSurrogate(c))
            break;
    }
    if (i == text.size())
        return text.toString();
    QString out;
    out.reserve(text.size());
    out.append(text.left(i));
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A pair is copied and stepped over together; a high half without its low half, or a low
        // half met here, is dropped.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out.append(text[i]);
                out.append(text[++i]);
            }
            continue;
        }
        if (!QChar::isLowSurrogate(c) && !isXmlForbiddenUnit(c))
            out.append(QChar(c));
    }
    return out;
}

} // namespace sheet
