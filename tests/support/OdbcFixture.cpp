#include "OdbcFixture.h"

#include "platform/OdbcConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString OdbcFixture::sqliteDriverPath()
{
    const QStringList candidates = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"),
                                    QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so"),
                                    QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so")};
    for (const auto &c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return QStringLiteral("libsqlite3odbc.so");
}

OdbcFixture::OdbcFixture()
{
    m_oldSysIni = qgetenv("ODBCSYSINI");
    m_oldIni = qgetenv("ODBCINI");
    // unixODBC reads the drivers' folder once per process and keeps its entries only 20 seconds: a
    // folder gone with an earlier fixture then loses the driver. The program's own folder, which lives
    // as long as the process (TestProgramSetup), stays; a fixture brings one only where none is set.
    if (m_oldSysIni.isEmpty()) {
        QFile inst(QDir(dir()).filePath(QStringLiteral("odbcinst.ini")));
        inst.open(QIODevice::WriteOnly);
        inst.write(QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n")
                       .arg(sqliteDriverPath())
                       .toUtf8());
        inst.close();
        qputenv("ODBCSYSINI", QFile::encodeName(dir()));
    }
    QFile ini(odbcIni());
    ini.open(QIODevice::WriteOnly);
    ini.close();
    qputenv("ODBCINI", QFile::encodeName(odbcIni()));
}

OdbcFixture::~OdbcFixture()
{
    if (m_oldSysIni.isNull()) qunsetenv("ODBCSYSINI"); else qputenv("ODBCSYSINI", m_oldSysIni);
    if (m_oldIni.isNull()) qunsetenv("ODBCINI"); else qputenv("ODBCINI", m_oldIni);
}

QString OdbcFixture::odbcIni() const { return QDir(dir()).filePath(QStringLiteral("odbc.ini")); }

void OdbcFixture::addDataSource(const QString &dsn, const QString &databaseFile)
{
    // Through the installer library, which also drops its cache of the ini files: a fixture before
    // this one may have defined the same name on another file within the same process.
    QString error;
    if (!OdbcConfig::writeDataSource(dsn, QStringLiteral("SQLite3"),
                                     {{QStringLiteral("Database"), databaseFile}, {QStringLiteral("Timeout"), QStringLiteral("2000")}},
                                     &error))
        qFatal("cannot define the data source %s: %s", qPrintable(dsn), qPrintable(error));
}
