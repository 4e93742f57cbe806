/*
 * Exercises FileLock and InstanceGuard through what callers observe. A second holder of a path is
 * refused until the first unlocks, guards exclude by name, a name cannot steer where the lock file
 * goes, and a killed holder's lock frees. Cases that need a second user run through OtherUser and
 * skip when it cannot run; each data row gives what that user gets while the lock is held and
 * after it is released. One case races four threads that remove the file while still holding it,
 * and counts any overlap of holders, and the last plants the guard folder under environment
 * variables set per test and restored by scope guards.
 */
#include "platform/FileLock.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Result = FileLock::Result;
using Sharing = FileLock::Sharing;
// Registers both enums with QMetaType so the data-driven cases can add them as columns and QFETCH
// them.
Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(Sharing)

namespace {
// Masks with 07777 so the setuid, setgid and sticky bits are compared along with the permissions;
// a failed stat gives 0, which matches no mode these tests expect.
mode_t modeOf(const QString &file)
{
    struct stat st{};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets an environment variable for one test; restores it at scope end.
auto setEnv(const char *name, const QString &value)
{
    // Both the set flag and the old value are read before the change, so the guard can tell an
    // unset variable from one set to empty and restore exactly that.
    const bool had = qEnvironmentVariableIsSet(name);
    const QByteArray old = qgetenv(name);
    // A null QString unsets the variable, as the runtime-dir case needs; an empty but non-null one
    // would set it to empty instead.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
    // The lambda captures name, had and old by value because it runs after this function returns;
    // the caller must keep the returned guard in a named variable so it restores at scope end.
    return qScopeGuard([=] { had ? qputenv(name, old) : qunsetenv(name); });
}
}

class TestFileLock : public QObject {
    Q_OBJECT
private slots:
    // Both locks live in one process, so the second getting HeldElsewhere rather than Failed shows
    // the lock also excludes holders within one process; it succeeds once the first unlocks.
    void secondHolderIsRefused()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("db1.ldb");
        FileLock a, b;
        QCOMPARE(a.lock(f), FileLock::Result::Locked);
        QCOMPARE(b.lock(f), FileLock::Result::HeldElsewhere);
        a.unlock();
        QCOMPARE(b.lock(f), FileLock::Result::Locked);
    }

    // A non-empty name admits one holder, and a name differing by one character is independent; an
    // empty name guards nothing, so two guards both acquire it. The pid keeps parallel test runs
    // apart.
    void guardIsPerName()
    {
        const QString name = QStringLiteral("guard-test-%1").arg(QCoreApplication::applicationPid());
        InstanceGuard first, second, other, empty1, empty2;
        QVERIFY(first.acquire(name));
        QVERIFY(!second.acquire(name));
        QVERIFY(other.acquire(name + "x"));
        QVERIFY(empty1.acquire(QString()));
        QVERIFY(empty2.acquire(QString()));
    }

    // The name carries parent-folder steps, yet the resulting path holds no ".." and keeps the
    // fixed prefix, so a name cannot choose where the lock file lands.
    void nameCannotChoosePath()
    {
        const QString f = InstanceGuard::lockFileFor(QStringLiteral("../../etc/passwd"));
        QVERIFY(!f.contains(".."));
        QVERIFY(f.contains("cash-instance-"));
    }

    void lockOfKilledProcessIsReleased()
    {
        const QString name = QStringLiteral("killed-%1").arg(QCoreApplication::applicationPid());
        const QString f = InstanceGuard::lockFileFor(name);
        QProcess holder;
        // The shell takes the lock on its own descriptor and becomes sleep: one process holds it.
        holder.start("sh", {"-c", "exec 9>\"$0\"; flock -x -n 9 || exit 1; exec sleep 30", f});
        QVERIFY(holder.waitForStarted());
        // Retried until the shell holds the lock: before that the temporary guard acquires, the
        // check fails and it is retried, its guard released when it is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!InstanceGuard().acquire(name), 5000);
        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        holder.waitForFinished();
        // SIGKILL leaves the lock file in place; the kernel drops the flock when the process's
        // last descriptor closes, and a new guard must then acquire.
        QTRY_VERIFY_WITH_TIMEOUT(InstanceGuard().acquire(name), 5000);
    }

    // With AllUsers the file is created 0666 and the other user sees HeldElsewhere, then Locked
    // once freed; with OwnerOnly it is 0600, the other user cannot open it at all, and both tries
    // give Failed.
    void otherUserMeetsTheLock_data()
    {
        QTest::addColumn<Sharing>("sharing");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Result>("whileHeld");
        QTest::addColumn<Result>("whenFree");
        QTest::newRow("all users") << Sharing::AllUsers << 0666 << Result::HeldElsewhere << Result::Locked;
        QTest::newRow("owner only") << Sharing::OwnerOnly << 0600 << Result::Failed << Result::Failed;
    }
    void otherUserMeetsTheLock()
    {
        QFETCH(Sharing, sharing);
        QFETCH(int, mode);
        QFETCH(Result, whileHeld);
        QFETCH(Result, whenFree);
        if (!OtherUser::canRun())
            QSKIP("only root can play another user");
        QTemporaryDir dir;
        const QString f = dir.filePath("db1.ldb");
        FileLock mine;
        const mode_t oldMask = ::umask(077); // the mode must not depend on the creator's umask
        const Result made = mine.lock(f, sharing);
        ::umask(oldMask);
        QCOMPARE(made, Result::Locked);
        // Under umask 077 a 0666 file could only result if lock() sets the mode itself, so this
        // shows the mode does not come from the creator's umask.
        QCOMPARE(modeOf(f), mode_t(mode));

        // Each try runs in a child as the other user in the test folder and returns the Result as
        // an int, or OtherUser::CannotRun.
        const auto otherTries = [&] {
            return OtherUser::run(dir.path(), [&] {
                FileLock theirs;
                return int(theirs.lock(f, Sharing::AllUsers));
            });
        };
        const int held = otherTries();
        if (held == OtherUser::CannotRun)
            QSKIP("the user nobody cannot reach the test folder");
        QCOMPARE(Result(held), whileHeld);
        mine.unlock(); // now a stale file, as a program that ended leaves it
        QCOMPARE(Result(otherTries()), whenFree);
        // Neither unlocking nor the other user's attempt on the freed file removes it.
        QVERIFY(QFileInfo::exists(f));
    }

    void oneHolderWhileClosingHoldersRemoveTheFile()
    {
        // Each holder removes the file while it still holds it, as a closing program does. One who opened
        // the file just before that must not count the lock it then gets on the removed file.
        QTemporaryDir dir;
        const QString f = dir.filePath("db1.ldb");
        std::atomic<int> holders{0}, overlaps{0}, rounds{0};
        const auto program = [&] {
            for (int i = 0; i < 3000; ++i) {
                FileLock lock;
                if (lock.lock(f, Sharing::AllUsers) != Result::Locked)
                    continue;
                ++rounds;
                // fetch_add returns the count before this holder, so any nonzero value means
                // another thread held a lock at the same moment.
                if (holders.fetch_add(1) != 0)
                    ++overlaps;
                std::this_thread::yield();
                holders.fetch_sub(1);
                QFile::remove(f);
            }
        };
        std::vector<std::thread> programs;
        for (int i = 0; i < 4; ++i)
            programs.emplace_back(program);
        for (std::thread &t : programs)
            t.join();
        // Without at least one taken lock the zero-overlap check would prove nothing.
        QVERIFY(rounds > 0);
        QCOMPARE(overlaps.load(), 0);
    }

    // The empty row expects the guard to create cash-runtime-<uid> under TMPDIR with mode 0700;
    // each other row plants that folder first, as another user's, as world-writable or as a
    // symlink, and expects the guard to fall back to XDG_CACHE_HOME.
    void guardFolderMustBeOurs_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("none: made private") << "";
        QTest::newRow("another user's") << "owner";
        QTest::newRow("open to others") << "mode";
        QTest::newRow("symlink") << "symlink";
    }
    void guardFolderMustBeOurs()
    {
        QFETCH(QString, planted);
        if (planted == "owner" && !OtherUser::canRun())
            QSKIP("only root can plant a folder owned by another user");
        QTemporaryDir tmp, cache, elsewhere;
        const auto t = setEnv("TMPDIR", tmp.path());
        // With XDG_RUNTIME_DIR unset the guard's folder comes from TMPDIR, which the planted
        // folder sits in.
        const auto r = setEnv("XDG_RUNTIME_DIR", QString());
        const auto c = setEnv("XDG_CACHE_HOME", cache.path());
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("cash-runtime-%1").arg(::getuid()));
        const QByteArray path = QFile::encodeName(folder);
        // mkdir's mode is reduced by the umask, so the world-writable row sets 0777 afterwards
        // with chmod.
        if (planted == "owner")
            QVERIFY(::mkdir(path, 0700) == 0 && ::chown(path, OtherUser::Id, OtherUser::Id) == 0);
        else if (planted == "mode")
            QVERIFY(::mkdir(path, 0700) == 0 && ::chmod(path, 0777) == 0);
        else if (planted == "symlink")
            QVERIFY(QFile::link(elsewhere.path(), folder));

        // The name is asked for before acquire, so the checks also show that lockFileFor and
        // acquire agree on the folder.
        const QString lockFile = InstanceGuard::lockFileFor("guard-folder");
        InstanceGuard guard;
        QVERIFY(guard.acquire("guard-folder"));
        QVERIFY(QFileInfo::exists(lockFile));
        if (planted.isEmpty()) {
            QCOMPARE(QFileInfo(lockFile).path(), folder);
            QCOMPARE(modeOf(folder), mode_t(0700));
        } else {
            QCOMPARE(QFileInfo(lockFile).path(), cache.path());
            // Nothing may be written into a folder not private to this user; for the symlink row
            // this checks the linked folder too.
            QVERIFY(QDir(folder).isEmpty());
        }
    }
};

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_FileLock.moc"
