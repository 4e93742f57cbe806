/*
 * Runs a job in a forked child, either as uid and gid Id or as the same user with the
 * file-permission override capabilities removed from its effective set. The parent returns the
 * child's exit code. Each path returns CannotRun when the fork, the id or capability change, or
 * the wait fails, or when the child ends by a signal.
 */
#include "OtherUser.h"

#include <QFile>

#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool OtherUser::canRun() { return ::geteuid() == 0; }

int OtherUser::run(const QString &folder, const std::function<int()> &job)
{
    const QByteArray path = QFile::encodeName(folder);
    // Mode 0755 lets any user enter and read the folder; the child checks this with access after
    // dropping its ids.
    if (::chmod(path.constData(), 0755) != 0)
        return CannotRun;
    const pid_t pid = ::fork();
    if (pid < 0)
        return CannotRun;
    if (pid == 0) {
        // Supplementary groups are cleared and the gid is set before the uid, since after setuid
        // the child may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Id) != 0 || ::setuid(Id) != 0
            || ::access(path.constData(), X_OK) != 0)
            ::_exit(CannotRun);
        ::_exit(job()); // no exit handlers: they belong to the test process
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return CannotRun;
    return WEXITSTATUS(status);
}

int OtherUser::runWithoutOverride(const std::function<int()> &job)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return CannotRun;
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (::syscall(SYS_capget, &header, caps) != 0)
            ::_exit(CannotRun);
        // Capabilities come in two 32-bit words: cap / 32 picks the word and cap % 32 the bit.
        // CAP_DAC_OVERRIDE, for example, is bit 0 of word 0. Only the effective set is cleared.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            caps[cap / 32].effective &= ~(1u << (cap % 32));
        if (::syscall(SYS_capset, &header, caps) != 0)
            ::_exit(CannotRun);
        ::_exit(job());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return CannotRun;
    return WEXITSTATUS(status);
}
