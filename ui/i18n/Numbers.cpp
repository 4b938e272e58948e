/*
 * Formats numbers, percentages and money for display, with a dash for missing or non-finite
 * values. digitParts() rounds to fixed decimals and splits off the sign. grouped() inserts
 * thousands separators, and joined() adds the sign and decimal mark. English uses comma groups
 * from 4 digits with a point; Hungarian uses no-break-space groups from 5 digits with a comma.
 */
#include "ui/i18n/Numbers.h"

#include "ui/i18n/Localisation.h"

#include <algorithm>
#include <cmath>

namespace talvo::i18n {
namespace {

const QString kMissing = QStringLiteral("\u2014");
constexpr QChar kNoBreakSpace = u'\u00A0';

// The number as sign, integer digits and fraction digits, rounded to `decimals`; a value that
// rounds to zero loses its sign ("0.00", not "-0.00").
struct DigitParts {
    bool negative = false;
    QString integer;
    QString fraction;
};

DigitParts digitParts(double value, int decimals)
{
    // Decimals are kept between 0 and 20.
    decimals = std::clamp(decimals, 0, 20);
    // The absolute value is formatted so the sign can be placed separately.
    const QString digits = QString::number(std::abs(value), 'f', decimals);
    DigitParts parts;
    const qsizetype point = digits.indexOf(u'.');
    parts.integer = point < 0 ? digits : digits.left(point);
    parts.fraction = point < 0 ? QString() : digits.mid(point + 1);
    const auto isZero = [](QChar digit) { return digit == u'0'; };
    // -0.001 at 2 decimals gives "0.00": every character is zero or the point, so no minus sign is
    // shown.
    const bool allZero = std::all_of(digits.cbegin(), digits.cend(), [&](QChar c) { return isZero(c) || c == u'.'; });
    parts.negative = value < 0 && !allZero;
    return parts;
}

QString grouped(const QString& integer, QChar separator, qsizetype minimumDigits)
{
    // Integers shorter than the minimum stay ungrouped: "1234" in Hungarian, "123" in English.
    if (integer.size() < minimumDigits)
        return integer;
    QString result;
    // The leading group takes the leftover digits: "1234567" has 7 digits, so the first group is
    // "1", giving "1,234,567".
    const qsizetype firstGroup = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
    result += integer.left(firstGroup);
    for (qsizetype at = firstGroup; at < integer.size(); at += 3)
        result += separator + integer.mid(at, 3);
    return result;
}

QString joined(const DigitParts& parts, const QString& integer, QChar decimalMark)
{
    QString result = parts.negative ? QStringLiteral("-") : QString();
    result += integer;
    if (!parts.fraction.isEmpty())
        result += decimalMark + parts.fraction;
    return result;
}

QString englishGrouped(double value, int decimals)
{
    const DigitParts parts = digitParts(value, decimals);
    return joined(parts, grouped(parts.integer, u',', 4), u'.');
}

QString hungarianNumber(double value, int decimals)
{
    const DigitParts parts = digitParts(value, decimals);
    return joined(parts, grouped(parts.integer, kNoBreakSpace, 5), u',');
}

QString currencyPrefix(const QString& currency)
{
    const QString code = currency.trimmed().toUpper();
    if (code == u"USD")
        return QStringLiteral("$");
    if (code == u"EUR")
        return QStringLiteral("\u20AC");
    if (code == u"GBP")
        return QStringLiteral("\u00A3");
    if (code == u"JPY")
        return QStringLiteral("\u00A5");
    // Codes without a symbol are written out, followed by a no-break space: "chf" gives "CHF" and
    // a space.
    return code + kNoBreakSpace;
}

} // namespace

QString fixedDecimals(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return kMissing;
    return englishGrouped(*value, decimals);
}

QString signedPercent(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return kMissing;
    // Negatives get U+2212, the minus sign; zero and positives get "+".
    const QChar sign = *value < 0 ? QChar(u'\u2212') : QChar(u'+');
    return sign + QString::number(std::abs(*value), 'f', 2) + u'%';
}

QString moneyFromCents(qint64 cents, const QString& currency)
{
    const double amount = static_cast<double>(cents) / 100.0;
    // Whole amounts drop the cents: 150000 cents gives "$1,500" but 150050 gives "$1,500.50"; -150
    // cents gives "-$1.50".
    const DigitParts parts = digitParts(amount, cents % 100 == 0 ? 0 : 2);
    return (parts.negative ? QStringLiteral("-") : QString()) + currencyPrefix(currency) +
           joined(DigitParts{false, parts.integer, parts.fraction}, grouped(parts.integer, u',', 4), u'.');
}

QString localNumber(double value, int decimals, const QString& locale)
{
    if (!std::isfinite(value))
        return kMissing;
    return locale == kHungarian ? hungarianNumber(value, decimals) : englishGrouped(value, decimals);
}

QString localNumber(double value, int decimals)
{
    return localNumber(value, decimals, talvo::i18n::locale());
}

QString localDecimals(double value, int decimals, const QString& locale)
{
    if (!std::isfinite(value))
        return kMissing;
    if (locale == kHungarian)
        return hungarianNumber(value, decimals);
    // In English this form shows the decimals without any thousands grouping.
    const DigitParts parts = digitParts(value, decimals);
    return joined(parts, parts.integer, u'.');
}

QString localDecimals(double value, int decimals)
{
    return localDecimals(value, decimals, talvo::i18n::locale());
}

} // namespace talvo::i18n
