/*
 * Rounds and formats money on decimal text, not binary arithmetic: a double is written as its
 * shortest fixed text, rounded on its digits, and read back. formatAmount and formatUnits both end
 * in groupedText, which adds the commas and the sign. formatUnits starts from an exact integer
 * count and never passes through a double. parseAmount reads typed text, and the mask builders
 * give spreadsheets and reports the same decimal count.
 */
#include "MoneyRoutines.h"

#include "core/ProgramSettings.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// Out-of-range counts become the nearest allowed one: 5 gives 3 and -1 gives 0.
int clampDecimals(int decimals) { return qBound(0, decimals, 3); }

std::string fixedText(double value, std::optional<int> precision)
{
    char buf[400]; // enough for any double in fixed notation with its shortest digits
    const auto r = precision ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, *precision)
                             : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // A conversion that does not fit the buffer gives "0".
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

double readFixed(const std::string &text)
{
    double value = 0;
    // Text that cannot be read leaves the value at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An unsigned plain decimal cut to at most `decimals` places, half away from zero on its digits.
std::string roundedText(std::string text, int decimals)
{
    const auto point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(decimals))
        return text;
    // Only the first dropped digit decides: "1.005" to 2 places looks at 5 and rounds up, while
    // "1.0049" looks at 4 and does not.
    const bool up = text[point + 1 + decimals] >= '5';
    text.resize(decimals > 0 ? point + 1 + decimals : point);
    if (up) {
        // Carry from the last kept digit leftwards, over the point.
        qsizetype i = qsizetype(text.size()) - 1;
        for (; i >= 0; --i) {
            if (text[i] == '.')
                continue;
            if (text[i] != '9') {
                ++text[i];
                break;
            }
            text[i] = '0';
        }
        // When every digit carries, the loop leaves zeros and a leading 1 is added: "9.99" to 1
        // place → "0.0" → "10.0".
        if (i < 0)
            text.insert(text.begin(), '1');
    }
    return text;
}

// An unsigned decimal with its whole part in groups of three, after a minus unless it is zero.
QString groupedText(bool negative, const std::string &text)
{
    const auto point = text.find('.');
    const std::string whole = point == std::string::npos ? text : text.substr(0, point);
    QString grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit whose remaining digit count is a multiple of three:
        // "1234567" → "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u',';
        grouped += QLatin1Char(whole[i]);
    }
    // A value whose digits are all zero loses its minus, so formatUnits(2, -1, 3) gives "0.00".
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? QStringLiteral("-") : QString()) + grouped
         + (point == std::string::npos ? QString() : QString::fromStdString(text.substr(point)));
}
} // namespace

double RoundAmount(int decimals, double amount)
{
    // NaN and infinities pass through unrounded.
    if (!std::isfinite(amount))
        return amount;
    const double rounded = readFixed(roundedText(fixedText(std::fabs(amount), std::nullopt), clampDecimals(decimals)));
    // A zero result is returned as +0.0, so no negative zero reaches the formatting; any other
    // result gets the input's sign back.
    return rounded == 0 ? 0.0 : std::copysign(rounded, amount);
}

QString formatAmount(int decimals, double amount)
{
    decimals = clampDecimals(decimals);
    const double rounded = RoundAmount(decimals, amount);
    if (!std::isfinite(rounded))
        return QString::number(rounded);
    return groupedText(rounded < 0, fixedText(std::fabs(rounded), decimals));
}

QString unitsText(qint64 units, int places)
{
    // Through the unsigned magnitude, so that the most negative count has one too.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    std::string digits = std::to_string(magnitude);
    if (places > 0) {
        // Leading zeros make sure a digit stands before the point: 5 units at 3 places → "0005" →
        // "0.005".
        if (digits.size() <= size_t(places))
            digits.insert(0, size_t(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(places), 1, '.');
    }
    return (units < 0 ? QStringLiteral("-") : QString()) + QString::fromStdString(digits);
}

QString formatUnits(int decimals, qint64 units, int places)
{
    decimals = clampDecimals(decimals);
    std::string text = unitsText(units, places).toStdString();
    // The sign is stripped so that roundedText sees an unsigned decimal; groupedText adds it back.
    if (units < 0)
        text.erase(0, 1);
    text = roundedText(text, decimals);
    const auto point = text.find('.');
    const size_t kept = point == std::string::npos ? 0 : text.size() - point - 1;
    if (decimals > 0 && point == std::string::npos)
        text += '.';
    // Pads to exactly `decimals` places: 1234 units at 0 places with 2 decimals → "1234." →
    // "1234.00" → "1,234.00".
    text.append(size_t(decimals) - kept, '0');
    return groupedText(units < 0, text);
}

QString FormatMoneyPadded(int decimals, int width, double amount)
{
    return formatAmount(decimals, amount).rightJustified(width, u' ');
}

QString FormatMoneyPadded(int decimals, int width, const QString &amountText)
{
    const std::optional<double> amount = parseAmount(amountText);
    return amount ? FormatMoneyPadded(decimals, width, *amount) : amountText.rightJustified(width, u' ');
}

std::optional<double> parseAmount(const QString &text)
{
    // Accepts "12", "12." and ".5" with an optional sign; exponents and a second point are
    // refused.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    QString cleaned = text.trimmed();
    cleaned.remove(u',');
    if (cleaned.isEmpty())
        return 0.0;
    if (!plain.match(cleaned).hasMatch())
        return std::nullopt;
    std::string s = cleaned.toStdString();
    // std::from_chars does not accept a leading plus.
    if (s[0] == '+')
        s.erase(0, 1);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text too large for a double fails here instead of turning into infinity.
    if (r.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString moneyFormatFor(int decimals)
{
    const int d = clampDecimals(decimals);
    // The "_ " tail leaves a blank's width to the right of each cell.
    return QStringLiteral("#,##0") + (d ? QStringLiteral(".") + QString(d, u'0') : QString()) + QStringLiteral("_ ");
}

void SetMoneyFormat() { Settings.MoneyFormat = moneyFormatFor(Settings.Decimals); }

QString ReportMoneyMask(int decimals)
{
    const int d = clampDecimals(decimals);
    return QStringLiteral("###,###,###,##0") + (d ? QStringLiteral(".") + QString(d, u'0') : QString()) + u';';
}

QString ReportMoneyMask() { return ReportMoneyMask(Settings.Decimals); }
