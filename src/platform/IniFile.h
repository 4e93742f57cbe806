#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// A settings file in the classic INI layout. Section and key names are matched without regard to
// case; every write reaches the disk at once (whole file or nothing); every line a write does not
// change, comments included, keeps the bytes it was read with. A file that is not UTF-8 is read as
// Big5 (code page 950), as older settings files are written, and the lines written into it are Big5
// too. A line that is not text in the file's code page (a stray byte) keeps its bytes and reads with
// them replaced. A link is written through to the file it names.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    // Why the file cannot be read (it may not be opened, or is text of neither code page); empty when
    // it can. Such a file reads as empty, and every write to it is refused, so that it is never replaced.
    const QString &unreadable() const { return m_unreadable; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;

    // A value is read back as it was written, blanks around it included.
    // Throw AppError when the file cannot be written, or when its code page cannot hold the value; the
    // file is then unchanged. A value the file holds already writes nothing.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Reads the file again (another program may have changed it).
    void reload();

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key, QString *value) const;
    QByteArray encode(const QString &line) const;

    enum class Encoding { Utf8, Big5 };
    QString m_fileName;
    QStringList m_lines;        // without their line ends
    QList<QByteArray> m_raw;    // the same lines as read or written, line ends included
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_newline = "\n"; // the line end of lines added
    QString m_unreadable;
};
