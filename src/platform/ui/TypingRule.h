#pragma once
#include <QChar>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

// What a field makes of one character typed into it: the character, another in its place (a capital),
// or nothing when the key is refused.
using TypedChar = std::function<std::optional<QChar>(QChar)>;

// Text the user puts into the line edit other than key by key (a paste, a drop) follows the rule its
// keys follow: every inserted character as `rule` gives it, the refused ones left out, and no more of
// them than fit `maxLength` characters (none: no limit), as typing stops there. The text around the
// insertion, and any text the program sets, is left as it is. The edit's own maxLength would cut a paste
// before its refused characters are left out: give the limit here instead.
void keepTypingRule(QLineEdit *line, TypedChar rule, int maxLength = -1);

// A change of a text seen as one insertion: what stays before and after it, and what came in between
// (a replaced selection counts as its replacement).
struct TextInsertion {
    QString head;
    QString inserted;
    QString tail;
};
TextInsertion insertionOf(const QString &before, const QString &after);
