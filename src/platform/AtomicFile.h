#pragma once
#include <QByteArray>
#include <QString>

// Writes the whole file or nothing: a copy beside it, synced to the disk, is renamed over it. A symbolic
// link at the target is replaced, never followed; an existing file's permissions are kept.
bool writeFileAtomically(const QString &fileName, const QByteArray &data, QString *error = nullptr);

// Removes the copies of `fileName` that a write killed midway left beside it. The caller makes sure
// that no write of the file is under way.
void removeInterruptedCopies(const QString &fileName);
