#include "DatabaseBackup.h"

#include "core/ProgramSettings.h"
#include "core/Schema.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <functional>

#include <filesystem>
#include <system_error>

namespace DatabaseBackup {
namespace {

const QString DbName = QStringLiteral("db1.mdb");

// Tables that only a database of another product holds.
const QStringList ForeignTables = {QStringLiteral("prga"), QStringLiteral("prgb")};
// What every version of this program's database holds; the start creates the other tables when missing.
const QStringList OwnTables = {QStringLiteral("user1"), QStringLiteral("empl"), QStringLiteral("subjid"),
                               QStringLiteral("inpay")};

void checkOpen(SqliteFile &db)
{
    QString problem;
    if (!db.isIntact(&problem))
        throw AppError(QStringLiteral("資料庫檔案已損壞：%1").arg(problem));
    const QStringList tables = db.tableNames();
    for (const QString &t : ForeignTables)
        if (Schema::tableListed(tables, t))
            throw AppError(QStringLiteral("不是本系統的資料庫檔案"));
    for (const QString &t : OwnTables)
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

// The engine's words for a file it could not write, as the user reads them.
QString diskProblem(const QString &engineText)
{
    static const struct { const char *engine; const char *told; } known[] = {
        {"disk is full", "磁碟空間不足"},
        {"disk I/O error", "磁碟無法讀寫"},
        {"readonly", "資料夾或磁碟為唯讀"},
        {"unable to open", "無法建立檔案"},
    };
    for (const auto &k : known)
        if (engineText.contains(QLatin1String(k.engine), Qt::CaseInsensitive))
            return QString::fromUtf8(k.told);
    return engineText;
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), ec)
        && !ec;
}

const QString KeptStem = QStringLiteral("db1_before_restore_");
// The old file's name until the restore that replaced it has finished; a start that finds it knows for
// certain that a restore was stopped midway.
const QString UnfinishedSuffix = QStringLiteral(".restoring");

// Moves `from` over `to`; the system's reason when it cannot, else empty.
QString moveOver(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

// Gives the database's name back to the old file. A journal beside the database belongs to the file that
// goes and would be played into the old one: it moves aside first (under a name the next start removes),
// and back when the old file cannot take the name. Empty when done, else why not.
QString putBack(const QString &kept, const QString &databaseFile, const QDateTime &now)
{
    const QString journal = databaseFile + QStringLiteral("-journal");
    QString aside;
    if (QFileInfo::exists(journal)) {
        aside = freeName(QFileInfo(databaseFile).absolutePath(),
                         QStringLiteral("db1_restoring_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")),
                         QStringLiteral(".tmp-journal"));
        if (const QString why = moveOver(journal, aside); !why.isEmpty())
            return why;
    }
    if (const QString why = moveOver(kept, databaseFile); !why.isEmpty()) {
        if (!aside.isEmpty())
            moveOver(aside, journal);
        return why;
    }
    if (!aside.isEmpty())
        QFile::remove(aside);
    return {};
}

// The names a restore gives the old file: while it is unfinished, and after.
const QRegularExpression &oldFileName(bool unfinished)
{
    static const QRegularExpression kept(QStringLiteral("^db1_before_restore_\\d{8}_\\d{6}(_\\d+)?\\.mdb$"));
    static const QRegularExpression restoring(QStringLiteral("^db1_before_restore_\\d{8}_\\d{6}(_\\d+)?\\.restoring$"));
    return unfinished ? restoring : kept;
}

// The old files a restore left in the folder, oldest first.
QStringList oldFiles(const QString &folder, bool unfinished)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
        if (oldFileName(unfinished).match(file).hasMatch())
            found << dir.filePath(file);
    return found;
}

QStringList unfinishedRestores(const QString &folder) { return oldFiles(folder, true); }

std::function<void(const char *)> &stepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

void reachStep(const char *step)
{
    if (stepHook())
        stepHook()(step);
}

} // namespace

void setStepHookForTest(std::function<void(const char *)> hook) { stepHook() = std::move(hook); }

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
        const auto cannotWrite = [&target](const QString &engineText) {
            return AppError::refusal(QStringLiteral("無法寫入備份檔 %1：%2").arg(target, diskProblem(engineText)));
        };
        try {
            {
                SqliteFile live(databaseFile);
                live.copyTo(partial);
            }
            hashClearPasswords(partial);
        } catch (const AppError &e) {
            throw cannotWrite(e.message());
        }
        {
            SqliteFile copy(partial);
            checkOpen(copy);
        }
        if (!syncFileToDisk(partial))
            throw cannotWrite(QStringLiteral("disk I/O error"));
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
    // Its old file goes back at the next start: a restore now would have that undo this one.
    if (const QStringList unfinished = unfinishedRestores(folder); !unfinished.isEmpty())
        throw AppError(QStringLiteral("上次的備份回復沒有完成，回復前的資料庫保留為 %1：請先結束本系統，下次啟動時會把它放回。")
                           .arg(QDir::toNativeSeparators(unfinished.last())));
    // A journal beside the database belongs to the old file and would be played into the new one.
    for (const char *suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(databaseFile + QLatin1String(suffix)))
            throw AppError(QStringLiteral("資料庫正在使用中，請稍後再試"));
    checkBackup(backupFile);
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString temporary = freeName(folder, QStringLiteral("db1_restoring_") + stamp, QStringLiteral(".tmp"));
    // Free under both names it will have.
    QString kept;
    for (int i = 1; kept.isEmpty(); ++i) {
        const QString base = QDir(folder).filePath(KeptStem + stamp + (i > 1 ? QStringLiteral("_%1").arg(i) : QString()));
        if (!QFileInfo::exists(base + QStringLiteral(".mdb")) && !QFileInfo::exists(base + UnfinishedSuffix))
            kept = base + UnfinishedSuffix;
    }
    bool keptMade = false;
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
            keptMade = true; // the name was free: whatever stands there now is ours
            fs::create_hard_link(QFile::encodeName(databaseFile).toStdString(), QFile::encodeName(kept).toStdString(), ec);
            if (ec) {
                // A file system without hard links: the old database is kept as a snapshot instead.
                SqliteFile old(databaseFile);
                old.copyTo(kept);
            }
        }
        reachStep("kept");
        if (const QString why = moveOver(temporary, databaseFile); !why.isEmpty())
            throw AppError(QStringLiteral("無法取代 %1：%2").arg(databaseFile, why));
    } catch (...) {
        removeQuietly(temporary);
        // The database was not replaced: its second name, or its copy, is of no use to anyone.
        if (keptMade)
            removeQuietly(kept);
        throw;
    }
    return keptMade ? kept : QString();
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
    remove(backupFolder, partial, any);
    const QString folder = QFileInfo(databaseFile).absolutePath();
    remove(folder, restoring, any);
    // The old file's own name, given just before the rename that a kill then stopped, is a second name of
    // the live file; a finished restore leaves it on the old file.
    remove(folder, oldFileName(false), [&databaseFile](const QString &file) { return sameFile(file, databaseFile); });
}

QString lastKeptDatabase(const QString &databaseFile)
{
    const QStringList kept = oldFiles(QFileInfo(databaseFile).absolutePath(), false);
    return kept.isEmpty() ? QString() : kept.last();
}

QString connectionFile(Database &db)
{
    QSqlQuery q = db.query(QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main"))
            return q.value(2).toString();
    return {};
}

QString liveDatabaseFile(Database &db, const QString &dataSource, const QString &dataFolder)
{
    const QString used = connectionFile(db);
    const QString own = databaseFile(dataFolder);
    if (used.isEmpty() || !sameFile(used, own))
        throw AppError::refusal(QStringLiteral("資料來源 %1 連接的資料庫是 %2，不是資料夾 %3 的 db1.mdb：\n"
                                               "資料備份及備份回復作業無法使用。")
                                    .arg(dataSource, used.isEmpty() ? QStringLiteral("（不明）") : used,
                                         QDir::toNativeSeparators(dataFolder)));
    return used;
}

QString liveDatabaseFile(TDaM1 &dm)
{
    return liveDatabaseFile(dm.DB1, Settings.DriveType, lockFolder(programIni(), Settings));
}

QString restore(TDaM1 &dm, const QString &backupFile, const QString &databaseFile, const QDateTime &now)
{
    dm.RefuseWhileChangePending(QStringLiteral("資料正在編輯中，請先儲存或取消後再回復"));
    const QString unfinished = replaceDatabase(backupFile, databaseFile, now);
    QList<Dataset *> active;
    for (Dataset *d : {&dm.QySubjId, &dm.QyEmpl, &dm.QyInPay, &dm.QyUser, &dm.Qyinpaytag, &dm.QyCommonSet, &dm.QyEmpl_S})
        if (d->isActive())
            active << d;
    // An older database of this program is brought up to date as a start does.
    const auto prepare = [&] {
        dm.PrepareDatabase();
        for (Dataset *d : active)
            d->open();
    };
    bool prepared = false;
    try {
        dm.DB1.reconnect();
        reachStep("reconnected");
        prepare();
        prepared = true;
        if (unfinished.isEmpty())
            return {};
        // From here on the restore stands: the old file takes the name it keeps.
        QString kept = unfinished;
        kept.chop(UnfinishedSuffix.size());
        kept += QStringLiteral(".mdb");
        if (!QFile::rename(unfinished, kept))
            throw AppError(QStringLiteral("無法將 %1 改名為 %2").arg(unfinished, kept));
        return kept;
    } catch (const AppError &e) {
        // The old file takes its place again, so that a failure never leaves the backup half brought up.
        const QString lead = prepared ? QStringLiteral("備份回復無法完成：%1") : QStringLiteral("備份檔無法更新為本版本的資料庫：%1");
        dm.DB1.close();
        const QString why = unfinished.isEmpty() ? QStringLiteral("沒有回復前的資料庫") : putBack(unfinished, databaseFile, now);
        quietly([&] {
            dm.DB1.reconnect();
            prepare();
        });
        if (!why.isEmpty())
            throw AppError((lead + QStringLiteral("\n原資料庫保留為 %2，無法放回（%3）：請結束本系統，下次啟動時會把它放回。"))
                               .arg(e.message(), QDir::toNativeSeparators(unfinished), why));
        throw AppError((lead + QStringLiteral("\n資料庫維持回復前的內容")).arg(e.message()));
    }
}

QString undoInterruptedRestore(const QString &databaseFile, const QDateTime &now)
{
    const QStringList unfinished = unfinishedRestores(QFileInfo(databaseFile).absolutePath());
    if (unfinished.isEmpty())
        return {};
    const QString kept = unfinished.last();
    // The kill came before the new file took the name: the old file is still the database.
    const QString why = sameFile(kept, databaseFile) ? (QFile::remove(kept) ? QString() : QStringLiteral("無法刪除"))
                                                     : putBack(kept, databaseFile, now);
    if (!why.isEmpty())
        throw AppError(QStringLiteral("上次的備份回復沒有完成，回復前的資料庫 %1 無法放回 %2（%3）。\n"
                                      "請確認資料夾及資料庫檔案可以寫入後再啟動本系統。")
                           .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(databaseFile), why));
    return QStringLiteral("上次的備份回復沒有完成，資料庫維持回復前的內容。");
}

} // namespace DatabaseBackup
