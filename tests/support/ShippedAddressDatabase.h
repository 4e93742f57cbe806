#pragma once
#include <QString>

// The address database the program folder ships, from the source tree.
QString shippedAddressDatabase();
// A writable copy of it as commondb/commondb.mdb under `programDir`; returns the copy's path.
QString copyShippedAddressDatabase(const QString &programDir);
