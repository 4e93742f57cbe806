#include "UserPassword.h"

#include "core/Schema.h"
#include "platform/PasswordHash.h"
#include "platform/db/Dataset.h"

namespace UserPassword {
namespace {

// No early exit: the time taken tells nothing about where the texts differ.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff |= x ^ y;
    }
    return diff == 0;
}

QString text(const Dataset &users, const QString &name, int row)
{
    const QVariant v = users.fieldByName(name).valueAt(row);
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

bool matches(const QString &typed, const QString &hash, const QString &clearPass)
{
    if (!hash.trimmed().isEmpty())
        return verifyPassword(typed, hash);
    // Left in the clear only by a database the upgrade has not seen.
    return equalConstantTime(typed.toUtf8(), clearPass.trimmed().toUtf8());
}

bool isSet(const Dataset &users, int row)
{
    return !text(users, Schema::PasswordHashColumn, row).isEmpty() || !text(users, QStringLiteral("user_pass"), row).isEmpty();
}

void set(Dataset &users, const QString &password)
{
    users.fieldByName(Schema::PasswordHashColumn).setValue(password.isEmpty() ? QString() : hashPassword(password));
    users.fieldByName(QStringLiteral("user_pass")).setValue(QString());
}

} // namespace UserPassword
