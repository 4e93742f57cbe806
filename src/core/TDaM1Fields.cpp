// How the shared datasets' fields show their values, take typed text and check new values.
#include "core/TDaM1.h"

#include "core/BalanceRule.h"
#include "core/DateRoutines.h"
#include "core/EditState.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TextRoutines.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"

namespace {
// Null maps to an empty string, so every caller below can trim and test for emptiness without a
// separate null check.
QString textOf(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }
} // namespace

// Attaches the display, typed-text and validation hooks of the QyInPay, QyEmpl and QyUser fields
// to the handlers below, and clears the payer-text cache on the dataset signals that can make it
// stale. It must run before these datasets show or edit rows, and each named field must exist for
// fieldByName.
void TDaM1::bindFieldHandlers()
{
    // Each factory wraps a member-function pointer in a callable that captures this, so one
    // handler can serve several fields; the three differ only in the hook signature they accept.
    auto getText = [this](QString (TDaM1::*hook)(const Field &, const QVariant &, bool)) {
        return [this, hook](const Field &f, const QVariant &v, bool display) { return (this->*hook)(f, v, display); };
    };
    auto validate = [this](void (TDaM1::*hook)(Field &, const QVariant &)) {
        return [this, hook](Field &f, const QVariant &v) { (this->*hook)(f, v); };
    };
    auto setText = [this](void (TDaM1::*hook)(Field &, const QString &)) {
        return [this, hook](Field &f, const QString &t) { (this->*hook)(f, t); };
    };
    auto field = [](Dataset &d, const char *name) -> Field & { return d.fieldByName(QString::fromLatin1(name)); };

    // Income and expense share one display format and one parser; amoney below gets only the
    // display hook, so typed text for it does not pass through QyInPayimoneySetText.
    for (const char *name : {"imoney", "omoney"}) {
        field(QyInPay, name).onGetText = getText(&TDaM1::QyAllFileGetText);
        field(QyInPay, name).onSetText = setText(&TDaM1::QyInPayimoneySetText);
    }
    field(QyInPay, "amoney").onGetText = getText(&TDaM1::QyAllFileGetText);
    field(QyInPay, "sdate").onGetText = getText(&TDaM1::QyEmplbirthdayGetText);
    for (const char *name : {"birthday", "indate", "outdate"})
        field(QyEmpl, name).onGetText = getText(&TDaM1::QyEmplbirthdayGetText);
    field(QyInPay, "busno").onGetText = getText(&TDaM1::QyInPaybusnoGetText);
    field(QyInPay, "busno").onSetText = setText(&TDaM1::QyInPaybusnoSetText);
    field(QyInPay, "subjno").onValidate = validate(&TDaM1::QyInPaysubjnoValidate);
    field(QyEmpl, "busno").onValidate = validate(&TDaM1::QyEmplbusnoValidate);
    field(QyUser, "busno").onValidate = validate(&TDaM1::QyUserbusnoValidate);

    // Payer names shown in the journal follow every change of the payers.
    auto dropPayerTexts = [this] { m_payerTexts.clear(); };
    // written covers a saved payer row whose name may have changed; resetDone on either dataset
    // covers reloads, after which cached names may no longer match the table.
    connect(&QyEmpl, &Dataset::written, this, dropPayerTexts);
    connect(&QyEmpl, &Dataset::resetDone, this, dropPayerTexts);
    connect(&QyInPay, &Dataset::resetDone, this, dropPayerTexts);
}

// Null shows as zero at the configured decimals rather than as empty; the field and display flag
// are ignored, so edit and display text are the same.
QString TDaM1::QyAllFileGetText(const Field &, const QVariant &value, bool)
{
    if (value.isNull())
        return formatAmount(Settings.Decimals, 0);
    return FormatMoneyPadded(Settings.Decimals, 14, value.toDouble());
}

// field.convert brings the stored value to the field's type before toDate; null gives empty text
// instead of an invalid date.
QString TDaM1::QyEmplbirthdayGetText(const Field &field, const QVariant &value, bool)
{
    if (value.isNull())
        return {};
    return DateToDisplay(field.convert(value).toDate(), Settings.DateValue);
}

// Parse, round to Settings.Decimals, check the limit, then store: the limit is checked on the
// rounded value, so the value checked is exactly the one stored. Unparseable text throws with the
// input quoted, and a failed limit check throws too; in both cases setValue is not reached and the
// field keeps its old value.
void TDaM1::QyInPayimoneySetText(Field &field, const QString &text)
{
    const std::optional<double> amount = parseAmount(text);
    if (!amount)
        throw AppError(QStringLiteral("「%1」不是有效的數值").arg(quotedInput(text)));
    const double rounded = RoundAmount(Settings.Decimals, *amount);
    BalanceRule::checkWithinLimit(rounded);
    field.setValue(rounded);
}

// Builds "number, padding, blank, name" from empl and caches it per trimmed busno in m_payerTexts.
// Padding fills the number to 8 big5Width units: a number of width 3 gets 5 spaces plus the blank,
// so the name starts at column 10; a number wider than 8 gets only the blank. An unknown number
// caches an empty string, so the query is not repeated until a signal bound in bindFieldHandlers
// clears the cache.
QString TDaM1::QyInPaybusnoGetText(const Field &, const QVariant &value, bool)
{
    const QString busno = textOf(value).trimmed();
    if (busno.isEmpty())
        return {};
    auto it = m_payerTexts.constFind(busno);
    if (it != m_payerTexts.constEnd())
        return *it;
    QSqlQuery q = DB1.query(QStringLiteral("select busno,busnm from empl where busno=:busno"),
                            {{QStringLiteral("busno"), busno}});
    QString text;
    if (q.next()) {
        const QString number = q.value(0).toString().trimmed();
        const QString name = q.value(1).toString().trimmed();
        text = number + QString(std::max(0, 8 - big5Width(number)), u' ') + u' ' + name;
    }
    q.finish();
    m_payerTexts.insert(busno, text);
    return text;
}

// Typed or shown text may be "number  name", so only the part before the first blank is stored;
// "A12     name" stores "A12".
void TDaM1::QyInPaybusnoSetText(Field &field, const QString &text) { field.setValue(CutAtBlank(text)); }

// Blank codes pass. Otherwise the part before the first blank must exist in subjid; on failure the
// field is cleared before the refusal is thrown, so the rejected code does not stay in the field.
void TDaM1::QyInPaysubjnoValidate(Field &field, const QVariant &proposed)
{
    const QString value = textOf(proposed);
    if (value.trimmed().isEmpty())
        return;
    if (SubjectExists(CutAtBlank(value)))
        return;
    field.setValue(QString());
    throw AppError::refusal(uiText(Txt::InvalidInput));
}

// Only inserted rows are checked; edits of existing rows pass. FKeyValue and FRelocate are set
// before CheckNewPayerCode, so they hold the proposed code even when that check throws.
void TDaM1::QyEmplbusnoValidate(Field &field, const QVariant &proposed)
{
    if (field.dataset().state() != Dataset::State::Insert)
        return;
    const QString value = textOf(proposed);
    FKeyValue = value;
    FRelocate = true;
    CheckNewPayerCode(value);
}

// A blank code throws SilentAbort, which carries no text, while a code already in empl gets the
// DuplicateNumber refusal with a Yes button. The lookup uses the code untrimmed.
void TDaM1::CheckNewPayerCode(const QString &code)
{
    if (code.trimmed().isEmpty())
        throw SilentAbort();
    if (RecordExists(QStringLiteral("empl"), QStringLiteral("busno"), code))
        throw AppError::refusal(uiText(Txt::DuplicateNumber), AppError::Button::Yes);
}

// Blank codes return false without a query.
bool TDaM1::SubjectExists(const QString &code)
{
    return !code.trimmed().isEmpty() && RecordExists(QStringLiteral("subjid"), QStringLiteral("subjno"), code);
}

// A blank value passes and leaves edit.CurrentBusno unchanged; an unknown one clears the field and
// refuses; a known one becomes the current payer.
void TDaM1::QyUserbusnoValidate(Field &field, const QVariant &proposed)
{
    const QString value = textOf(proposed).trimmed();
    if (value.isEmpty())
        return;
    if (!RecordExists(QStringLiteral("empl"), QStringLiteral("busno"), value)) {
        field.setValue(QString());
        throw AppError::refusal(uiText(Txt::WrongPayerNumber), AppError::Button::Yes);
    }
    edit.CurrentBusno = value;
}

// Table and column names go into the SQL text through quoteName, and the value is bound as a
// parameter; only whether any row comes back matters.
bool TDaM1::RecordExists(const QString &table, const QString &column, const QString &value)
{
    const QString col = DB1.quoteName(column);
    QSqlQuery q = DB1.query(QStringLiteral("select distinct %1 from %2 where %1 = :value").arg(col, DB1.quoteName(table)),
                            {{QStringLiteral("value"), value}});
    const bool found = q.next();
    q.finish();
    return found;
}

// Counts rows of the dataset's update table holding the code. When the dataset has a row id, that
// row is left out, so a row keeping its own code is not counted as taken; without one, any
// matching row counts.
bool TDaM1::CodeTaken(const Dataset &dataset, const QString &column, const QString &code)
{
    const QString table = DB1.quoteName(dataset.updateTable());
    QString sql = QStringLiteral("select count(*) from %1 where %2 = :code").arg(table, DB1.quoteName(column));
    SqlParams params{{QStringLiteral("code"), code}};
    const QVariant self = dataset.rowId();
    if (self.isValid()) {
        sql += QStringLiteral(" and %1 <> :self").arg(DB1.dialect().rowIdExpression(table));
        params.insert(QStringLiteral("self"), self);
    }
    return DB1.scalar(sql, params).toInt() > 0;
}
