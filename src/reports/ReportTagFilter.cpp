/*
 * Turns a stored tag filter into SQL conditions on the journal's stab column, and into the tag
 * captions for the page and the workbook. tagFilterPieces cuts the filter into pieces.
 * tagConditions builds one bound LIKE per piece, and its second overload merges those patterns
 * into a caller's map.
 */
#include "ReportTagFilter.h"

#include "core/UiTexts.h"
#include "journal/TagList.h"
#include "platform/db/SqlDialect.h"

#include <algorithm>

QStringList tagFilterPieces(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    QString text = filter;
    // Once every delimiter is a comma, a filter ",A,B," becomes "A,B" after the outer cut and
    // gives the pieces B then A.
    text.replace(TagList::Delimiter, u',');
    // The outer delimiters go, whatever they are.
    text = text.mid(1, text.size() - 2);
    // Taken from the last tag of the list to the first.
    QStringList pieces = text.split(u',', Qt::SkipEmptyParts);
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

TagConditions tagConditions(const QString &filter)
{
    TagConditions c;
    const QStringList pieces = tagFilterPieces(filter);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Keys count from tag0 in piece order, so the filter's last tag binds to tag0.
        const QString name = QStringLiteral("tag%1").arg(i);
        c.sql += QStringLiteral(" and stab like :") + name + QLatin1String(LikeEscape);
        c.params.insert(name, QStringLiteral("%") + likeLiteral(pieces[i]) + QStringLiteral("%"));
    }
    return c;
}

QString tagConditions(const QString &filter, QVariantMap &params)
{
    TagConditions c = tagConditions(filter);
    // Inserting a whole map replaces any key already present, so a caller's own tagN entry would
    // take the new pattern.
    params.insert(c.params);
    return c.sql;
}

QString tagSheetText(const QString &filter)
{
    return uiText(Txt::Tag) + QStringLiteral(":") + (filter.isEmpty() ? uiText(Txt::All) : filter);
}

QString tagLineText(const QString &filter)
{
    return QStringLiteral("     ") + tagSheetText(filter);
}
