/*
 * Defines the program-wide pending-edit variables with their idle values; resetEditStateVariables
 * returns each one to exactly those values.
 */
#include "EditState.h"

int EditTag = -1;
bool InTransaction = false;
bool InsertPending = false;
bool InsertingFlag = false;
QString CurrentBusno;
QString OldTagName;
double OldAmoney = 0;
double BalanceDelta = 0;
bool BalanceChanged = false;
QString DeletedIndexs;

void resetEditStateVariables()
{
    EditTag = -1;
    InTransaction = false;
    InsertPending = false;
    InsertingFlag = false;
    CurrentBusno.clear();
    OldTagName.clear();
    OldAmoney = 0;
    BalanceDelta = 0;
    BalanceChanged = false;
    DeletedIndexs.clear();
}
