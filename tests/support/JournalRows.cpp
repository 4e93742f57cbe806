#include "JournalRows.h"

#include "platform/db/Database.h"

void addJournalRows(Database &db, const QList<JournalRow> &rows)
{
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
