/*
 * Splits one SELECT statement into its select list, FROM part, ORDER BY terms and any trailing
 * LIMIT/OFFSET text. It does this by finding keywords at parenthesis depth zero, outside quoted
 * runs. Scanner supplies whole-word matching and a depth-aware walk. parse() finds the first
 * top-level FROM and the last top-level ORDER BY, then splitTopLevel cuts the terms at top-level
 * commas.
 */
#include "SelectParts.h"

#include <QRegularExpression>

namespace {

// Positions of top-level words (outside quotes and parentheses), case-insensitive.
struct Scanner {
    const QString &text;

    // A whole-word, case-insensitive match. "from" is not found in "date_from" or "fromage",
    // because letters, digits and '_' on either side count as part of the word.
    bool wordAt(int i, QLatin1StringView word) const
    {
        if (i + word.size() > text.size())
            return false;
        if (QStringView(text).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
        if (i > 0 && isWordChar(text[i - 1]))
            return false;
        const int end = i + int(word.size());
        return end >= text.size() || !isWordChar(text[end]);
    }

    // Calls visit(i) for each top-level position; stops when visit returns true.
    template <typename Visit>
    int scan(int from, Visit visit) const
    {
        int depth = 0;
        for (int i = from; i < text.size(); ++i) {
            const QChar c = text[i];
            // A quote, backtick or '[' skips ahead to its closing mark (']' for '['). An unclosed
            // one ends the walk, which then returns -1.
            if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
                const QChar close = c == u'[' ? QChar(u']') : c;
                const int end = text.indexOf(close, i + 1);
                i = end < 0 ? int(text.size()) : end;
                continue;
            }
            if (c == u'(') ++depth;
            else if (c == u')') --depth;
            else if (depth == 0 && visit(i)) return i;
        }
        return -1;
    }
};

// Commas inside parentheses or quotes do not split: "a, f(b, c) desc" gives "a" and "f(b, c)
// desc".
QList<QString> splitTopLevel(const QString &text)
{
    QList<QString> parts;
    Scanner s{text};
    int start = 0;
    s.scan(0, [&](int i) {
        if (text[i] == u',') {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    parts << text.mid(start).trimmed();
    return parts;
}

} // namespace

bool SelectParts::parse(const QString &sqlText)
{
    const QString sql = sqlText.trimmed();
    Scanner s{sql};
    if (!s.wordAt(0, QLatin1StringView("select")))
        return false;
    // Starts after the six letters of "select". The first top-level FROM ends the select list.
    const int from = s.scan(6, [&](int i) { return s.wordAt(i, QLatin1StringView("from")); });
    if (from < 0)
        return false;
    int order = -1;
    // The visitor never stops the walk, so the last top-level ORDER BY wins. Any run of white
    // space may separate ORDER and BY.
    s.scan(from, [&](int i) {
        if (s.wordAt(i, QLatin1StringView("order"))) {
            int j = i + 5;
            while (j < sql.size() && sql[j].isSpace()) ++j;
            if (s.wordAt(j, QLatin1StringView("by")))
                order = i;
        }
        return false;
    });
    selectList = sql.mid(6, from - 6).trimmed();
    fromPart = sql.mid(from, (order < 0 ? sql.size() : order) - from).trimmed();
    orderBy.clear();
    tail.clear();
    if (order < 0)
        return true;
    // Skips "order" and the white space after it, then drops the two letters of "by".
    QString terms = sql.mid(order + 5).trimmed().mid(2);
    // The first top-level LIMIT or OFFSET ends the terms; that word and everything after it go to
    // tail.
    const int limit = Scanner{terms}.scan(0, [&](int i) {
        return Scanner{terms}.wordAt(i, QLatin1StringView("limit")) || Scanner{terms}.wordAt(i, QLatin1StringView("offset"));
    });
    if (limit >= 0) {
        tail = terms.mid(limit).trimmed();
        terms.truncate(limit);
    }
    for (QString term : splitTopLevel(terms)) {
        // A trailing ASC or DESC, preceded by white space, sets the direction and is cut off. A
        // term left empty, as after a trailing comma, is dropped.
        static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        OrderTerm t;
        const QRegularExpressionMatch m = direction.match(term);
        if (m.hasMatch()) {
            t.descending = m.captured(1).compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
            term.truncate(m.capturedStart());
        }
        t.expression = term.trimmed();
        if (!t.expression.isEmpty())
            orderBy << t;
    }
    return true;
}
