#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The tags of one journal entry as one text (inpay.stab): empty for no tag, otherwise the delimiter,
// then each name followed by the delimiter ("ÿAÿBÿ"). Names keep the order of the tag rows (creation
// order), never the order they were picked in.
namespace TagList {

inline constexpr QChar Delimiter = QChar(0xFF);
// Width of the stored column, delimiters included, counted with big5Width.
inline constexpr int MaxWidth = 254;

// A tag's name as it is stored in a list: blanks and control characters around it removed.
QString trimmedName(const QString &name);
// A character typed or pasted into a tag name as the name keeps it: a to z as capitals; a blank or a
// comma is dropped (nothing), since lists trim blanks away and report filters split at commas.
std::optional<QChar> nameChar(QChar c);
// The name a text gives a tag, however the text arrived: trimmed, then every character as nameChar
// keeps it.
QString nameFrom(const QString &text);
// Whether a name can be a member of a list: it holds neither the delimiter nor a control character.
bool isValidName(const QString &name);
// The list of `names` (already in creation order); names that trim to nothing are left out.
QString build(const QStringList &names);
// Whether `name` (trimmed) is a whole member of `list`.
bool contains(const QString &list, const QString &name);
// The names of a list, in its order.
QStringList names(const QString &list);
// Whether the list fits the stored column.
bool fits(const QString &list);

} // namespace TagList
