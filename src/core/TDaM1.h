#pragma once
#include "platform/FileLock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QObject>

// The data module: the one connection to the journal database, the shared datasets the windows edit,
// and the database start-up. Its single instance is DaM1.
class TDaM1 : public QObject {
    Q_OBJECT
public:
    explicit TDaM1(QObject *parent = nullptr);
    ~TDaM1() override;

    // The database start-up, in its order; throws AppError (or SilentAbort after its own message) to
    // end the program's start-up.
    void DataModuleCreate();

    void ProbeForeignDatabase();
    bool TableExists(const QString &name);
    void CreateAddressDsn();
    void CreateMissingTables();
    void SetMoneyFormat();
    void EnsureDefaultUser();

    Database DB1;
    // Connected only while the data source is probed for a database of another product version.
    Database DDB1;

    Dataset QySubjId{DB1};
    Dataset QyEmpl{DB1};
    Dataset QyInPay{DB1};
    Dataset QyUser{DB1};
    Dataset Qyinpaytag{DB1};
    Dataset QyCommonSet{DB1};
    Dataset QyEmpl_S{DB1};

    Dataset *datasetByName(const QString &name);

private:
    void declareDatasets();
    void connectDB1();
    void reconnectDB1();
    void takeLockFile();
    void createFolders();
    void applySetSysRule();

    FileLock m_ldbLock;
};

extern TDaM1 *DaM1;
// Set by the probe when the data source holds a database of another product version.
extern bool DbVersionMismatch;

// Installation settings: section and keys in vosksys.ini, with the program's defaults.
namespace InstallSettings {
QString FirstUserNumber();
QString FirstUserName();
QString FirstUserPassword();
QString DatabaseUserName();
} // namespace InstallSettings
