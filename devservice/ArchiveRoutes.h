#pragma once
// Development-only knobs of the archive, so tests and people can see slow loads, refusals and
// expiring days without waiting for real ones:
//
//   POST   /api/v1/dev/archive  {"ms_per_day": 2000, "idle_hours": 0.01, "refuse_above_days": 5}
//          members left out keep their value; "refuse_above_days": null lifts the refusal, 0
//          refuses every load with archive_range_too_large. Answers the knobs now in force.
//   GET    /api/v1/dev/archive  the knobs now in force
//   DELETE /api/v1/dev/archive  the default knobs, and every loaded day and load under way forgotten.

#include "devservice/DevRouter.h"
#include "devservice/MarketWindows.h"

#include <memory>

namespace talvo::devservice {

void addArchiveRoutes(DevRouter& router, std::shared_ptr<MarketState> state);

// The knobs of a POST body applied over `current`; none (with the problem) when a member is wrong.
std::optional<MarketArchive::Knobs> archiveKnobsFromJson(const QJsonObject& body, MarketArchive::Knobs current,
                                                         QString& problem);
QJsonObject archiveKnobsJson(const MarketArchive::Knobs& knobs);

} // namespace talvo::devservice
