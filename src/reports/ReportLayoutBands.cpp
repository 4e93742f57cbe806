/*
 * Routines that band handlers call while a report prints. Detail rows are shaded in alternating
 * colours by a program-wide counter. A count of wrapped lines maps to a band height through a
 * fixed table. Text cells are fitted to share their band's height and colour, and the print-date
 * text is built. Heights are band pixels.
 */
#include "ReportLayoutBands.h"

#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TextRoutines.h"

#include <QList>
#include <algorithm>
#include <array>

// Only ShadeDetailRow changes it.
int ShadeCounter = 0;

namespace {

void fitCells(const QList<LayoutRichText *> &cells, const QList<QString> &texts, LayoutBand &band,
              const RichTextLineCounter &lineCount)
{
    int lines = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        cells[i]->text = TrimRight(texts[i]);
        lines = std::max(lines, lineCount ? lineCount(*cells[i]) : 1);
    }
    // With no line counter, or no cells, the height comes out one line tall (20).
    band.height = BandHeightForLines(lines);
    for (LayoutRichText *cell : cells) {
        cell->height = band.height;
        cell->color = band.color;
    }
}

} // namespace

void ShadeDetailRow(LayoutBand &band)
{
    // Shading is on only when DataP is exactly 1; the counter does not move otherwise.
    if (Settings.DataP != 1)
        return;
    // Counter 0 gives the even colour, 1 the odd colour, and so on.
    band.color = ShadeCounter % 2 == 0 ? ShadeEvenColor : ShadeOddColor;
    ++ShadeCounter;
}

int BandHeightForLines(int lines)
{
    // Counts 0 and 1 both give 20, and 12 lines give 216; 13 or more give 232.
    static constexpr std::array<int, 13> heights{20, 20, 36, 53, 70, 90, 110, 130, 150, 170, 184, 200, 216};
    if (lines < 0 || lines >= int(heights.size()))
        return 232;
    return heights[lines];
}

void FitRichTextBand3(LayoutRichText &rich1, LayoutRichText &rich2, LayoutRichText &rich3, LayoutBand &band,
                      const QString &text1, const QString &text2, const QString &text3,
                      const RichTextLineCounter &lineCount)
{
    fitCells({&rich1, &rich2, &rich3}, {text1, text2, text3}, band, lineCount);
}

void FitRichTextBand(LayoutRichText &rich1, LayoutRichText &rich2, LayoutBand &band, const QString &text1,
                     const QString &text2, const RichTextLineCounter &lineCount)
{
    fitCells({&rich1, &rich2}, {text1, text2}, band, lineCount);
}

void PrintDateText(QString &s)
{
    // 0 selects the era date and 1 the Gregorian date; any other value leaves s untouched.
    if (Settings.DateValue == 0)
        s = QStringLiteral("列印日期：") + TodayRocStr();
    else if (Settings.DateValue == 1)
        s = QStringLiteral("列印日期：") + TodayAdStr();
}
