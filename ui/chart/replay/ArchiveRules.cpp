/*
 * Pure rules behind the archive cards: when each card shows, how many days an older load covers,
 * and the progress percent, range and status texts.
 */
#include "ui/chart/replay/ArchiveRules.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/market/MarketFailures.h"
#include "ui/net/ErrorText.h"

#include <algorithm>
#include <cmath>

namespace talvo::replay {

namespace {

// The left end of the visible span may lie this many periods after the edge for the card to show.
constexpr int kEdgeNearPeriods = 2;

} // namespace

bool edgeCardShown(const ArchiveView& view)
{
    // With coverage unknown or no edge, the card never shows.
    if (!view.coverageKnown || !view.edge)
        return false;
    // A running older load keeps the card up even after the view moves away from the edge.
    if (view.load && view.load->purpose == market::ArchivePurpose::Older)
        return true;
    // For example, with 15-minute periods (900000 ms) the visible left end may lie up to 1800000
    // ms after the edge.
    return view.atEdge && view.visibleFrom && *view.visibleFrom <= *view.edge + kEdgeNearPeriods * view.periodMs;
}

bool replayCardShown(const ArchiveView& view)
{
    if (view.load)
        return view.load->purpose == market::ArchivePurpose::Replay && view.loadShown;
    return view.refused && view.refused->purpose == market::ArchivePurpose::Replay;
}

int olderLoadDays(qint64 edgeMs, int maxDays, qint64 historyFromMs)
{
    return int(market::daysInRange(market::olderLoadStart(edgeMs, maxDays, historyFromMs), edgeMs));
}

std::optional<int> archivePercent(const market::ArchiveProgress& progress)
{
    // Both numbers are needed and daysNeeded must be above zero; the !(x > 0) form also rejects
    // NaN.
    if (!progress.daysLeft || !progress.daysNeeded || !(*progress.daysNeeded > 0))
        return std::nullopt;
    // For example, 3 of 12 days left gives a share of 0.75, shown as 75. More days left than
    // needed clamps to 0.
    const double share = 1.0 - *progress.daysLeft / *progress.daysNeeded;
    if (!std::isfinite(share))
        return std::nullopt;
    return int(std::clamp(std::round(100 * share), 0.0, 100.0));
}

QString archiveRangeText(const market::ArchiveProgress& progress, const QString& zone)
{
    if (!progress.from || !progress.to)
        return {};
    const QTimeZone timeZone = i18n::zoneNamed(zone);
    // The two ends are ordered so the range reads earliest first, whichever way the load runs.
    const qint64 first = std::min(*progress.from, *progress.to);
    const qint64 last = std::max(*progress.from, *progress.to);
    return i18n::formatDateTime(first, timeZone) + QStringLiteral(" – ") + i18n::formatDateTime(last, timeZone);
}

QString archiveStatusText(const market::ArchiveProgress& progress)
{
    if (!progress.daysLeft)
        return i18n::text(QStringLiteral("archive.starting"));
    // Fractional days round up and negatives become 0; for example, 2.2 days left reads as 3.
    const double left = std::max(0.0, std::ceil(*progress.daysLeft));
    return i18n::plural(QStringLiteral("archive.daysLeft"), left, {{QStringLiteral("n"), i18n::localNumber(left)}});
}

QString refusalText(const net::RequestError& error)
{
    const std::optional<market::ArchiveTooLarge> tooLarge = market::archiveTooLargeOf(error);
    if (!tooLarge)
        return net::errorText(error);
    const QString limit = i18n::localNumber(std::round(tooLarge->limitDays));
    // Without a positive day count, only the limit is stated.
    if (tooLarge->daysNeeded > 0) {
        return i18n::text(QStringLiteral("archive.tooLarge"),
                          {{QStringLiteral("days"), i18n::localNumber(std::round(tooLarge->daysNeeded))},
                           {QStringLiteral("limit"), limit}});
    }
    return i18n::text(QStringLiteral("archive.tooLargeLimit"), {{QStringLiteral("limit"), limit}});
}

} // namespace talvo::replay
