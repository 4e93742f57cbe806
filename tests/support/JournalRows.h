#pragma once
#include <QDate>
#include <QString>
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
