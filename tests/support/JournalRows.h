#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// One journal row written straight into inpay (test set-up). An invalid QVariant stores NULL.
struct JournalRow {
    QDate sdate;
    QVariant mno;
    QVariant imoney = 0.0;
    QVariant omoney = 0.0;
    double amoney = 0;
    double indexs = 0;
};

void addJournalRows(Database &db, const QList<JournalRow> &rows);

// Tag lists written with "/" for the delimiter, and back.
QString storedTagList(const QString &shown);
QString shownTagList(QString stored);
// Tags A, B, AB and C (in that order), and a journal row m1, m2, ... for each list, on one day.
void addTaggedRows(Database &db, const QStringList &shownLists);
// The journal's tag lists by voucher number, shown with "/".
QStringList shownJournalTagLists(Database &db);
