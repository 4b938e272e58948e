/*
 * Reads single values out of Qt JSON values, giving nothing for a value of the wrong kind.
 * number() supplies the finite check, and wholeNumber() and flooredMs() hold the integer and
 * millisecond rules that both these readers and the simdjson readers run their numbers through.
 */
#include "ui/market/JsonRead.h"

#include <cmath>

namespace talvo::market::json {

namespace {
// The largest integer a double holds exactly, 2^53 − 1.
constexpr double kSafeInteger = 9007199254740991.0;
} // namespace

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double result = value.toDouble();
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<qint64> wholeNumber(std::optional<double> number)
{
    // Rejects fractions such as 2.5 and anything beyond ±kSafeInteger, so the cast below is exact.
    if (!number || std::floor(*number) != *number || std::abs(*number) > kSafeInteger)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

std::optional<qint64> flooredMs(std::optional<double> number)
{
    if (!number || std::abs(*number) > kSafeInteger)
        return std::nullopt;
    // Floors toward minus infinity: 1999.9 gives 1999 and -1.5 gives -2; the range check keeps the
    // cast within qint64.
    return static_cast<qint64>(std::floor(*number));
}

std::optional<qint64> integer(const QJsonValue& value)
{
    return wholeNumber(number(value));
}

std::optional<qint64> epochMs(const QJsonValue& value)
{
    return flooredMs(number(value));
}

std::optional<QString> text(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace talvo::market::json
