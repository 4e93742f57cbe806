#include "DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace DesktopOpen {
namespace {
Opener Current;
}

bool open(const QString &path)
{
    if (Current)
        return Current(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Opener setOpener(Opener opener) { return std::exchange(Current, std::move(opener)); }

} // namespace DesktopOpen
