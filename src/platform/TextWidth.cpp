#include "TextWidth.h"

namespace {
int charWidth(char32_t c) { return (c < 0x80 || c == 0xFF) ? 1 : 2; }

template<typename F>
void forEachCodePoint(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        if (!f(i, len, c))
            return;
        i += len - 1;
    }
}
} // namespace

int big5Width(QStringView text)
{
    int width = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        width += charWidth(c);
        return true;
    });
    return width;
}

QString big5Left(QStringView text, int maxWidth)
{
    int width = 0;
    qsizetype end = 0;
    forEachCodePoint(text, [&](qsizetype i, qsizetype len, char32_t c) {
        width += charWidth(c);
        if (width > maxWidth)
            return false;
        end = i + len;
        return true;
    });
    return text.left(end).toString();
}
