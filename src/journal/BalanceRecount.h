#pragma once
#include <QtGlobal>
#include <functional>

class Database;
class TDaM1;

// The full recount of the journal: every row, by its own identity, gets indexs 1..N in date and voucher
// order (rows equal in both keep their old order) and the balance after it, counted from the opening
// balance with each amount rounded to `decimals` first. Set-based: one ordered pass finds the rows whose
// place or balance differs, and only those are written, in row-id ranges. It runs in one transaction of
// the data module: it either completes or leaves the journal as it was and throws AppError.

using RecountProgress = std::function<void(qint64 done, qint64 total)>;

// `progress` runs before the first chunk, after each one and once the journal is stored, with done
// scaled to the rows written so far. Returns the number of rows.
qint64 RecountJournal(TDaM1 &dm, int decimals, const RecountProgress &progress = {}, int chunkRows = 20000);

