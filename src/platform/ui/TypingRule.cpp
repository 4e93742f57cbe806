/*
 * Applies a per-character rule to text that arrives in a line edit all at once. A keeper object,
 * owned by the edit, remembers the edit's text after every change. When the user edits,
 * insertionOf splits the new text against that remembered text, and the rule filters only the
 * inserted part. The edit is rewritten only when filtering or the length limit changed that part.
 */
#include "TypingRule.h"

#include <QLineEdit>

#include <algorithm>

namespace {

class TypingRuleKeeper : public QObject {
public:
    TypingRuleKeeper(QLineEdit *line, TypedChar rule, int maxLength)
        : QObject(line), m_line(line), m_rule(std::move(rule)), m_maxLength(maxLength)
    {
        m_before = line->text();
        // The edit's own text, not the signal's: a correction made while the signal travels is the newer.
        connect(line, &QLineEdit::textChanged, this, [this] { m_before = m_line->text(); });
        connect(line, &QLineEdit::textEdited, this, [this](const QString &text) { edited(text); });
    }

private:
    void edited(const QString &after)
    {
        // Example: before "ab" and after "aXYb" give head "a", inserted "XY" and tail "b".
        const auto [head, inserted, tail] = insertionOf(m_before, after);
        QString kept;
        for (const QChar c : inserted)
            if (const std::optional<QChar> k = m_rule(c))
                kept += *k;
        if (m_maxLength >= 0)
            kept.truncate(std::max<qsizetype>(0, m_maxLength - (after.size() - inserted.size())));
        if (kept == inserted)
            return;
        // setText emits textChanged but not textEdited, so m_before follows the rewrite without
        // edited running again.
        m_line->setText(head + kept + tail);
        m_line->setModified(true); // still the user's change
        m_line->setCursorPosition(int(head.size() + kept.size()));
    }

    QLineEdit *m_line;
    TypedChar m_rule;
    int m_maxLength;
    QString m_before;
};

} // namespace

TextInsertion insertionOf(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the common prefix of either string, so inserting 'a' into "aa"
    // gives prefix 2, suffix 0 and inserted "a", not a character counted twice.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {after.left(prefix), after.mid(prefix, after.size() - prefix - suffix), after.right(suffix)};
}

void keepTypingRule(QLineEdit *line, TypedChar rule, int maxLength)
{
    // The keeper is parented to the edit and is deleted with it.
    new TypingRuleKeeper(line, std::move(rule), maxLength);
}
