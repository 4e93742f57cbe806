/*
 * Finds the address database in the source tree and copies it into a program folder as an
 * owner-writable file, ending the test program if the copy fails.
 */
#include "ShippedAddressDatabase.h"
#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

QString shippedAddressDatabase()
{
    return sourceFile(QStringLiteral("dist/commondb/commondb.mdb"));
}

QString copyShippedAddressDatabase(const QString &programDir)
{
    const QString target = QDir(programDir).filePath(QStringLiteral("commondb/commondb.mdb"));
    QDir().mkpath(QDir(programDir).filePath(QStringLiteral("commondb")));
    // Any earlier copy is removed first, because QFile::copy does not overwrite.
    QFile::remove(target);
    if (!QFile::copy(shippedAddressDatabase(), target))
        qFatal("cannot copy the shipped address database from %s", qPrintable(shippedAddressDatabase()));
    // Setting owner read and write makes the copy writable whatever mode it had after copying.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
