#pragma once
// When the archive cards over the chart show and what they say: the edge card that offers older
// data, the replay card of a replay that needs the archive, the progress of a load and the text
// of a refusal.

#include "ui/market/LoaderTypes.h"

#include <QString>

#include <optional>

namespace talvo::replay {

struct ArchiveView final {
    bool coverageKnown = false;
    std::optional<qint64> edge;        // the loader's, else the last one it reported
    bool atEdge = false;               // the loader reports an edge now
    std::optional<qint64> visibleFrom; // epoch ms of the visible span's left end
    qint64 periodMs = 60'000;
    std::optional<market::ArchiveProgress> load; // under way
    bool loadShown = false;                      // under way long enough to be mentioned
    std::optional<market::Refusal> refused;
};

bool edgeCardShown(const ArchiveView& view);
bool replayCardShown(const ArchiveView& view);

// The number of days the older-data load from `edge` would bring.
int olderLoadDays(qint64 edgeMs, int maxDays, qint64 historyFromMs);

// Per cent done (0 … 100), or none for an indeterminate meter.
std::optional<int> archivePercent(const market::ArchiveProgress& progress);
// "{from} – {to}" in the zone, the later one last; empty unless both are known.
QString archiveRangeText(const market::ArchiveProgress& progress, const QString& zone);
// "Starting the load…" until the days left are known, then "{n} days left".
QString archiveStatusText(const market::ArchiveProgress& progress);
// Why the service refused a load, in the current locale.
QString refusalText(const net::RequestError& error);

} // namespace talvo::replay
