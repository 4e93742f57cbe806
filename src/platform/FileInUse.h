#pragma once
#include <QString>

#include <optional>

// Whether an office suite (or any other program) has a file open: the lock file an office suite keeps
// beside a file it opens (".~lock.<name>#"), or an OS lock that another process holds on the file.
bool fileInUse(const QString &fileName);

// fileName when it is not in use; else the first of "<name> (2).<ext>", "<name> (3).<ext>", ... that is
// not, so that a new file never lands under a window that still shows the old one.
QString fileNameNotInUse(const QString &fileName);

// Whether a process of this system holds an OS lock on the file, as the system lists them: also for a
// file this process may not open (another user's). Empty when the list cannot be read.
std::optional<bool> lockedOnThisSystem(const QString &fileName);
