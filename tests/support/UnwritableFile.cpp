/*
 * Makes one database file refuse writes in one of two ways, chosen in the UnwritableFile
 * constructor. The first sets the file's immutable flag, and is used only when a probe shows that
 * the flag also stops writes through a descriptor that was opened earlier. The second is a SQLite
 * VFS, registered as the default before main, that wraps the previous default. It fails writes and
 * truncates on any path listed in a mutex-guarded set, and opens such a main database read-only.
 * release() clears whichever way was taken; UnwritableFolder uses only the flag.
 */
#include "UnwritableFile.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <new>
#include <set>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString &path, bool on)
{
    // Opened read-only so that a folder can be opened too, which O_RDWR would refuse. The current
    // flags are read first so that only the immutable bit changes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Whether the flag stops a write through a descriptor opened before it was set, as the program's
// connection is: ext4 checks the flag at every write, tmpfs only when a file is opened. The probe
// writes the file's first byte back as it is.
bool refusesOpenDescriptors(const QString &path)
{
    // Opened read-write before the flag is set, like the program's connection.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    char first = 0;
    bool refuses = false;
    // An empty file has no first byte, so pread returns 0 and the probe answers false; the
    // constructor then falls back to the file layer.
    if (::pread(fd, &first, 1, 0) == 1 && setImmutable(path, true)) {
        // When the write fails the flag stays set, and that is the state UnwritableFile keeps.
        refuses = ::pwrite(fd, &first, 1, 0) < 0;
        if (!refuses)
            setImmutable(path, false);
    }
    ::close(fd);
    return refuses;
}

// --- the file layer that refuses writes, for systems where the flag cannot be set ---------------
//
// The default VFS of this process, handing everything to the one it replaced. SQLite in the ODBC
// driver is the same library, so the program's connections opened after start-up go through it.

std::mutex refusedLock;
// Canonical paths in the file system's encoding. UnwritableFile adds and removes them, and each
// shim write and truncate reads them, always under refusedLock.
std::set<std::string> refusedPaths;

bool refused(const std::string &path)
{
    std::lock_guard<std::mutex> hold(refusedLock);
    return refusedPaths.count(path) != 0;
}

// The default VFS before the shim replaced it; every shim call forwards to it.
sqlite3_vfs *real = nullptr;

// SQLite allocates szOsFile bytes for each open file. base comes first, so the sqlite3_file
// pointer can be cast back to a ShimFile, and the real VFS's file starts ShimSize bytes in. path
// is owned and deleted in shimClose.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file *inner;
    std::string *path;
};
// Rounded up to a multiple of 8 so the inner file is aligned: a size of 20 becomes 24, and 24
// stays 24.
constexpr int ShimSize = int((sizeof(ShimFile) + 7) & ~size_t(7));

sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<ShimFile *>(f)->inner; }
// Looked up on every call, so a path added or released while a connection is open takes effect at
// its next write.
bool refusing(sqlite3_file *f) { return refused(*reinterpret_cast<ShimFile *>(f)->path); }

int shimClose(sqlite3_file *f)
{
    // shimOpen sets these methods only after the real open succeeded, so inner is open and path
    // exists here.
    const int rc = inner(f)->pMethods->xClose(inner(f));
    delete reinterpret_cast<ShimFile *>(f)->path;
    return rc;
}
int shimRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 off) { return inner(f)->pMethods->xRead(inner(f), buf, n, off); }
int shimWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off)
{
    // Reads pass through, so a refused file stays readable; only writes fail, with the same code a
    // failing disk would give.
    return refusing(f) ? SQLITE_IOERR_WRITE : inner(f)->pMethods->xWrite(inner(f), buf, n, off);
}
int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    // A truncate changes the file as well, so it is refused in the same way.
    return refusing(f) ? SQLITE_IOERR_TRUNCATE : inner(f)->pMethods->xTruncate(inner(f), size);
}
int shimSync(sqlite3_file *f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int shimFileSize(sqlite3_file *f, sqlite3_int64 *size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int shimLock(sqlite3_file *f, int level) { return inner(f)->pMethods->xLock(inner(f), level); }
int shimUnlock(sqlite3_file *f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int shimCheckReservedLock(sqlite3_file *f, int *out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int shimFileControl(sqlite3_file *f, int op, void *arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int shimSectorSize(sqlite3_file *f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int shimDeviceCharacteristics(sqlite3_file *f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int shimShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file *f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shimShmUnmap(sqlite3_file *f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); }
int shimFetch(sqlite3_file *f, sqlite3_int64 off, int n, void **out) { return inner(f)->pMethods->xFetch(inner(f), off, n, out); }
int shimUnfetch(sqlite3_file *f, sqlite3_int64 off, void *p) { return inner(f)->pMethods->xUnfetch(inner(f), off, p); }

// The entries follow the order of sqlite3_io_methods; version 3 declares every slot through
// xUnfetch.
const sqlite3_io_methods shimMethods = {3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize,
                                        shimLock, shimUnlock, shimCheckReservedLock, shimFileControl, shimSectorSize,
                                        shimDeviceCharacteristics, shimShmMap, shimShmLock, shimShmBarrier,
                                        shimShmUnmap, shimFetch, shimUnfetch};

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<ShimFile *>(file);
    // Cleared first, so a failed open leaves SQLite seeing no open file to close.
    f->base.pMethods = nullptr;
    f->inner = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + ShimSize);
    // Files without a name get "", which is never in refusedPaths because only canonical,
    // non-empty paths are added.
    const std::string path = name ? name : "";
    // As the system's layer does for a file it may not write: opened for reading only.
    if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) && refused(path))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = real->xOpen(real, name, f->inner, flags, outFlags);
    // On failure nothing is allocated and base.pMethods stays null.
    if (rc != SQLITE_OK || !f->inner->pMethods)
        return rc;
    f->path = new std::string(path);
    f->base.pMethods = &shimMethods;
    return SQLITE_OK;
}

// All calls outside file I/O simply forward to the real VFS.
int shimDelete(sqlite3_vfs *, const char *name, int syncDir) { return real->xDelete(real, name, syncDir); }
int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return real->xAccess(real, name, flags, out); }
int shimFullPathname(sqlite3_vfs *, const char *name, int n, char *out) { return real->xFullPathname(real, name, n, out); }
void *shimDlOpen(sqlite3_vfs *, const char *name) { return real->xDlOpen(real, name); }
void shimDlError(sqlite3_vfs *, int n, char *out) { real->xDlError(real, n, out); }
void (*shimDlSym(sqlite3_vfs *, void *lib, const char *symbol))(void) { return real->xDlSym(real, lib, symbol); }
void shimDlClose(sqlite3_vfs *, void *lib) { real->xDlClose(real, lib); }
int shimRandomness(sqlite3_vfs *, int n, char *out) { return real->xRandomness(real, n, out); }
int shimSleep(sqlite3_vfs *, int micro) { return real->xSleep(real, micro); }
int shimCurrentTime(sqlite3_vfs *, double *out) { return real->xCurrentTime(real, out); }
int shimGetLastError(sqlite3_vfs *, int n, char *out) { return real->xGetLastError(real, n, out); }
int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return real->xCurrentTimeInt64(real, out); }

sqlite3_vfs shim;

[[maybe_unused]] const bool installed = [] {
    // The lambda runs during static initialization, so it is done before main and before any
    // connection opens.
    real = sqlite3_vfs_find(nullptr);
    // The shim fills the version-2 fields, so it needs a real VFS with at least that version.
    if (!real || real->iVersion < 2)
        return false;
    shim.iVersion = 2;
    // Each allocation holds the shim's header and the real file's struct, one after the other.
    shim.szOsFile = ShimSize + real->szOsFile;
    shim.mxPathname = real->mxPathname;
    shim.zName = "cash-test-unwritable";
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    shim.xAccess = shimAccess;
    shim.xFullPathname = shimFullPathname;
    shim.xDlOpen = shimDlOpen;
    shim.xDlError = shimDlError;
    shim.xDlSym = shimDlSym;
    shim.xDlClose = shimDlClose;
    shim.xRandomness = shimRandomness;
    shim.xSleep = shimSleep;
    shim.xCurrentTime = shimCurrentTime;
    shim.xGetLastError = shimGetLastError;
    shim.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // The 1 makes the shim the default that later opens use.
    return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
}();

} // namespace

// For the shim to find the path, the path stored in refusedPaths must equal the name SQLite passes
// to xOpen. A missing file gives an empty canonical path.
UnwritableFile::UnwritableFile(const QString &path) : m_path(QFileInfo(path).canonicalFilePath())
{
    if (m_path.isEmpty())
        qFatal("UnwritableFile: no file %s", qPrintable(path));
    // CASH_TEST_FILE_LAYER=1 takes the file layer's way where the flag could be set too.
    m_immutable = qEnvironmentVariableIntValue("CASH_TEST_FILE_LAYER") == 0 && refusesOpenDescriptors(m_path);
    // The probe has already left the flag set.
    if (m_immutable)
        return;
    if (!installed)
        qFatal("UnwritableFile: neither the immutable flag nor the file layer can refuse %s", qPrintable(path));
    std::lock_guard<std::mutex> hold(refusedLock);
    // encodeName gives the bytes as the file system sees them, the same form as SQLite's names.
    refusedPaths.insert(QFile::encodeName(m_path).toStdString());
    m_refused = true;
}

void UnwritableFile::release()
{
    // If clearing the flag fails, m_immutable stays true and the destructor tries again. Once both
    // members are false, a further call does nothing.
    if (m_immutable && setImmutable(m_path, false))
        m_immutable = false;
    if (m_refused) {
        std::lock_guard<std::mutex> hold(refusedLock);
        refusedPaths.erase(QFile::encodeName(m_path).toStdString());
        m_refused = false;
    }
}

QString UnwritableFile::how() const
{
    return m_immutable ? QStringLiteral("immutable") : QStringLiteral("refused by the file layer");
}

// m_immutable holds whether the flag was set; when it is false the folder is left unchanged.
UnwritableFolder::UnwritableFolder(const QString &path) : m_path(path), m_immutable(setImmutable(path, true)) {}

UnwritableFolder::~UnwritableFolder()
{
    // Clears only a flag this object set.
    if (m_immutable)
        setImmutable(m_path, false);
}
