#include "FileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock() { unlock(); }

namespace {
QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
int refusedLocks = 0;
}

void FileLock::refuseLocksForTest(int errorNumber) { refusedLocks = errorNumber; }

FileLock::Result FileLock::fail(Failure failure, int errorNumber, QString text)
{
    m_failure = failure;
    m_errno = errorNumber;
    m_error = std::move(text);
    return Result::Failed;
}

FileLock::Result FileLock::lock(const QString &fileName, Sharing sharing)
{
    unlock();
    m_fileName = fileName;
    m_errno = 0;
    m_failure = Failure::None;
    m_error.clear();
    const QByteArray path = QFile::encodeName(fileName);
    const mode_t mode = sharing == Sharing::AllUsers ? 0666 : 0600;
    // A round is lost only to a holder that removed the file between our open and our lock.
    for (int round = 0; round < 10; ++round) {
        bool created = true;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            // A lock needs no write access: a file on a read-only medium, or one we may only read, locks too.
            if (fd < 0 && (errno == EACCES || errno == EROFS))
                fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno == ENOENT)
                continue;
        }
        if (fd < 0) {
            const int err = errno;
            return fail(Failure::Open, err, errorText(err));
        }
        // Only a file made here gets its mode set, so the umask cannot narrow who may lock it; an
        // existing one may be a link to some other file of ours.
        if (created)
            (void)::fchmod(fd, mode);
        struct stat held{};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return fail(Failure::NotRegularFile, 0, QStringLiteral("not a regular file"));
        }
        const int err = refusedLocks ? refusedLocks : ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
        if (err != 0) {
            // Nobody else can hold a file we have just made: left behind, it would read as one in use.
            struct stat named{};
            if (created && err != EWOULDBLOCK && ::lstat(path.constData(), &named) == 0
                && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlink(path.constData());
            ::close(fd);
            if (err == EWOULDBLOCK)
                return Result::HeldElsewhere;
            return fail(Failure::Lock, err, errorText(err));
        }
        struct stat named{};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            return Result::Locked;
        }
        ::close(fd);
    }
    return fail(Failure::Replaced, 0, QStringLiteral("the lock file keeps being replaced"));
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {
// The shared temp folder lets anyone create a name first: ours only when we own it, it is a real folder
// and nobody else may use it.
QString privateTempFolder()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("cash-runtime-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0)
        return {};
    return dir;
}
}

QString InstanceGuard::lockFileFor(const QString &name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = privateTempFolder();
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (dir.isEmpty())
            return {};
        QDir().mkpath(dir);
    }
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(dir).filePath(QStringLiteral("cash-instance-%1.lock").arg(QString::fromLatin1(hash)));
}

bool InstanceGuard::acquire(const QString &name)
{
    if (name.isEmpty())
        return true;
    // A lock that cannot even be created does not stop the program; only a live holder does.
    return m_lock.lock(lockFileFor(name)) != FileLock::Result::HeldElsewhere;
}
