#include "DatabaseFixture.h"

#include <QDir>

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
