/*
 * Keeps per-minute traffic totals keyed by user, source and minute start, and turns them into the
 * usage answer. record adds one request to the bucket of its minute and adds cost only when the
 * request was not rejected. answer walks every bucket once: it sums window and day totals over the
 * web terminal or over all keys together, and merges the buckets of the asked scope into one entry
 * per minute. creditsOf prices a response body by how many numbers its JSON holds.
 */
#include "devservice/UsageLedger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace talvo::devservice {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr double kPointsPerCredit = 1000;

bool covers(const UsageLedger::Scope& scope, const QString& source)
{
    switch (scope.kind) {
    case UsageLedger::Scope::Kind::Web: return source == UsageLedger::webSource();
    case UsageLedger::Scope::Kind::AllKeys: return source != UsageLedger::webSource();
    case UsageLedger::Scope::Kind::Key: return source == scope.keyId;
    }
    return false;
}

// Counts every JSON number anywhere in the value, descending into arrays and objects; strings,
// booleans and nulls count nothing. For {"o":[1,2],"t":"x"} it gives 2.
double pointsOf(const QJsonValue& value)
{
    if (value.isArray()) {
        double points = 0;
        for (const QJsonValue& each : value.toArray())
            points += pointsOf(each);
        return points;
    }
    if (value.isObject()) {
        double points = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            points += pointsOf(it.value());
        return points;
    }
    return value.isDouble() ? 1 : 0;
}

} // namespace

double creditsOf(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not JSON parses to an empty document, counts 0 points and still costs the
    // minimum of one credit; a body holding 2,500 numbers costs ceil(2.5) = 3.
    const double points = document.isArray() ? pointsOf(document.array()) : pointsOf(document.object());
    return std::max(1.0, std::ceil(points / kPointsPerCredit));
}

void UsageLedger::record(int userId, const QString& source, qint64 atMs, double costUnits, bool rejected)
{
    // Floors the instant to its minute start, so 125,000 ms lands in the bucket at 120,000;
    // operator[] creates the bucket on first use.
    Minute& minute = m_minutes[{userId, source, atMs - atMs % kMinuteMs}];
    minute.requests += 1;
    if (rejected)
        minute.rejected += 1;
    else
        minute.costUnits += costUnits;
}

QJsonObject UsageLedger::answer(int userId, const Scope& scope, qint64 fromMs, qint64 toMs, qint64 nowMs,
                                const Limits& limits) const
{
    // The window and the day count every key together (they share one limit); the minutes are
    // those of the scope asked for.
    const Scope windowScope = scope.kind == Scope::Kind::Web ? scope : Scope{Scope::Kind::AllKeys, {}};
    // The day boundary is taken on epoch milliseconds, so the day starts at UTC midnight.
    const qint64 dayStart = nowMs - nowMs % kDayMs;
    double windowUsed = 0;
    double today = 0;
    std::map<qint64, Minute> minutes;
    for (const auto& [where, minute] : m_minutes) {
        const auto& [user, source, minuteMs] = where;
        if (user != userId)
            continue;
        if (covers(windowScope, source)) {
            // A minute counts if any part of it lies in the last ten minutes. With now = 1,000,000
            // the window starts at 400,000, so the minute at 360,000 (ending 420,000) counts and
            // the one at 300,000 does not.
            if (minuteMs + kMinuteMs > nowMs - kWindowMs)
                windowUsed += minute.costUnits;
            if (minuteMs >= dayStart)
                today += minute.costUnits;
        }
        // Keeps minutes that overlap [fromMs, toMs] and merges their sources by minute start; the
        // window and day totals above ignore this span.
        if (covers(scope, source) && minuteMs + kMinuteMs > fromMs && minuteMs <= toMs) {
            Minute& sum = minutes[minuteMs];
            sum.costUnits += minute.costUnits;
            sum.rejected += minute.rejected;
            sum.requests += minute.requests;
        }
    }
    QJsonArray list;
    // std::map yields the minutes in ascending start order.
    for (const auto& [minuteMs, minute] : minutes) {
        list.append(QJsonObject{{"minute_ms", static_cast<double>(minuteMs)},
                                {"cost_units", minute.costUnits},
                                {"rejected", minute.rejected},
                                {"requests", minute.requests}});
    }
    const auto orNull = [](const std::optional<double>& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject answer{
        {"window_10m", QJsonObject{{"used", windowUsed}, {"limit", orNull(limits.windowUnits)}}},
        // The service gives the day as a bare number for the web terminal and as an object for keys.
        {"today", scope.kind == Scope::Kind::Web ? QJsonValue(today) : QJsonValue(QJsonObject{{"cost_units", today}})},
        {"limits", QJsonObject{{"daily_units", orNull(limits.dailyUnits)}}},
        {"minutes", list},
    };
    if (scope.kind == Scope::Kind::AllKeys)
        answer.insert("scope", QStringLiteral("api"));
    else if (scope.kind == Scope::Kind::Key)
        answer.insert("key_id", scope.keyId);
    return answer;
}

} // namespace talvo::devservice
