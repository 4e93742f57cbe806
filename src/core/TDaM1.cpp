/*
 * Builds the data module that opens the journal database at program start. The constructor
 * declares the datasets (subjects, payers, journal, users, tags, common settings and a short payer
 * list). DataModuleCreate then runs the start in a fixed order: title and font, data source
 * checks, the lock file, undoing an interrupted restore, probing for a foreign database, reading
 * settings, folders and cleanup, then connecting, preparing the schema and opening the datasets.
 * The global DaM1, DbVersionMismatch and Settings are shared with the rest of the program, and the
 * destructor commits open work and gives up the lock file.
 */
#include "TDaM1.h"

#include "core/DatabaseBackup.h"
#include "core/DateRoutines.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/Schema.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/FileInUse.h"
#include "platform/IniFile.h"
#include "platform/AppTitle.h"
#include "platform/AtomicFile.h"
#include "platform/OdbcConfig.h"
#include "platform/PasswordHash.h"
#include "platform/Printers.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The one live module: the constructor sets it, and the destructor clears it only while it still
// points at that instance.
TDaM1 *DaM1 = nullptr;
// Set by ProbeForeignDatabase. DataModuleCreate then returns before the datasets are opened, so
// callers must test it after the start.
bool DbVersionMismatch = false;

namespace InstallSettings {
namespace {
// Reads a key of the INSTALL section of the program's settings file, with def as the fallback the
// file reader is given.
QString read(const char *key, const QString &def)
{
    return programIni().readString(QStringLiteral("INSTALL"), QString::fromLatin1(key), def);
}
} // namespace
QString FirstUserNumber() { return read("FirstUserNumber", QStringLiteral("VOSK")); }
QString FirstUserName() { return read("FirstUserName", QStringLiteral("柯瑞")); }
// An empty value gives the first user no password hash, since EnsureDefaultUser hashes only a
// non-empty one.
QString FirstUserPassword() { return read("FirstUserPassword", QString()); }
QString DatabaseUserName() { return read("DatabaseUserName", QStringLiteral("kade")); }
} // namespace InstallSettings

namespace {
// The SQLite driver makes a new, empty database where its data source names a missing file, and the
// journal would show empty. Only the first start in the program's own folder (no data folder stored yet)
// has one made, here, before the data folder is stored: a start that ends early still finds it next time.
void checkDatabaseFile(IniFile &ini, const ProgramSettings &s)
{
    const QString dsn = ini.readString(QStringLiteral("Main"), QStringLiteral("DriveType"));
    const QString driver = OdbcConfig::dataSourceAttribute(dsn, QStringLiteral("Driver"));
    // Only a SQLite data source is checked; any other driver returns here and leaves a missing
    // file to the connection to report.
    if (!driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return;
    const QString file = OdbcConfig::dataSourceAttribute(dsn, QStringLiteral("Database"));
    const QFileInfo info(file);
    if (info.exists())
        return;
    // A file may be made only when both hold: no data folder is stored yet, and the file is
    // db1.mdb directly in the program folder, compared by canonical path. An empty Database
    // attribute makes ownFolder false and ends in the error.
    const bool firstStart = ini.readString(QStringLiteral("SYSTEM"), QStringLiteral("odbc_name")).isEmpty();
    const bool ownFolder = !file.isEmpty() && info.fileName() == QLatin1String("db1.mdb")
        && QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(s.ProgramDir).canonicalFilePath();
    if (!firstStart || !ownFolder)
        throw AppError(QStringLiteral("找不到資料庫檔案：%1\n（資料來源 %2）").arg(file, dsn));
    // NewOnly fails if the file appeared in the meantime, so an existing database is never
    // truncated.
    QFile made(file); // an empty file is an empty SQLite database
    if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw AppError(QStringLiteral("無法建立資料庫檔案 %1：%2").arg(file, made.errorString()));
}

// The file the data source names.
QString connectedFile(IniFile &ini)
{
    return OdbcConfig::dataSourceAttribute(ini.readString(QStringLiteral("Main"), QStringLiteral("DriveType")),
                                           QStringLiteral("Database"));
}

// A database failure at start, told with what lies beside the file: a write that a kill or a failing
// disk left half done, which the engine must undo before it can read a file it may not write now, or
// the old file a finished restore kept, which the user may want.
AppError startFailure(const AppError &e, const QString &database, const QString &dataFolderDatabase)
{
    // A non-empty rollback journal beside a database this process cannot write means the engine
    // cannot undo the half-done write. That case gets its own message in place of the driver's
    // error.
    const QString journal = database + QStringLiteral("-journal");
    if (!database.isEmpty() && QFileInfo(journal).size() > 0
        && ::access(QFile::encodeName(database).constData(), W_OK) != 0)
        return AppError(QStringLiteral("資料庫檔案 %1 無法寫入。\n上次有一筆寫入沒有完成（%2），必須先把它寫回原狀才能讀取資料庫："
                                       "請讓檔案可以寫入後再啟動本系統。")
                            .arg(QDir::toNativeSeparators(database), QDir::toNativeSeparators(journal)));
    // Otherwise the error gains the path of the database a finished restore kept; with none kept,
    // the original error is returned unchanged.
    const QString kept = DatabaseBackup::lastKeptDatabase(dataFolderDatabase);
    if (kept.isEmpty())
        return e;
    return AppError(e.message() + QStringLiteral("\n\n備份回復前的資料庫保留為 %1。").arg(QDir::toNativeSeparators(kept)),
                    e.kind(), e.button());
}

// What a write, a backup or a restore killed midway left; never what a finished one made. Called while
// the database's lock file is held, so no other copy of the program is at work on these files.
void removeInterruptedWork(IniFile &ini, const ProgramSettings &s)
{
    removeInterruptedCopies(ini.fileName());
    OdbcConfig::removeInterruptedWrites();
    DatabaseBackup::removeInterruptedFiles(DatabaseBackup::databaseFile(lockFolder(ini, s)), s.BackupDir);
}
} // namespace

// DaM1 is set before the datasets are declared and the handlers bound, so code reached from those
// steps already finds the module.
TDaM1::TDaM1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DaM1"));
    DaM1 = this;
    declareDatasets();
    bindHandlers();
}

TDaM1::~TDaM1()
{
    // The open transaction is committed, not rolled back. A failure is swallowed because a
    // destructor must not throw.
    if (DB1.isOpen() && DB1.inTransaction()) {
        // Statements since the last commit belong to the user's work: keep them.
        try {
            DB1.commit();
        } catch (const AppError &) {
        }
    }
    // The name is taken while the lock is still held; the file is removed before it is unlocked.
    const QString ldb = m_ldbLock.fileName();
    if (m_ldbLock.isLocked()) {
        QFile::remove(ldb);
        m_ldbLock.unlock();
    }
    if (DaM1 == this)
        DaM1 = nullptr;
}

// The subjects that have a number, sorted by number, as SQL text for callers to run.
QString TDaM1::StoredSubjectsSql()
{
    return QStringLiteral("SELECT * FROM subjid WHERE subjno <> '' ORDER BY subjno");
}

void TDaM1::declareDatasets()
{
    using T = Field::Type;
    // The key has the same name in this dataset and in the looked-up table. The column is the
    // value shown, read from the source dataset.
    auto lookup = [](const char *key, const char *table, const char *column, Dataset *source) {
        return Field::Lookup{QString::fromLatin1(key), QString::fromLatin1(table), QString::fromLatin1(key),
                             QString::fromLatin1(column), source};
    };

    QySubjId.setObjectName(QStringLiteral("QySubjId"));
    QySubjId.setSql(QStringLiteral("SELECT * FROM  subjid ORDER BY subjno"));
    QySubjId.setUpdateTable(QStringLiteral("subjid"));
    QySubjId.addField(QStringLiteral("indexs"), T::Float);
    QySubjId.addField(QStringLiteral("subjno"), T::String, 6);
    QySubjId.addField(QStringLiteral("subjnm"), T::String, 20);

    QyEmpl.setObjectName(QStringLiteral("QyEmpl"));
    QyEmpl.setSql(QStringLiteral("select * from empl order by busno"));
    QyEmpl.setUpdateTable(QStringLiteral("empl"));
    // The tag of each field is its column width in the printed payer list.
    const struct { const char *name; T type; int size; int width; } empl[] = {
        {"busno", T::String, 8, 8},     {"busnm", T::String, 10, 10}, {"sex", T::String, 2, 4},
        {"lin_k", T::String, 10, 10},   {"birthday", T::Date, 0, 10}, {"blood", T::String, 2, 4},
        {"id", T::String, 10, 10},      {"tel1", T::String, 16, 16},  {"mobil", T::String, 16, 16},
        {"indate", T::Date, 0, 10},     {"outdate", T::Date, 0, 10},  {"adrs1", T::String, 60, 60},
        {"adrs2", T::String, 60, 60},   {"memo1", T::String, 254, 254}};
    // Size is the stored length and tag the printed width. For example, sex stores 2 characters
    // but prints in 4 columns, and the date fields have no size but print in 10.
    for (const auto &f : empl)
        QyEmpl.addField(QString::fromLatin1(f.name), f.type, f.size).setTag(f.width);

    QyInPay.setObjectName(QStringLiteral("QyInPay"));
    QyInPay.setSql(QStringLiteral("select * from inpay order by indexs"));
    QyInPay.setUpdateTable(QStringLiteral("inpay"));
    QyInPay.addField(QStringLiteral("indexs"), T::Float);
    QyInPay.addField(QStringLiteral("sdate"), T::Date);
    QyInPay.addField(QStringLiteral("mno"), T::String, 12);
    QyInPay.addField(QStringLiteral("subjno"), T::String, 6);
    // subjnm is not a column of inpay: it is looked up from subjno through QySubjId. busnm below
    // is looked up from busno through QyEmpl in the same way.
    QyInPay.addLookupField(QStringLiteral("subjnm"), T::String, 20, lookup("subjno", "subjid", "subjnm", &QySubjId));
    QyInPay.addField(QStringLiteral("remark"), T::String, 254);
    QyInPay.addField(QStringLiteral("imoney"), T::Float);
    QyInPay.addField(QStringLiteral("omoney"), T::Float);
    QyInPay.addField(QStringLiteral("busno"), T::String, 8);
    QyInPay.addLookupField(QStringLiteral("busnm"), T::String, 10, lookup("busno", "empl", "busnm", &QyEmpl));
    QyInPay.addField(QStringLiteral("note1"), T::String, 254);
    QyInPay.addField(QStringLiteral("stab"), T::String, 254);
    QyInPay.addField(QStringLiteral("amoney"), T::Float);

    QyUser.setObjectName(QStringLiteral("QyUser"));
    QyUser.setSql(QStringLiteral("select * from user1"));
    QyUser.setUpdateTable(QStringLiteral("user1"));
    QyUser.addField(QStringLiteral("indexs"), T::Float);
    QyUser.addField(QStringLiteral("user_number"), T::String, 8);
    QyUser.addField(QStringLiteral("user_name"), T::String, 10);
    QyUser.addField(QStringLiteral("user_pass"), T::String, 8);
    QyUser.addField(QStringLiteral("busno"), T::String, 8);
    QyUser.addLookupField(QStringLiteral("busnm"), T::String, 10, lookup("busno", "empl", "busnm", &QyEmpl));
    // The hash column is kept in the dataset so EnsureDefaultUser can set it, but it is hidden
    // from display.
    QyUser.addField(Schema::PasswordHashColumn, T::String, 254).setVisible(false);

    Qyinpaytag.setObjectName(QStringLiteral("Qyinpaytag"));
    Qyinpaytag.setSql(QStringLiteral("select * from inpaytag order by indexs"));
    Qyinpaytag.setUpdateTable(QStringLiteral("inpaytag"));
    Qyinpaytag.addField(QStringLiteral("indexs"), T::Float);
    Qyinpaytag.addField(QStringLiteral("tagnm"), T::String, 20);

    QyCommonSet.setObjectName(QStringLiteral("QyCommonSet"));
    QyCommonSet.setSql(QStringLiteral("select * from commonset"));
    QyCommonSet.setUpdateTable(QStringLiteral("commonset"));
    QyCommonSet.addField(QStringLiteral("setm"), T::String, 12);
    QyCommonSet.addField(QStringLiteral("setd"), T::String, 12);
    QyCommonSet.addField(QStringLiteral("setvalue"), T::String, 254);

    // No update table is set, so this number-and-name list of payers serves only for reading.
    QyEmpl_S.setObjectName(QStringLiteral("QyEmpl_S"));
    QyEmpl_S.setSql(QStringLiteral("select busno,busnm from empl order by busno"));
    QyEmpl_S.addField(QStringLiteral("busno"), T::String, 8);
    QyEmpl_S.addField(QStringLiteral("busnm"), T::String, 10);
}

void TDaM1::DataModuleCreate()
{
    IniFile &ini = programIni();
    // The application title and the default font of this build.
    Settings.AppTitle
        = uiText(Txt::AppTitle) + QStringLiteral(" [") + uiText(Txt::SingleUserEdition) + QStringLiteral("] ");
    // Not the display name: the platform would append that to every window's caption.
    setApplicationTitle(Settings.AppTitle);
    // A product code starting with 1 or 2 picks the matching font; any other code keeps the font
    // already set.
    Settings.DefaultFontName = ProductCode.startsWith(u'1')   ? uiText(Txt::FontTraditional)
                               : ProductCode.startsWith(u'2') ? uiText(Txt::FontSimplified)
                                                               : Settings.DefaultFontName;
    readProgramDir(ini, Settings, runningProgramFolder());
    // The user's odbc.ini may be unreadable to unixODBC while the system's defines the data source.
    if (const QString why = OdbcConfig::dataSourcesUnreadable(); !why.isEmpty()) {
        if (!OdbcConfig::systemDataSourceDefined(ini.readString(QStringLiteral("Main"), QStringLiteral("DriveType"))))
            throw AppError(why);
        qWarning("%s", qUtf8Printable(why));
    }
    // The database file must exist, or be made, before the data source settings are read and any
    // connection opens an empty database in its place.
    checkDatabaseFile(ini, Settings);
    readDataSourceSettings(ini, Settings);
    // One program per database.
    takeLockFile();
    const QString dataFolderDatabase = DatabaseBackup::databaseFile(lockFolder(ini, Settings));
    // The text stays empty when no restore was undone. It is shown only if a later step fails; on
    // success this member keeps it.
    m_interruptedRestore = DatabaseBackup::undoInterruptedRestore(dataFolderDatabase, QDateTime::currentDateTime());
    // Each database step runs through this wrapper so its error carries the context from
    // startFailure, with the undone restore's text put in front when there is one.
    const auto explained = [&](const std::function<void()> &step) {
        try {
            step();
        } catch (const AppError &e) {
            const AppError failure = startFailure(e, connectedFile(ini), dataFolderDatabase);
            // The undone restore is told only here when the start ends.
            if (m_interruptedRestore.isEmpty())
                throw failure;
            throw AppError(m_interruptedRestore + QStringLiteral("\n\n") + failure.message(), failure.kind(),
                           failure.button());
        }
    };
    // A database of another product version ends the start here.
    explained([this] { ProbeForeignDatabase(); });
    // The start ends with no connection to DB1 and no datasets opened.
    if (DbVersionMismatch)
        return;
    readVersionCheckSettings(ini, Settings);
    readGeneralSettings(ini, Settings);
    createFolders();
    removeInterruptedWork(ini, Settings);
    DetectDateSep();
    readReportSettings(ini, Settings);
    checkReportPrinter(ini, Settings, systemPrinterNames());
    // A failure here does not end the start: it is kept in AddressDsnFailure.
    CreateAddressDsn();
    // PrepareDatabase needs the connection that connectDB1 opens, so both run inside one wrapper.
    explained([this] {
        connectDB1();
        PrepareDatabase();
    });
    // Labels are applied only to dataset and field names that exist; unknown names are skipped.
    SetDaM1FieldLabels([this](const QString &dataset, const QString &field, const QString &label) {
        if (Dataset *d = datasetByName(dataset))
            if (Field *f = d->findField(field))
                f->setDisplayLabel(label);
    });
    explained([this] {
        // QyInPay, Qyinpaytag and QyEmpl_S are not opened at start. EnsureDefaultUser needs QyUser
        // open first.
        for (Dataset *d : {&QySubjId, &QyEmpl, &QyUser, &QyCommonSet})
            d->open();
        EnsureDefaultUser();
    });
    // Recorded after the datasets are open, so the start's first writes have already been tried.
    m_readOnlyAtStart = DB1.refusesWrites();
    try {
        // A refusal is kept as text for later, not thrown; the start still succeeds.
        DatabaseBackup::liveDatabaseFile(*this);
    } catch (const AppError &e) {
        m_backupRefusal = e.message();
    }
}

// Linear search by object name; returns nullptr when no dataset has that name.
Dataset *TDaM1::datasetByName(const QString &name)
{
    for (Dataset *d : {&QySubjId, &QyEmpl, &QyInPay, &QyUser, &Qyinpaytag, &QyCommonSet, &QyEmpl_S})
        if (d->objectName() == name)
            return d;
    return nullptr;
}

void TDaM1::takeLockFile()
{
    const QString folder = lockFolder(programIni(), Settings);
    const QString file = QDir(folder).filePath(QStringLiteral("db1.ldb"));
    // A file left by a program that ended is simply locked again; it is never deleted here, since another
    // program may hold it.
    const FileLock::Result result = m_ldbLock.lock(file, FileLock::Sharing::AllUsers);
    // Only Locked lets the start continue; every other result ends in an error, except a lock file
    // that could not be created on a read-only medium.
    if (result == FileLock::Result::Locked)
        return;
    const AppError inUse(uiText(Txt::NoTwoUsersAtOnce), AppError::Kind::Error, AppError::Button::Yes);
    if (result == FileLock::Result::HeldElsewhere)
        throw inUse;
    const QString shown = QDir::toNativeSeparators(file);
    const QString why = m_ldbLock.errorString();
    const int err = m_ldbLock.errorNumber();
    // lstat is used so that a symbolic link is reported as a link, not followed to its target.
    struct stat st{};
    const bool exists = ::lstat(QFile::encodeName(file).constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const QString kind = S_ISDIR(st.st_mode)    ? QStringLiteral("資料夾")
                             : S_ISLNK(st.st_mode)  ? QStringLiteral("連結")
                             : S_ISFIFO(st.st_mode) ? QStringLiteral("具名管道")
                                                    : QStringLiteral("特殊檔案");
        throw AppError(QStringLiteral("鎖定檔 %1 不是一般檔案，而是%2：本系統無法用它確認資料庫沒有其他人使用。\n"
                                      "請將它移走後再啟動本系統。")
                           .arg(shown, kind));
    }
    switch (m_ldbLock.failure()) {
    case FileLock::Failure::Lock:
        // The file could be opened but not locked, so the file system does not support locks.
        throw AppError(QStringLiteral("資料夾 %1 所在的磁碟不支援檔案鎖定（%2）：本系統無法確認資料庫沒有其他人使用。\n"
                                      "請將資料放在可以鎖定檔案的磁碟上。")
                           .arg(QDir::toNativeSeparators(folder), why));
    case FileLock::Failure::Open:
        // The lock file does not exist and could not be created.
        if (!exists) {
            // On a read-only medium nobody can write the database: it is opened read-only (told at start).
            if (err == EROFS)
                return;
            if (err == EACCES || err == EPERM)
                throw AppError(QStringLiteral("無法在資料夾 %1 建立鎖定檔 db1.ldb：%2\n資料夾無法寫入，資料庫並未被其他人使用。")
                                   .arg(QDir::toNativeSeparators(folder), why));
            throw AppError(QStringLiteral("無法在資料夾 %1 建立鎖定檔 db1.ldb：%2").arg(QDir::toNativeSeparators(folder), why));
        }
        // The file exists but belongs to someone else. lockedOnThisSystem answers true, false or
        // unknown: true means in use, and the other two name the owner, with the last sentence
        // telling which of the two applied.
        if (err == EACCES || err == EPERM) {
            // Another user's file: only the system's list of locks tells whether their program holds it.
            const std::optional<bool> held = lockedOnThisSystem(file);
            if (held.value_or(false))
                throw inUse;
            const passwd *owner = ::getpwuid(st.st_uid);
            const QString user = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid);
            throw AppError(QStringLiteral("鎖定檔 %1 屬於使用者 %2，本系統沒有權限開啟它（%3）。\n%4")
                               .arg(shown, user, why,
                                    held ? QStringLiteral("目前沒有程式使用它：請該使用者或系統管理員刪除它後再啟動本系統。")
                                         : QStringLiteral("無法得知是否有其他人正在使用資料庫。")));
        }
        // Other open failures, and any other failure kind, end in the general error below.
        break;
    default:
        break;
    }
    throw AppError(QStringLiteral("鎖定檔 %1 無法鎖定：%2").arg(shown, why));
}

void TDaM1::ProbeForeignDatabase()
{
    // Opens a separate connection, DDB1, which is closed on success and on error alike.
    const QString alias = programIni().readString(QStringLiteral("MAIN"), QStringLiteral("DriveType"));
    DDB1.open(alias);
    try {
        if (TableExists(QStringLiteral("prgb")) || TableExists(QStringLiteral("prga")))
            DbVersionMismatch = true;
    } catch (...) {
        DDB1.close();
        throw;
    }
    DDB1.close();
}

bool TDaM1::TableExists(const QString &name)
{
    // A table matches without regard to case, either bare or qualified with the public schema as
    // some drivers list it.
    const QStringList tables = DDB1.tableNames();
    return tables.contains(name, Qt::CaseInsensitive)
        || tables.contains(QStringLiteral("public.") + name, Qt::CaseInsensitive);
}

void TDaM1::createFolders()
{
    // Only the last level of each folder is made. For example, a backup folder whose parent is
    // missing fails, and any of the four failures is reported with the backup-folder message.
    const QString dirs[] = {Settings.BackupDir, QDir(Settings.ProgramDir).filePath(QStringLiteral("rep")),
                            QDir(Settings.ProgramDir).filePath(QStringLiteral("temp")),
                            QDir(Settings.ProgramDir).filePath(QStringLiteral("bmp"))};
    for (const QString &d : dirs)
        if (!QFileInfo(d).isDir() && !QDir().mkdir(d)) // one level only: the parent must exist
            throw AppError(uiText(Txt::CannotCreateBackupFolder));
}

void TDaM1::CreateAddressDsn()
{
    const QString file = QDir(Settings.ProgramDir).filePath(QStringLiteral("commondb/commondb.mdb"));
    QString error;
    // Cleared on every call, so a failure from an earlier call never outlives a later success.
    AddressDsnFailure.clear();
    if (!OdbcConfig::writeDataSource(Settings.AdrsDsn, QStringLiteral("SQLite3"),
                                     {{QStringLiteral("Database"), file},
                                      {QStringLiteral("Description"), QString()},
                                      {QStringLiteral("Timeout"), QStringLiteral("2000")}},
                                     &error))
        AddressDsnFailure = QStringLiteral("地址資料來源 %1 無法設定：%2").arg(Settings.AdrsDsn, error);
}

void TDaM1::connectDB1()
{
    DB1.close();
    // The STANDARD source opens read-uncommitted with no user; any other source opens
    // read-committed as the install's database user.
    if (Settings.DriveType == QLatin1String("STANDARD")) {
        DB1.setIsolation(Database::Isolation::ReadUncommitted);
        DB1.open(Settings.DriveType);
    } else {
        DB1.setIsolation(Database::Isolation::ReadCommitted);
        DB1.open(Settings.DriveType, InstallSettings::DatabaseUserName());
    }
}

void TDaM1::reconnectDB1() { DB1.reconnect(); }

void TDaM1::CreateMissingTables()
{
    Schema::CreateMissingTables(DB1);
}

void TDaM1::PrepareDatabase()
{
    // Tables are made first, because applySetSysRule reads setsys and the upgrade alters tables.
    // Each is followed by a reconnect, and the money format comes last since it needs the Decimals
    // that setsys supplied.
    CreateMissingTables();
    reconnectDB1();
    applySetSysRule();
    Schema::UpgradeSchema(DB1);
    reconnectDB1();
    SetMoneyFormat();
}

void TDaM1::applySetSysRule()
{
    QSqlQuery q = DB1.query(QStringLiteral("select * from setsys"));
    // With setsys empty, the table is seeded from the settings already read; otherwise the table
    // wins and the settings take its values.
    if (!q.next()) {
        q.finish();
        DB1.execute(QStringLiteral("insert into setsys values(:decimals,:datevalue)"),
                    {{QStringLiteral("decimals"), Settings.Decimals}, {QStringLiteral("datevalue"), Settings.DateValue}});
        return;
    }
    Settings.DateValue = dateValueOrDefault(q.value(QStringLiteral("datevalue")));
    Settings.Decimals = decimalsOrDefault(q.value(QStringLiteral("decimals")));
    q.finish();
    // Only a copy of what the table holds, which wins at every start: a settings file that cannot be
    // written (a read-only medium) loses nothing.
    quietly([] {
        programIni().writeInteger(QStringLiteral("SYSTEM"), QStringLiteral("decimals"), Settings.Decimals);
        programIni().writeInteger(QStringLiteral("SYSTEM"), QStringLiteral("DATEVALUE"), Settings.DateValue);
    });
}

void TDaM1::SetMoneyFormat()
{
    // Any other number of decimals keeps the format it had.
    if (Settings.Decimals >= 0 && Settings.Decimals <= 3)
        ::SetMoneyFormat();
}

void TDaM1::EnsureDefaultUser()
{
    // A user is added only when user1 has no rows. It has an empty clear password and a hash only
    // when the install supplies a password.
    if (!QyUser.isEmpty())
        return;
    QyUser.append();
    QyUser.fieldByName(QStringLiteral("user_number")).setValue(InstallSettings::FirstUserNumber());
    QyUser.fieldByName(QStringLiteral("user_name")).setValue(InstallSettings::FirstUserName());
    QyUser.fieldByName(QStringLiteral("user_pass")).setValue(QString());
    const QString password = InstallSettings::FirstUserPassword();
    if (!password.isEmpty())
        QyUser.fieldByName(Schema::PasswordHashColumn).setValue(hashPassword(password));
    QyUser.fieldByName(QStringLiteral("indexs")).setValue(1.0);
    QyUser.post();
}
