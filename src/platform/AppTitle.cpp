/*
 * A title set at run time wins; an empty one falls back to the application name.
 */
#include "AppTitle.h"

#include <QCoreApplication>

namespace {
QString &titleHolder()
{
    static QString title;
    return title;
}
} // namespace

QString applicationTitle() { return titleHolder().isEmpty() ? QCoreApplication::applicationName() : titleHolder(); }
void setApplicationTitle(const QString &title) { titleHolder() = title; }
