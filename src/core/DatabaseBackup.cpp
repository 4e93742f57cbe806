#include "DatabaseBackup.h"

#include "core/Schema.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/PasswordHash.h"
#include "platform/db/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace DatabaseBackup {
namespace {

const QString DbName = QStringLiteral("db1.mdb");

// Tables that only a database of another product holds.
const QStringList ForeignTables = {QStringLiteral("prga"), QStringLiteral("prgb")};

void checkOpen(SqliteFile &db)
{
    QString problem;
    if (!db.isIntact(&problem))
        throw AppError(QStringLiteral("資料庫檔案已損壞：%1").arg(problem));
    const QStringList tables = db.tableNames();
    for (const QString &t : ForeignTables)
        if (Schema::tableListed(tables, t))
            throw AppError(QStringLiteral("不是本系統的資料庫檔案"));
    for (const QString &t : Schema::tableNames())
        if (!Schema::tableListed(tables, t))
            throw AppError(QStringLiteral("不是本系統的資料庫檔案（缺少資料表 %1）").arg(t));
}

// Old databases kept passwords in user_pass; a copy leaves the house with hashes only.
void hashClearPasswords(const QString &file)
{
    SqliteFile db(file, SqliteFile::Mode::ReadWrite);
    if (!Schema::tableListed(db.tableNames(), QStringLiteral("user1")))
        return;
    const auto clear = db.rows(QStringLiteral("SELECT rowid, user_pass FROM user1 WHERE user_pass IS NOT NULL AND "
                                              "trim(user_pass) <> ''"));
    if (clear.isEmpty())
        return;
    if (!db.columnNames(QStringLiteral("user1")).contains(Schema::PasswordHashColumn, Qt::CaseInsensitive))
        db.execute(QStringLiteral("ALTER TABLE user1 ADD COLUMN %1 varchar(255)").arg(Schema::PasswordHashColumn));
    db.execute(QStringLiteral("PRAGMA secure_delete = ON"));
    db.execute(QStringLiteral("BEGIN"));
    try {
        for (const QVariantList &row : clear)
            db.execute(QStringLiteral("UPDATE user1 SET %1 = ?, user_pass = '' WHERE rowid = ?").arg(Schema::PasswordHashColumn),
                       {hashPassword(row.value(1).toString().trimmed()), row.value(0)});
        db.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        db.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    // The rows' old text may still sit in the journal's pages or in free space.
    db.execute(QStringLiteral("VACUUM"));
}

void removeQuietly(const QString &file)
{
    if (QFileInfo::exists(file))
        QFile::remove(file);
}

// A name for a file beside `file` that does not exist yet.
QString freeName(const QString &folder, const QString &stem, const QString &suffix)
{
    QString name = QDir(folder).filePath(stem + suffix);
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = QDir(folder).filePath(QStringLiteral("%1_%2%3").arg(stem).arg(i).arg(suffix));
    return name;
}

} // namespace

QString databaseFile(const QString &programDir) { return QDir(programDir).filePath(DbName); }

QString nextBackupName(const QString &folder, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1_%2.mdb").arg(day).arg(n, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(QDir(folder).filePath(name)))
            return name;
    }
}

void ensureFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir())
        throw AppError(uiText(Txt::CannotCreateBackupFolder));
}

QString takeBackup(const QString &databaseFile, const QString &folder, const QDate &today)
{
    const QString target = QDir(folder).filePath(nextBackupName(folder, today));
    // Not *.mdb while it is unfinished, so that the restore list never offers it.
    const QString partial = freeName(folder, QFileInfo(target).completeBaseName(), QStringLiteral(".partial"));
    try {
        {
            SqliteFile live(databaseFile);
            live.copyTo(partial);
        }
        hashClearPasswords(partial);
        {
            SqliteFile copy(partial);
            checkOpen(copy);
        }
        if (!syncFileToDisk(partial))
            throw AppError(QStringLiteral("無法寫入 %1").arg(partial));
        // Never over a file that appeared meanwhile.
        if (!QFile::rename(partial, target))
            throw AppError(QStringLiteral("無法建立 %1").arg(target));
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
    return target;
}

QStringList backupFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
}

void checkBackup(const QString &file)
{
    SqliteFile db(file);
    checkOpen(db);
}

QString replaceDatabase(const QString &backupFile, const QString &databaseFile, const QDateTime &now)
{
    const QString folder = QFileInfo(databaseFile).absolutePath();
    // A journal beside the database belongs to the old file and would be played into the new one.
    for (const char *suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(databaseFile + QLatin1String(suffix)))
            throw AppError(QStringLiteral("資料庫正在使用中，請稍後再試"));
    checkBackup(backupFile);
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString temporary = freeName(folder, QStringLiteral("db1_restoring_") + stamp, QStringLiteral(".tmp"));
    const QString kept = freeName(folder, QStringLiteral("db1_before_restore_") + stamp, QStringLiteral(".mdb"));
    try {
        {
            SqliteFile source(backupFile);
            source.copyTo(temporary);
        }
        checkBackup(temporary);
        if (!syncFileToDisk(temporary))
            throw AppError(QStringLiteral("無法寫入 %1").arg(temporary));
        namespace fs = std::filesystem;
        std::error_code ec;
        if (QFileInfo::exists(databaseFile)) {
            fs::create_hard_link(QFile::encodeName(databaseFile).toStdString(), QFile::encodeName(kept).toStdString(), ec);
            if (ec) {
                // A file system without hard links: the old database is kept as a snapshot instead.
                SqliteFile old(databaseFile);
                old.copyTo(kept);
            }
        }
        fs::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(databaseFile).toStdString(), ec);
        if (ec)
            throw AppError(QStringLiteral("無法取代 %1：%2").arg(databaseFile, QString::fromStdString(ec.message())));
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
    return kept;
}

void removeInterruptedFiles(const QString &databaseFile, const QString &backupFolder)
{
    auto remove = [](const QString &folder, const QRegularExpression &name, auto leftover) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.match(file).hasMatch() && leftover(dir.filePath(file)))
                QFile::remove(dir.filePath(file));
    };
    const auto any = [](const QString &) { return true; };
    // The names takeBackup and replaceDatabase give their unfinished files, and the journal SQLite keeps
    // beside a file it is still writing.
    static const QRegularExpression partial(QStringLiteral("^\\d{8}_\\d{2,}(_\\d+)?\\.partial(-journal)?$"));
    static const QRegularExpression restoring(QStringLiteral("^db1_restoring_\\d{8}_\\d{6}(_\\d+)?\\.tmp(-journal)?$"));
    static const QRegularExpression kept(QStringLiteral("^db1_before_restore_\\d{8}_\\d{6}(_\\d+)?\\.mdb$"));
    remove(backupFolder, partial, any);
    const QString folder = QFileInfo(databaseFile).absolutePath();
    remove(folder, restoring, any);
    // The old file's own name, given just before the rename that a kill then stopped, is a second name of
    // the live file; a finished restore leaves it on the old file.
    remove(folder, kept, [&databaseFile](const QString &file) {
        std::error_code ec;
        return std::filesystem::equivalent(QFile::encodeName(file).toStdString(),
                                           QFile::encodeName(databaseFile).toStdString(), ec)
            && !ec;
    });
}

QString restore(TDaM1 &dm, const QString &backupFile, const QString &databaseFile, const QDateTime &now)
{
    dm.RefuseWhileChangePending(QStringLiteral("資料正在編輯中，請先儲存或取消後再回復"));
    const QString kept = replaceDatabase(backupFile, databaseFile, now);
    QList<Dataset *> active;
    for (Dataset *d : {&dm.QySubjId, &dm.QyEmpl, &dm.QyInPay, &dm.QyUser, &dm.Qyinpaytag, &dm.QyCommonSet, &dm.QyEmpl_S})
        if (d->isActive())
            active << d;
    dm.DB1.reconnect();
    for (Dataset *d : active)
        d->open();
    return kept;
}

} // namespace DatabaseBackup
