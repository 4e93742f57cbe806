// The journal's running balance (BalanceRule): each row's amoney is the sum of the rows before it in
// indexs order plus its own income minus its expense. A changed or deleted row carries its difference
// into every later row in the same transaction as the row's own change.
#include "core/TDaM1.h"

#include "core/BalanceRule.h"
#include "core/ProgramSettings.h"
#include "platform/Errors.h"

namespace {
const QString kIndexs = QStringLiteral("indexs");
} // namespace

// One sum of each row's change, read in indexs order from the balance index: its running total is the
// running balance, which stays within AmountLimit, where the journal's income alone, summed apart,
// could leave the 64-bit range of the SQL sum. The opening balance comes first, as the recount's does.
qint64 TDaM1::earlierUnits(double indexs)
{
    constexpr int stored = BalanceRule::StoredPlaces;
    SqlParams params = BalanceRule::storedSqlParams();
    params.insert(QStringLiteral("indexs"), indexs);
    return BalanceRule::openingUnits(DB1, stored)
         + BalanceRule::sumUnits(DB1, BalanceRule::changeUnitsSql(DB1.dialect()),
                                 QStringLiteral(" FROM inpay WHERE indexs < :indexs"), params);
}

// Later balances take the change as it is, in whole units of the finest stored place: rounding them to
// a Decimals changed since they were written would move them by more than the change.
void TDaM1::carryBalance(double delta, double afterIndexs)
{
    // Refused when it would take a later balance beyond the limit: only the far end on the side the
    // change moves to can cross it.
    if (delta != 0) {
        const QVariant edge = DB1.scalar(QStringLiteral("SELECT %1(amoney) FROM inpay WHERE indexs > :indexs")
                                             .arg(delta > 0 ? QStringLiteral("max") : QStringLiteral("min")),
                                         {{QStringLiteral("indexs"), afterIndexs}});
        if (!edge.isNull())
            BalanceRule::checkWithinLimit(edge.toDouble() + delta);
    }
    SqlParams params = BalanceRule::storedSqlParams({QStringLiteral("a")});
    params.insert(QStringLiteral("delta"), BalanceRule::toUnits(delta, BalanceRule::StoredPlaces));
    params.insert(QStringLiteral("indexs"), afterIndexs);
    DB1.execute(QStringLiteral("UPDATE inpay SET amoney = %1 WHERE indexs > :indexs")
                    .arg(BalanceRule::amountSql(BalanceRule::unitsSql(DB1.dialect(), QStringLiteral("amoney"), QStringLiteral("a"))
                                                + QStringLiteral(" + :delta"))),
                params);
}

void TDaM1::QyInPayBeforeEdit(Dataset &dataset)
{
    // Taken whoever owns the pending edit: the carry of this edit is measured against it.
    edit.OldAmoney = dataset.fieldByName(QStringLiteral("amoney")).asFloat();
    edit.OldImoney = dataset.fieldByName(QStringLiteral("imoney")).asFloat();
    edit.OldOmoney = dataset.fieldByName(QStringLiteral("omoney")).asFloat();
    QySingleBeforeEdit(dataset);
}

void TDaM1::QyInPayBeforePost(Dataset &dataset)
{
    edit.BalanceChanged = false;
    const double income = dataset.fieldByName(QStringLiteral("imoney")).asFloat();
    const double expense = dataset.fieldByName(QStringLiteral("omoney")).asFloat();
    // The limit holds what the user changes. A row stored beyond it (an older database, a restored
    // backup) keeps what the edit leaves alone, and its remark can still be mended.
    const bool inserting = dataset.state() != Dataset::State::Edit;
    const bool incomeChanged = inserting || income != edit.OldImoney;
    const bool expenseChanged = inserting || expense != edit.OldOmoney;
    if (incomeChanged)
        BalanceRule::checkWithinLimit(income);
    if (expenseChanged)
        BalanceRule::checkWithinLimit(expense);
    // The row and the carry into later rows are committed together.
    beginPostTransaction(dataset);
    // Its balance is what the rows up to it add up to, which only a change of an amount moves: an edit
    // of anything else neither rewrites nor carries it.
    if (!incomeChanged && !expenseChanged)
        return;
    const int decimals = Settings.Decimals;
    // The earlier rows are summed as stored and only the sum is rounded: rows kept with more places
    // than Decimals now allows still count in full.
    const qint64 earlier = BalanceRule::roundStoredUnits(earlierUnits(dataset.fieldByName(kIndexs).asFloat()), decimals);
    const double own = BalanceRule::fromUnits(earlier + BalanceRule::changeUnits(income, expense, decimals), decimals);
    BalanceRule::checkWithinLimit(own);
    dataset.fieldByName(QStringLiteral("amoney")).setValue(own);
    if (dataset.state() == Dataset::State::Edit && own != edit.OldAmoney) {
        edit.BalanceChanged = true;
        edit.BalanceDelta = own - edit.OldAmoney;
    }
}

void TDaM1::QyInPayAfterPost(Dataset &dataset)
{
    const bool carry = edit.BalanceChanged;
    const double delta = edit.BalanceDelta;
    const double key = dataset.fieldByName(kIndexs).asFloat();
    edit.BalanceChanged = false;
    if (!dataset.isActive())
        return;
    std::function<void()> beforeCommit;
    if (carry)
        beforeCommit = [this, delta, key] { carryBalance(delta, key); };
    if (edit.ownedBy(dataset))
        closePendingEdit(dataset, beforeCommit);
    else
        commitPendingEdit(beforeCommit);
    if (carry)
        dataset.reopen(true); // the later rows' balances changed under the dataset
}

void TDaM1::QyInPayBeforeDelete(Dataset &dataset)
{
    QySingleBeforeDelete(dataset);
    if (dataset.state() != Dataset::State::Browse)
        return;
    // The amounts as stored, not rounded again to the current Decimals.
    constexpr int stored = BalanceRule::StoredPlaces;
    edit.BalanceDelta = BalanceRule::fromUnits(BalanceRule::changeUnits(dataset.fieldByName(QStringLiteral("imoney")).asFloat(),
                                                                        dataset.fieldByName(QStringLiteral("omoney")).asFloat(),
                                                                        stored),
                                               stored);
    edit.BalanceChanged = edit.BalanceDelta != 0;
    if (edit.BalanceChanged)
        edit.DeletedIndexs = dataset.fieldByName(kIndexs).asFloat();
}

void TDaM1::DeleteInPayRow()
{
    Dataset &pay = QyInPay;
    if (!pay.isActive() || pay.isEmpty())
        return;
    edit.BalanceChanged = false;
    bool carried = false;
    try {
        StartTrans();
        pay.remove();
        if (edit.BalanceChanged) {
            carryBalance(-edit.BalanceDelta, edit.DeletedIndexs);
            carried = true;
        }
        edit.BalanceChanged = false;
        CommitTrans();
        edit.InsertingFlag = false;
    } catch (...) {
        edit.BalanceChanged = false;
        quietly([this] { RollbackTrans(); });
        ReleaseEditOf(pay);
        throw;
    }
    if (carried)
        pay.reopen(true); // stays on the row that followed the deleted one
}
