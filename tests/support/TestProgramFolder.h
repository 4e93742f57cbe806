#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: the running-program folder and the settings file point at it,
// and the program settings start from their initial values.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const;
    void writeIni(const QString &content) const;
    QString readIni() const;

private:
    QTemporaryDir m_dir;
};
