#pragma once
#include <QColor>
#include <QString>

#include <functional>

// Routines the band handlers of every report call while a report prints. Heights and widths are band
// pixels at 96 dpi, the unit the report forms are designed in.

// A band as these routines see it.
struct LayoutBand {
    int height = 0;
    QColor color = Qt::white;
};

// A wrapping text cell of a detail band.
struct LayoutRichText {
    QString text;
    int width = 0;  // the width it wraps at
    int height = 0;
    QColor color = Qt::white;
};

// The number of lines a cell's text takes once wrapped at the cell's width, counted with the metrics
// the cell prints with (the text's own line breaks included). The printing layer supplies it; without
// one every cell counts as one line.
using RichTextLineCounter = std::function<int(const LayoutRichText &cell)>;

// Shaded rows: the band colour of even and odd turns.
inline const QColor ShadeEvenColor = QColor(197, 221, 250);
// The system's tooltip background, light yellow.
inline const QColor ShadeOddColor = QColor(255, 255, 225);

// Counts the shaded bands of the whole program run; never reset, so a report starts with the colour
// that follows the last band of the previous one.
extern int ShadeCounter;

// With shaded rows switched on (Settings.DataP = 1) gives the band its turn's colour; otherwise
// leaves it as designed.
void ShadeDetailRow(LayoutBand &band);

// The band height that holds a number of wrapped lines; a count below 1 is one line, beyond 12 the
// band stops growing.
int BandHeightForLines(int lines);

// Puts each text into its cell (trailing blanks removed), makes the band as high as the cell with the
// most lines needs, and gives the cells the band's height and colour so that shading shows through.
void FitRichTextBand3(LayoutRichText &rich1, LayoutRichText &rich2, LayoutRichText &rich3, LayoutBand &band,
                      const QString &text1, const QString &text2, const QString &text3,
                      const RichTextLineCounter &lineCount);
void FitRichTextBand(LayoutRichText &rich1, LayoutRichText &rich2, LayoutBand &band, const QString &text1,
                     const QString &text2, const RichTextLineCounter &lineCount);

// The print-date text "列印日期：" and today in the era or Gregorian convention of Settings.DateValue;
// another convention leaves the text as it is.
void PrintDateText(QString &s);
