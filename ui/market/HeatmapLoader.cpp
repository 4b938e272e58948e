/*
 * Loads order-book heatmap columns for the chart's span in bounded requests, keeps them in a
 * per-context cache, and reports state through one callback. set trims the cache and the
 * outstanding requests to the new span, then plans the missing periods. Each answer is merged,
 * after which planning is repeated, the layer rebuilt and the state reported. A period is done
 * only when its column is complete up to its due time. Every reset and dispose bumps the cache id,
 * so answers for an older cache are discarded.
 */
#include "ui/market/HeatmapLoader.h"

#include "ui/market/ChartStore.h"

#include <set>

namespace talvo::market {

namespace {

QString requestKey(const MsSpan& span)
{
    // Equal spans give equal keys, which the queue uses to skip a span already asked for.
    return QStringLiteral("%1|%2").arg(span.from).arg(span.to);
}

} // namespace

std::optional<MsSpan> heatmapSpanOf(const ChartStore& store, TimeFrame tf)
{
    if (store.bars.empty())
        return std::nullopt;
    const qint64 period = periodMs(tf);
    // For example, with 60,000 ms periods, a last bar at 1,000 s and asOf at 1,030,000, the span
    // ends at 1,030,001.
    const qint64 to = std::min(store.bars.back().time * 1000 + period, store.asOf + 1);
    const qint64 earliest = to - HeatmapLoader::kMaxColumns * period;
    qint64 firstStart = periodStartMs(tf, earliest);
    // Rounded up to a period start so the span holds at most kMaxColumns periods, and never starts
    // before the first bar.
    if (firstStart < earliest)
        firstStart += period;
    const qint64 from = std::max(store.bars.front().time * 1000, firstStart);
    if (to <= from)
        return std::nullopt;
    return MsSpan{from, to};
}

HeatmapLoader::HeatmapLoader(net::ServiceClient& client, std::function<void(const HeatmapState&)> onState)
    : m_client(client)
    , m_onState(std::move(onState))
    , m_queue(client.timers(), &client.gate(), [this] {
        m_state.trouble = m_queue.trouble();
        report();
    })
{
}

HeatmapLoader::~HeatmapLoader()
{
    *m_alive = false;
    m_disposed = true;
}

qint64 HeatmapLoader::dueOf(qint64 periodStart, qint64 spanEnd) const
{
    // A period is due at its end, or at the span's end if that comes first: a period starting at
    // 1,020,000 in a span ending at 1,030,001 is due at 1,030,001.
    return std::min(spanEnd, periodStart + m_cache->periodMs);
}

qint64 HeatmapLoader::firstPeriod() const
{
    return periodStartMs(m_tf, m_target.from);
}

void HeatmapLoader::reset()
{
    m_cache.reset();
    ++m_cacheId;
    m_requests.clear();
    m_queue.clear();
    m_state = HeatmapState{};
}

void HeatmapLoader::set(const std::optional<QString>& instrument, TimeFrame tf, std::optional<MsSpan> range)
{
    if (m_disposed)
        return;
    const QString context = instrument ? *instrument + u'|' + timeFrameText(tf) : QString();
    // A new instrument or time frame, or a missing instrument or span, drops the cache, the
    // requests and the state.
    if (context != m_context || !instrument || !range) {
        reset();
        m_context = context;
    }
    if (!instrument || !range) {
        report();
        return;
    }
    m_instrument = *instrument;
    m_tf = tf;
    if (!m_cache) {
        m_cache.emplace();
        m_cache->periodMs = periodMs(tf);
        ++m_cacheId;
    }
    m_target = *range;
    const qint64 first = firstPeriod();
    const size_t before = m_cache->columns.size();
    std::erase_if(m_cache->columns, [&](const auto& entry) {
        const HeatColumn& column = entry.second;
        // Also drops columns whose upTo lies past the new end, since they were made for a longer
        // span.
        return column.t < first || column.t >= m_target.to || column.upTo > m_target.to;
    });
    if (m_cache->columns.size() != before)
        redraw();
    std::set<QString> useless;
    for (const auto& [key, span] : m_requests) {
        if (!isUseful(span))
            useless.insert(key);
    }
    for (const QString& key : useless)
        m_requests.erase(key);
    if (!useless.empty())
        m_queue.retain([&useless](const QString& key) { return !useless.count(key); });
    planMissing();
    report();
}

bool HeatmapLoader::isUseful(const MsSpan& request) const
{
    if (request.from < firstPeriod() || request.to > m_target.to)
        return false;
    for (qint64 p = request.from; p < request.to; p += m_cache->periodMs) {
        const qint64 due = dueOf(p, m_target.to);
        // A period that the request ends inside, while the target reaches further, would come back
        // short of its due time, so it does not make the request useful.
        if (dueOf(p, request.to) != due)
            continue;
        auto cached = m_cache->columns.find(p);
        if (cached == m_cache->columns.end() || cached->second.upTo < due)
            return true;
    }
    return false;
}

void HeatmapLoader::planMissing()
{
    const qint64 period = m_cache->periodMs;
    std::vector<MsSpan> runs; // of periods not present, oldest first
    for (qint64 p = firstPeriod(); p < m_target.to; p += period) {
        const qint64 due = dueOf(p, m_target.to);
        auto cached = m_cache->columns.find(p);
        // A period is present when it is complete to exactly this span's due time, either in the
        // cache or through a request in flight that ends the same way.
        bool present = cached != m_cache->columns.end() && cached->second.upTo == due;
        for (auto it = m_requests.begin(); !present && it != m_requests.end(); ++it)
            present = it->second.from <= p && p < it->second.to && dueOf(p, it->second.to) == due;
        if (present)
            continue;
        if (!runs.empty() && runs.back().to == p)
            runs.back().to = p + period;
        else
            runs.push_back({p, p + period});
    }
    // Runs are handled newest first, each cut backward. With 60,000 ms periods, 2 columns per
    // request, and a run [0, 300,000) under a span ending at 270,000, the asks are [180,000,
    // 270,000), [60,000, 180,000) and [0, 60,000).
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const qint64 runEnd = std::min(run->to, m_target.to);
        qint64 end = runEnd;
        qint64 lastStart = run->to - period;
        while (end > run->from) {
            const qint64 begin = std::max(run->from, lastStart - (kColumnsPerRequest - 1) * period);
            ask({begin, end});
            end = begin;
            lastStart = begin - period;
        }
    }
}

void HeatmapLoader::ask(const MsSpan& span)
{
    const QString key = requestKey(span);
    if (m_queue.has(key))
        return;
    m_requests[key] = span;
    const HeatmapRequest request{m_instrument, m_tf, span.from, span.to};
    const quint64 cacheId = m_cacheId;
    const auto alive = std::weak_ptr<bool>(m_alive);
    ChainOptions options;
    options.range = ChainRange{span.from / 1000, span.to / 1000};
    options.onError = [this, alive, cacheId](const net::RequestError& error) {
        if (alive.expired() || cacheId != m_cacheId)
            return;
        m_state.error = error;
        report();
    };
    m_queue.run(
        key,
        [this, alive, request, span, key, cacheId](const ChainAttempt& attempt) {
            fetchHeatmap(m_client, request, attempt.signal(),
                         [this, alive, attempt, span, key, cacheId](const MarketResult<HeatmapAnswer>& result) {
                             if (alive.expired() || attempt.aborted())
                                 return;
                             if (!result.ok())
                                 return attempt.fail(*result.error);
                             // An answer for a cache dropped since the ask still counts as a
                             // success for the queue, but it is not merged.
                             const bool sameCache = cacheId == m_cacheId && m_cache;
                             if (sameCache) {
                                 merge(span, *result.value);
                                 m_requests.erase(key);
                                 m_state.error.reset();
                             }
                             attempt.succeed();
                             if (!sameCache || m_disposed)
                                 return;
                             // Planning again asks for any period the answer left short of its due
                             // time.
                             planMissing();
                             redraw();
                             report();
                         });
        },
        std::move(options));
}

void HeatmapLoader::merge(const MsSpan& request, const HeatmapAnswer& answer)
{
    const qint64 first = firstPeriod();
    for (qint64 p = request.from; p < request.to; p += m_cache->periodMs) {
        const qint64 due = dueOf(p, request.to);
        if (p < first || p >= m_target.to || due > m_target.to)
            continue;
        auto cached = m_cache->columns.find(p);
        if (cached != m_cache->columns.end() && cached->second.upTo >= due)
            continue;
        // A column is written even without data, with step 0, so the period counts as present and
        // is not asked for again.
        m_cache->columns[p] = heatColumnFrom(answer, p, due);
    }
}

void HeatmapLoader::redraw()
{
    m_state.layer = m_cache ? heatLayerOf(*m_cache) : nullptr;
    // Empty means columns were loaded but none holds data, unlike a cache with nothing loaded yet.
    m_state.empty = !m_state.layer && m_cache && !m_cache->columns.empty();
}

void HeatmapLoader::drawn(double scale)
{
    if (m_disposed || m_state.scale == scale)
        return;
    m_state.scale = scale;
    report();
}

void HeatmapLoader::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Bumping the id makes answers still in flight skip the merge.
    ++m_cacheId;
    m_queue.clear();
}

void HeatmapLoader::report()
{
    if (!m_disposed && m_onState)
        m_onState(m_state);
}

} // namespace talvo::market
