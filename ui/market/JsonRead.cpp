#include "ui/market/JsonRead.h"

#include <cmath>

namespace talvo::market::json {

namespace {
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

std::optional<qint64> integer(const QJsonValue& value)
{
    const auto result = number(value);
    if (!result || std::floor(*result) != *result || std::abs(*result) > kSafeInteger)
        return std::nullopt;
    return static_cast<qint64>(*result);
}

std::optional<qint64> epochMs(const QJsonValue& value)
{
    const auto result = number(value);
    if (!result || std::abs(*result) > kSafeInteger)
        return std::nullopt;
    return static_cast<qint64>(std::floor(*result));
}

std::optional<QString> text(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace talvo::market::json
