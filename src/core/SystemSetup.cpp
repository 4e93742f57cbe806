#include "SystemSetup.h"

#include "core/DatabaseBackup.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <optional>

namespace SystemSetup {
namespace {
const QString Sys = QStringLiteral("SYSTEM");
const QString Corp = QStringLiteral("CORP");

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0b) || c == QChar(0x0c) || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || isLineBreak(c); }

// A value the file reads back already, an empty one where it has no key included, is not written: a
// window that closes with nothing changed leaves a settings file it cannot write alone.
void storeText(IniFile &ini, const QString &section, const QString &key, const QString &value)
{
    if (ini.readString(section, key) != value)
        ini.writeString(section, key, value);
}
} // namespace

int decimalsFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw AppError(QStringLiteral("'%1' 不是有效的整數").arg(quotedInput(text)));
    if (value < 0)
        throw AppError::refusal(uiText(Txt::InvalidInput));
    return value;
}

void setDateValue(IniFile &ini, ProgramSettings &s, int dateValue)
{
    if (dateValueOrDefault(dateValue) != dateValue)
        throw AppError::refusal(uiText(Txt::InvalidInput));
    ini.writeInteger(Sys, QStringLiteral("DATEVALUE"), dateValue);
    s.DateValue = dateValue;
}

void setChkNewVer(IniFile &ini, ProgramSettings &s, bool check)
{
    ini.writeBool(Sys, QStringLiteral("ChkNewVer"), check);
    s.ChkNewVer = check;
}

void setImeName(IniFile &ini, ProgramSettings &s, const QString &name)
{
    ini.writeString(QStringLiteral("USER"), QStringLiteral("IME"), name);
    s.ImeName = name;
}

namespace {
// What the basic settings keep in both stores.
struct Basics {
    int decimals;
    int dateValue;
};

std::optional<Basics> setsysRow(Database &db)
{
    QSqlQuery q = db.query(QStringLiteral("select decimals, datevalue from setsys"));
    if (!q.next())
        return std::nullopt;
    return Basics{decimalsOrDefault(q.value(0)), dateValueOrDefault(q.value(1))};
}

// setsys rewritten to hold exactly one row, in a transaction of its own: joined to one that an edit
// elsewhere holds open, it would be rolled back with that edit.
void writeSetsys(Database &db, const Basics &b)
{
    if (db.inTransaction())
        throw AppError(QStringLiteral("另一個視窗有尚未存檔的資料，基本設定無法儲存"));
    db.beginTransaction();
    try {
        db.execute(QStringLiteral("delete from setsys"));
        db.execute(QStringLiteral("insert into setsys values(:decimals,:datevalue)"),
                   {{QStringLiteral("decimals"), b.decimals}, {QStringLiteral("datevalue"), b.dateValue}});
        db.commit();
    } catch (...) {
        quietly([&db] { db.rollback(); });
        throw;
    }
}

void writeBasicsToFile(IniFile &ini, const Basics &b)
{
    ini.writeInteger(Sys, QStringLiteral("decimals"), b.decimals);
    ini.writeInteger(Sys, QStringLiteral("DATEVALUE"), b.dateValue);
}

Basics basicsInFile(const IniFile &ini, const Basics &missing)
{
    return {decimalsOrDefault(ini.readInteger(Sys, QStringLiteral("decimals"), missing.decimals)),
            dateValueOrDefault(ini.readInteger(Sys, QStringLiteral("DATEVALUE"), missing.dateValue))};
}

void takeBasics(ProgramSettings &s, const Basics &b)
{
    s.Decimals = b.decimals;
    s.DateValue = b.dateValue;
}
} // namespace

void saveDecimals(Database &db, IniFile &ini, ProgramSettings &s, int decimals)
{
    if (decimals < 0 || decimals > MaxDecimals)
        throw AppError::refusal(uiText(Txt::InvalidInput));
    const Basics wanted{decimals, s.DateValue};
    std::optional<Basics> before;
    try {
        before = setsysRow(db);
        writeSetsys(db, wanted);
    } catch (const AppError &) {
        // The table keeps its row, which wins at the next start: the file (whose date style changed
        // at once) and the variables go back to it. With no row the next start takes the file.
        const Basics kept = before ? *before : basicsInFile(ini, {s.Decimals, s.DateValue});
        quietly([&] { writeBasicsToFile(ini, kept); });
        takeBasics(s, kept);
        throw;
    }
    try {
        writeBasicsToFile(ini, wanted);
    } catch (const AppError &) {
        // The file keeps what it holds: the table follows it, and so do the variables.
        const Basics kept = basicsInFile(ini, before ? *before : wanted);
        quietly([&] { writeSetsys(db, kept); });
        takeBasics(s, kept);
        throw;
    }
    takeBasics(s, wanted);
}

QString companyText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one break
        if (isLineBreak(c))
            out += u' ';
        else if (!isControl(c))
            out += c;
    }
    return out;
}

namespace {
struct CompanyTarget {
    QString ProgramSettings::*setting;
    const char *key;
};

const CompanyTarget &companyTarget(CompanyField field)
{
    // In the order of CompanyField.
    static const CompanyTarget targets[] = {{&ProgramSettings::CorpName, "CORPNMC"},
                                            {&ProgramSettings::CorpAdrs, "CORPADRS"},
                                            {&ProgramSettings::CorpTel, "CORPTEL"},
                                            {&ProgramSettings::CorpFax, "CORPFAX"}};
    return targets[int(field)];
}
} // namespace

void setCompanyField(IniFile &ini, ProgramSettings &s, CompanyField field, const QString &text)
{
    const CompanyTarget &target = companyTarget(field);
    const QString value = companyText(text);
    // The variable only follows a value the file took (a Big5 file refuses what Big5 cannot hold).
    storeText(ini, Corp, QString::fromLatin1(target.key), value);
    s.*target.setting = value;
}

QString companyField(const ProgramSettings &s, CompanyField field) { return s.*companyTarget(field).setting; }

void savePhotoPath(IniFile &ini, const ProgramSettings &s)
{
    storeText(ini, Sys, QStringLiteral("PhotoPath"), companyText(s.PhotoPath));
}

bool fitsOneLine(const QString &text)
{
    for (QChar c : text)
        if (isControl(c))
            return false;
    return true;
}

void setDataFolder(IniFile &ini, ProgramSettings &s, const QString &folder)
{
    // A folder name may hold any character but '/': one with a line break would write lines of its own.
    if (folder.isEmpty() || !fitsOneLine(folder) || folder.contains(u'[')
        || folder.contains(u']'))
        throw AppError(QStringLiteral("路徑名稱無效：%1").arg(quotedInput(companyText(folder))));
    const QString database = DatabaseBackup::databaseFile(folder);
    if (!QFileInfo(database).isFile())
        throw AppError(uiText(Txt::DatabaseNotFound));
    // The program could not start on a file that the restore would refuse.
    DatabaseBackup::checkBackup(database);
    if (!OdbcConfig::isSafeName(s.DriveType))
        throw AppError(QStringLiteral("資料來源名稱無效：%1").arg(quotedInput(companyText(s.DriveType))));
    QString driver = OdbcConfig::dataSourceAttribute(s.DriveType, QStringLiteral("Driver"));
    if (driver.isEmpty())
        driver = QStringLiteral("SQLite3");
    QString timeout = OdbcConfig::dataSourceAttribute(s.DriveType, QStringLiteral("Timeout"));
    if (timeout.isEmpty())
        timeout = QStringLiteral("2000");
    const OdbcConfig::Attributes old = OdbcConfig::userDataSource(s.DriveType);
    QString error;
    if (!OdbcConfig::writeDataSource(s.DriveType, driver,
                                     {{QStringLiteral("Database"), QDir::toNativeSeparators(database)},
                                      {QStringLiteral("Timeout"), timeout}},
                                     &error))
        throw AppError(QStringLiteral("資料來源設定失敗：%1").arg(error));
    try {
        ini.writeString(Sys, QStringLiteral("odbc_name"), folder);
    } catch (const AppError &e) {
        // The data source goes back to the folder that the settings file still names.
        if (!OdbcConfig::defineDataSource(s.DriveType, old, &error))
            throw AppError(QStringLiteral("%1\n資料來源也無法改回：%2").arg(e.message(), error));
        throw;
    }
    s.OdbcName = folder;
}

} // namespace SystemSetup
