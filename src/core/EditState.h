#pragma once
#include <QString>

class Dataset;

// The one pending edit of the program: which shared dataset owns it, the new row being entered, and
// the journal balance change it still has to carry. Held by the data module; its transaction is the
// journal database's own (Database::inTransaction).
struct EditState {
    // The dataset that owns the pending insert, edit or delete; null when none.
    const Dataset *EditOwner = nullptr;
    // A new row is being entered in a window (set and cleared by the windows' insert buttons).
    bool InsertingFlag = false;
    // Payer number of the logged-in user: the default payer of new journal rows.
    QString CurrentBusno;
    // The tag's name when its edit began.
    QString OldTagName;

    // Running balance of the journal: the change still to be carried into later rows.
    double OldAmoney = 0;
    // The row's amounts when its edit began: an amount the edit leaves as stored is not checked again.
    double OldImoney = 0, OldOmoney = 0;
    double BalanceDelta = 0;
    bool BalanceChanged = false;
    // Key (indexs) of the journal row being deleted, the carry's starting point.
    double DeletedIndexs = 0;

    bool ownedBy(const Dataset &dataset) const { return EditOwner == &dataset; }
};
