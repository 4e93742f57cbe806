#pragma once
#include "core/TDaM1.h"
#include "platform/Errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The payer master's use cases on the data module's QyEmpl: the whole list or a narrowed result in an
// order chosen from a fixed list of columns, the new payer's code step, the save with its date checks,
// the cancel and the delete; and the payer picker's list (QyEmpl_S). Payer names elsewhere (journal,
// users, reports) are read from the table itself, so a narrowed QyEmpl never hides a payer from them.
class PayerService {
public:
    explicit PayerService(TDaM1 &dm) : m_dm(dm) {}

    // The query page's conditions; empty (or blank, where trimmed) ones do not apply.
    struct Conditions {
        QString codeFrom, codeTo; // trimmed; "to" alone is taken as entered, with "from" it is filled to 8 with Z
        QString name;             // contained, as typed
        QString sex, blood;       // equal to the text as shown, when its trimmed text is not empty
        QString phone;            // beginning of the telephone or the mobile number
        QString id;               // beginning of the ID number
        QString department;       // equal, when its trimmed text is not empty
        QString address;          // contained in either address
    };
    struct Select {
        QString sql;
        SqlParams params;
    };
    // The select of the payers meeting every applicable condition, ordered by `orderField` (one of
    // sortableFields(), else the code). Typed texts are bound parameters; a % or _ typed into a
    // contains or begins-with condition keeps its LIKE meaning, as users of this page expect.
    static Select selectFor(const Conditions &conditions, const QString &orderField = QStringLiteral("busno"));
    // The columns a title click may order by.
    static const QStringList &sortableFields();

    // All payers in code order.
    void showAll();
    // The payers meeting the conditions, in code order; true when there is at least one.
    bool search(const Conditions &conditions);
    // The current result (all payers or the last search) again, ordered by the field. A field outside
    // sortableFields() is refused.
    void sortBy(const QString &field);
    QString orderField() const;
    // Runs `act` with the list narrowed to the current payer, then shows the result shown before (its
    // conditions and order) again, on that payer, also when `act` fails. Nothing on an empty list.
    void withCurrentOnly(const std::function<void()> &act);

    // The payer picker's list (the data module's QyEmpl_S), in code order: every payer, the payers whose
    // code begins with `text`, or those whose name contains it as typed; LIKE's wildcards in `text` are
    // taken literally. True when it lists any payer.
    enum class PickerMatch { All, CodeBegins, NameContains };
    bool listForPicker(PickerMatch match = PickerMatch::All, const QString &text = {});

    // The details the record page keeps outside the bound fields: the blood box's text and the three
    // date edits. A date is either empty, or typed (valid or not).
    struct DateInput {
        bool empty = true;
        QDate date; // invalid while `empty` is false: a wrong date
        static DateInput none() { return {}; }
        static DateInput of(const QDate &d) { return {false, d}; }
    };
    enum class DateField { Birthday, InDate, OutDate };
    struct Details {
        QString blood;
        DateInput birthday, inDate, outDate;
    };
    // A save refused for a wrong date in one of the date fields.
    class DateRefused : public AppError {
    public:
        explicit DateRefused(DateField field);
        DateField field() const { return m_field; }

    private:
        DateField m_field;
    };
    // Throws DateRefused for the first date that is typed but wrong.
    static void checkDates(const Details &details);

    // Starts a new payer on the whole list: the pending edit and its transaction open.
    void startNew();
    // In insert state: saves the new payer's code (with the details) and opens the row again for the
    // rest. A blank code is refused silently (SilentAbort), a taken one with "編號不可重複"; the row then
    // stays in insert state.
    void takeNewCode(const Details &details);
    // Starts the change of the current payer; false on an empty list.
    bool startChange();
    // In insert or edit state: a row with a code takes the details (dates checked first) and is posted
    // and committed; a row without a code is dropped. A refusal leaves the row as it was.
    void postOrCancel(const Details &details);
    // Drops the change or the unsaved new row; no transaction of the payer stays open.
    void cancel();
    // Deletes the current payer (after saving what is pending) in one transaction; nothing asks whether
    // journal rows or users refer to it. A failure is rolled back and rethrown; the payer stays.
    void deleteCurrent(const Details &details);

private:
    Dataset &qy() const { return m_dm.QyEmpl; }
    void reopen(const QString &sql, const SqlParams &params) { reopen(qy(), sql, params); }
    static void reopen(Dataset &dataset, const QString &sql, const SqlParams &params);
    void writeDetails(const Details &details);

    TDaM1 &m_dm;
};
