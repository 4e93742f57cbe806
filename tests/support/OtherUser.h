#pragma once
#include <QString>

#include <functional>

// Another local user's program, played by a forked child that drops to the ids of "nobody". Only root
// can drop to them: callers skip when canRun() says no.
namespace OtherUser {
constexpr unsigned Id = 65534;
// Returned by run() when the child could not take the ids or reach the folder.
constexpr int CannotRun = 200;

bool canRun();
// Opens `folder` to that user (read and search) and returns the exit code of `job` run as that user.
int run(const QString &folder, const std::function<int()> &job);
// The other side: `job` runs in a forked child that keeps the test's ids and files but meets file modes
// as a user does (root without its power over them), so that the other user's file is closed to it.
// Returns the job's exit code, or CannotRun.
int runWithoutOverride(const std::function<int()> &job);
}
