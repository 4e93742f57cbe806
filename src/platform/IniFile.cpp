#include "IniFile.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"

#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isSectionLine(const QString &trimmed) { return trimmed.startsWith(u'[') && trimmed.contains(u']'); }

QString sectionName(const QString &trimmed)
{
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

bool isComment(const QString &trimmed) { return trimmed.startsWith(u';') || trimmed.startsWith(u'#'); }

// A value must stay on its own line, or it could add keys and sections to the file.
QString oneLine(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

void checkName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(u'\r') || name.contains(u'\n') || name.contains(u'=')
        || name.contains(u'[') || name.contains(u']'))
        throw AppError(QStringLiteral("設定名稱無效：%1").arg(oneLine(name)));
}

// A value as its line holds it. Reading trims the blanks around a value and takes off a pair of quotes
// around it, so a value those would change is written in quotes, and reads back as it was written.
QString storedValue(const QString &value)
{
    const QString line = oneLine(value);
    const bool quoted = line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"');
    return line != line.trimmed() || quoted ? u'"' + line + u'"' : line;
}

// Code page 950, the one older settings files are written in.
const char *const Big5Name = "windows-950";

// No NUL or other control characters but tabs, line ends and a final end-of-file mark.
bool looksLikeText(const QByteArray &data)
{
    for (const char c : data) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != '\f' && u != 0x1a)
            return false;
    }
    return true;
}

// Not moved: a moved decoder of Qt 6.4 no longer reports errors.
bool decodes(QStringDecoder &decoder, const QByteArray &data)
{
    [[maybe_unused]] const QString text = decoder.decode(data); // decodes only when converted
    return !decoder.hasError();
}

QString unreadableText(const QString &fileName)
{
    return QStringLiteral("設定檔 %1 不是 UTF-8 或 Big5 文字，無法讀取；程式不會改寫它").arg(fileName);
}

QString cannotReadText(const QString &fileName, const QString &why)
{
    return QStringLiteral("設定檔 %1 無法讀取（%2）；程式不會改寫它").arg(fileName, why);
}

// The line end a line was read with: CR LF, LF, or none for a last line without one.
QByteArray lineEnd(const QByteArray &raw)
{
    if (raw.endsWith("\r\n"))
        return QByteArrayLiteral("\r\n");
    return raw.endsWith('\n') ? QByteArrayLiteral("\n") : QByteArray();
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) { reload(); }

void IniFile::reload()
{
    m_lines.clear();
    m_raw.clear();
    m_encoding = Encoding::Utf8;
    m_newline = "\n";
    m_unreadable.clear();
    // Only a file that is not there counts as missing: one we may not read is no empty file to write over.
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            m_unreadable = cannotReadText(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    QFile f;
    f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_unreadable = cannotReadText(m_fileName, f.errorString());
        return;
    }
    if (!looksLikeText(data)) {
        m_unreadable = unreadableText(m_fileName);
        return;
    }
    for (qsizetype pos = 0; pos < data.size();) {
        const qsizetype newline = data.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? data.size() : newline + 1;
        m_raw << data.mid(pos, next - pos);
        pos = next;
    }
    QList<QByteArray> bytes;
    for (const QByteArray &raw : m_raw)
        bytes << raw.chopped(lineEnd(raw).size());

    QList<int> stray;
    QStringDecoder utf8(QStringDecoder::Utf8);
    if (!decodes(utf8, data)) {
        QStringDecoder big5(Big5Name);
        if (!big5.isValid() || !decodes(big5, data)) {
            // A stray byte here and there (a comment typed in another code page) leaves the rest readable:
            // the file is in the code page more of its lines are text in.
            // Stateless: a line cut within a character is no text either.
            const auto stateless = QStringDecoder::Flag::Stateless;
            int inUtf8 = 0, inBig5 = 0;
            for (const QByteArray &line : bytes) {
                QStringDecoder u(QStringDecoder::Utf8, stateless), b(Big5Name, stateless);
                inUtf8 += decodes(u, line);
                inBig5 += b.isValid() && decodes(b, line);
            }
            if (inBig5 > inUtf8)
                m_encoding = Encoding::Big5;
            int text = 0;
            for (int i = 0; i < bytes.size(); ++i) {
                QStringDecoder d = m_encoding == Encoding::Utf8 ? QStringDecoder(QStringDecoder::Utf8, stateless)
                                                                : QStringDecoder(Big5Name, stateless);
                if (!decodes(d, bytes[i]))
                    stray << i;
                else if (!bytes[i].trimmed().isEmpty())
                    ++text;
            }
            if (stray.size() > text) {
                m_raw.clear();
                m_unreadable = unreadableText(m_fileName);
                return;
            }
        } else {
            m_encoding = Encoding::Big5;
        }
    }
    // A stray line keeps its bytes; what it says is read with its bad bytes replaced.
    for (const QByteArray &line : bytes) {
        QString text = m_encoding == Encoding::Utf8 ? QString::fromUtf8(line) : QStringDecoder(Big5Name).decode(line);
        if (m_lines.isEmpty() && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        m_lines << text;
    }
    for (int i : stray)
        qWarning().noquote() << QStringLiteral("設定檔 %1 第 %2 行不是 %3 文字，照原樣保留")
                                    .arg(m_fileName)
                                    .arg(i + 1)
                                    .arg(m_encoding == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Big5"));
    for (const QByteArray &raw : m_raw)
        if (raw.endsWith('\n')) {
            m_newline = lineEnd(raw);
            break;
        }
}

QByteArray IniFile::encode(const QString &line) const
{
    if (m_encoding == Encoding::Utf8)
        return line.toUtf8();
    QStringEncoder big5(Big5Name);
    const QByteArray bytes = big5.encode(line);
    if (big5.hasError())
        throw AppError(QStringLiteral("設定檔 %1 是 Big5 編碼，無法存入「%2」").arg(m_fileName, quotedInput(line)));
    return bytes;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines[i].trimmed();
        if (isSectionLine(t) && sectionName(t).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key, QString *value) const
{
    if (sectionLine < 0)
        return -1;
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString t = m_lines[i].trimmed();
        if (isSectionLine(t))
            break;
        if (t.isEmpty() || isComment(t))
            continue;
        const int eq = t.indexOf(u'=');
        if (eq < 0)
            continue;
        if (t.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            if (value)
                *value = t.mid(eq + 1).trimmed();
            return i;
        }
    }
    return -1;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key, nullptr) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    if (findKey(findSection(section), key, &value) < 0)
        return def;
    // A value written by hand in quotes is read without them, as the classic readers do.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    bool ok = false;
    const qlonglong v = readString(section, key).trimmed().toLongLong(&ok, 10);
    return ok ? v != 0 : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!m_unreadable.isEmpty())
        throw AppError(m_unreadable);
    checkName(section);
    checkName(key);
    QStringList lines = m_lines;
    QList<QByteArray> raw = m_raw;
    auto insert = [&](qsizetype at, const QString &line) {
        if (at == raw.size() && at > 0 && lineEnd(raw.last()).isEmpty())
            raw.last() += m_newline;
        raw.insert(at, encode(line) + m_newline);
        lines.insert(at, line);
    };
    const QString entry = key.trimmed() + u'=' + storedValue(value);
    int s = findSection(section);
    if (s < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            insert(lines.size(), QString());
        insert(lines.size(), u'[' + section.trimmed() + u']');
        insert(lines.size(), entry);
    } else {
        const int k = findKey(s, key, nullptr);
        if (k >= 0) {
            // The key keeps the spelling (and spacing) the file already gives it.
            const QString &old = lines[k];
            int keep = int(old.indexOf(u'=')) + 1;
            while (keep < old.size() && old[keep] == u' ')
                ++keep;
            const QString line = old.left(keep) + storedValue(value);
            if (line != old) {
                raw[k] = encode(line) + lineEnd(raw[k]);
                lines[k] = line;
            }
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            int end = s + 1;
            while (end < lines.size() && !isSectionLine(lines[end].trimmed()))
                ++end;
            while (end > s + 1 && lines[end - 1].trimmed().isEmpty())
                --end;
            insert(end, entry);
        }
    }
    if (raw == m_raw && QFileInfo::exists(m_fileName))
        return;
    QString error;
    if (!rewriteKeptFile(m_fileName, raw.isEmpty() ? QByteArray() : raw.join(), &error))
        throw AppError(error);
    m_lines = lines;
    m_raw = raw;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

