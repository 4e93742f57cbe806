#pragma once
#include <QList>
#include <QString>

// The pieces of one SELECT statement the dataset layer rewrites: the select list, everything from the
// top-level FROM up to the top-level ORDER BY, and the ORDER BY terms. Quotes, brackets and
// parentheses are respected; comments are not expected.
struct SelectParts {
    struct OrderTerm {
        QString expression;
        bool descending = false;
    };
    QString selectList; // may start with DISTINCT
    QString fromPart;   // "FROM ..." including WHERE, GROUP BY, HAVING
    QList<OrderTerm> orderBy;
    QString tail;       // anything after ORDER BY that is not a term (LIMIT ...): refused by the dataset

    // False when the text is not "SELECT ... FROM ...".
    bool parse(const QString &sql);
};
