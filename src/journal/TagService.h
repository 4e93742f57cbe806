#pragma once
#include "core/TDaM1.h"

#include <QString>
#include <functional>

class Database;

// Progress of a walk over journal rows: `done` of `total` rows so far.
using TagProgress = std::function<void(qint64 done, qint64 total)>;

// How a tag's rename or removal reaches the journal's tag lists (inpay.stab). Only whole members
// change: renaming A leaves a list holding AB alone. Both run in the connection's open transaction
// and write the rows they change by row id, chunkRows rows per statement
// (at most 900: each row id is a bound parameter).
namespace TagPropagation {

// The list with the member `from` renamed to `to`.
QString renamed(const QString &list, const QString &from, const QString &to);
// The list without the member `name`; a list left with no member becomes empty.
QString removed(const QString &list, const QString &name);

// Lists that hold `from` and that the rename to `to` would make wider than a list may be.
qint64 overlongAfterRename(Database &db, const QString &from, const QString &to);
// Renames the member in every list that holds it. Refuses (AppError warning, before any write) when a
// list would outgrow its column. Returns the number of rows changed.
qint64 renameInJournal(Database &db, const QString &from, const QString &to, const TagProgress &progress = {},
                       int chunkRows = 1000);
// Removes the member from every list that holds it. Returns the number of rows changed.
qint64 removeFromJournal(Database &db, const QString &name, const TagProgress &progress = {}, int chunkRows = 1000);

} // namespace TagPropagation

// The data module's tag rename routine (installed at start-up): carries a tag row's rename into the
// journal's lists, in the row's own transaction, whatever windows exist. A rename posted by a
// TagService's save reports to that service's progress and walks in its chunks.
void carryTagRenameIntoJournal(TDaM1 &dm, const QString &from, const QString &to);

// The tag master's use cases on the data module's tag dataset (Qyinpaytag) and its pending edit.
class TagService {
public:
    explicit TagService(TDaM1 &dm, TagProgress progress = {}, int chunkRows = 1000);
    TagService(const TagService &) = delete;
    TagService &operator=(const TagService &) = delete;

    // The name a typed, pasted or committed text gives a tag (TagList::nameFrom). A name that no list
    // could hold (the delimiter or a control character in it) is refused with an AppError warning.
    static QString acceptedName(const QString &text);

    // Reads the tag list again: every tag in creation order.
    void showAll();

    enum class Save { Saved, Dropped, NameTaken };
    // Whether a tag row other than the current one holds the name.
    bool nameTaken(const QString &name) const;
    // Stores the accepted name of `typedName` in the tag row being entered or edited, posts it and
    // commits; a rename is carried into the journal in the same transaction. An empty new tag is
    // cancelled (Dropped: the window removes its placeholder). Refused, with the row left in edit: a
    // taken name (NameTaken), a name no list could hold, an existing tag's name cleared, a rename
    // that would make a journal list too long.
    // A failure rolls everything back and is rethrown, with the row back in edit as typed (the pending
    // edit's, its old name kept), so that saving it again stores the rename whole.
    Save saveTag(const QString &typedName);
    // Deletes the current tag row and removes its name from the journal's lists, in one transaction;
    // a row with a blank name touches no list. A failure rolls all of it back and is rethrown.
    void deleteTag();

private:
    TDaM1 &m_dm;
    TagProgress m_progress;
    int m_chunkRows;
    friend void carryTagRenameIntoJournal(TDaM1 &, const QString &, const QString &);
};
