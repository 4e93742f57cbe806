#pragma once
#include "core/TDaM1.h"

#include <QString>

// The user master's use cases for its windows (the user window and the login), on the data module's
// QyUser and its pending edit.
class UserService {
public:
    explicit UserService(TDaM1 &dm) : m_dm(dm) {}

    // Whether a user other than the current row holds the number.
    bool numberTaken(const QString &number) const;
    // Saves the user being entered or edited and commits; a new user whose number is taken is neither
    // posted nor committed. A failure rolls back and is rethrown.
    TDaM1::RowSave save(bool inserting);
    // Deletes the current user and commits; a failure rolls back and is rethrown.
    void deleteCurrent();
    // The user's name, trimmed; empty when the number is blank or no user has it.
    QString userName(const QString &number) const;

private:
    TDaM1 &m_dm;
};
