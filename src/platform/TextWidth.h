#pragma once
#include <QString>
#include <QStringView>

#include <memory>

// Width of a text in the two-byte code page the stored field lengths are counted in: an ASCII
// character and the tag delimiter U+00FF count 1, every other character counts 2.
int big5Width(QStringView text);
// The longest start of the text whose width is at most maxWidth (never splits a character).
QString big5Left(QStringView text, int maxWidth);

// A text the user gave, as a message quotes it: its first line without the blanks around it, cut to
// 40 wide, with "…" where anything of it is left out: a long paste leaves its box one line high and of
// a usual width.
QString quotedInput(QStringView text);

// Widths and line heights of texts as another program draws them in a face, in points, for the office
// files this program writes. A face that is installed is measured as it is; one that is not is drawn in
// the system's default face, whatever this program stands in for it itself, and a wide (CJK) character
// in whichever of the installed faces for its script the reader picks: its line counts as tall as the
// tallest of them draws it. Each character is measured once and kept, so a long table is measured at the
// cost of a lookup per character. Without a GUI application there are no fonts to ask: an ASCII
// character then counts half the size and any other the whole size, as CJK fonts draw them.
class FontTextWidth {
public:
    FontTextWidth(const QString &family, bool bold);
    ~FontTextWidth();
    FontTextWidth(const FontTextWidth &) = delete;
    FontTextWidth &operator=(const FontTextWidth &) = delete;

    // The widest line of the text at size points.
    double width(QStringView text, double size) const;
    // The widest piece that a line cannot break inside: pieces end at white space and on either side of
    // a wide (CJK) character, so a date or an amount counts whole.
    double unbreakableWidth(QStringView text, double size) const;
    // The lines the text takes when wrapped in `room` points: lines break at line breaks, at blanks and on
    // either side of a wide character; a piece wider than the room starts a line and breaks between
    // characters wherever a line is full, as an office suite breaks a word too long for its cell.
    int wrappedLines(QStringView text, double size, double room) const;
    // The height of those lines: each as tall as the tallest face among its characters draws a line.
    double wrappedHeight(QStringView text, double size, double room) const;

private:
    struct Metrics;
    struct Wrapped {
        int lines = 0;
        double height = 0; // in ems
    };
    double advance(char32_t c) const; // in ems
    Wrapped wrap(QStringView text, double size, double room) const;
    std::unique_ptr<Metrics> m;
};
