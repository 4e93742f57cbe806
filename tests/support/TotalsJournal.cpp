/*
 * Fills an open database with the journal described beside addTotalsJournal: subjects, payers and
 * tags go in first, then seven inpay entries from a table of rows. Each entry is bound by name, so
 * empty strings, nulls and doubles reach the columns exactly as the table gives them.
 */
#include "TotalsJournal.h"

#include "platform/db/Database.h"

#include <QDate>

void addTotalsJournal(Database &db)
{
    db.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), ('B2', '文具費', 2)"));
    db.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '王小明'), ('P2', '李大華')"));
    db.execute(QStringLiteral("insert into inpaytag (tagnm, indexs) values ('AB', 1), ('B  ', 2), ('A', 3), ('   ', 4), "
                              "('1_2', 5), ('C', 6)"));
    // d frames every tag name in stab and also sits between two names, so the tags A and B are
    // stored as d A d B d.
    const QString d = QString(QChar(0xFF));
    const struct {
        const char *sdate, *mno;
        QVariant subjno, busno, in, out;
        // Kept as QVariant so that the first row's stab is NULL while the sixth row's is an empty
        // string, and the sixth row's payer is NULL while the first row's is ''.
        QVariant stab;
    } rows[] = {
        {"2024-02-01", "202402010001", QStringLiteral(""), QStringLiteral(""), 500.0, 0.0, QVariant()},
        {"2024-02-10", "202402100001", QStringLiteral("A1"), QStringLiteral("P1"), 1000.0, 0.0, QVariant(d + "A" + d)},
        {"2024-02-20", "202402200001", QStringLiteral("B2"), QStringLiteral("P2"), 0.0, 30.5, QVariant(d + "AB" + d)},
        {"2024-03-05", "202403050001", QStringLiteral("B2"), QStringLiteral("P1"), 0.0, 20.25, QVariant(d + "A" + d + "B" + d)},
        {"2024-03-10", "202403100001", QStringLiteral("ZZ"), QStringLiteral("P2"), 40.0, 0.0, QVariant(d + "B" + d + "1x2" + d)},
        {"2024-03-15", "202403150001", QStringLiteral("A1"), QVariant(), 200.0, 0.0, QStringLiteral("")},
        {"2024-04-01", "202404010001", QStringLiteral("A1"), QStringLiteral("P1"), 9999.0, 0.0, QVariant(d + "A" + d)},
    };
    // remark and note1 are always '', and amoney and indexs are always 0. sdate is bound as a
    // QDate parsed from the ISO text. The fifth row's 1x2 is no tag name and matches 1_2 only if _
    // is read as LIKE's one-character wildcard.
    for (const auto &r : rows)
        db.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, stab, "
                                  "indexs) values (:d, :m, :s, '', :i, :o, 0, :b, '', :t, 0)"),
                   {{"d", QDate::fromString(QLatin1String(r.sdate), Qt::ISODate)}, {"m", QLatin1String(r.mno)},
                    {"s", r.subjno}, {"i", r.in}, {"o", r.out}, {"b", r.busno}, {"t", r.stab}});
}
