/*
 * Recognises four market failures among request errors and reads their details into typed records.
 * Each reader checks the HTTP status first and, for the two archive failures, the API code too,
 * giving nothing for any other error. The archive readers take days and epoch-millisecond times
 * from the error's details object, using defaults for missing days.
 */
#include "ui/market/MarketFailures.h"

#include "ui/market/JsonRead.h"
#include "ui/net/Features.h"
#include "ui/net/HttpStatus.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace talvo::market {

namespace {

bool isApiFailure(const net::RequestError& error, int status, const char* code)
{
    // All three must match: an API error, the exact status and the exact code.
    return error.isApi() && error.api.status == status && error.api.code == QLatin1String(code);
}

std::optional<qint64> detailMs(const QJsonObject& details, const char* key)
{
    return json::epochMs(details.value(QLatin1String(key)));
}

} // namespace

std::optional<ArchiveLoading> archiveLoadingOf(const net::RequestError& error)
{
    if (!isApiFailure(error, net::http::kConflict, "archive_loading"))
        return std::nullopt;
    const QJsonObject details = error.api.details.toObject();
    ArchiveLoading loading;
    // A missing or negative days_left reads as 0, so -2 gives 0.
    loading.daysLeft = std::max(0.0, json::number(details.value(QLatin1String("days_left"))).value_or(0));
    const auto needed = json::number(details.value(QLatin1String("days_needed")));
    // daysNeeded never falls below daysLeft. If days_left is 5 and days_needed is 3, both are 5,
    // and a missing days_needed also takes daysLeft.
    loading.daysNeeded = needed ? std::max(*needed, loading.daysLeft) : loading.daysLeft;
    loading.from = detailMs(details, "from_ms");
    loading.to = detailMs(details, "to_ms");
    return loading;
}

std::optional<ArchiveTooLarge> archiveTooLargeOf(const net::RequestError& error)
{
    if (!isApiFailure(error, net::http::kUnprocessable, "archive_range_too_large"))
        return std::nullopt;
    const QJsonObject details = error.api.details.toObject();
    ArchiveTooLarge tooLarge;
    // A missing limit_days falls back to 31, the same as the struct's default.
    tooLarge.limitDays = json::number(details.value(QLatin1String("limit_days"))).value_or(31);
    tooLarge.daysNeeded = json::number(details.value(QLatin1String("days_needed"))).value_or(0);
    tooLarge.from = detailMs(details, "from_ms");
    tooLarge.to = detailMs(details, "to_ms");
    tooLarge.b = detailMs(details, "b_ms");
    return tooLarge;
}

std::optional<qint64> pointsAskedOf(const net::RequestError& error)
{
    // Only the status is checked, not the code; the message decides.
    if (!error.isApi() || error.api.status != net::http::kUnprocessable)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(\\d+) points asked"));
    const auto match = pattern.match(error.api.message);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits too many for qint64 fail toLongLong and give nothing.
    const qint64 count = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

std::optional<ForwardLock> forwardLockOf(const net::RequestError& error)
{
    if (!error.isApi() || error.api.status != net::http::kForbidden)
        return std::nullopt;
    const QJsonValue feature = error.api.details.toObject().value(QLatin1String("feature"));
    // Any other or missing feature gives nothing, even for a 403.
    if (feature == net::features::kForward)
        return ForwardLock::Forward;
    if (feature == net::features::kForwardAnalysis)
        return ForwardLock::ForwardAnalysis;
    return std::nullopt;
}

} // namespace talvo::market
