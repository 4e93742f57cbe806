// The pending edit: which shared dataset owns the one unsaved change, its transaction, new rows'
// defaults and keys, and the write, commit and relocation after a post.
#include "core/TDaM1.h"

#include "core/EditState.h"
#include "platform/Errors.h"

namespace {
const QString kIndexs = QStringLiteral("indexs");
} // namespace

void TDaM1::bindHandlers()
{
    auto on = [this](void (TDaM1::*handler)(Dataset &)) { return [this, handler](Dataset &d) { (this->*handler)(d); }; };

    QySubjId.beforeInsert = on(&TDaM1::QySubjIdBeforeInsert);
    QyEmpl.beforeInsert = on(&TDaM1::QySingleBeforeInsert);
    QyInPay.beforeInsert = on(&TDaM1::QyInPayBeforeInsert);
    QyUser.beforeInsert = on(&TDaM1::QyUserBeforeInsert);
    Qyinpaytag.beforeInsert = on(&TDaM1::QyinpaytagBeforeInsert);

    QySubjId.afterInsert = on(&TDaM1::QySubjIdAfterInsert);
    QyInPay.afterInsert = on(&TDaM1::QyInPayAfterInsert);
    QyUser.afterInsert = on(&TDaM1::QyUserAfterInsert);
    Qyinpaytag.afterInsert = on(&TDaM1::QyinpaytagAfterInsert);

    QySubjId.beforeEdit = on(&TDaM1::QySingleBeforeEdit);
    QyEmpl.beforeEdit = on(&TDaM1::QySingleBeforeEdit);
    QyInPay.beforeEdit = on(&TDaM1::QyInPayBeforeEdit);
    QyUser.beforeEdit = on(&TDaM1::QySingleBeforeEdit);
    Qyinpaytag.beforeEdit = on(&TDaM1::QyinpaytagBeforeEdit);

    QySubjId.beforePost = on(&TDaM1::QySingleBeforePost);
    QyEmpl.beforePost = on(&TDaM1::QySingleBeforePost);
    QyUser.beforePost = on(&TDaM1::QySingleBeforePost);
    QyInPay.beforePost = on(&TDaM1::QyInPayBeforePost);
    Qyinpaytag.beforePost = on(&TDaM1::QyinpaytagBeforePost);

    QySubjId.afterPost = on(&TDaM1::QySingleAfterPost);
    QyEmpl.afterPost = on(&TDaM1::QySingleAfterPost);
    QyInPay.afterPost = on(&TDaM1::QyInPayAfterPost);
    QyUser.afterPost = on(&TDaM1::QySingleAfterPost);
    Qyinpaytag.afterPost = on(&TDaM1::QyinpaytagAfterPost);

    for (Dataset *d : {&QySubjId, &QyEmpl, &QyInPay, &QyUser, &Qyinpaytag}) {
        d->afterCancel = on(&TDaM1::QySingleAfterCancel);
        d->beforeClose = on(&TDaM1::QySingleBeforeClose);
        d->afterDelete = on(&TDaM1::QySingleAfterDelete);
        d->postError = on(&TDaM1::QySinglePostError);
    }
    for (Dataset *d : {&QySubjId, &QyEmpl, &QyUser, &Qyinpaytag})
        d->beforeDelete = on(&TDaM1::QySingleBeforeDelete);
    QyInPay.beforeDelete = on(&TDaM1::QyInPayBeforeDelete);

    for (Dataset *d : {&QySubjId, &QyInPay, &QyUser, &Qyinpaytag})
        d->fieldByName(kIndexs).onValidate = [this](Field &f, const QVariant &v) { PKey(f, v); };

    bindFieldHandlers();
}

// --- transaction ------------------------------------------------------------------------------

void TDaM1::StartTrans()
{
    if (!DB1.inTransaction())
        DB1.beginTransaction();
}

// The connection's own state says whether a transaction is open: a failed commit leaves it open for
// RollbackTrans, and a rollback ends it even when it fails.
void TDaM1::CommitTrans() { DB1.commit(); }

void TDaM1::RollbackTrans() { DB1.rollback(); }

void TDaM1::ResetEditState()
{
    edit.EditOwner = nullptr;
    FKeyValue.clear();
}

void TDaM1::endPendingEdit()
{
    edit.EditOwner = nullptr;
    FRelocate = false;
    FKeyValue.clear();
    FKeyField.clear();
}

void TDaM1::ReleaseEditOf(const Dataset &dataset)
{
    if (edit.ownedBy(dataset) && !dataset.isEditing())
        endPendingEdit();
}

void TDaM1::RefuseWhileChangePending(const QString &message)
{
    if (ChangePending())
        throw AppError::refusal(message.isEmpty() ? QStringLiteral("請先存檔或取消正在編輯的資料") : message);
    CommitIdleTransaction();
}

void TDaM1::CommitIdleTransaction()
{
    if (DB1.inTransaction() && !ChangePending())
        commitWithoutRow();
}

const Dataset *TDaM1::PendingChange() const
{
    if (edit.EditOwner && edit.EditOwner->isEditing())
        return edit.EditOwner;
    for (const Dataset *d : {&QySubjId, &QyEmpl, &QyInPay, &QyUser, &Qyinpaytag})
        if (d->isEditing())
            return d;
    return nullptr;
}

// The post wrote its row inside the pending edit's transaction (or by itself when none was open); what
// has to go with it joins it before the commit.
void TDaM1::commitPendingEdit(const std::function<void()> &beforeCommit)
{
    try {
        StartTrans();
        if (beforeCommit)
            beforeCommit();
        CommitTrans();
    } catch (...) {
        quietly([this] { RollbackTrans(); });
        throw;
    }
}

void TDaM1::RelocateAfterPost(Dataset &dataset, const QString &keyField)
{
    if (keyField.trimmed().isEmpty() || FKeyValue.trimmed().isEmpty() || !FRelocate)
        return;
    // The post re-reads its row and stands on it already; a re-open then only costs time.
    const Field &key = dataset.fieldByName(keyField);
    if (dataset.state() != Dataset::State::Browse || key.defaultText(key.value()) != key.defaultText(key.convert(FKeyValue))) {
        dataset.close();
        dataset.open();
        // Not found: the dataset stays on its first row.
        dataset.locate(keyField, FKeyValue);
    }
    FKeyValue.clear();
    FRelocate = false;
}

void TDaM1::closePendingEdit(Dataset &dataset, const std::function<void()> &beforeCommit)
{
    try {
        commitPendingEdit(beforeCommit);
        RelocateAfterPost(dataset, FKeyField);
    } catch (...) {
        // The row was written and is no longer being edited: whatever failed, the edit is over.
        endPendingEdit();
        throw;
    }
    edit.EditOwner = nullptr;
    FKeyField.clear();
}

// --- new rows ---------------------------------------------------------------------------------

void TDaM1::openPendingInsert(Dataset &dataset)
{
    // Another dataset owning the pending edit: this insert goes on without becoming the owner.
    if (edit.EditOwner)
        return;
    edit.EditOwner = &dataset;
    FKeyField = dataset.field(0).name();
    StartTrans();
}

void TDaM1::removeEmptyKeyRows(Dataset &dataset, const QString &keyField, const QString &deleteSql)
{
    if (!dataset.locate(keyField, QString()))
        return;
    DB1.execute(deleteSql);
    // Otherwise the dataset would go on showing rows that are gone until its next re-open.
    dataset.refresh();
}

void TDaM1::setNextKey(Dataset &dataset, const QString &maxSql)
{
    // An empty table, or one holding only NULL keys, starts at 1.
    const QVariant max = DB1.scalar(maxSql);
    dataset.fieldByName(kIndexs).setValue((max.isNull() ? 0.0 : max.toDouble()) + 1.0);
}

void TDaM1::QySingleBeforeInsert(Dataset &dataset) { openPendingInsert(dataset); }

void TDaM1::QySubjIdBeforeInsert(Dataset &dataset)
{
    removeEmptyKeyRows(dataset, QStringLiteral("subjno"),
                       QStringLiteral("delete from subjid where (subjno  is null) or subjno  = '' "));
    openPendingInsert(dataset);
}

void TDaM1::QyUserBeforeInsert(Dataset &dataset)
{
    removeEmptyKeyRows(dataset, QStringLiteral("user_number"),
                       QStringLiteral("delete from user1 where (user_number  is null) or user_number  = '' "));
    openPendingInsert(dataset);
}

void TDaM1::QyinpaytagBeforeInsert(Dataset &dataset)
{
    removeEmptyKeyRows(dataset, QStringLiteral("tagnm"),
                       QStringLiteral("delete from inpaytag where (tagnm is null) or tagnm = '' "));
    openPendingInsert(dataset);
}

void TDaM1::QyInPayBeforeInsert(Dataset &dataset) { openPendingInsert(dataset); }

void TDaM1::QySubjIdAfterInsert(Dataset &dataset)
{
    dataset.fieldByName(QStringLiteral("subjno")).setValue(QString());
    setNextKey(dataset, QStringLiteral("select max(indexs) from subjid "));
}

void TDaM1::QyUserAfterInsert(Dataset &dataset)
{
    dataset.fieldByName(QStringLiteral("user_number")).setValue(QString());
    setNextKey(dataset, QStringLiteral("select max(indexs) from user1 "));
}

void TDaM1::QyInPayAfterInsert(Dataset &dataset)
{
    dataset.fieldByName(QStringLiteral("mno")).setValue(QString());
    dataset.fieldByName(QStringLiteral("imoney")).setValue(0.0);
    dataset.fieldByName(QStringLiteral("omoney")).setValue(0.0);
    dataset.fieldByName(QStringLiteral("busno")).setValue(edit.CurrentBusno);
    dataset.fieldByName(QStringLiteral("stab")).setValue(QString());
    setNextKey(dataset, QStringLiteral("select max(indexs) from inpay "));
}

void TDaM1::QyinpaytagAfterInsert(Dataset &dataset)
{
    setNextKey(dataset, QStringLiteral("select max(indexs) from inpaytag "));
    edit.OldTagName.clear();
}

void TDaM1::PKey(Field &, const QVariant &proposed)
{
    if (!FKeyValue.isEmpty())
        return;
    FKeyValue = proposed.isNull() ? QString() : QString::number(proposed.toDouble(), 'g', 17);
    if (FKeyValue.isEmpty())
        throw SilentAbort();
    if (!FKeyField.isEmpty())
        FRelocate = true;
}

// --- edits, posts, cancels, deletes -----------------------------------------------------------

void TDaM1::QySingleBeforeEdit(Dataset &dataset)
{
    if (edit.EditOwner)
        return;
    edit.EditOwner = &dataset;
    StartTrans();
}

void TDaM1::QyinpaytagBeforeEdit(Dataset &dataset)
{
    edit.OldTagName = dataset.fieldByName(QStringLiteral("tagnm")).asString();
    QySingleBeforeEdit(dataset);
}

// A post's write and what its after-post adds stand or fall together, in one transaction: the pending
// edit's for its owner, also when a failed save ended the one the edit began in. Any other dataset's
// post is a save of its own, committed before it is reported done, so that no later failure of the
// owner takes it back. What the open transaction holds is committed first: the owner writes nothing of
// its row before its own post, so that is only work meant to stand (blank rows removed, as a cancel
// commits them too).
void TDaM1::beginPostTransaction(const Dataset &dataset)
{
    if (!edit.ownedBy(dataset)) {
        try {
            CommitTrans();
        } catch (...) {
            quietly([this] { RollbackTrans(); });
            throw;
        }
    }
    StartTrans();
}

void TDaM1::QySingleBeforePost(Dataset &dataset) { beginPostTransaction(dataset); }

void TDaM1::QySingleAfterPost(Dataset &dataset)
{
    if (!edit.ownedBy(dataset))
        commitPendingEdit({});
    else if (dataset.isActive())
        closePendingEdit(dataset);
}

void TDaM1::QyinpaytagAfterPost(Dataset &dataset)
{
    const QString from = edit.OldTagName.trimmed();
    const bool renamed = !from.isEmpty() && from != dataset.fieldByName(QStringLiteral("tagnm")).asString().trimmed();
    // The journal's lists change in the tag row's transaction: both stand, or neither.
    const std::function<void()> rename = renamed ? std::function<void()>([this] { RenameTagInJournal(); }) : nullptr;
    if (!edit.ownedBy(dataset))
        commitPendingEdit(rename);
    else if (dataset.isActive())
        closePendingEdit(dataset, rename);
    else if (rename)
        rename();
}

void TDaM1::QySinglePostError(Dataset &dataset)
{
    // Whatever the post's transaction holds goes with the failed row. A row still being edited keeps
    // the pending edit, to be put right and saved again.
    quietly([this] { RollbackTrans(); });
    edit.BalanceChanged = false;
    ReleaseEditOf(dataset);
}

void TDaM1::QySingleBeforeClose(Dataset &dataset)
{
    if (!edit.ownedBy(dataset) || !dataset.isEditing())
        return;
    // The typed row goes with the close, as with a cancel; a failing commit must not keep the dataset open.
    endPendingEdit();
    quietly([this] { commitWithoutRow(); });
}

void TDaM1::QySingleAfterCancel(Dataset &dataset)
{
    if (edit.ownedBy(dataset)) {
        endPendingEdit();
        commitWithoutRow();
        return;
    }
    // The edit the transaction was begun for lost its owner to a reset: with nothing else being typed,
    // this cancel ends it, so that nothing waits on it.
    if (!edit.EditOwner)
        CommitIdleTransaction();
}

// Nothing of a dropped row was written, so the transaction holds only work meant to stand (the removal of
// blank rows): it is committed now rather than left open for whatever statement comes next to be
// committed or rolled back with.
void TDaM1::commitWithoutRow()
{
    try {
        CommitTrans();
    } catch (...) {
        quietly([this] { RollbackTrans(); });
        throw;
    }
}

void TDaM1::QySingleBeforeDelete(Dataset &dataset)
{
    if (!edit.EditOwner)
        edit.EditOwner = &dataset;
}

void TDaM1::QySingleAfterDelete(Dataset &dataset)
{
    if (!edit.ownedBy(dataset))
        return;
    edit.EditOwner = nullptr;
    edit.InsertingFlag = false;
}

TDaM1::TypedRow TDaM1::typedRow(const Dataset &dataset)
{
    TypedRow row;
    row.inserting = dataset.state() == Dataset::State::Insert;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        row.values << dataset.field(i).value();
    return row;
}

void TDaM1::putBack(Dataset &dataset, const TypedRow &typed)
{
    if (!dataset.isActive())
        return;
    // The row was written and then rolled back with its commit: it waits again as it was written, with
    // no statement run, since the failure may have left the database unreadable for now.
    if (!dataset.isEditing()) {
        if (dataset.unpost()) {
            // Edited again, so the pending edit is the row's once more, unless another window holds one.
            if (!edit.EditOwner)
                edit.EditOwner = &dataset;
        } else {
            if (edit.ownedBy(dataset))
                ResetEditState();
            if (typed.inserting)
                dataset.append();
            else
                dataset.edit();
        }
    }
    for (int i = 0; i < dataset.fieldCount() && i < typed.values.size(); ++i) {
        Field &f = dataset.field(i);
        // A new row keeps the key its insert gave it.
        if (f.isLookup() || f.isReadOnly() || f.name() == kIndexs)
            continue;
        if (f.value() != typed.values[i])
            f.setValue(typed.values[i]);
    }
}

void TDaM1::SaveRow(Dataset &dataset, const std::function<void()> &prepare)
{
    if (!dataset.isActive() || !dataset.isEditing())
        return;
    const TypedRow typed = typedRow(dataset);
    try {
        if (prepare)
            prepare();
        dataset.post();
    } catch (...) {
        // The first failure is the one reported; the row is put back as typed whatever follows.
        quietly([this] { RollbackTrans(); });
        quietly([&] { putBack(dataset, typed); });
        // The row waits as typed; its next save starts a transaction of its own.
        quietly([this] { RollbackTrans(); });
        throw;
    }
}

TDaM1::RowSave TDaM1::SaveCodedRow(Dataset &dataset, const QString &codeField, bool checkCode)
{
    try {
        if (dataset.isEditing()) {
            const QString code = dataset.fieldByName(codeField).asString().trimmed();
            if (code.isEmpty()) {
                dataset.cancel();
                CommitTrans();
                return RowSave::Dropped;
            }
            // However the save is reached, a code is stored only once.
            if (checkCode && CodeTaken(dataset, codeField, code))
                return RowSave::CodeTaken;
            SaveRow(dataset);
            return RowSave::Saved;
        }
        CommitTrans();
    } catch (const AppError &) {
        quietly([this] { RollbackTrans(); });
        throw;
    }
    return RowSave::Saved;
}

void TDaM1::DeleteCurrentRow(Dataset &dataset)
{
    try {
        StartTrans();
        dataset.remove();
        CommitTrans();
    } catch (...) {
        quietly([this] { RollbackTrans(); });
        ReleaseEditOf(dataset);
        throw;
    }
    edit.InsertingFlag = false;
}

TDaM1::TagRenameRoutine &TDaM1::tagRenameInJournal()
{
    static TagRenameRoutine routine;
    return routine;
}

TDaM1::TagNameRule &TDaM1::tagNameRule()
{
    static TagNameRule rule;
    return rule;
}

void TDaM1::QyinpaytagBeforePost(Dataset &dataset)
{
    if (tagNameRule()) {
        Field &field = dataset.fieldByName(QStringLiteral("tagnm"));
        const QString name = tagNameRule()(field.asString());
        if (name != field.asString())
            field.setValue(name);
    }
    QySingleBeforePost(dataset);
}

void TDaM1::RenameTagInJournal()
{
    if (tagRenameInJournal())
        tagRenameInJournal()(*this, edit.OldTagName, Qyinpaytag.fieldByName(QStringLiteral("tagnm")).asString());
}
