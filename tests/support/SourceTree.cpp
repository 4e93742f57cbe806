/*
 * Resolves paths against CASH_SOURCE_TREE, a folder fixed when the tests are built.
 */
#include "SourceTree.h"

#include <QDir>

QString sourceFile(const QString &relativePath)
{
    return QDir(QStringLiteral(CASH_SOURCE_TREE)).filePath(relativePath);
}
