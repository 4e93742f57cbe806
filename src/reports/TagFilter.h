#pragma once
// The tag filter of the tag-filtered reports: the chosen tags as a tag list (empty for every entry).
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The tags a filter asks for, last first: the list's delimiters read as separators, its outer two
// characters dropped, empty pieces left out. A name holding a comma counts as its parts.
QStringList tagFilterPieces(const QString &filter);

// The row condition of a filter, to follow a WHERE condition: one "and stab like :tagN" per piece, the
// piece matched literally anywhere in the entry's tags, so that a tag also finds entries carrying a
// longer name that contains it. The patterns go into `params`; no name is put into the SQL.
QString tagConditions(const QString &filter, QVariantMap &params);

// The page header's tag line: five blanks, "TAG:" and the list as stored, or "全部" for no filter.
QString reportTagLine(const QString &filter);
// The same for the third title row of the workbook, without the blanks.
QString sheetTagLine(const QString &filter);
