/*
 * Reads the JSON answer from the usage endpoint into `UsageAnswer` and derives the window fill and
 * the per-minute totals.
 */
#include "ui/developer/UsageAnswer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace talvo::developer {

namespace {

std::optional<double> numberOf(const QJsonValue& value)
{
    // Only JSON numbers count, so a missing, null or string field becomes "none" and not 0.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

double UsageAnswer::windowFill() const
{
    // A missing or non-positive limit gives 0, which also avoids dividing by zero.
    if (!windowLimit || *windowLimit <= 0)
        return 0;
    // For example, 150 used of a 100 limit gives 1.5, which is clamped to 1.0.
    return std::clamp(windowUsed / *windowLimit, 0.0, 1.0);
}

double UsageAnswer::requestsTotal() const
{
    double total = 0;
    for (const UsageMinute& minute : minutes)
        total += minute.requests;
    return total;
}

double UsageAnswer::rejectedTotal() const
{
    double total = 0;
    for (const UsageMinute& minute : minutes)
        total += minute.rejected;
    return total;
}

UsageAnswer usageFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UsageAnswer answer;
    answer.allKeys = object.value("scope").toString() == u"api";
    const QJsonObject window = object.value("window_10m").toObject();
    answer.windowUsed = window.value("used").toDouble();
    answer.windowLimit = numberOf(window.value("limit"));
    const QJsonValue today = object.value("today");
    // "today" may be a bare number or an object holding "cost_units", and both forms are accepted.
    answer.today = today.isObject() ? numberOf(today.toObject().value("cost_units")) : numberOf(today);
    answer.dailyLimit = numberOf(object.value("limits").toObject().value("daily_units"));
    const QJsonArray minutes = object.value("minutes").toArray();
    for (const QJsonValue& each : minutes) {
        const QJsonObject minute = each.toObject();
        // Missing minute fields read as 0. "minute_ms" arrives as a JSON double and is truncated
        // to an integer.
        answer.minutes << UsageMinute{static_cast<qint64>(minute.value("minute_ms").toDouble()),
                                      minute.value("cost_units").toDouble(), minute.value("rejected").toDouble(),
                                      minute.value("requests").toDouble()};
    }
    return answer;
}

} // namespace talvo::developer
