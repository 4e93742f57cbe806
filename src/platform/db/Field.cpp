/*
 * Reads and writes one column's value on its Dataset's current row, and turns it between stored
 * values, typed results and text. Reads go through Dataset::currentValue and writes through
 * Dataset::assign. The typed getters other than asDate pass through convert(), and the text paths
 * through defaultText() or the hooks, so the rules for null, blank text and bad input live in
 * those two methods. When the get-text and set-text hooks are set, they replace the default text
 * form, but asString() ignores them.
 */
#include "Field.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Drops only trailing U+0020 spaces, not tabs: "AB  " becomes "AB", and text of spaces alone
// becomes empty.
QString rightTrimmed(QString s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

// A null QVariant that still carries the field's metatype, so isNull() holds while typeId() still
// tells the type.
QVariant typedNull(Field::Type type)
{
    switch (type) {
    case Field::Type::String: return QVariant(QMetaType::fromType<QString>());
    case Field::Type::Float: return QVariant(QMetaType::fromType<double>());
    case Field::Type::Integer: return QVariant(QMetaType::fromType<qlonglong>());
    case Field::Type::Date: return QVariant(QMetaType::fromType<QDate>());
    case Field::Type::Boolean: return QVariant(QMetaType::fromType<bool>());
    }
    return {};
}

// Other values are read as text, trimmed, and only the first ten characters are parsed as an ISO
// date, so a date followed by a time keeps its date part. Anything else gives an invalid QDate.
QDate toDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d;
}

} // namespace

Field::Field(Dataset *dataset, QString name, Type type, int size, Kind kind)
    : m_dataset(dataset), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
}

QVariant Field::value() const { return m_dataset->currentValue(*this); }
bool Field::isNull() const { return value().isNull(); }

// Always the default form: the get-text hook is not consulted here.
QString Field::asString() const { return defaultText(value()); }

double Field::asFloat() const
{
    const QVariant v = value();
    // Null reads as 0.0. Otherwise the value is first converted to the field's own type, so
    // unparsable text in a numeric field throws AppError.
    return v.isNull() ? 0.0 : convert(v).toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // A Float field is rounded half away from zero (2.5 gives 3, -2.5 gives -3) instead of being
    // converted. Other types go through convert() first, so an Integer field throws on text that
    // is not a whole number.
    return m_type == Type::Float ? qRound64(v.toDouble()) : convert(v).toLongLong();
}

// Unlike the other getters this skips convert(): a null or unreadable value gives an invalid QDate
// instead of throwing.
QDate Field::asDate() const { return toDate(value()); }

bool Field::asBoolean() const
{
    const QVariant v = value();
    return !v.isNull() && convert(v).toBool();
}

void Field::setValue(const QVariant &v) { m_dataset->assign(*this, v); }

// With the hook set, the hook alone decides what is stored. Without it the raw text goes to
// setValue unconverted.
void Field::setText(const QString &text)
{
    if (onSetText)
        onSetText(*this, text);
    else
        setValue(text);
}

QVariant Field::valueAt(int row) const { return m_dataset->valueAt(row, *this); }

QString Field::textOf(const QVariant &v, bool display) const
{
    return onGetText ? onGetText(*this, v, display) : defaultText(v);
}

QString Field::defaultText(const QVariant &v) const
{
    if (v.isNull())
        return {};
    switch (m_type) {
    case Type::String: return rightTrimmed(v.toString());
    // Up to 15 significant digits in the shorter of fixed and exponent form: 0.1 gives "0.1" and
    // 1e20 gives "1e+20".
    case Type::Float: return QString::number(v.toDouble(), 'g', 15);
    case Type::Integer: return QString::number(v.toLongLong());
    case Type::Date: return toDate(v).toString(Qt::ISODate);
    case Type::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return v.toString();
}

QVariant Field::convert(const QVariant &v) const
{
    if (v.isNull())
        return typedNull(m_type);
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    // Blank or all-space text means NULL for every type except String, instead of a parse failure.
    if (isText && text.isEmpty() && m_type != Type::String)
        return typedNull(m_type);
    bool ok = true;
    switch (m_type) {
    case Type::String: {
        // A QDate becomes ISO text; anything else takes QVariant's own string form.
        const QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        return s.isNull() ? QStringLiteral("") : s; // empty text stays text, not NULL
    }
    case Type::Float: {
        // Text is parsed in the C locale, with '.' as the decimal point whatever the user's
        // locale. Text that fails throws AppError quoting the input.
        const double d = isText ? QLocale::c().toDouble(text, &ok) : v.toDouble(&ok);
        if (!ok)
            throw AppError(QStringLiteral("「%1」不是有效的數值").arg(quotedInput(v.toString())));
        return d;
    }
    case Type::Integer: {
        const qlonglong n = isText ? QLocale::c().toLongLong(text, &ok) : v.toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("「%1」不是有效的整數").arg(quotedInput(v.toString())));
        return n;
    }
    case Type::Date: {
        const QDate d = toDate(v);
        if (!d.isValid())
            throw AppError(QStringLiteral("「%1」不是有效的日期").arg(quotedInput(v.toString())));
        return d;
    }
    case Type::Boolean:
        // Text is matched case-insensitively after trimming: " YES " gives true, "0" gives false,
        // and "y" throws.
        if (isText) {
            const QString t = text.toLower();
            if (t == u"true" || t == u"1" || t == u"yes") return true;
            if (t == u"false" || t == u"0" || t == u"no") return false;
            throw AppError(QStringLiteral("「%1」不是有效的是非值").arg(quotedInput(v.toString())));
        }
        return v.toBool();
    }
    return v;
}
