#include "TagService.h"

#include "journal/TagList.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/db/Database.h"

#include <QScopedValueRollback>
#include <QStringList>
#include <algorithm>

namespace {

const QString TagField = QStringLiteral("tagnm");
const QString Delim = QString(TagList::Delimiter);

QString memberOf(const QString &name) { return Delim + TagList::trimmedName(name) + Delim; }

struct Hit {
    qint64 rid;
    QString list;
};

// Rows whose list holds the member. LIKE narrows the scan (it would also take a longer name, or
// another letter case, as a match); the exact test decides.
QList<Hit> listsHolding(Database &db, const QString &member, const QString &extraCondition = {},
                        const SqlParams &extraParams = {})
{
    SqlParams params = extraParams;
    params.insert(QStringLiteral("p"), QString(u'%' + likeLiteral(member) + u'%'));
    QSqlQuery q = db.query(QStringLiteral("SELECT %1, stab FROM inpay WHERE stab LIKE :p%2%3")
                               .arg(db.dialect().rowIdExpression(QStringLiteral("inpay")), QLatin1String(LikeEscape),
                                    extraCondition),
                           params);
    QList<Hit> hits;
    while (q.next()) {
        const QString list = q.value(1).toString();
        if (list.contains(member))
            hits.append({q.value(0).toLongLong(), list});
    }
    return hits;
}

// Row ids bound in one statement: below the fewest parameters an SQLite build accepts (999), with room
// for the statement's own.
constexpr int MaxBoundIds = 900;

// Writes `setExpression` into the rows of `hits`, by row id, a chunk per statement.
qint64 writeRows(Database &db, QList<Hit> hits, const QString &setExpression, const SqlParams &params,
                 const TagProgress &progress, int chunkRows)
{
    const qint64 total = hits.size();
    if (progress)
        progress(0, total);
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.rid < b.rid; });
    const QString rid = db.dialect().rowIdExpression(QStringLiteral("inpay"));
    chunkRows = std::clamp(chunkRows, 1, MaxBoundIds);
    qint64 done = 0;
    while (done < total) {
        const qint64 end = std::min(total, done + chunkRows);
        SqlParams bound = params;
        QStringList marks;
        marks.reserve(int(end - done));
        for (qint64 i = done; i < end; ++i) {
            const QString name = QStringLiteral("rid%1").arg(i - done);
            marks << u':' + name;
            bound.insert(name, hits[i].rid);
        }
        db.execute(QStringLiteral("UPDATE inpay SET stab = %1 WHERE %2 IN (%3)").arg(setExpression, rid, marks.join(u',')),
                   bound);
        done = end;
        if (progress)
            progress(done, total);
    }
    return total;
}

} // namespace

namespace TagPropagation {

QString renamed(const QString &list, const QString &from, const QString &to)
{
    QString result = list;
    return result.replace(memberOf(from), memberOf(to));
}

QString removed(const QString &list, const QString &name)
{
    QString result = list;
    result.replace(memberOf(name), Delim);
    return TagList::trimmedName(result) == Delim ? QString() : result;
}

qint64 overlongAfterRename(Database &db, const QString &from, const QString &to)
{
    const int growth = big5Width(TagList::trimmedName(to)) - big5Width(TagList::trimmedName(from));
    if (growth <= 0)
        return 0;
    // A list is at most twice as wide as it is long, so shorter ones cannot outgrow the column.
    const QList<Hit> hits = listsHolding(db, memberOf(from), QStringLiteral(" AND length(stab) * 2 + :growth > :max"),
                                         {{QStringLiteral("growth"), growth}, {QStringLiteral("max"), TagList::MaxWidth}});
    return std::count_if(hits.begin(), hits.end(), [&](const Hit &h) { return !TagList::fits(renamed(h.list, from, to)); });
}

qint64 renameInJournal(Database &db, const QString &from, const QString &to, const TagProgress &progress, int chunkRows)
{
    const QString oldMember = memberOf(from), newMember = memberOf(to);
    if (oldMember == newMember || oldMember == Delim + Delim)
        return 0;
    const QList<Hit> hits = listsHolding(db, oldMember);
    const qint64 tooLong = std::count_if(hits.begin(), hits.end(), [&](const Hit &h) { return !TagList::fits(renamed(h.list, from, to)); });
    if (tooLong > 0)
        throw AppError::refusal(QStringLiteral("改名後有 %1 筆收支資料的TAG超過最大長度(%2)，不能改名").arg(tooLong).arg(TagList::MaxWidth));
    return writeRows(db, hits, QStringLiteral("replace(stab, :from, :to)"),
                     {{QStringLiteral("from"), oldMember}, {QStringLiteral("to"), newMember}}, progress, chunkRows);
}

qint64 removeFromJournal(Database &db, const QString &name, const TagProgress &progress, int chunkRows)
{
    const QString member = memberOf(name);
    if (member == Delim + Delim)
        return 0;
    return writeRows(db, listsHolding(db, member),
                     QStringLiteral("CASE WHEN trim(replace(stab, :m, :d)) = :d THEN '' ELSE replace(stab, :m, :d) END"),
                     {{QStringLiteral("m"), member}, {QStringLiteral("d"), Delim}}, progress, chunkRows);
}

} // namespace TagPropagation

// --- the tag master ---------------------------------------------------------------------------

namespace {
// The service whose save is posting a tag row: its rename walk reports to that service's progress.
const TagService *saving = nullptr;
} // namespace

void carryTagRenameIntoJournal(TDaM1 &dm, const QString &from, const QString &to)
{
    if (saving && &saving->m_dm == &dm)
        TagPropagation::renameInJournal(dm.DB1, from, to, saving->m_progress, saving->m_chunkRows);
    else
        TagPropagation::renameInJournal(dm.DB1, from, to);
}

TagService::TagService(TDaM1 &dm, TagProgress progress, int chunkRows)
    : m_dm(dm), m_progress(std::move(progress)), m_chunkRows(chunkRows)
{
}

QString TagService::acceptedName(const QString &text)
{
    const QString name = TagList::nameFrom(text);
    if (!TagList::isValidName(name))
        throw AppError::refusal(QStringLiteral("TAG名稱不能含有「%1」或控制字元").arg(TagList::Delimiter));
    return name;
}

void TagService::showAll()
{
    Dataset &tags = m_dm.Qyinpaytag;
    tags.close();
    tags.setSql(QStringLiteral("select * from inpaytag order by indexs"));
    tags.open();
}

bool TagService::nameTaken(const QString &name) const
{
    return m_dm.CodeTaken(m_dm.Qyinpaytag, TagField, name);
}

TagService::Save TagService::saveTag(const QString &typedName)
{
    Dataset &tags = m_dm.Qyinpaytag;
    try {
        if (!tags.isEditing()) {
            m_dm.CommitTrans();
            return Save::Saved;
        }
        const QString name = acceptedName(typedName);
        const QString from = TagList::trimmedName(m_dm.edit.OldTagName);
        if (name.isEmpty()) {
            // Lists cannot hold an empty member: a named tag goes only by its delete.
            if (!from.isEmpty())
                throw AppError::refusal(QStringLiteral("TAG名稱不能空白；要刪除這個TAG請按【刪除】"));
            tags.cancel();
            m_dm.CommitTrans();
            return Save::Dropped;
        }
        if (name != from && nameTaken(name))
            return Save::NameTaken;
        if (!from.isEmpty() && name != from) {
            if (const qint64 n = TagPropagation::overlongAfterRename(m_dm.DB1, from, name))
                throw AppError::refusal(QStringLiteral("改名後有 %1 筆收支資料的TAG超過最大長度(%2)，不能改名")
                                            .arg(n)
                                            .arg(TagList::MaxWidth));
        }
        tags.fieldByName(TagField).setValue(name);
        // The row and the lists it renames go in one transaction; a failed save leaves the row as
        // typed, still renaming from the name its edit began with.
        m_dm.StartTrans();
        const QScopedValueRollback<const TagService *> savingHere(saving, this);
        m_dm.SaveRow(tags);
        m_dm.CommitTrans();
        if (!from.isEmpty() && name != from && m_dm.QyInPay.isActive())
            m_dm.QyInPay.reopen(true);
    } catch (const AppError &) {
        // Nothing of a refused row is written yet; a failed one was rolled back with the lists. A row
        // that is no longer being edited shows what is stored, and holds no pending edit.
        quietly([this] { m_dm.RollbackTrans(); });
        m_dm.ReleaseEditOf(tags);
        throw;
    }
    return Save::Saved;
}

void TagService::deleteTag()
{
    Dataset &tags = m_dm.Qyinpaytag;
    if (!tags.isActive() || tags.isEmpty())
        return;
    if (tags.isEditing())
        tags.cancel();
    const QString name = TagList::trimmedName(tags.fieldByName(TagField).asString());
    qint64 changed = 0;
    try {
        m_dm.StartTrans();
        if (!name.isEmpty())
            changed = TagPropagation::removeFromJournal(m_dm.DB1, name, m_progress, m_chunkRows);
        tags.remove();
        m_dm.CommitTrans();
    } catch (...) {
        quietly([this] { m_dm.RollbackTrans(); });
        m_dm.ReleaseEditOf(tags);
        throw;
    }
    m_dm.edit.InsertingFlag = false;
    if (changed > 0 && m_dm.QyInPay.isActive())
        m_dm.QyInPay.reopen(false);
}
