/*
 * Reads the service's coverage answer and answers questions about it in epoch milliseconds: which
 * loaded archive spans are still usable, which stretches below the database boundary bMs only the
 * archive could serve, whether a moment can be replayed now, and how many days an older load
 * takes. usableSpans is the base that archiveOnlyGaps and replayableAtOnce build on, and it needs
 * loaded sorted by start, which coverageFromJson ensures.
 */
#include "ui/market/Coverage.h"

#include "ui/market/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace talvo::market {

namespace {

std::optional<qint64> optionalMs(const QJsonObject& object, const char* key)
{
    return json::epochMs(object.value(QLatin1String(key)));
}

} // namespace

std::optional<Coverage> coverageFromJson(const QJsonValue& answer, qint64 receivedAtMs)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    const auto historyFrom = optionalMs(object, "history_from_ms");
    const QJsonValue b = object.value(QLatin1String("b_ms"));
    // history_from_ms is required, and b_ms must be present as null or a number; anything else
    // yields no coverage.
    if (!historyFrom || !object.contains(QLatin1String("b_ms")) || !(b.isNull() || json::number(b)))
        return std::nullopt;

    Coverage c;
    c.instrument = json::text(object.value(QLatin1String("instrument"))).value_or(QString());
    c.receivedAt = receivedAtMs;
    c.asOf = optionalMs(object, "as_of").value_or(receivedAtMs);
    c.historyFrom = *historyFrom;
    c.aMs = optionalMs(object, "a_ms");
    c.bMs = optionalMs(object, "b_ms");
    const auto maxDays = json::number(object.value(QLatin1String("load_max_days")));
    // Floored and capped at 100000; missing or below 1 gives 31. A missing or non-positive idle
    // time gives 24.
    c.maxDays = maxDays && *maxDays >= 1 ? int(std::min(std::floor(*maxDays), 100000.0)) : 31;
    const auto idleHours = json::number(object.value(QLatin1String("load_idle_hours")));
    c.idleHours = idleHours && *idleHours > 0 ? *idleHours : 24;
    for (const QJsonValue& element : object.value(QLatin1String("loaded")).toArray()) {
        const QJsonObject span = element.toObject();
        const auto from = optionalMs(span, "from_ms");
        const auto to = optionalMs(span, "to_ms");
        // A span with its end not above its start is skipped; one without expires_at never
        // expires.
        if (from && to && *to > *from)
            c.loaded.push_back(LoadedSpan{*from, *to, optionalMs(span, "expires_at").value_or(kNeverMs)});
    }
    std::stable_sort(c.loaded.begin(), c.loaded.end(),
                     [](const LoadedSpan& a, const LoadedSpan& b) { return a.from < b.from; });
    c.bookFromKnown = object.contains(QLatin1String("book_from_ms"));
    if (c.bookFromKnown)
        c.bookFrom = optionalMs(object, "book_from_ms");
    c.book1mFromKnown = object.contains(QLatin1String("book_1m_from_ms"));
    if (c.book1mFromKnown)
        c.book1mFrom = optionalMs(object, "book_1m_from_ms");
    return c;
}

qint64 dayStartMs(qint64 atMs)
{
    return floorDiv(atMs, kDayMs) * kDayMs;
}

// Drops spans expired at nowMs, cuts each at bMs and merges those that overlap or touch, which
// works only because loaded is sorted by start.
std::vector<MsSpan> usableSpans(const Coverage& c, qint64 nowMs)
{
    std::vector<MsSpan> spans;
    for (const LoadedSpan& span : c.loaded) {
        if (span.expiresAt <= nowMs)
            continue;
        const qint64 to = c.bMs ? std::min(span.to, *c.bMs) : span.to;
        if (to <= span.from)
            continue;
        if (!spans.empty() && span.from <= spans.back().to)
            spans.back().to = std::max(spans.back().to, to);
        else
            spans.push_back(MsSpan{span.from, to});
    }
    return spans;
}

// Walks a cursor from the later of fromMs and historyFrom up to the earlier of toMs and bMs,
// collecting what no usable span covers. Example: historyFrom 0, bMs 100 and one span [30,60) give
// [0,30) and [60,100); without bMs, nothing.
std::vector<MsSpan> archiveOnlyGaps(const Coverage& c, qint64 nowMs, std::optional<qint64> fromMs,
                                    std::optional<qint64> toMs)
{
    if (!c.bMs)
        return {};
    qint64 cursor = std::max(fromMs.value_or(c.historyFrom), c.historyFrom);
    const qint64 end = toMs ? std::min(*toMs, *c.bMs) : *c.bMs;
    std::vector<MsSpan> gaps;
    for (const MsSpan& span : usableSpans(c, nowMs)) {
        if (cursor >= end)
            break;
        if (span.to <= cursor)
            continue;
        if (span.from > cursor)
            gaps.push_back(MsSpan{cursor, std::min(span.from, end)});
        cursor = std::max(cursor, span.to);
    }
    if (cursor < end)
        gaps.push_back(MsSpan{cursor, end});
    return gaps;
}

// At or past bMs the database serves the moment; below it, a usable span must contain atMs, its
// end excluded.
bool replayableAtOnce(const Coverage* c, qint64 nowMs, qint64 atMs)
{
    if (!c || !c->bMs || atMs >= *c->bMs)
        return true;
    const auto spans = usableSpans(*c, nowMs);
    return std::any_of(spans.begin(), spans.end(),
                       [atMs](const MsSpan& span) { return span.from <= atMs && atMs < span.to; });
}

bool olderThanDatabase(const Coverage* c, qint64 atMs)
{
    return c && c->bMs && atMs < *c->bMs;
}

// Counts the calendar days that [fromMs, toMs) touches; toMs - 1 keeps an end at midnight from
// counting the next day, so exactly one whole day gives 1.
qint64 daysInRange(qint64 fromMs, qint64 toMs)
{
    if (toMs <= fromMs)
        return 0;
    return (dayStartMs(toMs - 1) - dayStartMs(fromMs)) / kDayMs + 1;
}

// The start of the day holding edgeMs - 1, then maxDays - 1 days further back, never before
// historyFromMs nor after the edge. With maxDays 1 and an edge at midnight, that is the previous
// day's start.
qint64 olderLoadStart(qint64 edgeMs, int maxDays, qint64 historyFromMs)
{
    const qint64 first = dayStartMs(edgeMs - 1) - qint64(std::max(1, maxDays) - 1) * kDayMs;
    return std::min(edgeMs, std::max(first, historyFromMs));
}

// maxDays - 1 whole days in candles of this frame, at least 1 and at most limit. If minutesOf(tf)
// is 60 and maxDays 31, that is 30 * 1440 / 60 = 720.
int candlesFittingArchiveLoad(int maxDays, TimeFrame tf, int limit)
{
    const qint64 fit = std::max<qint64>(1, qint64(std::max(1, maxDays - 1)) * 1440 / minutesOf(tf));
    return int(std::max<qint64>(1, std::min<qint64>(limit, fit)));
}

} // namespace talvo::market
