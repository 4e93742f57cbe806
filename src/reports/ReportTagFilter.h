#pragma once
// The tag filter of the tag-filtered reports: the chosen tags (a tag list, RepTagFilter) as conditions
// on the journal's tag column, and the line that tells the reader which tags were asked for.
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct TagConditions {
    // " and stab like :tag0 ESCAPE '\'" and so on, one condition for each piece; empty for no filter.
    QString sql;
    QVariantMap params; // tag0, tag1 ...: "%" + the piece, escaped for LIKE, + "%"
};

// The pieces a filter asks for, last tag first: its delimiters read as commas, the first and the last
// character dropped, the rest cut at its commas; empty pieces left out. A row must contain every piece anywhere
// in its tag text (so A also finds a row tagged AB).
QStringList tagFilterPieces(const QString &filter);
TagConditions tagConditions(const QString &filter);
// The same conditions with their patterns added to `params` (beside the period's).
QString tagConditions(const QString &filter, QVariantMap &params);

// The page header's tag line: five blanks, "TAG:" and the filter as stored, or "全部" for none.
QString tagLineText(const QString &filter);
// The third title row of the workbook: the same without the blanks.
QString tagSheetText(const QString &filter);
