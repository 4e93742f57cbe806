/*
 * Carries out the journal's entry and subject actions on the data module's datasets QyInPay and
 * QySubjId and its connection DB1. An entry is checked first, and its voucher number and payer are
 * then assigned inside the function that SaveRow is given. Voucher numbers come from
 * VoucherNo::next for the row's date. The balance, payer and tag reads are direct queries on the
 * database.
 */
#include "JournalService.h"

#include "core/BalanceRule.h"
#include "core/ProgramSettings.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "journal/VoucherNo.h"

namespace {
const QString SubjectCode = QStringLiteral("subjno");

Field &fieldOf(Dataset &ds, const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }
} // namespace

// --- entries ----------------------------------------------------------------------------------

void JournalService::checkEntry(const EntryInput &input)
{
    Dataset &ds = m_dm.QyInPay;
    Field &sdate = fieldOf(ds, "sdate");
    // Only an insert with a valid input date overwrites sdate. The date checked for an insert is
    // the input's, so an insert whose input date is invalid is refused even when sdate holds one.
    if (ds.state() == Dataset::State::Insert && input.date.isValid() && sdate.asDate() != input.date)
        sdate.setValue(input.date);
    const QDate date = ds.state() == Dataset::State::Insert ? input.date : sdate.asDate();
    if (!date.isValid())
        throw EntryRefused(EntryField::Date, uiText(Txt::DateRequired));
    // The code is trimmed before SubjectExists is asked.
    const QString subject = fieldOf(ds, "subjno").asString().trimmed();
    if (!m_dm.SubjectExists(subject))
        throw EntryRefused(EntryField::Subject, uiText(Txt::InvalidInput));
}

void JournalService::saveEntry(const EntryInput &input)
{
    Dataset &ds = m_dm.QyInPay;
    // With no active dataset or no edit in progress, the save returns without checking or writing
    // anything.
    if (!ds.isActive() || !ds.isEditing())
        return;
    checkEntry(input);
    // A failed save takes its voucher number back with the rest: the retry numbers the entry afresh.
    m_dm.SaveRow(ds, [&] {
        // Only a blank voucher number is replaced, using the sdate that checkEntry may have just
        // set; a number already present is kept.
        if (fieldOf(ds, "mno").asString().trimmed().isEmpty())
            assignVoucherNo(fieldOf(ds, "sdate").asDate());
        if (!input.payer.isEmpty())
            fieldOf(ds, "busno").setValue(CutAtBlank(input.payer));
    });
}

QString JournalService::proposedVoucherNo(const QDate &date) const
{
    return VoucherNo::next(m_dm.DB1, date, Settings.DateValue);
}

void JournalService::assignVoucherNo(const QDate &date)
{
    fieldOf(m_dm.QyInPay, "mno").setValue(proposedVoucherNo(date));
}

void JournalService::deleteEntry()
{
    if (m_dm.QyInPay.recordCount() > 0)
        m_dm.DeleteInPayRow();
}

double JournalService::currentBalance() const
{
    Database &db = m_dm.DB1;
    // One row is fetched through limitClause(1, 0), the first in the ordering on indexs that
    // orderTerm builds with its flag set.
    const QVariant last = db.scalar(QStringLiteral("select amoney from inpay order by ")
                                    + db.dialect().orderTerm(QStringLiteral("indexs"), true)
                                    + db.dialect().limitClause(1, 0));
    // An empty journal's balance is the one it opens with.
    if (!last.isValid())
        return BalanceRule::fromUnits(BalanceRule::openingUnits(db, BalanceRule::StoredPlaces), BalanceRule::StoredPlaces);
    return last.isNull() ? 0.0 : last.toDouble();
}

QList<JournalService::Payer> JournalService::payers() const
{
    QList<Payer> out;
    // Payers come in busno order, and the query is finished before the list is returned.
    QSqlQuery q = m_dm.DB1.query(QStringLiteral("SELECT BUSNO , BUSNM FROM empl ORDER BY BUSNO"));
    while (q.next())
        out << Payer{q.value(0).toString(), q.value(1).toString()};
    q.finish();
    return out;
}

QStringList JournalService::tagNames() const
{
    QStringList out;
    QSqlQuery q = m_dm.DB1.query(QStringLiteral("SELECT tagnm,indexs FROM inpaytag ORDER BY indexs"));
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    return out;
}

// --- subjects ---------------------------------------------------------------------------------

bool JournalService::subjectCodeTaken(const QString &code) const
{
    // The subject actions delegate to the data module with "subjno" as the code field.
    return m_dm.CodeTaken(m_dm.QySubjId, SubjectCode, code);
}

TDaM1::RowSave JournalService::saveSubject(bool inserting)
{
    return m_dm.SaveCodedRow(m_dm.QySubjId, SubjectCode, inserting);
}

void JournalService::deleteSubject() { m_dm.DeleteCurrentRow(m_dm.QySubjId); }
