#pragma once
#include <QString>

// An exclusive OS lock (flock) on a file, held while this object lives and released by the system
// however the process ends.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum class Result { Locked, HeldElsewhere, Failed };
    // Creates the file when missing. HeldElsewhere: another live lock holds it.
    Result lock(const QString &fileName);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    const QString &fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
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
