#pragma once
#include <QString>

// Salted, slow password hashes (libsodium's crypto_pwhash_str). A hash never reveals the password.
QString hashPassword(const QString &password);
// Constant-time check of a typed password against a stored hash; false for an empty or broken hash.
bool verifyPassword(const QString &password, const QString &hash);
