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
    // A redefinition starts from a clean section, so no attribute of the old one survives.
    SQLRemoveDSNFromIni(name.constData());
    if (!SQLWriteDSNToIni(name.constData(), driver.toUtf8().constData()))
        return fail(installerError());
    for (const auto &[key, value] : attributes)
        if (!SQLWritePrivateProfileString(name.constData(), key.toUtf8().constData(), value.toUtf8().constData(),
                                          "odbc.ini"))
            return fail(installerError());
    return true;
}

QString dataSourceAttribute(const QString &dsn, const QString &key)
{
    char buf[1024] = {};
    SQLSetConfigMode(ODBC_BOTH_DSN);
    SQLGetPrivateProfileString(dsn.toUtf8().constData(), key.toUtf8().constData(), "", buf, sizeof buf, "odbc.ini");
    return QString::fromUtf8(buf);
}

} // namespace OdbcConfig
