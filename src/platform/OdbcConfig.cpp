#include "OdbcConfig.h"

#include <sql.h>
#include <odbcinst.h>

namespace OdbcConfig {
namespace {

bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QString installerError()
{
    DWORD code = 0;
    char msg[512] = {};
    WORD len = 0;
    if (SQLInstallerError(1, &code, msg, sizeof msg, &len) == SQL_SUCCESS)
        return QString::fromLocal8Bit(msg);
    return QStringLiteral("ODBC 設定錯誤");
}

// Counts down to the installer write that a test makes fail; 0 when none does.
int failingWrite = 0;

// One key of a section of the user's odbc.ini; no value removes the key, no key the whole section.
bool writeKey(const QByteArray &section, const QByteArray &key, const char *value)
{
    if (failingWrite > 0 && --failingWrite == 0)
        return false;
    return SQLWritePrivateProfileString(section.constData(), key.isNull() ? nullptr : key.constData(), value,
                                        "odbc.ini");
}

// The keys and values of a section of the user's odbc.ini, in file order.
Attributes userSection(const QByteArray &section)
{
    QByteArray keys(8192, '\0');
    const int length = SQLGetPrivateProfileString(section.constData(), nullptr, "", keys.data(), keys.size(), "odbc.ini");
    Attributes out;
    for (const QByteArray &key : keys.left(qMax(length, 0)).split('\0')) {
        if (key.isEmpty())
            continue;
        QByteArray value(1024, '\0');
        SQLGetPrivateProfileString(section.constData(), key.constData(), "", value.data(), value.size(), "odbc.ini");
        out.append({QString::fromUtf8(key), QString::fromUtf8(value.constData())});
    }
    return out;
}

bool contains(const Attributes &attributes, const QString &key)
{
    for (const auto &a : attributes)
        if (a.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool isSafeName(const QString &name)
{
    return !name.trimmed().isEmpty() && !hasControl(name) && !name.contains(u'[') && !name.contains(u']')
        && !name.contains(u'=') && !name.contains(u';');
}

bool writeDataSource(const QString &dsn, const QString &driver, const Attributes &attributes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isSafeName(dsn) || !isSafeName(driver))
        return fail(QStringLiteral("資料來源或驅動程式名稱無效"));
    for (const auto &[key, value] : attributes)
        if (!isSafeName(key) || hasControl(value))
            return fail(QStringLiteral("資料來源屬性 %1 無效").arg(key));

    // The mode is process-wide and drivers read their own data sources through it: put it back after.
    SQLSetConfigMode(ODBC_USER_DSN);
    struct RestoreMode {
        ~RestoreMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    } restore;
    const QByteArray name = dsn.toUtf8();
    const Attributes old = userSection(name);
    Attributes wanted{{QStringLiteral("Driver"), driver}};
    wanted += attributes;

    // The new definition is written over the old one key by key and the old keys it lacks go last, so
    // that no failure leaves the name undefined; a failure puts the old definition back.
    auto undo = [&] {
        for (const auto &[key, value] : wanted)
            if (!contains(old, key))
                writeKey(name, key.toUtf8(), nullptr);
        for (const auto &[key, value] : old)
            writeKey(name, key.toUtf8(), value.toUtf8().constData());
        if (old.isEmpty())
            writeKey(name, {}, nullptr);
    };
    for (const auto &[key, value] : wanted)
        if (!writeKey(name, key.toUtf8(), value.toUtf8().constData())) {
            const QString why = installerError();
            undo();
            return fail(why);
        }
    for (const auto &[key, value] : old)
        if (!contains(wanted, key) && !writeKey(name, key.toUtf8(), nullptr)) {
            const QString why = installerError();
            undo();
            return fail(why);
        }
    return true;
}

void failInstallerWriteForTest(int n) { failingWrite = n; }

QString dataSourceAttribute(const QString &dsn, const QString &key)
{
    char buf[1024] = {};
    SQLSetConfigMode(ODBC_BOTH_DSN);
    SQLGetPrivateProfileString(dsn.toUtf8().constData(), key.toUtf8().constData(), "", buf, sizeof buf, "odbc.ini");
    return QString::fromUtf8(buf);
}

} // namespace OdbcConfig
