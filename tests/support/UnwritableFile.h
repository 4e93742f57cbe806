#pragma once
#include <QString>

// While it lives, a database file that refuses every write, as on a failing disk or a drive remounted
// read-only: a write to it, through a connection already open, fails as an I/O error, and a connection
// opened meanwhile gets it read-only. Made immutable (chattr +i) where the system lets the test do that
// and the flag stops writes through descriptors already open (root with the capability, on a file system
// such as ext4; not tmpfs); elsewhere SQLite's file layer of this process refuses the writes, through the
// same errors.
class UnwritableFile {
public:
    explicit UnwritableFile(const QString &path);
    ~UnwritableFile() { release(); }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    // Writable again before the object ends.
    void release();
    // How the file is refused, for a test's log: "immutable" or "refused by the file layer".
    QString how() const;

private:
    QString m_path;
    bool m_immutable = false;
    bool m_refused = false;
};

// While it lives, a folder in which no file can be made, replaced or removed, as on a drive mounted
// read-only: made immutable (chattr +i). ok() is false where the system does not let the test do that.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;
    bool ok() const { return m_immutable; }

private:
    QString m_path;
    bool m_immutable = false;
};
