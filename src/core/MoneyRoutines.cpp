#include "MoneyRoutines.h"

#include "core/ProgramSettings.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace {
int clampDecimals(int decimals) { return qBound(0, decimals, 3); }

std::string fixedText(double value, std::optional<int> precision)
{
    char buf[400]; // enough for any double in fixed notation with its shortest digits
    const auto r = precision ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, *precision)
                             : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

double readFixed(const std::string &text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
} // namespace

double RoundAmount(int decimals, double amount)
{
    if (!std::isfinite(amount))
        return amount;
    decimals = clampDecimals(decimals);
    std::string text = fixedText(std::fabs(amount), std::nullopt);
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 > size_t(decimals)) {
        const bool up = text[point + 1 + decimals] >= '5';
        text.resize(point + 1 + decimals);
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
            if (i < 0)
                text.insert(text.begin(), '1');
        }
    }
    const double rounded = readFixed(text);
    return rounded == 0 ? 0.0 : std::copysign(rounded, amount);
}

QString formatAmount(int decimals, double amount)
{
    decimals = clampDecimals(decimals);
    const double rounded = RoundAmount(decimals, amount);
    if (!std::isfinite(rounded))
        return QString::number(rounded);
    const QString text = QString::fromStdString(fixedText(std::fabs(rounded), decimals));
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u',';
        grouped += whole[i];
    }
    return (rounded < 0 ? QStringLiteral("-") : QString()) + grouped + (point < 0 ? QString() : text.mid(point));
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
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    QString cleaned = text.trimmed();
    cleaned.remove(u',');
    if (cleaned.isEmpty())
        return 0.0;
    if (!plain.match(cleaned).hasMatch())
        return std::nullopt;
    std::string s = cleaned.toStdString();
    if (s[0] == '+')
        s.erase(0, 1);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString moneyFormatFor(int decimals)
{
    const int d = clampDecimals(decimals);
    return QStringLiteral("#,##0") + (d ? QStringLiteral(".") + QString(d, u'0') : QString()) + QStringLiteral("_ ");
}

void SetMoneyFormat() { Settings.MoneyFormat = moneyFormatFor(Settings.Decimals); }

QString ReportMoneyMask(int decimals)
{
    const int d = clampDecimals(decimals);
    return QStringLiteral("###,###,###,##0") + (d ? QStringLiteral(".") + QString(d, u'0') : QString()) + u';';
}

QString ReportMoneyMask() { return ReportMoneyMask(Settings.Decimals); }
