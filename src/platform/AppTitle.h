#pragma once
#include <QString>

// The application's title as message boxes show it when they give none. Kept apart from Qt's
// application display name, which the desktop would append to every window's caption.
QString applicationTitle();
void setApplicationTitle(const QString &title);
