#pragma once
#include <QString>
#include <QStringView>

// Width of a text in the two-byte code page the stored field lengths are counted in: an ASCII
// character and the tag delimiter U+00FF count 1, every other character counts 2.
int big5Width(QStringView text);
// The longest start of the text whose width is at most maxWidth (never splits a character).
QString big5Left(QStringView text, int maxWidth);
