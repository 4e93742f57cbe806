#pragma once
#include <QList>
#include <QPair>
#include <QString>

// Defines ODBC data sources through unixODBC's installer library in the user's odbc.ini (honouring
// ODBCINI). The file is replaced whole, never rewritten in place: a kill or a full disk leaves the old
// file or the new one, and every byte outside the data source's own section stays as it was.
namespace OdbcConfig {

using Attributes = QList<QPair<QString, QString>>;

// True when the name can be written as a data-source name: no control characters, no '[' or ']'.
bool isSafeName(const QString &name);
// The user's odbc.ini, as the installer library finds it.
QString userIniFile();
// Why no data source of the user's odbc.ini can be read: unixODBC opens the file for writing too, so one
// its user may not write reads as empty. Empty when the file is missing or can be written.
QString dataSourcesUnreadable();
// A user data source as odbc.ini holds it, Driver among its keys, in file order; empty when undefined.
Attributes userDataSource(const QString &dsn);
// Makes the user data source exactly `definition` (keys in that order), or removes it when the
// definition is empty. Nothing is written when odbc.ini holds that definition already. False, with the
// reason in *error, when a name or value is unsafe or the file cannot be replaced; odbc.ini is then as
// it was.
bool defineDataSource(const QString &dsn, const Attributes &definition, QString *error = nullptr);
// defineDataSource with the driver first and then the attributes.
bool writeDataSource(const QString &dsn, const QString &driver, const Attributes &attributes,
                     QString *error = nullptr);
// The value of one attribute of a data source (user's, else system's), empty when absent.
QString dataSourceAttribute(const QString &dsn, const QString &key);
// True when the system odbc.ini defines the data source (unixODBC reads it whatever the user's file is).
bool systemDataSourceDefined(const QString &dsn);
// Removes the working copies that a replacement of odbc.ini killed midway left beside it, the start
// script's (odbc.ini.define-XXXXXX) among them.
void removeInterruptedWrites();

// Tests: the n-th installer write from now on (1 = the next) fails, once.
void failInstallerWriteForTest(int n);

} // namespace OdbcConfig
