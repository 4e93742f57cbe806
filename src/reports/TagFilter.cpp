#include "TagFilter.h"

#include "core/UiTexts.h"
#include "journal/TagList.h"
#include "platform/db/SqlDialect.h"

QStringList tagFilterPieces(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    QString text = filter;
    text.replace(TagList::Delimiter, u',');
    text = text.mid(1, text.size() - 2);
    QStringList pieces;
    const QStringList parts = text.split(u',');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (!it->isEmpty())
            pieces << *it;
    return pieces;
}

QString tagConditions(const QString &filter, QVariantMap &params)
{
    QString sql;
    int n = 0;
    for (const QString &piece : tagFilterPieces(filter)) {
        const QString name = QStringLiteral("tag%1").arg(++n);
        sql += QStringLiteral(" and stab like :%1%2").arg(name, QLatin1String(LikeEscape));
        params.insert(name, QStringLiteral("%") + likeLiteral(piece) + QStringLiteral("%"));
    }
    return sql;
}

QString sheetTagLine(const QString &filter)
{
    return uiText(Txt::Tag) + QStringLiteral(":") + (filter.isEmpty() ? uiText(Txt::All) : filter);
}

QString reportTagLine(const QString &filter)
{
    return QStringLiteral("     ") + sheetTagLine(filter);
}
