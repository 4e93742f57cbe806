#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class TDaM1;

// Backups of the journal database and their restore. A backup is a checked snapshot of what was
// committed, never a copy of the file's bytes while the program writes to it; a restore replaces the
// database file in one step and only with a file that passed the same check.
namespace DatabaseBackup {

// The database file of the program folder.
QString databaseFile(const QString &programDir);

// "yyyyMMdd_NN.mdb" with the first running number from 1 whose file is not in the folder yet.
QString nextBackupName(const QString &folder, const QDate &today);

// Creates the folder (one level) when missing; throws the "cannot create" error when it still is not.
void ensureFolder(const QString &folder);

// Writes a snapshot of the database under the next free name of the folder and checks it; returns its
// path. A user password still held in the clear is hashed in the copy. On failure no file is left and
// AppError says why.
QString takeBackup(const QString &databaseFile, const QString &folder, const QDate &today);

// The names (without folder) of the folder's *.mdb files, by name.
QStringList backupFiles(const QString &folder);

// Throws AppError when the file is not an intact database of this program: one of any version, since the
// start creates the tables an older one lacks.
void checkBackup(const QString &file);

// Replaces the database file by a checked copy of the backup: the copy is made and checked beside the
// database first, the old file keeps a name of its own beside it (db1_before_restore_<stamp>.restoring
// until the restore has finished), and the new one takes its place in one rename. Returns the old file's
// new path, empty when there was none. Anything refused or failing leaves the database file as it was,
// and nothing beside it. Refused while the old file of an unfinished restore waits to go back.
QString replaceDatabase(const QString &backupFile, const QString &databaseFile, const QDateTime &now);

// Removes what a backup or a restore killed midway left: unfinished snapshots in the backup folder, the
// restore's unfinished copy beside the database, and a name for the old file that was given just before
// the kill and so names the live file. Nothing that a finished backup or restore made is touched.
void removeInterruptedFiles(const QString &databaseFile, const QString &backupFolder);

// The file the connection works on, as the engine names it; empty when it names none.
QString connectionFile(Database &db);
// The file backup and restore work on: the one the connection uses, which must be the data folder's
// db1.mdb (a data source may name another folder's file). A refusal saying so when it is not.
QString liveDatabaseFile(Database &db, const QString &dataSource, const QString &dataFolder);
// The same for the data module's connection, data source and data folder.
QString liveDatabaseFile(TDaM1 &dm);

// The restore as the program runs it: refused while an edit holds a transaction open; after the
// replacement the data module reconnects, so that nothing more is written to the old file, and brings
// an older database up to date as a start does. Then the old file takes its lasting name
// db1_before_restore_<stamp>.mdb, which is returned. When anything fails the old file takes its place
// again before the failure is thrown.
QString restore(TDaM1 &dm, const QString &backupFile, const QString &databaseFile, const QDateTime &now);

// Called at start, before anything opens the database: a restore stopped midway (a kill, a power cut)
// is undone, its old file taking the database's name again, so that no start goes on with a backup half
// brought up to date. Returns what the user is told of it; empty when no restore was stopped. Throws
// when the old file cannot be put back.
QString undoInterruptedRestore(const QString &databaseFile, const QDateTime &now);

// The newest old file a finished restore kept beside the database (db1_before_restore_<stamp>.mdb); empty
// when there is none.
QString lastKeptDatabase(const QString &databaseFile);

// Stops at the named steps of a restore (a test kills the process there): "kept" before the new file
// takes the database's name, "reconnected" after it, before the preparation.
void setStepHookForTest(std::function<void(const char *step)> hook);

} // namespace DatabaseBackup
