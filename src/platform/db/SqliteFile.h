#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

// A database file opened directly by its path, apart from the program's data-source connection: used to
// take consistent copies of the live database and to look at a copy before it is trusted. Every failure
// is thrown as AppError with SQLite's own message. One object per thread.
class SqliteFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // The file must exist; it is never created here.
    explicit SqliteFile(const QString &fileName, Mode mode = Mode::ReadOnly);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // A snapshot of everything committed when it starts, written to a new file (which must not exist).
    // Pages no longer in use are not copied, so deleted data does not travel with it.
    void copyTo(const QString &target);
    // SQLite's own check of the whole file; the first problem in *problem when it fails.
    bool isIntact(QString *problem = nullptr);
    QStringList tableNames();
    QStringList columnNames(const QString &table);
    void execute(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});

private:
    QString m_connection;
};

// Flushes a closed file's contents to the disk; false when it cannot be opened or synced.
bool syncFileToDisk(const QString &fileName);
