/*
 * Sets up a private data source and a settings file naming it before any data module exists.
 * create() then builds TDaM1 and runs its creation. The destructor drops the module before lifting
 * the printer-name override.
 */
#include "DataModuleFixture.h"

#include "core/TDaM1.h"
#include "platform/Printers.h"

DataModuleFixture::DataModuleFixture(const QString &extraIni)
{
    // unixODBC caches data-source entries within a process: every fixture takes a name of its own.
    static int counter = 0;
    dsn = QStringLiteral("cashtest%1").arg(++counter);
    odbc.addDataSource(dsn, folder.file(QStringLiteral("db1.mdb")));
    folder.writeIni(QStringLiteral("[Main]\nDriveType=%1\n%2").arg(dsn, extraIni));
    // An empty list replaces the system's printer names for the test. The nullopt in the
    // destructor restores them.
    setSystemPrinterNamesForTest(QStringList());
    // Resets the global flag so a value left by an earlier test does not carry over.
    DbVersionMismatch = false;
}

DataModuleFixture::~DataModuleFixture()
{
    destroy();
    setSystemPrinterNamesForTest(std::nullopt);
}

TDaM1 &DataModuleFixture::create()
{
    // Any module left from an earlier create() is destroyed first.
    m_dm = std::make_unique<TDaM1>();
    m_dm->DataModuleCreate();
    return *m_dm;
}

void DataModuleFixture::destroy() { m_dm.reset(); }
