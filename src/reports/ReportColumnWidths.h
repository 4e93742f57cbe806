#pragma once
#include "reports/ReportLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

// The detail-column widths of one report layout file, as the column-width dialog edits them: the
// column titles, the user's widths, the shipped widths, and saving the user's widths. Column i of the
// lists (from 0) is column i + 1 of the file.
class ReportColumnWidths {
public:
    // Reads the layout file at that path. Throws AppError, before anything can be written, when the
    // file is missing, cannot be read, is not UTF-8 text (saving would garble its other lines), lists
    // no column titles, or has header and detail lists of different lengths (the reports would ignore
    // every width saved here).
    explicit ReportColumnWidths(const QString &iniPath);

    const QString &fileName() const { return m_ini.fileName(); }
    const QStringList &titles() const { return m_titles; }
    int count() const { return int(m_titles.size()); }

    // 70 for a width the file lacks or that is not a number. A width the page cannot hold
    // (layoutWidthFits) reads as the column's shipped width, and a shipped one as 70.
    QList<int> userWidths() const;
    QList<int> defaultWidths() const;

    // Writes the widths as they stand, one per column, into [user], each kept within 0 and the
    // printable width; extra widths are ignored. Throws AppError when the file cannot be written.
    void saveUserWidths(const QList<int> &widths);

private:
    ReportLayoutIni m_ini;
    QStringList m_titles;
};

// Fits the widths into the printable 706 pixels, from the second column on: the column that crosses
// the edge is cut at it, every column beyond gets 0, the last column and a fitting column of width 0
// take all the room up to the edge. A first column wider than the edge is capped last, so the others
// are measured against its full width.
QList<int> fitColumnWidths(QList<int> widths);
