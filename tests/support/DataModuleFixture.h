#pragma once
#include "MessageRecorder.h"
#include "OdbcFixture.h"
#include "TestProgramFolder.h"

#include <memory>

class TDaM1;

// A program folder with its settings file, a private data source on its db1.mdb, and (after create())
// the data module started on it. Message boxes are recorded.
class DataModuleFixture {
public:
    explicit DataModuleFixture(const QString &extraIni = {});
    ~DataModuleFixture();

    // Runs the data module's creation; its exceptions reach the caller.
    TDaM1 &create();
    TDaM1 &dm() { return *m_dm; }
    void destroy();

    TestProgramFolder folder;
    OdbcFixture odbc;
    MessageRecorder boxes;
    QString dsn = QStringLiteral("cashtest");

private:
    std::unique_ptr<TDaM1> m_dm;
};
