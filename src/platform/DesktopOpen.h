#pragma once
#include <QString>

#include <functional>

// Opens a file with the desktop's default application. Tests put an opener of their own in its place, so
// that no application is started.
namespace DesktopOpen {

using Opener = std::function<bool(const QString &path)>;

// Returns whether the desktop accepted the file.
bool open(const QString &path);

// Opens the file, or throws AppError naming it when no application takes it (the file stays saved).
void openOrThrow(const QString &path);

// Replaces the desktop (tests); an empty opener restores it. Returns the previous one.
Opener setOpener(Opener opener);

} // namespace DesktopOpen
