/*
 * Implements the rules of a stored tag list: trimming and normalizing names, checking them,
 * building the delimited text, testing whole members and checking the column width.
 */
#include "TagList.h"

#include "platform/TextWidth.h"

#include <algorithm>

namespace TagList {

namespace {
// Only code points up to 0x20 and DEL count as trimmable; other Unicode blanks stay in the name.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }
} // namespace

QString trimmedName(const QString &name)
{
    qsizetype from = 0, to = name.size();
    while (from < to && isTrimmed(name[from]))
        ++from;
    while (to > from && isTrimmed(name[to - 1]))
        --to;
    return name.mid(from, to - from);
}

std::optional<QChar> nameChar(QChar c)
{
    if (c.category() == QChar::Separator_Space || c == u',' || c == QChar(0xFF0C))
        return std::nullopt;
    // Only ASCII a to z are raised to capitals.
    return c >= u'a' && c <= u'z' ? c.toUpper() : c;
}

QString nameFrom(const QString &text)
{
    QString name;
    for (QChar c : trimmedName(text))
        if (const auto kept = nameChar(c))
            name += *kept;
    return name;
}

bool isValidName(const QString &name)
{
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == Delimiter || c.category() == QChar::Other_Control; });
}

QString build(const QStringList &names)
{
    QString list;
    for (const QString &n : names) {
        const QString name = trimmedName(n);
        if (!name.isEmpty())
            list += name + Delimiter;
    }
    // With no kept name the result is empty, not a lone delimiter; {"A ", " "} gives "ÿAÿ".
    return list.isEmpty() ? list : Delimiter + list;
}

bool contains(const QString &list, const QString &name)
{
    const QString trimmed = trimmedName(name);
    // The delimiters on both sides make a member match whole: "A" is not found in "ÿABÿ".
    return !trimmed.isEmpty() && list.contains(Delimiter + trimmed + Delimiter);
}

QStringList names(const QString &list)
{
    // Skipping empty parts drops the empty pieces before the first delimiter and after the last.
    return list.split(Delimiter, Qt::SkipEmptyParts);
}

bool fits(const QString &list) { return big5Width(list) <= MaxWidth; }

} // namespace TagList
