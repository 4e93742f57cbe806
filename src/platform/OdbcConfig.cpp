#include "OdbcConfig.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <sql.h>
#include <odbcinst.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// One key of a section of the ini file at an absolute path; no value removes the key, no key the section.
bool writeKey(const QByteArray &file, const QByteArray &section, const QByteArray &key, const char *value)
{
    if (failingWrite > 0 && --failingWrite == 0)
        return false;
    return SQLWritePrivateProfileString(section.constData(), key.isNull() ? nullptr : key.constData(), value,
                                        file.constData());
}

// The keys and values of a section of the ini file at an absolute path, in file order.
Attributes readSection(const QByteArray &file, const QByteArray &section)
{
    QByteArray keys(8192, '\0');
    const int length = SQLGetPrivateProfileString(section.constData(), nullptr, "", keys.data(), keys.size(),
                                                  file.constData());
    Attributes out;
    for (const QByteArray &key : keys.left(qMax(length, 0)).split('\0')) {
        if (key.isEmpty())
            continue;
        QByteArray value(4096, '\0');
        SQLGetPrivateProfileString(section.constData(), key.constData(), "", value.data(), value.size(),
                                   file.constData());
        out.append({QString::fromUtf8(key), QString::fromUtf8(value.constData())});
    }
    return out;
}

const QPair<QString, QString> *find(const Attributes &attributes, const QString &key)
{
    for (const auto &a : attributes)
        if (a.first.compare(key, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

bool sameDefinition(const Attributes &a, const Attributes &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[key, value] : a) {
        const auto *other = find(b, key);
        if (!other || other->second != value)
            return false;
    }
    return true;
}

// The file the user's odbc.ini names: a link is followed, so that it stays a link. Canonical, so that
// every writer of it (the start script too) takes the same lock.
QString targetFile() { return linkedFile(userIniFile()); }

// The line end the file's first line has; a line we write takes it.
QByteArray fileLineEnd(const QByteArray &text)
{
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Where the data source's section is in the file's bytes, as the installer library finds sections: before
// the first header only blank and comment lines may stand, and that header starts at its line's first
// character; after it, any line whose first non-blank character is '[' is a header. The span runs from
// the header to the section's last key and the blank lines after it: comment lines between that and the
// next header are the user's notes on what follows, and stay.
struct Span {
    qsizetype begin = -1, end = -1;
    // The line (from 1) that keeps the installer from finding any section of the file; 0 when none does.
    int unreadableLine = 0;
};

Span sectionSpan(const QByteArray &text, const QByteArray &name)
{
    Span span;
    bool inSections = false;
    qsizetype notesFrom = -1; // the first comment after the section's last key
    int lineNo = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        ++lineNo;
        const qsizetype newline = text.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        qsizetype first = pos;
        while (first < next && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const char c = first < next ? text[first] : '\n';
        const bool blank = c == '\n' || c == '\r';
        const bool comment = c == ';' || c == '#';
        if (!inSections && !blank && !comment) {
            if (first != pos || c != '[') {
                span = {};
                span.unreadableLine = lineNo;
                return span;
            }
            inSections = true;
        }
        if (inSections && c == '[') {
            if (span.begin >= 0) {
                span.end = notesFrom >= 0 ? notesFrom : pos;
                return span;
            }
            const QByteArray line = text.mid(first + 1, next - first - 1);
            const qsizetype close = line.indexOf(']');
            if (line.left(close < 0 ? line.size() : close).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                span.begin = pos;
        } else if (span.begin >= 0) {
            if (comment && notesFrom < 0)
                notesFrom = pos;
            else if (!comment && !blank)
                notesFrom = -1;
        }
        pos = next;
    }
    if (span.begin >= 0)
        span.end = notesFrom >= 0 ? notesFrom : text.size();
    return span;
}

// The installer takes a name with "odbcinst" in it for its drivers' file.
bool installerWouldMisread(const QString &path)
{
    return path.contains(QLatin1String("odbcinst")) || path.contains(QLatin1String("ODBCINST"));
}

// This program's writers of one odbc.ini take turns (the start script too); other programs do not know
// the lock.
bool takeTurn(FileLock &lock, const QString &target)
{
    const QString name = InstanceGuard::lockFileFor(QStringLiteral("odbc.ini ") + target);
    if (name.isEmpty())
        return true;
    for (int round = 0; round < 100; ++round) {
        switch (lock.lock(name)) {
        case FileLock::Result::Locked:
        case FileLock::Result::Failed: // no lock to be had: the replacement alone still keeps the file whole
            return true;
        case FileLock::Result::HeldElsewhere:
            QThread::msleep(50);
        }
    }
    return false;
}

// The installer reads and writes a copy of the data source's section alone: given the whole file it
// would take a second a megabyte for each key, and it rewrites a file without its comments. The copy
// lies beside odbc.ini under the name of its interrupted writes, so that the next start removes one a
// kill left.
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    bool open(const QString &target, const QByteArray &content)
    {
        QString path;
        int fd = -1;
        if (!installerWouldMisread(target))
            fd = createCopyBeside(target, &path);
        if (fd < 0) {
            // A folder we may not write in, or one the installer would misread: the temporary folder.
            QTemporaryFile temp(QDir(QDir::tempPath()).filePath(QStringLiteral("cash-dsn-XXXXXX.ini")));
            temp.setAutoRemove(false);
            if (installerWouldMisread(QDir::tempPath()) || !temp.open())
                return false;
            path = temp.fileName();
            fd = ::dup(temp.handle());
        }
        if (!path.isEmpty())
            m_path = path;
        if (fd < 0)
            return false;
        (void)::fchmod(fd, 0600); // it may hold a password
        QFile file;
        return file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
            && file.write(content) == content.size() && file.flush();
    }
    QByteArray name() const { return QFile::encodeName(m_path); }
    QByteArray bytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_path;
};

// The user's odbc.ini as it is now: its bytes, where the data source's section is in them, and the
// definition the installer reads there.
struct Stored {
    QByteArray text;
    Span span;
    Attributes definition;
    // The section as the installer is given it: its header at the start of its line, where the
    // installer looks for the first one.
    QByteArray section() const
    {
        if (span.begin < 0)
            return {};
        QByteArray out = text.mid(span.begin, span.end - span.begin);
        qsizetype blanks = 0;
        while (blanks < out.size() && (out[blanks] == ' ' || out[blanks] == '\t'))
            ++blanks;
        return out.mid(blanks);
    }
};

bool readStored(const QString &target, const QByteArray &name, Stored *stored, QString *error)
{
    QFile file(target);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    stored->text = file.isOpen() ? file.readAll() : QByteArray();
    stored->span = sectionSpan(stored->text, name);
    stored->definition.clear();
    if (stored->span.begin < 0)
        return true;
    Scratch scratch;
    if (!scratch.open(target, stored->section())) {
        *error = QStringLiteral("無法建立暫存檔");
        return false;
    }
    stored->definition = readSection(scratch.name(), name);
    return true;
}

} // namespace

bool isSafeName(const QString &name)
{
    return !name.trimmed().isEmpty() && !hasControl(name) && !name.contains(u'[') && !name.contains(u']')
        && !name.contains(u'=') && !name.contains(u';');
}

QString userIniFile()
{
    const QByteArray named = qgetenv("ODBCINI");
    if (!named.isEmpty())
        return QFile::decodeName(named);
    const passwd *user = ::getpwuid(::getuid());
    const QByteArray home = user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArrayLiteral("/home");
    return QFile::decodeName(home + "/.odbc.ini");
}

QString dataSourcesUnreadable()
{
    const QString target = targetFile();
    const QByteArray path = QFile::encodeName(target);
    if (!QFileInfo::exists(target) || ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0)
        return {};
    return QStringLiteral("無法寫入 %1：%2\nODBC 不會從無法寫入的 odbc.ini 讀取資料來源。")
        .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
}

Attributes userDataSource(const QString &dsn)
{
    const QString target = targetFile();
    FileLock turn;
    // Read all the same while another holds it too long: reading changes nothing.
    takeTurn(turn, target);
    Stored stored;
    QString error;
    readStored(target, dsn.toUtf8(), &stored, &error);
    return stored.definition;
}

bool defineDataSource(const QString &dsn, const Attributes &definition, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isSafeName(dsn))
        return fail(QStringLiteral("資料來源名稱無效"));
    for (const auto &[key, value] : definition)
        if (!isSafeName(key) || hasControl(value))
            return fail(QStringLiteral("資料來源屬性 %1 無效").arg(key));
    const QString target = targetFile();
    const QByteArray name = dsn.toUtf8();
    QString why;
    const auto cannotWrite = [&] { return fail(QStringLiteral("無法寫入 %1：%2").arg(target, why)); };
    // Read under the lock too: another of ours may be writing, or removing what a kill left.
    FileLock turn;
    if (!takeTurn(turn, target)) {
        why = QStringLiteral("另一個程式正在寫入");
        return cannotWrite();
    }
    Stored stored;
    if (!readStored(target, name, &stored, &why))
        return cannotWrite();
    if (sameDefinition(stored.definition, definition))
        return true;
    if (stored.span.unreadableLine > 0) {
        why = QStringLiteral("第 %1 行在第一個段落之前，ODBC 讀不到這個檔案的任何資料來源").arg(stored.span.unreadableLine);
        return cannotWrite();
    }

    Scratch scratch;
    if (!scratch.open(target, stored.section())) {
        why = QStringLiteral("無法建立暫存檔");
        return cannotWrite();
    }
    for (const auto &[key, value] : definition)
        if (!writeKey(scratch.name(), name, key.toUtf8(), value.toUtf8().constData()))
            return fail(installerError());
    for (const auto &[key, value] : stored.definition)
        if (!find(definition, key) && !writeKey(scratch.name(), name, key.toUtf8(), nullptr))
            return fail(installerError());
    if (definition.isEmpty() && !writeKey(scratch.name(), name, {}, nullptr))
        return fail(installerError());
    if (!sameDefinition(readSection(scratch.name(), name), definition))
        return fail(QStringLiteral("資料來源 %1 的設定無法完整寫入").arg(dsn));

    // Every byte around the section stays as it was; the section takes the file's line ends.
    const Span span = stored.span;
    const QByteArray newline = fileLineEnd(stored.text);
    QByteArray head = span.begin < 0 ? stored.text : stored.text.left(span.begin);
    const QByteArray tail = span.begin < 0 ? QByteArray() : stored.text.mid(span.end);
    QByteArray section = scratch.bytes();
    if (newline != "\n")
        section.replace("\r\n", "\n").replace("\n", newline);
    if (span.begin < 0 && !head.isEmpty() && !section.isEmpty()) {
        if (!head.endsWith('\n'))
            head += newline;
        if (!head.endsWith("\n\n") && !head.endsWith("\n\r\n"))
            head += newline;
    }
    return rewriteKeptFile(target, head + section + tail, error);
}

bool writeDataSource(const QString &dsn, const QString &driver, const Attributes &attributes, QString *error)
{
    if (!isSafeName(driver)) {
        if (error)
            *error = QStringLiteral("驅動程式名稱無效");
        return false;
    }
    Attributes definition{{QStringLiteral("Driver"), driver}};
    definition += attributes;
    return defineDataSource(dsn, definition, error);
}

void failInstallerWriteForTest(int n) { failingWrite = n; }

QString dataSourceAttribute(const QString &dsn, const QString &key)
{
    char buf[4096] = {};
    SQLSetConfigMode(ODBC_BOTH_DSN);
    SQLGetPrivateProfileString(dsn.toUtf8().constData(), key.toUtf8().constData(), "", buf, sizeof buf, "odbc.ini");
    return QString::fromUtf8(buf);
}

bool systemDataSourceDefined(const QString &dsn)
{
    char buf[4096] = {};
    SQLSetConfigMode(ODBC_SYSTEM_DSN);
    SQLGetPrivateProfileString(dsn.toUtf8().constData(), nullptr, "", buf, sizeof buf, "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return buf[0] != '\0';
}

void removeInterruptedWrites()
{
    const QString target = targetFile();
    FileLock turn;
    // While another of ours writes, its copy is no leftover.
    if (!takeTurn(turn, target))
        return;
    removeInterruptedCopies(target);
    // The start script's copy: the script writes under the same lock, so one found while we hold it was
    // left by a kill.
    if (!turn.isLocked())
        return;
    const QFileInfo info(target);
    const QRegularExpression script(
        QStringLiteral("^%1\\.define-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (script.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

} // namespace OdbcConfig
