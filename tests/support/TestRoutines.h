#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// The bytes of a file; empty when it cannot be read.
QByteArray readAll(const QString &file);

// The message of the AppError the action throws; empty when it throws none.
QString appErrorOf(const std::function<void()> &action);
