/*
 * Forks a child to run a job and reports whether it was killed by SIGKILL. killHere is the kill.
 * leaveHalfDoneWrite uses both to stop an SQLite transaction partway through, then checks for the
 * rollback journal left beside the file.
 */
#include "Crash.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

bool diesInChild(const std::function<void()> &job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        job();
        ::_exit(0); // no exit handlers: they belong to the test process
    }
    int status = 0;
    // pid > 0 rules out a failed fork. A child that reached _exit(0) is not WIFSIGNALED, so it
    // counts as false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void killHere() { ::kill(::getpid(), SIGKILL); }

bool leaveHalfDoneWrite(const QString &databaseFile)
{
    // The path is encoded before the fork, and the child reads it through the reference capture.
    const QByteArray path = QFile::encodeName(databaseFile);
    const bool died = diesInChild([&path] {
        sqlite3 *db = nullptr;
        // If the open fails the child returns, ends with _exit(0), and the result is false.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        // A cache of two pages spills changed pages into the file long before the commit.
        if (sqlite3_exec(db,
                         "PRAGMA cache_size = 2; BEGIN;"
                         "UPDATE inpay SET remark = 'half done';"
                         "CREATE TABLE halfdone(x);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                         " INSERT INTO halfdone SELECT randomblob(2000) FROM n;",
                         nullptr, nullptr, nullptr)
            == SQLITE_OK)
            killHere();
    });
    // A journal with a size above zero means original pages were saved but never cleared by a
    // commit or rollback.
    return died && QFileInfo(databaseFile + QStringLiteral("-journal")).size() > 0;
}
