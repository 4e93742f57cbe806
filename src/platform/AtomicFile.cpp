/*
 * Writes a file whole or not at all: the data goes into a randomly named copy beside the target,
 * is synced, and is renamed over it. writeWhole backs both public writes; rewriteKeptFile first
 * resolves links through linkedFile and keeps the old owner, while writeFileAtomically replaces a
 * link at the target. Copies share one name pattern, so removeInterruptedCopies can find and
 * delete those a killed write left behind.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "<name>.cash-XXXXXX": a name that only these copies take, so that a leftover can be told from a
// file of the user's own.
const QString CopyInfix = QStringLiteral(".cash-");

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

} // namespace

int createCopyBeside(const QString &fileName, QString *path)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 100 names are tried; O_EXCL makes a taken name fail with EEXIST rather than be reused,
    // and O_NOFOLLOW keeps a link at that name from being written through.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = fileName + CopyInfix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(chars[QRandomGenerator::global()->bounded(int(sizeof chars) - 1)]);
        // The umask applies, as to any new file of the user's.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Any error other than a name clash ends the search at once: path gets the tried name and
        // the -1 goes back with errno intact.
        if (fd >= 0 || errno != EEXIST) {
            *path = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

namespace {

bool writeAll(int fd, const QByteArray &data)
{
    // write may take fewer bytes than asked, so the loop resumes at the offset; EINTR is retried,
    // and a zero return counts as failure so the loop cannot spin.
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    // Syncing the folder makes the rename itself durable; a failure here is ignored because the
    // new data is already in place.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

enum class Kept { No, Yes };

bool writeWhole(const QString &fileName, const QByteArray &data, Kept kept, QString *error)
{
    const QByteArray target = QFile::encodeName(fileName);
    auto fail = [&](int err) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, systemError(err));
        return false;
    };
    struct stat old{};
    // lstat does not follow links, so a link at the target counts as absent: no mode is copied
    // from it, and the rename replaces the link itself.
    const bool exists = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // The rename would replace a file that its mode keeps from us.
    if (kept == Kept::Yes && exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(errno);
    QString copy;
    const int fd = createCopyBeside(fileName, &copy);
    if (fd < 0)
        return fail(errno);
    if (exists) {
        // Only root can give the copy another owner; a group of our own is kept all the same.
        if (kept == Kept::Yes && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // errno is taken before close can overwrite it.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(QFile::encodeName(copy).constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(QFile::encodeName(copy).constData());
        return fail(err);
    }
    syncFolder(QFileInfo(fileName).absolutePath());
    return true;
}

} // namespace

bool writeFileAtomically(const QString &fileName, const QByteArray &data, QString *error)
{
    return writeWhole(fileName, data, Kept::No, error);
}

bool rewriteKeptFile(const QString &fileName, const QByteArray &data, QString *error)
{
    return writeWhole(linkedFile(fileName), data, Kept::Yes, error);
}

QString linkedFile(const QString &fileName)
{
    QFileInfo info(fileName);
    // At most 16 links are followed, which stops a loop of links from running forever.
    for (int depth = 0; depth < 16 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist, and the plain absolute path is
    // used then.
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

void removeInterruptedCopies(const QString &fileName)
{
    const QFileInfo info(linkedFile(fileName));
    // Only the file's own name, the infix and exactly six letters or digits match, which is the
    // shape createCopyBeside gives.
    const QRegularExpression copy(QStringLiteral("^%1%2[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(info.fileName()), QRegularExpression::escape(CopyInfix)));
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (copy.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}
