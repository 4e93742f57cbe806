#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/IniFile.h"

// Report layout files: the user's column widths of the detail reports, kept in the program folder's
// rep folder ("rep/InPayRep1.ini"). Widths and positions are band pixels at 96 dpi; the detail
// columns of a 718-pixel band have 706 pixels to themselves.

// Splits a list written as comma text: items are separated by commas, and a blank (any character up
// to U+0020) separates too unless the item is enclosed in double quotes. A doubled quote inside
// quotes stands for one quote; an unclosed quote runs to the end of the text. Blanks round an item
// are dropped, two commas in a row give an empty item, and a comma at the very end adds nothing.
QStringList splitCommaText(const QString &text);

// The width a column has when the file gives none (or no number).
inline constexpr int LayoutDefaultWidth = 70;
// The right edge beyond which a column is not printed.
inline constexpr int LayoutPrintableWidth = 706;
// What a column switched off by that rule is left with.
inline constexpr int LayoutHiddenWidth = 600;
// Gap between one column's end and the next one's start.
inline constexpr int LayoutColumnGap = 3;
// Whether a column of that width fits on the page at all: 0 up to the printable width.
inline constexpr bool layoutWidthFits(int width) { return width >= 0 && width <= LayoutPrintableWidth; }

// One layout file. Sections: [colunm] (sic: the files are shipped with that spelling) with the comma
// lists name (column titles), label (header labels) and data (detail components); [user] and
// [default] with the widths of columns 1, 2, ... Only [user] is ever written. As with every INI value,
// a list that both starts and ends with a quote loses those two quotes before it is split; quote an
// inner item instead.
class ReportLayoutIni {
public:
    explicit ReportLayoutIni(const QString &fileName) : m_ini(fileName) {}

    const QString &fileName() const { return m_ini.fileName(); }
    QStringList columnTitles() const;
    QStringList labelNames() const;
    QStringList dataNames() const;
    // Column numbers count from 1.
    int userWidth(int column) const;
    int defaultWidth(int column) const;
    // Throws AppError when the file cannot be written; the file is then unchanged.
    void writeUserWidth(int column, int width);

private:
    IniFile m_ini;
};

// A report's layout file relative to the program folder ("rep/InPayRep1.ini", a leading "\rep\" is
// read the same way), as a path under Settings.ProgramDir.
QString reportLayoutPath(const QString &iniName);

// What a layout changes on a report form's header labels and detail components.
struct LayoutComponent {
    QString name;
    int left = 0;
    int width = 0;
    bool enabled = true;
};

// The components a report form owns, in creation order.
struct LayoutForm {
    QList<LayoutComponent> components;
    // The first component of that name, compared without regard to case; null when there is none.
    LayoutComponent *component(const QString &name);
};

// The running position of the layout being applied, in pixels; it keeps its last value afterwards.
extern int LayoutPos;

// Sets one property ("left", "width" or "enabled", without regard to case) of the named component.
// While LayoutPos lies beyond the printable width the component is switched off instead: width 600,
// not enabled. An unknown component or property changes nothing.
void SetCompProp(LayoutForm &form, const QString &compName, const QString &propName, const QVariant &value);

// Applies the widths of the file's [user] section to the components its label and data lists name,
// and lines the columns up from pixel 0 with a 3-pixel gap. A width the page cannot hold
// (layoutWidthFits) is passed over: that column keeps its designed width and the next one starts after
// it. Returns false, changing nothing, when the two lists differ in length; the form then keeps its
// designed layout and the totals stay where they are. A missing file reads as empty lists.
bool ApplyReportLayout(LayoutForm &form, const QString &iniPath);
