/*
 * Each open goes to a replaceable opener when one is set, otherwise to Qt's desktop services as a
 * local file URL; openOrThrow turns a refusal into an AppError.
 */
#include "DesktopOpen.h"

#include "platform/Errors.h"

#include <QDesktopServices>
#include <QDir>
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

void openOrThrow(const QString &path)
{
    if (!open(path))
        throw AppError(QStringLiteral("沒有可開啟 %1 的應用程式。").arg(QDir::toNativeSeparators(path)));
}

Opener setOpener(Opener opener) { return std::exchange(Current, std::move(opener)); }

} // namespace DesktopOpen
