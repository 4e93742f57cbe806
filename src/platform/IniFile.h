#pragma once
#include <QString>
#include <QStringList>

// A settings file in the classic INI layout. Section and key names are matched without regard to
// case; every write reaches the disk at once (whole file or nothing); lines the program does not
// know, comments included, are kept as they are.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;

    // Throw AppError when the file cannot be written; the file is then unchanged.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Reads the file again (another program may have changed it).
    void reload();

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key, QString *value) const;
    void save(const QStringList &lines);

    QString m_fileName;
    QStringList m_lines;
};
