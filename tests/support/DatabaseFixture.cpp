#include "DatabaseFixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

DatabaseFixture::DatabaseFixture(const QString &dsn)
{
    m_file = QDir(odbc.dir()).filePath(QStringLiteral("test.db"));
    odbc.addDataSource(dsn, m_file);
    db.open(dsn);
}

void DatabaseFixture::run(const QStringList &statements)
{
    for (const QString &s : statements)
        db.execute(s);
}

QStringList queryRows(Database &db, const QString &sql, const SqlParams &params)
{
    QSqlQuery q = db.query(sql, params);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString().trimmed());
        out << cells.join(u'|');
    }
    return out;
}
