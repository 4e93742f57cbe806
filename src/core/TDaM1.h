#pragma once
#include "core/EditState.h"
#include "platform/FileLock.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QObject>
#include <functional>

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
    // Why the address data source could not be defined at start; empty when it was. The start goes on,
    // and the address dialog tells it instead of opening what the old definition names.
    QString AddressDsnFailure;
    void CreateMissingTables();
    // What every connection to a database file does first, at start and after a restore: the missing
    // tables, the database's own decimals and date style, the upgrade, the money format.
    void PrepareDatabase();
    void SetMoneyFormat();
    void EnsureDefaultUser();

    Database DB1;
    // Connected only while the data source is probed for a database of another product version.
    Database DDB1;
    // The database refused writes when the program started; it still shows and prints.
    bool DatabaseReadOnly() const { return m_readOnlyAtStart; }
    // Why backup and restore refuse to work on the database the program opened (a data source that names
    // another folder's file), told at start; empty when they work.
    QString BackupRefusal() const { return m_backupRefusal; }
    // A restore stopped midway that the start undid, told at start; empty when none was.
    QString InterruptedRestore() const { return m_interruptedRestore; }

    Dataset QySubjId{DB1};
    Dataset QyEmpl{DB1};
    Dataset QyInPay{DB1};
    Dataset QyUser{DB1};
    Dataset Qyinpaytag{DB1};
    Dataset QyCommonSet{DB1};
    Dataset QyEmpl_S{DB1};

    Dataset *datasetByName(const QString &name);

    // --- the pending edit and its transaction ---
    EditState edit;
    // One transaction at a time, on DB1; DB1.inTransaction() tells whether one is open.
    void StartTrans();
    void CommitTrans();   // a failed commit throws and leaves the transaction open for RollbackTrans
    void RollbackTrans();
    // No owner of the pending edit and FKeyValue emptied; no database action.
    void ResetEditState();
    // The shared dataset holding a change not yet saved: the pending edit's owner while it edits,
    // else any dataset being edited; null when none.
    const Dataset *PendingChange() const;
    // A row is being entered or edited in some window.
    bool ChangePending() const { return PendingChange() != nullptr; }
    // Throws a refusal, `message` or the common one, while ChangePending(): what replaces, rewrites or
    // moves the database waits for the row being entered or edited in any window. Otherwise a
    // transaction left open is committed first (CommitIdleTransaction).
    void RefuseWhileChangePending(const QString &message = {});
    // Commits the open transaction when no row is being entered or edited: the edit it was begun for
    // is gone (cancelled, or its owner reset), so it holds only work meant to stand (blank rows
    // removed). A failing commit is rolled back and rethrown.
    void CommitIdleTransaction();
    // Ends the pending edit when `dataset` owns it and edits no more: its write, commit or delete failed,
    // or its typed row was dropped. Nothing while it still edits.
    void ReleaseEditOf(const Dataset &dataset);
    // Re-opens the dataset on the row whose keyField equals FKeyValue, when a relocation is due.
    void RelocateAfterPost(Dataset &dataset, const QString &keyField);
    // The journal window's delete of the current journal row: the row's delete, the carry of its
    // amount into the later balances and the commit in one transaction; the dataset is then
    // re-opened on the row that followed it. A failure rolls all of it back and is rethrown.
    void DeleteInPayRow();
    // Saves the row being entered or edited: `prepare` (what the save itself assigns), then the post,
    // which commits the row whether or not the dataset owns the pending edit. A failure anywhere is
    // rolled back and leaves the row in insert or edit state as it stood before `prepare`, so that a
    // retry stores it once in a transaction of its own; the failure is then rethrown.
    void SaveRow(Dataset &dataset, const std::function<void()> &prepare = {});
    // What became of a row of a coded master (subjects, users) when its window saved it.
    enum class RowSave { Saved, Dropped, CodeTaken };
    // Posts the dataset's row being entered or edited and commits the pending edit. A row whose
    // codeField is blank is dropped (cancelled) instead; with checkCode, a row whose code another row
    // holds is neither posted nor committed. A failure rolls back and is rethrown.
    RowSave SaveCodedRow(Dataset &dataset, const QString &codeField, bool checkCode);
    // The current row's delete and its commit in one transaction; a failure rolls back and is rethrown.
    void DeleteCurrentRow(Dataset &dataset);
    // Carries the rename of the current tag (OldTagName -> its tagnm) into the journal's tag lists,
    // through tagRenameInJournal; the tag row's post runs it inside its own transaction, so that a
    // failure takes the row's change back with it.
    void RenameTagInJournal();
    // The journal lives above this module: the program installs this routine once at start-up
    // (installFormRoutines). Unset, a rename reaches no journal row.
    using TagRenameRoutine = std::function<void(TDaM1 &dm, const QString &from, const QString &to)>;
    static TagRenameRoutine &tagRenameInJournal();
    // The rule a tag name keeps whatever posts its row (a save, or the grid leaving the row): the name
    // to store, or a refusal thrown. Installed at start-up beside the rename routine.
    using TagNameRule = std::function<QString(const QString &name)>;
    static TagNameRule &tagNameRule();

    // Dataset events (bound in bindHandlers()).
    void QySingleBeforeInsert(Dataset &dataset);
    void QySubjIdBeforeInsert(Dataset &dataset);
    void QyUserBeforeInsert(Dataset &dataset);
    void QyinpaytagBeforeInsert(Dataset &dataset);
    void QyInPayBeforeInsert(Dataset &dataset);
    void QySubjIdAfterInsert(Dataset &dataset);
    void QyUserAfterInsert(Dataset &dataset);
    void QyInPayAfterInsert(Dataset &dataset);
    void QyinpaytagAfterInsert(Dataset &dataset);
    void QySingleBeforeEdit(Dataset &dataset);
    void QyinpaytagBeforeEdit(Dataset &dataset);
    void QyinpaytagBeforePost(Dataset &dataset);
    void QyInPayBeforeEdit(Dataset &dataset);
    void QyInPayBeforePost(Dataset &dataset);
    void QySingleBeforePost(Dataset &dataset);
    void QySingleAfterPost(Dataset &dataset);
    void QyinpaytagAfterPost(Dataset &dataset);
    void QyInPayAfterPost(Dataset &dataset);
    void QySingleAfterCancel(Dataset &dataset);
    void QySingleBeforeClose(Dataset &dataset);
    void QySingleBeforeDelete(Dataset &dataset);
    void QyInPayBeforeDelete(Dataset &dataset);
    void QySingleAfterDelete(Dataset &dataset);
    // A post whose write failed: the transaction is rolled back before the error reaches the window.
    void QySinglePostError(Dataset &dataset);
    // Validate hook of the indexs fields: records the new row's key for the relocation.
    void PKey(Field &field, const QVariant &proposed);

    // --- field display and checks ---
    QString QyAllFileGetText(const Field &field, const QVariant &value, bool display);
    QString QyEmplbirthdayGetText(const Field &field, const QVariant &value, bool display);
    void QyInPayimoneySetText(Field &field, const QString &text);
    QString QyInPaybusnoGetText(const Field &field, const QVariant &value, bool display);
    void QyInPaybusnoSetText(Field &field, const QString &text);
    void QyInPaysubjnoValidate(Field &field, const QVariant &proposed);
    void QyEmplbusnoValidate(Field &field, const QVariant &proposed);
    void QyUserbusnoValidate(Field &field, const QVariant &proposed);
    // True when `table` has a row whose `column` equals `value` exactly (names from the program only).
    bool RecordExists(const QString &table, const QString &column, const QString &value);
    // The one home of each master-code rule the windows and services share.
    // A new payer's code: SilentAbort when blank, the "編號不可重複" refusal when a payer holds it.
    void CheckNewPayerCode(const QString &code);
    // Whether a subject of that code exists (a blank code never does).
    bool SubjectExists(const QString &code);
    // The stored subjects by code, without the placeholder a new subject has until its code is saved.
    static QString StoredSubjectsSql();
    // True when a row of the dataset's table other than its current one holds `code` in `column`.
    bool CodeTaken(const Dataset &dataset, const QString &column, const QString &code);

    // The new row's key field and value, and whether a relocation is due after the post.
    const QString &keyField() const { return FKeyField; }
    const QString &keyValue() const { return FKeyValue; }
    bool relocateDue() const { return FRelocate; }

private:
    void bindHandlers();
    void bindFieldHandlers();
    void openPendingInsert(Dataset &dataset);
    void removeEmptyKeyRows(Dataset &dataset, const QString &keyField, const QString &deleteSql);
    void setNextKey(Dataset &dataset, const QString &maxSql);
    void closePendingEdit(Dataset &dataset, const std::function<void()> &beforeCommit = {});
    // No owner, no new row's key to find again.
    void endPendingEdit();
    void beginPostTransaction(const Dataset &dataset);
    void commitWithoutRow();
    // The row being entered or edited as the user left it, and how to put it back after a failed save.
    struct TypedRow {
        bool inserting = false;
        QList<QVariant> values;
    };
    static TypedRow typedRow(const Dataset &dataset);
    void putBack(Dataset &dataset, const TypedRow &typed);
    void commitPendingEdit(const std::function<void()> &beforeCommit);
    void carryBalance(double delta, double afterIndexs);
    // The balance before `indexs`: the opening balance and the stored amounts of the rows before it,
    // exact, in whole units of the finest stored place.
    qint64 earlierUnits(double indexs);

    QString FKeyField;
    QString FKeyValue;
    bool FRelocate = false;
    // Payer texts of the journal's payer column by payer number; dropped whenever payers change.
    mutable QHash<QString, QString> m_payerTexts;

    void declareDatasets();
    void connectDB1();
    void reconnectDB1();
    void takeLockFile();
    void createFolders();
    void applySetSysRule();

    FileLock m_ldbLock;
    QString m_backupRefusal;
    QString m_interruptedRestore;
    bool m_readOnlyAtStart = false;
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
