// The journal's running balance: each row's amoney is the sum of the rows before it in indexs order
// plus its own income minus its expense. A changed or deleted row carries its difference into every
// later row in the same transaction as the row's own change.
#include "core/TDaM1.h"

#include "core/EditState.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "platform/Errors.h"

namespace {
const QString kIndexs = QStringLiteral("indexs");
} // namespace

double TDaM1::earlierSum(double indexs)
{
    // A NULL amount counts as 0 rather than dropping its row's other amount; summing each column
    // apart reads half as many values per row as coalescing each row.
    const QVariant sum = DB1.scalar(QStringLiteral("SELECT coalesce(sum(imoney),0) - coalesce(sum(omoney),0) as amount "
                                                   "from inpay where indexs<:indexs"),
                                    {{QStringLiteral("indexs"), indexs}});
    return sum.isNull() ? 0.0 : sum.toDouble();
}

void TDaM1::carryBalance(double delta, double afterIndexs)
{
    DB1.execute(QStringLiteral(" update inpay set amoney=amoney + :p1 where indexs>:indexs "),
                {{QStringLiteral("p1"), delta}, {QStringLiteral("indexs"), afterIndexs}});
}

void TDaM1::QyInPayBeforeEdit(Dataset &dataset)
{
    // Taken whoever owns the pending edit: the carry of this edit is measured against it.
    OldAmoney = dataset.fieldByName(QStringLiteral("amoney")).asFloat();
    QySingleBeforeEdit(dataset);
}

void TDaM1::QyInPayBeforePost(Dataset &dataset)
{
    BalanceChanged = false;
    // The row and the carry into later rows are committed together; a post retried after a failed
    // one finds no transaction open.
    if (EditTag == dataset.dataSetTag())
        StartTrans();
    const int decimals = Settings.Decimals;
    const double earlier = earlierSum(dataset.fieldByName(kIndexs).asFloat());
    const double own = RoundAmount(decimals, RoundAmount(decimals, earlier)
                                                 + RoundAmount(decimals, dataset.fieldByName(QStringLiteral("imoney")).asFloat())
                                                 - RoundAmount(decimals, dataset.fieldByName(QStringLiteral("omoney")).asFloat()));
    dataset.fieldByName(QStringLiteral("amoney")).setValue(own);
    if (dataset.state() == Dataset::State::Edit && own != OldAmoney) {
        BalanceChanged = true;
        BalanceDelta = own - OldAmoney;
    }
}

void TDaM1::QyInPayAfterPost(Dataset &dataset)
{
    if (dataset.dataSetTag() != EditTag) {
        // Another window owns the pending edit: the row went into its transaction, and so does the
        // carry, so later balances are never left behind the row's own.
        if (BalanceChanged && dataset.isActive()) {
            BalanceChanged = false;
            carryBalance(BalanceDelta, dataset.fieldByName(kIndexs).asFloat());
            dataset.reopen(true);
        }
        return;
    }
    const bool carry = BalanceChanged;
    const double delta = BalanceDelta;
    const double key = dataset.fieldByName(kIndexs).asFloat();
    BalanceChanged = false;
    if (!dataset.isActive())
        return;
    std::function<void()> beforeCommit;
    if (carry)
        beforeCommit = [this, delta, key] { carryBalance(delta, key); };
    closePendingEdit(dataset, beforeCommit);
    if (carry)
        dataset.reopen(true); // the later rows' balances changed under the dataset
}

void TDaM1::QyInPayBeforeDelete(Dataset &dataset)
{
    QySingleBeforeDelete(dataset);
    if (dataset.state() != Dataset::State::Browse)
        return;
    BalanceDelta = dataset.fieldByName(QStringLiteral("imoney")).asFloat()
        - dataset.fieldByName(QStringLiteral("omoney")).asFloat();
    BalanceChanged = BalanceDelta != 0;
    if (BalanceChanged)
        DeletedIndexs = QString::number(dataset.fieldByName(kIndexs).asFloat(), 'g', 17);
}

void TDaM1::DeleteInPayRow()
{
    Dataset &pay = QyInPay;
    if (!pay.isActive() || pay.isEmpty())
        return;
    BalanceChanged = false;
    pay.setCachedUpdates(true);
    bool carried = false;
    try {
        StartTrans();
        pay.remove();
        pay.applyUpdates();
        if (BalanceChanged) {
            carryBalance(-BalanceDelta, DeletedIndexs.toDouble());
            carried = true;
        }
        BalanceChanged = false;
        CommitTrans();
        InsertingFlag = false;
    } catch (...) {
        BalanceChanged = false;
        // A delete left open would keep the next edit of the journal from taking the pending edit,
        // and so from recording the row's balance that its carry is measured against.
        if (EditTag == pay.dataSetTag())
            EditTag = -1;
        try {
            RollbackTrans();
        } catch (const AppError &) {
        }
        pay.cancelUpdates();
        throw;
    }
    pay.commitUpdates();
    pay.setCachedUpdates(false);
    if (carried)
        pay.reopen(true); // stays on the row that followed the deleted one
}
