#pragma once
#include <QByteArray>
#include <QString>

// Writes the whole file or nothing: a copy beside it, synced to the disk, is renamed over it. A symbolic
// link at the target is replaced, never followed; an existing file's permissions are kept.
bool writeFileAtomically(const QString &fileName, const QByteArray &data, QString *error = nullptr);

// The same for a file the user keeps and may have placed elsewhere (a settings file): a link is written
// through to the file it names, which keeps its owner and permissions, and a file that its mode makes
// read-only for us is refused, never replaced.
bool rewriteKeptFile(const QString &fileName, const QByteArray &data, QString *error = nullptr);

// The file that `fileName` names once links are followed, in its folder's canonical name.
QString linkedFile(const QString &fileName);

// Removes the copies of `fileName` (of the file a link names) that a write killed midway left beside
// it. The caller makes sure that no write of the file is under way.
void removeInterruptedCopies(const QString &fileName);

// A new file beside `fileName` under the name those copies take, so that a kill's leftover goes with
// them; -1 with errno set when none can be made.
int createCopyBeside(const QString &fileName, QString *path);
