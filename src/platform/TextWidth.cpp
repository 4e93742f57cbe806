#include "TextWidth.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <vector>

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

struct FontTextWidth::Metrics {
    std::vector<QFontMetricsF> fonts; // a character takes its widest advance among these
    std::vector<float> bmp = std::vector<float>(0x10000, -1.f);
    QHash<char32_t, float> other;
};

namespace {
// Measured at this pixel size and scaled, so that hinting and rounding do not shift small sizes.
constexpr double ReferencePixels = 1000;

// Scripts written without spaces, where a line may break between any two characters.
bool isWide(char32_t c) { return c >= 0x2E80 && !(c >= 0xFF61 && c <= 0xFFDC) && !QChar::isSpace(c); }
} // namespace

FontTextWidth::FontTextWidth(const QString &family, bool bold) : m(std::make_unique<Metrics>())
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    auto add = [&](const QString &name) {
        QFont f(name);
        f.setPixelSize(int(ReferencePixels));
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        m->fonts.emplace_back(f);
        return QFontInfo(f).family();
    };
    // A face that is not installed is drawn in another, and another program may pick a different one
    // than this program's substitutes: the system's default face is measured too.
    if (add(family).compare(family, Qt::CaseInsensitive) != 0)
        add(QStringLiteral("sans-serif"));
}

FontTextWidth::~FontTextWidth() = default;

double FontTextWidth::advance(char32_t c) const
{
    float *kept = c < 0x10000 ? &m->bmp[c] : nullptr;
    if (kept && *kept >= 0)
        return *kept;
    if (!kept) {
        const auto it = m->other.constFind(c);
        if (it != m->other.constEnd())
            return *it;
    }
    float em;
    if (!m->fonts.empty()) {
        const char32_t one[1] = {c};
        const QString text = QString::fromUcs4(one, 1);
        em = 0;
        for (const QFontMetricsF &font : m->fonts)
            em = std::max(em, float(font.horizontalAdvance(text) / ReferencePixels));
    } else {
        em = charWidth(c) == 2 ? 1.f : .5f;
    }
    if (kept)
        *kept = em;
    else
        m->other.insert(c, em);
    return em;
}

double FontTextWidth::width(QStringView text, double size) const
{
    double widest = 0, line = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        if (c == u'\n' || c == u'\r') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += advance(c);
        }
        return true;
    });
    return std::max(widest, line) * size;
}

int FontTextWidth::wrappedLines(QStringView text, double size, double room) const
{
    int lines = 1;
    double x = 0, piece = 0;
    // A piece goes on the line when it fits, else it starts the next one.
    const auto place = [&](double w) {
        if (x > 0 && x + w > room) {
            ++lines;
            x = 0;
        }
        x += w;
    };
    const auto endPiece = [&] {
        if (piece > 0)
            place(piece);
        piece = 0;
    };
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        if (c == u'\n') {
            endPiece();
            ++lines;
            x = 0;
        } else if (c == u'\r') {
            endPiece();
        } else if (QChar::isSpace(c)) {
            endPiece();
            x += advance(c) * size; // a blank never starts a line
        } else if (isWide(c)) {
            endPiece();
            place(advance(c) * size);
        } else {
            piece += advance(c) * size;
        }
        return true;
    });
    endPiece();
    return lines;
}

double FontTextWidth::unbreakableWidth(QStringView text, double size) const
{
    double widest = 0, piece = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        if (QChar::isSpace(c)) {
            widest = std::max(widest, piece);
            piece = 0;
        } else if (isWide(c)) {
            widest = std::max({widest, piece, advance(c)});
            piece = 0;
        } else {
            piece += advance(c);
        }
        return true;
    });
    return std::max(widest, piece) * size;
}
