#pragma once
#include <QString>

#include <functional>

// A crash, for real: `job` runs in a forked child, which ends as a kill -9 ends a program where the job
// calls killHere(). True when the child died of that kill; a job that returns counts as false.
bool diesInChild(const std::function<void()> &job);
void killHere();

// Leaves a large write half done in an SQLite file, as a kill in the middle of it does: pages of the
// file are overwritten and its journal beside it holds what they were, so that the file can be read
// again only once the journal has been played back. False when no journal was left.
bool leaveHalfDoneWrite(const QString &databaseFile);
