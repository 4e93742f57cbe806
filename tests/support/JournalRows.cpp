/*
 * Test set-up for inpay and inpaytag through a Database. Tag lists are written with "/" in tests
 * and converted to and from TagList::Delimiter, so tests can use readable lists.
 */
#include "JournalRows.h"

#include "journal/TagList.h"
#include "platform/db/Database.h"

#include <QSqlQuery>

void addJournalRows(Database &db, const QList<JournalRow> &rows)
{
    // Each row is a separate insert. subjno is fixed at 'A1' and the text columns are empty
    // strings.
    for (const JournalRow &r : rows)
        db.execute(QStringLiteral("insert into inpay(sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, stab, indexs) "
                                  "values(:sdate, :mno, 'A1', '', :imoney, :omoney, :amoney, '', '', '', :indexs)"),
                   {{QStringLiteral("sdate"), r.sdate},
                    {QStringLiteral("mno"), r.mno},
                    {QStringLiteral("imoney"), r.imoney},
                    {QStringLiteral("omoney"), r.omoney},
                    {QStringLiteral("amoney"), r.amoney},
                    {QStringLiteral("indexs"), r.indexs}});
}

// The copy is needed because replace changes the string it is called on.
QString storedTagList(const QString &shown) { return QString(shown).replace(u'/', TagList::Delimiter); }
QString shownTagList(QString stored) { return stored.replace(TagList::Delimiter, u'/'); }

void addTaggedRows(Database &db, const QStringList &shownLists)
{
    // The tags get indexes 1 to 4 in the order A, B, AB, C.
    db.execute(QStringLiteral("insert into inpaytag (tagnm, indexs) values ('A', 1), ('B', 2), ('AB', 3), ('C', 4)"));
    for (int i = 0; i < shownLists.size(); ++i)
        db.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, stab, indexs) values ('2024-03-01', :mno, 'A1', :stab, :ix)"),
                   {{QStringLiteral("mno"), QStringLiteral("m%1").arg(i + 1)},
                    {QStringLiteral("stab"), storedTagList(shownLists[i])},
                    {QStringLiteral("ix"), i + 1}});
}

QStringList shownJournalTagLists(Database &db)
{
    QStringList out;
    // mno is ordered as text, so with ten or more rows m10 comes right after m1.
    QSqlQuery q = db.query(QStringLiteral("select stab from inpay order by mno"));
    while (q.next())
        out << shownTagList(q.value(0).toString());
    return out;
}
