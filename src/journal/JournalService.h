#pragma once
#include "core/TDaM1.h"
#include "platform/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The journal's use cases for its windows, on the data module's datasets and its one pending edit:
// an entry's save with its voucher number, the delete with its carry, the current balance, the lists
// the entry dialog offers, and the subject master's save and delete.
class JournalService {
public:
    explicit JournalService(TDaM1 &dm) : m_dm(dm) {}

    // --- entries: QyInPay in insert or edit state ---

    struct EntryInput {
        QDate date;    // the date of a new entry (invalid: none); an existing entry keeps its own
        QString payer; // the payer chosen, its number first ("B2      name"); empty keeps the row's
    };
    enum class EntryField { Date, Subject };
    // A save refused for the content of one field.
    class EntryRefused : public AppError {
    public:
        EntryRefused(EntryField field, QString message)
            : AppError(AppError::refusal(std::move(message))), m_field(field)
        {
        }
        EntryField field() const { return m_field; }

    private:
        EntryField m_field;
    };

    // No entry is saved without a valid date and a subject that exists. A new entry takes the input's
    // date first. Throws EntryRefused.
    void checkEntry(const EntryInput &input);
    // Checks the entry, gives it a voucher number when it has none and the chosen payer, posts it with
    // its carry and commits. A refusal changes nothing; a failed write or commit is rolled back and
    // leaves the entry in insert or edit state with what was typed, then is rethrown.
    void saveEntry(const EntryInput &input);
    // The number the next entry of the date gets; throws AppError when the date has none to give.
    QString proposedVoucherNo(const QDate &date) const;
    // Gives the current entry the next voucher number of the date.
    void assignVoucherNo(const QDate &date);
    // Deletes the current entry and carries its amount out of the later balances, in one transaction.
    void deleteEntry();
    // The balance after the journal's last row; the opening balance when it has none.
    double currentBalance() const;

    struct Payer {
        QString number;
        QString name;
    };
    // The payers by number.
    QList<Payer> payers() const;
    // The tag names in creation order.
    QStringList tagNames() const;

    // --- subjects: QySubjId ---

    // Whether a subject other than the current row holds the code.
    bool subjectCodeTaken(const QString &code) const;
    // Saves the subject being entered or edited and commits; a new subject whose code is taken is
    // neither posted nor committed. A failure rolls back and is rethrown.
    TDaM1::RowSave saveSubject(bool inserting);
    // Deletes the current subject and commits; a failure rolls back and is rethrown.
    void deleteSubject();

private:
    TDaM1 &m_dm;
};
