/*
 * Tells whether another program has a file open, first by looking for the office-suite lock file
 * beside it and then by probing the OS locks on the file itself. fileNameNotInUse calls fileInUse
 * on the name and then on each numbered candidate until one is free. lockedOnThisSystem takes
 * another route on Linux: it matches the file's device and inode against the system lock list, so
 * it also answers for files this process cannot open.
 */
#include "FileInUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

bool lockFileBeside(const QFileInfo &file)
{
    // For "report.ods" this checks "<dir>/.~lock.report.ods#"; isSymLink also catches a dangling
    // link, which exists() reports as absent.
    const QFileInfo lock(file.dir().filePath(QStringLiteral(".~lock.") + file.fileName() + u'#'));
    return lock.exists() || lock.isSymLink();
}

bool osLocked(const QString &fileName)
{
#ifdef Q_OS_UNIX
    // A link is replaced, never written through, so whatever it points at is not in the way.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened (missing, a link, not permitted) counts as not locked.
    if (fd < 0)
        return false;
    bool locked = false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // F_GETLK reports a record lock another process holds. When there is none, a non-blocking
        // flock detects flock-style holders, and a granted flock is released at once. Only
        // EWOULDBLOCK counts as locked.
        if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
            locked = true;
        else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            locked = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return locked;
#else
    Q_UNUSED(fileName);
    return false;
#endif
}

} // namespace

bool fileInUse(const QString &fileName)
{
    return lockFileBeside(QFileInfo(fileName)) || osLocked(fileName);
}

QString fileNameNotInUse(const QString &fileName)
{
    if (!fileInUse(fileName))
        return fileName;
    const QFileInfo f(fileName);
    // For "a.tar.gz" the base is "<dir>/a.tar" and the suffix ".gz", so the candidates are "a.tar
    // (2).gz", "a.tar (3).gz", and so on.
    const QString suffix = f.suffix().isEmpty() ? QString() : u'.' + f.suffix();
    const QString base = f.dir().filePath(f.completeBaseName());
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        // At n == 9999 the candidate is returned even if it is in use, which ends the loop.
        if (!fileInUse(candidate) || n == 9999)
            return candidate;
    }
}

std::optional<bool> lockedOnThisSystem(const QString &fileName)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return std::nullopt;
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // A line names the locked file as "major:minor:inode", the device numbers in hexadecimal.
    const QByteArray id = QByteArray::number(::major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(::minor(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(st.st_ino));
    // The list's size reads as 0, so it is read to its end rather than line by line.
    const QList<QByteArray> lines = list.readAll().split('\n');
    // Each line is split into whole fields, so an id ending in inode 12 does not match inode 123.
    return std::any_of(lines.begin(), lines.end(),
                       [&id](const QByteArray &line) { return line.simplified().split(' ').contains(id); });
#else
    Q_UNUSED(fileName);
    return std::nullopt;
#endif
}
