/*
 * Hashes passwords into libsodium's self-describing hash strings and checks typed passwords
 * against them. Both functions first call ensureSodium, which initializes the library once per
 * process.
 */
#include "PasswordHash.h"
#include "platform/Errors.h"

#include <sodium.h>

namespace {
void ensureSodium()
{
    // The static local runs sodium_init only on the first call; a failed start is kept, so every
    // later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("密碼程式庫無法初始化"));
}
} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A failed hash throws AppError instead of returning a string.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE / 4)
        != 0)
        throw AppError(QStringLiteral("計算密碼時記憶體不足"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    ensureSodium();
    const QByteArray h = hash.trimmed().toLatin1();
    // A string as long as the output buffer, which counts the terminating NUL, or longer is
    // refused before libsodium reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}
