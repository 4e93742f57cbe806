#include "IniFile.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"

#include <QFile>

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

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) { reload(); }

void IniFile::reload()
{
    m_lines.clear();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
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
    checkName(section);
    checkName(key);
    QStringList lines = m_lines;
    const QString entry = key.trimmed() + u'=' + oneLine(value);
    int s = findSection(section);
    if (s < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section.trimmed() + u']' << entry;
    } else {
        const int k = findKey(s, key, nullptr);
        if (k >= 0) {
            // The key keeps the spelling (and spacing) the file already gives it.
            const QString &old = lines[k];
            int keep = int(old.indexOf(u'=')) + 1;
            while (keep < old.size() && old[keep] == u' ')
                ++keep;
            lines[k] = old.left(keep) + oneLine(value);
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            int end = s + 1;
            while (end < lines.size() && !isSectionLine(lines[end].trimmed()))
                ++end;
            while (end > s + 1 && lines[end - 1].trimmed().isEmpty())
                --end;
            lines.insert(end, entry);
        }
    }
    save(lines);
    m_lines = lines;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save(const QStringList &lines)
{
    QByteArray data = lines.join(u'\n').toUtf8();
    data.append('\n');
    QString error;
    if (!writeFileAtomically(m_fileName, data, &error))
        throw AppError(error);
}
