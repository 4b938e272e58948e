/*
 * Validates, answers and resets the archive's development knobs. archiveKnobsFromJson overlays a
 * POST body onto the knobs now in force, one member at a time, and stops at the first bad member
 * with a message, so an invalid body changes nothing. The three routes share the MarketState each
 * lambda captures, reading the knobs for GET, replacing them only after full validation for POST,
 * and restoring defaults plus dropping loaded data for DELETE.
 */
#include "devservice/ArchiveRoutes.h"

#include <QJsonDocument>

#include <cmath>

namespace talvo::devservice {

namespace {

// Upper bound for ms_per_day: 600,000 ms, ten minutes of simulated loading per day.
constexpr int kMaxMsPerDay = 600'000;
// idle_hours may reach a leap year's worth of hours: 24 * 366 = 8784.
constexpr double kMaxIdleHours = 24 * 366;

bool isWhole(const QJsonValue& value, double min, double max)
{
    // Accepts only JSON numbers that are finite, integral and within [min, max]: 5 passes, while
    // 5.5 or the string "5" fails.
    const double number = value.toDouble();
    return value.isDouble() && std::isfinite(number) && number == std::floor(number) && number >= min && number <= max;
}

} // namespace

std::optional<MarketArchive::Knobs> archiveKnobsFromJson(const QJsonObject& body, MarketArchive::Knobs current,
                                                         QString& problem)
{
    if (body.contains("ms_per_day")) {
        const QJsonValue value = body.value("ms_per_day");
        if (!isWhole(value, 0, kMaxMsPerDay)) {
            problem = QStringLiteral("ms_per_day must be a whole number from 0 to %1").arg(kMaxMsPerDay);
            return std::nullopt;
        }
        current.msPerDay = value.toInt();
    }
    if (body.contains("idle_hours")) {
        // A missing or non-numeric value reads as -1 and fails the range check; 0 fails too, since
        // idle_hours must be above 0.
        const double hours = body.value("idle_hours").toDouble(-1);
        if (!(hours > 0 && hours <= kMaxIdleHours)) {
            problem = QStringLiteral("idle_hours must be a number above 0, at most %1").arg(kMaxIdleHours);
            return std::nullopt;
        }
        current.idleHours = hours;
    }
    if (body.contains("refuse_above_days")) {
        const QJsonValue value = body.value("refuse_above_days");
        // An explicit null lifts the refusal, unlike a left-out member, which keeps the current
        // value.
        if (value.isNull()) {
            current.refuseAboveDays.reset();
        } else if (isWhole(value, 0, MarketArchive::kMaxDays)) {
            // 0 is accepted here and, per the route's contract, refuses every load.
            current.refuseAboveDays = value.toInt();
        } else {
            problem = QStringLiteral("refuse_above_days must be null or a whole number from 0 to %1")
                          .arg(MarketArchive::kMaxDays);
            return std::nullopt;
        }
    }
    return current;
}

QJsonObject archiveKnobsJson(const MarketArchive::Knobs& knobs)
{
    // load_max_days is the archive's own limit, reported beside the knobs so clients know the
    // largest value refuse_above_days accepts.
    return QJsonObject{
        {"ms_per_day", knobs.msPerDay},
        {"idle_hours", knobs.idleHours},
        {"refuse_above_days",
         knobs.refuseAboveDays ? QJsonValue(*knobs.refuseAboveDays) : QJsonValue(QJsonValue::Null)},
        {"load_max_days", MarketArchive::kMaxDays},
    };
}

void addArchiveRoutes(DevRouter& router, std::shared_ptr<MarketState> state)
{
    router.add("GET", QStringLiteral("/dev/archive"),
               [state](const DevRequest&) { return DevReply::json(archiveKnobsJson(state->archive.knobs())); });
    router.add("POST", QStringLiteral("/dev/archive"), [state](const DevRequest& request) {
        const QJsonDocument document = QJsonDocument::fromJson(request.http.body());
        // The default message covers a body that is not a JSON object; archiveKnobsFromJson
        // replaces it when a member is wrong.
        QString problem = QStringLiteral("the body must be a JSON object");
        const std::optional<MarketArchive::Knobs> knobs =
            document.isObject() ? archiveKnobsFromJson(document.object(), state->archive.knobs(), problem)
                                : std::nullopt;
        if (!knobs)
            return DevReply::error(400, QStringLiteral("bad_request"), problem);
        // The knobs are applied only after the whole body validated, so a half-valid POST leaves
        // the archive as it was.
        state->archive.setKnobs(*knobs);
        return DevReply::json(archiveKnobsJson(*knobs));
    });
    router.add("DELETE", QStringLiteral("/dev/archive"), [state](const DevRequest&) {
        // Default-constructed Knobs are the defaults; forget then drops loaded days and loads
        // under way.
        state->archive.setKnobs({});
        state->archive.forget();
        return DevReply::empty(204);
    });
}

} // namespace talvo::devservice
