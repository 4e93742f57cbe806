#pragma once
#include <QString>

// A file of the source tree the tests were built from (dist/, tools/, tests/support/tls/), so that a
// test program finds it from whatever folder it is started in.
QString sourceFile(const QString &relativePath);
