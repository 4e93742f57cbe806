/*
 * Builds and reruns the payer list's queries on the empl table and drives the editing of one payer
 * row. selectFor turns the search conditions into a where clause with bound parameters and an
 * order by clause. reopen closes a dataset, sets its text and parameters and opens it again;
 * showAll, search, sortBy and withCurrentOnly use it on qy(), and listForPicker on QyEmpl_S. The
 * order field is read back from the last " order by " in the text, and every query built here ends
 * with that clause. Editing goes through startNew or startChange, then takeNewCode or
 * postOrCancel, and cancel resets and commits the data module's shared edit state.
 */
#include "journal/PayerService.h"

#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/db/SqlDialect.h"

namespace {
const QString CodeField = QStringLiteral("busno");
const QString OrderBy = QStringLiteral(" order by ");
constexpr int CodeWidth = 8;
} // namespace

// selectFor and sortBy accept an order field only from this list, so any field name placed into
// the SQL text comes from it.
const QStringList &PayerService::sortableFields()
{
    static const QStringList fields = {
        QStringLiteral("busno"), QStringLiteral("busnm"),  QStringLiteral("sex"),     QStringLiteral("lin_k"),
        QStringLiteral("blood"), QStringLiteral("id"),     QStringLiteral("adrs1"),   QStringLiteral("adrs2"),
        QStringLiteral("tel1"),  QStringLiteral("mobil"),  QStringLiteral("memo1"),   QStringLiteral("indate"),
        QStringLiteral("outdate"), QStringLiteral("birthday")};
    return fields;
}

PayerService::Select PayerService::selectFor(const Conditions &c, const QString &orderField)
{
    QStringList where;
    SqlParams params;
    // Stores the value under the name and returns the ":name" placeholder. The phone and address
    // conditions use their placeholder twice.
    auto bind = [&params](const char *name, const QString &value) {
        params.insert(QString::fromLatin1(name), value);
        return QStringLiteral(":") + QString::fromLatin1(name);
    };

    const QString from = c.codeFrom.trimmed();
    const QString to = c.codeTo.trimmed();
    if (!from.isEmpty() && !to.isEmpty()) {
        // The upper end covers every longer code that begins with it.
        const QString upper = to + QString(std::max<qsizetype>(0, CodeWidth - to.size()), u'Z');
        where << QStringLiteral("busno between %1 and %2").arg(bind("codefrom", from), bind("codeto", upper));
    } else if (!from.isEmpty()) {
        where << QStringLiteral("busno >= %1").arg(bind("codefrom", from));
    } else if (!to.isEmpty()) {
        where << QStringLiteral("busno <= %1").arg(bind("codeto", to));
    }
    // The name and address match anywhere, while phone and id match a prefix. Sex, blood and
    // department are tested for blank after trimming but are bound as typed.
    if (!c.name.isEmpty())
        where << QStringLiteral("busnm like %1").arg(bind("name", u'%' + c.name + u'%'));
    if (!c.sex.trimmed().isEmpty())
        where << QStringLiteral("sex = %1").arg(bind("sex", c.sex));
    if (!c.blood.trimmed().isEmpty())
        where << QStringLiteral("blood = %1").arg(bind("blood", c.blood));
    if (!c.phone.isEmpty()) {
        const QString p = bind("phone", c.phone + u'%');
        where << QStringLiteral("(tel1 like %1 or mobil like %1)").arg(p);
    }
    if (!c.id.isEmpty())
        where << QStringLiteral("id like %1").arg(bind("id", c.id + u'%'));
    if (!c.department.trimmed().isEmpty())
        where << QStringLiteral("lin_k = %1").arg(bind("department", c.department));
    if (!c.address.isEmpty()) {
        const QString p = bind("address", u'%' + c.address + u'%');
        where << QStringLiteral("(adrs1 like %1 or adrs2 like %1)").arg(p);
    }

    // An unknown order field falls back to busno.
    const QString order = sortableFields().contains(orderField) ? orderField : CodeField;
    QString sql = QStringLiteral("select * from empl");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return {sql + OrderBy + order, params};
}

void PayerService::reopen(Dataset &q, const QString &sql, const SqlParams &params)
{
    q.close();
    q.setSql(sql);
    // Parameters are set after the text and before open.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
}

void PayerService::showAll()
{
    const Select s = selectFor({});
    reopen(s.sql, s.params);
}

bool PayerService::search(const Conditions &conditions)
{
    const Select s = selectFor(conditions);
    reopen(s.sql, s.params);
    // True when at least one payer matched.
    return !qy().isEmpty();
}

QString PayerService::orderField() const
{
    const QString &sql = qy().sql();
    const qsizetype at = sql.lastIndexOf(OrderBy, -1, Qt::CaseInsensitive);
    // The search is case-insensitive; when there is no clause, busno is returned.
    return at < 0 ? CodeField : sql.mid(at + OrderBy.size()).trimmed();
}

void PayerService::sortBy(const QString &field)
{
    if (!sortableFields().contains(field))
        throw AppError(QStringLiteral("無法依「%1」排序").arg(field));
    // The conditions in force stay: only the ordering clause, always the last one, is replaced.
    const QString &sql = qy().sql();
    const qsizetype at = sql.lastIndexOf(OrderBy, -1, Qt::CaseInsensitive);
    const QString body = at < 0 ? sql : sql.left(at);
    // The former parameters are reused with the body of the text before the clause.
    reopen(body + OrderBy + field, qy().params());
}

// Narrows the list to the current payer's code while act runs. The former query is then restored
// and the payer located again, whether act returns or throws. An empty list runs nothing.
void PayerService::withCurrentOnly(const std::function<void()> &act)
{
    Dataset &q = qy();
    if (q.isEmpty())
        return;
    const QString sql = q.sql();
    const SqlParams params = q.params();
    const QString code = q.fieldByName(CodeField).asString();
    const auto restore = [&] {
        reopen(sql, params);
        q.locate(CodeField, code);
    };
    try {
        reopen(QStringLiteral("select * from empl where busno = :printcode order by busno"), {{QStringLiteral("printcode"), code}});
        act();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool PayerService::listForPicker(PickerMatch match, const QString &text)
{
    QString sql = QStringLiteral("select * from empl");
    SqlParams params;
    // With CodeBegins the text is a prefix of busno, and with NameContains it can appear anywhere
    // in busnm. The text goes through likeLiteral with the LikeEscape clause. Any other match
    // lists every payer.
    if (match == PickerMatch::CodeBegins) {
        sql += QStringLiteral(" where busno like :pattern") + QLatin1String(LikeEscape);
        params.insert(QStringLiteral("pattern"), QString(likeLiteral(text) + u'%'));
    } else if (match == PickerMatch::NameContains) {
        sql += QStringLiteral(" where busnm like :pattern") + QLatin1String(LikeEscape);
        params.insert(QStringLiteral("pattern"), QString(u'%' + likeLiteral(text) + u'%'));
    }
    Dataset &q = m_dm.QyEmpl_S;
    reopen(q, sql + OrderBy + CodeField, params);
    return !q.isEmpty();
}

// The refusal carries the invalid-date text with an Ok button and remembers which date field
// failed.
PayerService::DateRefused::DateRefused(DateField field)
    : AppError(AppError::refusal(uiText(Txt::InvalidDate), AppError::Button::Ok)), m_field(field)
{
}

void PayerService::checkDates(const Details &details)
{
    const std::pair<const DateInput *, DateField> dates[] = {{&details.birthday, DateField::Birthday},
                                                             {&details.inDate, DateField::InDate},
                                                             {&details.outDate, DateField::OutDate}};
    // Only a date that is both given and invalid is refused. The order is birthday, in date, then
    // out date, so the first bad one is reported.
    for (const auto &[input, field] : dates)
        if (!input->empty && !input->date.isValid())
            throw DateRefused(field);
}

void PayerService::writeDetails(const Details &details)
{
    Dataset &q = qy();
    q.fieldByName(QStringLiteral("blood")).setValue(details.blood);
    const std::pair<const DateInput *, const char *> dates[] = {
        {&details.birthday, "birthday"}, {&details.inDate, "indate"}, {&details.outDate, "outdate"}};
    for (const auto &[input, name] : dates) {
        Field &f = q.fieldByName(QString::fromLatin1(name));
        // An empty date input clears the field instead of storing an invalid date.
        if (input->empty)
            f.clear();
        else
            f.setValue(input->date);
    }
}

// The full list is shown and InsertingFlag is cleared before the new row is inserted.
void PayerService::startNew()
{
    showAll();
    m_dm.edit.InsertingFlag = false;
    qy().insert();
}

// Runs only in insert state. After the code is checked and the row posted, the row is put back
// into edit and InsertingFlag marks it.
void PayerService::takeNewCode(const Details &details)
{
    Dataset &q = qy();
    if (q.state() != Dataset::State::Insert)
        return;
    const QString code = q.fieldByName(CodeField).asString().trimmed();
    m_dm.CheckNewPayerCode(code);
    // The new row is stored with its code alone; the details follow as a change of that row.
    postOrCancel(details);
    q.edit();
    m_dm.edit.InsertingFlag = true;
}

bool PayerService::startChange()
{
    if (qy().isEmpty())
        return false;
    qy().edit();
    return true;
}

void PayerService::postOrCancel(const Details &details)
{
    Dataset &q = qy();
    if (!q.isEditing())
        return;
    const QString code = q.fieldByName(CodeField).asString().trimmed();
    // A row with a blank code is cancelled, not saved.
    if (code.isEmpty()) {
        cancel();
        return;
    }
    if (q.state() == Dataset::State::Insert)
        m_dm.CheckNewPayerCode(code);
    // Nothing is assigned before every date has passed, so a refusal leaves the row as it was.
    checkDates(details);
    m_dm.SaveRow(q, [&] { writeDetails(details); });
}

void PayerService::cancel()
{
    Dataset &q = qy();
    if (q.isEditing())
        q.cancel();
    // With no other window's edit pending, nothing written since the edit began is meant to stay open.
    if (m_dm.edit.EditOwner && !m_dm.edit.ownedBy(q))
        return;
    m_dm.ResetEditState();
    // A commit that fails is rolled back quietly, and the commit's own error is rethrown.
    try {
        m_dm.CommitTrans();
    } catch (...) {
        quietly([this] { m_dm.RollbackTrans(); });
        throw;
    }
}

void PayerService::deleteCurrent(const Details &details)
{
    Dataset &q = qy();
    if (q.isEmpty())
        return;
    // A pending edit is posted or cancelled first. Cancelling a blank new row can leave the list
    // empty, hence the second check before the delete.
    postOrCancel(details);
    if (q.isEmpty())
        return;
    m_dm.DeleteCurrentRow(q);
    m_dm.edit.InsertingFlag = false;
}
