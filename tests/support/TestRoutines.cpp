/*
 * Test helpers that read a whole file and catch an action's AppError; any other exception passes
 * through appErrorOf uncaught.
 */
#include "TestRoutines.h"

#include "platform/Errors.h"

#include <QFile>

QByteArray readAll(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString appErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}
