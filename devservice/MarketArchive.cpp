/*
 * Tracks, per instrument, spans of archive days below a fixed boundary with their start, ready and
 * expiry times. load is the entry point: it drops expired spans, refreshes those in use, then
 * starts one new span from the oldest missing day to the boundary, refuses it as too large, or
 * reports a load under way. holds and loadedJson read the same spans against the caller's clock.
 */
#include "devservice/MarketArchive.h"

#include "devservice/MarketData.h"

#include <QJsonArray>

#include <algorithm>

namespace talvo::devservice {

namespace {

constexpr qint64 kHourMs = 3'600'000;

qint64 dayStart(qint64 ms)
{
    // Floors to 00:00 UTC, also for times before the epoch.
    return ms - ((ms % kDayMsDev) + kDayMsDev) % kDayMsDev;
}

} // namespace

MarketArchive::MarketArchive(qint64 historyFromMs, qint64 boundaryMs)
    : m_historyFromMs(historyFromMs)
    , m_boundaryMs(boundaryMs)
{
}

bool MarketArchive::holds(const QString& instrument, qint64 atMs, qint64 nowMs) const
{
    // Minutes at or after the boundary are in the database and need no load.
    if (atMs >= m_boundaryMs)
        return true;
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const Span& span) { return span.ready(nowMs) && span.contains(atMs); });
}

bool MarketArchive::underWay(const QString& instrument, qint64 atMs, qint64 nowMs) const
{
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const Span& span) { return span.underWay(nowMs) && span.contains(atMs); });
}

qint64 MarketArchive::idleMs() const
{
    return qint64(m_knobs.idleHours * double(kHourMs));
}

// Pushes the expiry of each ready span reaching past fromMs to idle time from now; spans still
// loading keep theirs.
void MarketArchive::use(const QString& instrument, qint64 fromMs, qint64 nowMs)
{
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return;
    for (Span& span : found->second) {
        if (span.ready(nowMs) && span.toMs > fromMs)
            span.expiresAtMs = nowMs + idleMs();
    }
}

std::optional<MarketArchive::Refusal> MarketArchive::load(const QString& instrument, qint64 fromMs, qint64 nowMs)
{
    // Starts at the asked day's midnight but never before the history start.
    const qint64 from = std::max(dayStart(fromMs), m_historyFromMs);
    if (from >= m_boundaryMs)
        return std::nullopt;
    // Expired spans go first so that their days count as missing below.
    std::erase_if(m_loaded[instrument], [nowMs](const Span& span) { return span.expiresAtMs <= nowMs; });
    use(instrument, from, nowMs);
    // The oldest day that is neither loaded nor being loaded: a new load reaches from there to
    // the boundary, so a refusal names what such a load would bring.
    qint64 missingFrom = m_boundaryMs;
    bool waiting = false;
    // Walks from the newest day below the boundary down to `from`; missingFrom ends at the oldest
    // day neither held nor loading, and waiting notes any loading day.
    for (qint64 day = m_boundaryMs - kDayMsDev; day >= from; day -= kDayMsDev) {
        if (holds(instrument, day, nowMs))
            continue;
        if (underWay(instrument, day, nowMs))
            waiting = true;
        else
            missingFrom = day;
    }
    std::vector<Span>& spans = m_loaded[instrument];
    if (missingFrom < m_boundaryMs) {
        // The new span covers every day from missingFrom to the boundary, held or loading days
        // among them included. The limit is refuseAboveDays clamped to 0…kMaxDays, 31 when unset,
        // so 40 days needed gives a 422.
        const qint64 days = (m_boundaryMs - missingFrom) / kDayMsDev;
        const int limit = std::min(kMaxDays, std::max(0, m_knobs.refuseAboveDays.value_or(kMaxDays)));
        if (days > limit)
            return tooLarge(missingFrom, days, limit);
        // E.g. 10 days at the default 400 ms are ready 4 s later, and expiry counts idle time from
        // then; even with msPerDay 0 the new load is first answered with archive_loading.
        const qint64 readyAt = nowMs + days * std::max(0, m_knobs.msPerDay);
        spans.push_back(Span{missingFrom, m_boundaryMs, nowMs, readyAt, readyAt + idleMs()});
        return progress(spans.back(), nowMs, true);
    }
    if (!waiting)
        return std::nullopt;
    // Every missing day is being loaded: report the load that the request waits for longest.
    const Span* last = nullptr;
    // waiting means some day from `from` on lies in a loading span whose end is past `from`, so
    // `last` is found.
    for (const Span& span : spans) {
        if (span.underWay(nowMs) && span.toMs > from && (!last || span.readyAtMs > last->readyAtMs))
            last = &span;
    }
    return progress(*last, nowMs, false);
}

MarketArchive::Refusal MarketArchive::tooLarge(qint64 fromMs, qint64 days, int limitDays) const
{
    return Refusal{
        422, QStringLiteral("archive_range_too_large"),
        QStringLiteral("the request needs %1 days from the archive, at most %2 at once").arg(days).arg(limitDays),
        QJsonObject{{"limit_days", limitDays},
                    {"days_needed", days},
                    {"from_ms", fromMs},
                    {"to_ms", m_boundaryMs},
                    {"b_ms", m_boundaryMs}},
        0};
}

MarketArchive::Refusal MarketArchive::progress(const Span& span, qint64 nowMs, bool starting)
{
    // msPerDay comes from the span's own times, so changed knobs do not alter a running load's
    // progress.
    const qint64 days = (span.toMs - span.fromMs) / kDayMsDev;
    const qint64 msPerDay = days > 0 ? (span.readyAtMs - span.startedAtMs) / days : 0;
    qint64 holdMs = 0;
    // A running load's answer waits for its next finished day, capped by its ready time and
    // kMaxHoldMs. E.g. started at 0 with 10 days of 400 ms and asked at 1000: next day at 1200,
    // hold 200, days left ⌈(4000 − 1200) / 400⌉ = 7; a starting load reports all its days.
    if (!starting && msPerDay > 0) {
        const qint64 nextDayAt = span.startedAtMs + ((nowMs - span.startedAtMs) / msPerDay + 1) * msPerDay;
        holdMs = std::clamp(std::min(nextDayAt, span.readyAtMs) - nowMs, qint64(0), kMaxHoldMs);
    }
    const qint64 answeredAt = nowMs + holdMs;
    const qint64 daysLeft = msPerDay > 0 && !starting
                                ? std::clamp((span.readyAtMs - answeredAt + msPerDay - 1) / msPerDay, qint64(0), days)
                                : days;
    return Refusal{
        409, QStringLiteral("archive_loading"),
        QStringLiteral("loading days from the archive: %1 of %2 left, send the request again").arg(daysLeft).arg(days),
        QJsonObject{{"days_left", daysLeft}, {"days_needed", days}, {"from_ms", span.fromMs}, {"to_ms", span.toMs}},
        holdMs};
}

QJsonArray MarketArchive::loadedJson(const QString& instrument, qint64 nowMs) const
{
    QJsonArray list;
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return list;
    for (const Span& span : found->second) {
        if (span.ready(nowMs))
            list.append(QJsonObject{{"from_ms", span.fromMs}, {"to_ms", span.toMs}, {"expires_at", span.expiresAtMs}});
    }
    return list;
}

} // namespace talvo::devservice
