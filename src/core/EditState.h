#pragma once
#include <QString>

// Program-wide editing state shared by the data module's dataset events and the windows.

// DataSetTag of the dataset that owns the one pending insert, edit or delete; -1 when none.
extern int EditTag;
// A transaction started by the data module is open on the journal database.
extern bool InTransaction;
// A new row has been requested and its defaults are not yet filled.
extern bool InsertPending;
// A new row is being entered in a window (set and cleared by the windows' insert buttons).
extern bool InsertingFlag;
// Payer number of the logged-in user: the default payer of new journal rows.
extern QString CurrentBusno;
// The tag's name when its edit began.
extern QString OldTagName;

// Running balance of the journal: the change still to be carried into later rows.
extern double OldAmoney;
extern double BalanceDelta;
extern bool BalanceChanged;
extern QString DeletedIndexs;

// Back to the values at program start (tests).
void resetEditStateVariables();
