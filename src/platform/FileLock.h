#pragma once
#include <QString>

// An exclusive OS lock (flock) on a file, held while this object lives and released by the system
// however the process ends. An existing file is locked in place, never replaced: a holder may remove
// it only while it still holds the lock, and a lock taken on a file that was removed meanwhile is
// dropped and taken again on the file the path names now.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum class Result { Locked, HeldElsewhere, Failed };
    // Who may open a file that lock() creates: AllUsers for a lock shared by everyone who uses a folder.
    enum class Sharing { OwnerOnly, AllUsers };
    // What a Failed lock met: the file could not be made or opened (another user's may be held by their
    // program), it is no regular file, the system refused the lock itself (a file system without locks),
    // or the file kept being replaced.
    enum class Failure { None, Open, NotRegularFile, Lock, Replaced };
    // Creates the file when missing; an existing one that may not be written is locked through a read-only
    // open. HeldElsewhere: another live lock holds it. Failed: see failure(); a file made here for a lock
    // that failed is removed again.
    Result lock(const QString &fileName, Sharing sharing = Sharing::OwnerOnly);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    const QString &fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }
    Failure failure() const { return m_failure; }
    // The system's error number of the failed open (EROFS: a read-only medium) or lock; 0 otherwise.
    int errorNumber() const { return m_errno; }

    // Makes every lock the system would grant fail with `errorNumber` (0: none), as on a file system
    // that has no locks.
    static void refuseLocksForTest(int errorNumber);

private:
    Result fail(Failure failure, int errorNumber, QString text);

    int m_fd = -1;
    int m_errno = 0;
    Failure m_failure = Failure::None;
    QString m_fileName;
    QString m_error;
};

// The single-instance guard: one lock per data-source name in the user's runtime folder. The name is
// hashed, so a settings value can never choose the path. An empty name takes no guard.
class InstanceGuard {
public:
    // False when another process holds the guard of this name.
    bool acquire(const QString &name);
    static QString lockFileFor(const QString &name);

private:
    FileLock m_lock;
};
