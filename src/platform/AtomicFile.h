#pragma once
#include <QByteArray>
#include <QString>

// Writes the whole file or nothing: a temporary file beside it is renamed over it. A symbolic link at
// the target is replaced, never followed.
bool writeFileAtomically(const QString &fileName, const QByteArray &data, QString *error = nullptr);
