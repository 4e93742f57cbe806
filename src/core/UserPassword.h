#pragma once
#include <QString>

class Dataset;

// Users' passwords: only a salted hash is kept (column pass_hash); user_pass stays empty. A user without
// a hash whose user_pass is empty has the empty password.
namespace UserPassword {

// What the grid shows in place of a password that is set.
inline const QString Mask = QStringLiteral("********");

// Whether the typed text is the user's password, letter case included. Constant time against a hash.
bool matches(const QString &typed, const QString &hash, const QString &clearPass);
// Whether the current row of QyUser (or the given row) has a non-empty password.
bool isSet(const Dataset &users, int row);
// Gives the current row a new password (the dataset must be inserting or editing; an empty text
// removes the password).
void set(Dataset &users, const QString &password);

} // namespace UserPassword
