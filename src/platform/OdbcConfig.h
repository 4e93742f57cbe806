#pragma once
#include <QList>
#include <QPair>
#include <QString>

// Defines ODBC data sources through unixODBC's installer library (odbc.ini, honouring ODBCINI).
namespace OdbcConfig {

using Attributes = QList<QPair<QString, QString>>;

// True when the name can be written as a data-source name: no control characters, no '[' or ']'.
bool isSafeName(const QString &name);
// Defines (or redefines) a user data source for the driver with the given attributes; the attributes
// of an old definition that the new one lacks are dropped. False, with the reason in *error, when a name
// or value is unsafe or the installer refuses; an old definition is then left as it was.
bool writeDataSource(const QString &dsn, const QString &driver, const Attributes &attributes,
                     QString *error = nullptr);
// The value of one attribute of a data source, empty when absent.
QString dataSourceAttribute(const QString &dsn, const QString &key);

// Tests: the n-th write to odbc.ini from now on (1 = the next) fails, once.
void failInstallerWriteForTest(int n);

} // namespace OdbcConfig
