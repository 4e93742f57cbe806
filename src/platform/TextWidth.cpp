/*
 * Measures text in two ways: code-page widths, where each character takes one or two cells, for
 * stored field lengths and quoted input; and font widths, wrapped line counts and wrapped heights
 * in points for office files. Every walk over the text goes through forEachCodePoint, which pairs
 * surrogates so that a character outside the BMP counts once. FontTextWidth measures each
 * character once at a 1000-pixel reference size and keeps its advance in ems in Metrics. It then
 * scales that advance by the point size. wrap lays out pieces and wide characters line by line,
 * and it feeds both wrappedLines and wrappedHeight.
 */
#include "TextWidth.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// ASCII and U+00FF count one cell. Every other code point, those outside the BMP included, counts
// two.
int charWidth(char32_t c) { return (c < 0x80 || c == 0xFF) ? 1 : 2; }

template<typename F>
void forEachCodePoint(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype len = 1;
        // A lone surrogate is passed on as itself, with a length of one.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        // The callback returns false to stop the walk early.
        if (!f(i, len, c))
            return;
        // Skips the low surrogate of a pair that has just been read.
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
        // Example with maxWidth 3 and the text "ab中": 'a' brings the width to 1, 'b' to 2, and '中'
        // to 4, which is over the limit, so the result is "ab". A character is never cut in half.
        if (width > maxWidth)
            return false;
        end = i + len;
        return true;
    });
    return text.left(end).toString();
}

QString quotedInput(QStringView text)
{
    constexpr int QuoteWidth = 40;
    const auto breaksLine = [](QChar c) {
        // The characters from \n through \r (including \v and \f), NEL, and the Unicode line and
        // paragraph separators all end the quoted line.
        return (c >= u'\n' && c <= u'\r') || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
    };
    const QStringView trimmed = text.trimmed();
    const QStringView line =
        trimmed.left(std::find_if(trimmed.begin(), trimmed.end(), breaksLine) - trimmed.begin()).trimmed();
    QString quoted = big5Left(line, QuoteWidth);
    // The check compares against the whole trimmed text, so text left out after the first line
    // also adds the ellipsis. Example: "abc\ndef" gives "abc…".
    if (quoted.size() < trimmed.size())
        quoted += u'…';
    return quoted;
}

struct FontTextWidth::Metrics {
    std::optional<QFontMetricsF> font;
    double lineHeight = 1.2;     // in ems: a line of the face
    double wideLineHeight = 1.45; // a line holding a wide character
    // Each entry starts at -1, which marks a BMP character not yet measured. Characters above the
    // BMP are kept in `other`.
    std::vector<float> bmp = std::vector<float>(0x10000, -1.f);
    QHash<char32_t, float> other;
};

namespace {
// Measured at this pixel size and scaled, so that hinting and rounding do not shift small sizes.
constexpr double ReferencePixels = 1000;

// Scripts written without spaces, where a line may break between any two characters.
bool isWide(char32_t c) { return c >= 0x2E80 && !(c >= 0xFF61 && c <= 0xFFDC) && !QChar::isSpace(c); }

QFont referenceFont(const QString &family, bool bold)
{
    QFont f(family);
    f.setPixelSize(int(ReferencePixels));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double emHeight(const QFontMetricsF &font) { return font.height() / ReferencePixels; }

// The tallest line among the installed faces for Chinese and Japanese, any of which a reader may draw a
// wide character in.
double tallestWideLine()
{
    // Computed once per process. It is 0 when no such face is installed, and the std::max in the
    // constructor then keeps the face's own line height.
    static const double tallest = [] {
        double h = 0;
        for (const QFontDatabase::WritingSystem ws : {QFontDatabase::TraditionalChinese, QFontDatabase::SimplifiedChinese,
                                                      QFontDatabase::Japanese})
            for (const QString &family : QFontDatabase::families(ws))
                h = std::max(h, emHeight(QFontMetricsF(referenceFont(family, false))));
        return h;
    }();
    return tallest;
}
} // namespace

FontTextWidth::FontTextWidth(const QString &family, bool bold) : m(std::make_unique<Metrics>())
{
    // Without a GUI application, `font` stays empty, both line heights keep their defaults, and
    // advance falls back to 0.5 or 1 em per character.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Another program knows nothing of this program's substitutes for a face it lacks.
    const bool installed = QFontDatabase::hasFamily(family);
    const QFont f = referenceFont(installed ? family : QStringLiteral("sans-serif"), bold);
    m->font.emplace(f);
    m->lineHeight = emHeight(*m->font);
    // U+4E2D serves as the probe: a face that draws it sets the height of its own wide lines.
    const bool drawsWide = installed && QRawFont::fromFont(f).supportsCharacter(QChar(0x4E2D));
    m->wideLineHeight = drawsWide ? m->lineHeight : std::max(m->lineHeight, tallestWideLine());
}

FontTextWidth::~FontTextWidth() = default;

double FontTextWidth::advance(char32_t c) const
{
    // BMP advances are read from the array, and any other character is looked up in the hash. Each
    // is measured once and then reused.
    float *kept = c < 0x10000 ? &m->bmp[c] : nullptr;
    if (kept && *kept >= 0)
        return *kept;
    if (!kept) {
        const auto it = m->other.constFind(c);
        if (it != m->other.constEnd())
            return *it;
    }
    float em;
    if (m->font) {
        const char32_t one[1] = {c};
        em = float(m->font->horizontalAdvance(QString::fromUcs4(one, 1)) / ReferencePixels);
    } else {
        // With no font available, a two-cell character counts one em and a one-cell character
        // counts half an em.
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
        // Both \n and \r close a line. In "\r\n" this leaves an empty line between them, which
        // cannot raise the maximum.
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

FontTextWidth::Wrapped FontTextWidth::wrap(QStringView text, double size, double room) const
{
    Wrapped out;
    double x = 0;
    std::vector<double> piece; // the advances of the characters of the piece being read
    bool lineWide = false;
    const auto endLine = [&] {
        ++out.lines;
        out.height += lineWide ? m->wideLineHeight : m->lineHeight;
        x = 0;
        lineWide = false;
    };
    // A piece goes on the line when it fits, else it starts the next one.
    const auto place = [&](double w, bool wide) {
        // The x > 0 test leaves an item on an empty line even when it is wider than the room, so
        // no line is ever left empty.
        if (x > 0 && x + w > room)
            endLine();
        x += w;
        lineWide = lineWide || wide;
    };
    const auto endPiece = [&] {
        double w = 0;
        for (double a : piece)
            w += a;
        // Example with room 100 and x at 70: a piece 40 wide brings the total to 110, so it starts
        // the next line and x becomes 40.
        if (w <= room) {
            if (w > 0)
                place(w, false);
        } else {
            // Wider than a whole line: it starts one and breaks between characters where the line is full.
            if (x > 0)
                endLine();
            // Each character is placed on its own, so a line breaks at whichever character no
            // longer fits.
            for (double a : piece)
                place(a, false);
        }
        piece.clear();
    };
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        // \n ends the line, while \r only ends the piece, so "\r\n" counts as a single break.
        if (c == u'\n') {
            endPiece();
            endLine();
        } else if (c == u'\r') {
            endPiece();
        } else if (QChar::isSpace(c)) {
            endPiece();
            // A blank widens the line without calling place, so it never causes a break itself;
            // the next piece does.
            x += advance(c) * size; // a blank never starts a line
        } else if (isWide(c)) {
            endPiece();
            place(advance(c) * size, true);
        } else {
            piece.push_back(advance(c) * size);
        }
        return true;
    });
    endPiece();
    // The last line always counts, so an empty text takes one line of normal height.
    endLine();
    return out;
}

int FontTextWidth::wrappedLines(QStringView text, double size, double room) const
{
    return wrap(text, size, room).lines;
}

double FontTextWidth::wrappedHeight(QStringView text, double size, double room) const
{
    // The height is kept in ems and becomes points here.
    return wrap(text, size, room).height * size;
}

double FontTextWidth::unbreakableWidth(QStringView text, double size) const
{
    double widest = 0, piece = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t c) {
        if (QChar::isSpace(c)) {
            widest = std::max(widest, piece);
            piece = 0;
        } else if (isWide(c)) {
            // A wide character counts alone and also closes the piece that ran before it.
            widest = std::max({widest, piece, advance(c)});
            piece = 0;
        } else {
            piece += advance(c);
        }
        return true;
    });
    return std::max(widest, piece) * size;
}
