/*
 * Builds and updates the chart store from loader answers. buildCurrentStore rebuilds the current
 * window, mergeExtraCodes adds codes to it, prependPage adds older candles and mergeFill patches a
 * time span of indicator series. Each step can report what changed into an optional StoreChange
 * through ChangeLog, and records per code what it was loaded with and which closed times are
 * covered. codesNeedingWindow compares those records with the current arguments to choose which
 * codes to load again.
 */
#include "ui/market/StoreMerge.h"

#include "ui/market/ForwardMerge.h"
#include "ui/market/SeriesMerge.h"

#include <limits>

namespace talvo::market {

namespace {

constexpr qint64 kLate = std::numeric_limits<qint64>::max();
constexpr qint64 kEarly = std::numeric_limits<qint64>::min();
// Used when a code first appears, so its whole series counts as changed.
constexpr SecondsRange kAllTimes{kEarly, kLate};

// Records a change when someone asked for it.
class ChangeLog final {
public:
    // With a null change every record is a no-op.
    explicit ChangeLog(StoreChange* change)
        : m_change(change)
    {
    }
    void bars(SecondsRange span) const
    {
        if (m_change)
            m_change->addBars(span);
    }
    void code(const QString& code, SecondsRange span) const
    {
        if (m_change)
            m_change->addCode(code, span);
    }
    void whole() const
    {
        if (m_change)
            m_change->whole = true;
    }
    void future() const
    {
        if (m_change)
            m_change->future = true;
    }
    void forward() const
    {
        if (m_change)
            m_change->forward = true;
    }

private:
    StoreChange* m_change;
};

// The fresh series spliced into the store's at `mergePoint`; the fans and last values are the
// fresh ones. The old points stay in place, so this costs what the answer holds.
void spliceSeries(std::map<QString, IndicatorSeries>& ind, const QString& code, const IndicatorSeries& fresh,
                  qint64 mergePoint, const ChangeLog& log)
{
    // A new code takes the fresh series whole; its forward lines are dropped here because
    // mergeWindowCodes merges them separately.
    auto [it, created] = ind.try_emplace(code);
    IndicatorSeries& series = it->second;
    if (created) {
        series = fresh;
        series.fwd.reset();
        log.code(code, kAllTimes);
        return;
    }
    log.code(code, {mergePoint, kLate});
    spliceAt(series.line, fresh.line, mergePoint);
    // An answer without a channel leaves the stored upper and lower lines as they were.
    if (!fresh.upper.empty())
        spliceAt(series.upper, fresh.upper, mergePoint);
    if (!fresh.lower.empty())
        spliceAt(series.lower, fresh.lower, mergePoint);
    spliceAt(series.signalPoints, fresh.signalPoints, mergePoint);
    spliceAt(series.marks, fresh.marks, mergePoint);
    // Fans and last values are replaced whole, not spliced.
    series.code = fresh.code;
    series.current = fresh.current;
    series.older = fresh.older;
    series.last = fresh.last;
    series.lastTime = fresh.lastTime;
}

// The later of the batch's first time and the series' first point. For example, batch from 100 and
// line from 160 gives 160. With both empty it gives kLate, so the splice removes and adds nothing.
qint64 mergePointOf(const IndicatorBatch& batch, const IndicatorSeries& series)
{
    const std::optional<qint64> first = batch.times.empty() ? std::nullopt : std::optional(batch.times.front());
    if (!series.line.empty() && (!first || series.line.front().time > *first))
        return series.line.front().time;
    return first.value_or(series.line.empty() ? kLate : series.line.front().time);
}

// Merges the batches' series into the store and records what each visible code was loaded
// with; `fallbackFrom` is the cover start of a code the answer did not hold.
void mergeWindowCodes(ChartStore& store, const std::vector<IndicatorBatch>& batches, const WindowLoad& load,
                      qint64 fallbackFrom, const ChangeLog& log)
{
    std::map<QString, qint64> mergePoints;
    std::map<QString, std::optional<ForwardLines>> forward;
    for (const IndicatorBatch& batch : batches) {
        for (const auto& [code, series] : batch.codes) {
            const qint64 mp = mergePointOf(batch, series);
            // A code found in several batches takes the merge point and forward lines of the last
            // one.
            mergePoints[code] = mp;
            forward[code] = series.fwd;
            spliceSeries(store.ind, code, series, mp, log);
        }
    }
    // Cover stops at the last closed bar, so a forming bar is never counted as covered.
    const std::optional<qint64> lastClosed = lastClosedTime(store);
    for (const LoaderCode& code : load.codes) {
        auto want = load.wants.find(code.code);
        // Records store.asOf; codesNeedingWindow reloads the code when this differs from the
        // store's.
        LoadedWindow loaded{store.asOf, load.showFuture, load.fan, load.futureLen, std::nullopt};
        if (want != load.wants.end())
            loaded.fwd = want->second;
        store.loaded[code.code] = loaded;
        auto mp = mergePoints.find(code.code);
        // A code the answer did not hold counts as covered from the fallback start.
        const qint64 from = mp != mergePoints.end() ? mp->second : fallbackFrom;
        if (lastClosed)
            addCover(store.cover[code.code], from, *lastClosed);
        if (want != load.wants.end() && lastClosed) {
            log.forward();
            auto lines = forward.find(code.code);
            mergeForwardWindow(store, code.code, want->second, lines == forward.end() ? std::nullopt : lines->second,
                               from, from, *lastClosed);
        }
    }
}

} // namespace

std::optional<qint64> lastClosedTime(const ChartStore& store)
{
    // An open last bar is excluded: 5 bars with lastOpen give bars[3].time, and no bars give
    // nothing.
    const size_t closed = store.bars.size() - (store.lastOpen && !store.bars.empty() ? 1 : 0);
    if (closed == 0)
        return std::nullopt;
    return store.bars[closed - 1].time;
}

ChartStore buildCurrentStore(std::optional<ChartStore> previous, const QString& key, const CandleBatch& candles,
                             const std::vector<IndicatorBatch>& batches, const WindowLoad& load, StoreChange* change)
{
    const ChangeLog log(change);
    const qint64 ws = candles.bars.empty() ? kLate : candles.bars.front().time;
    // The old store is kept only for the same key when its newest bar reaches the new window. Old
    // bars from the window start on are cut and the new ones appended. Otherwise the history is
    // dropped and a fresh store with a higher epoch is started.
    const bool overlaps =
        previous && previous->key == key && !previous->bars.empty() && previous->bars.back().time >= ws;
    ChartStore store;
    if (overlaps) {
        store = std::move(*previous);
        store.bars.erase(std::lower_bound(store.bars.begin(), store.bars.end(), ws,
                                          [](const Bar& bar, qint64 t) { return bar.time < t; }),
                         store.bars.end());
        store.volume.erase(std::lower_bound(store.volume.begin(), store.volume.end(), ws,
                                            [](const VolumePoint& v, qint64 t) { return v.time < t; }),
                           store.volume.end());
        log.bars({ws, kLate});
    } else {
        store.key = key;
        // Epochs start at 1 and rise with each fresh store.
        store.epoch = previous ? previous->epoch + 1 : 1;
        log.whole();
    }
    store.bars.insert(store.bars.end(), candles.bars.begin(), candles.bars.end());
    store.volume.insert(store.volume.end(), candles.volume.begin(), candles.volume.end());
    store.asOf = candles.asOf;
    store.lastOpen = candles.lastOpen;
    // An empty candle answer leaves no window start.
    store.windowStart = candles.bars.empty() ? std::nullopt : std::optional(ws);
    mergeWindowCodes(store, batches, load, ws, log);
    log.future();
    store.nowTime.reset();
    store.future.clear();
    // The first batch with times sets now and the future. For example, 10 times with nReal 7 give
    // nowTime times[6] and a future of times[7] to times[9]. With nReal 0, nowTime is left unset
    // and all times are future.
    for (const IndicatorBatch& batch : batches) {
        if (batch.times.empty())
            continue;
        if (batch.nReal > 0)
            store.nowTime = batch.times[size_t(std::min<qint64>(batch.nReal, qint64(batch.times.size())) - 1)];
        store.future.assign(batch.times.begin() + std::clamp<qint64>(batch.nReal, 0, qint64(batch.times.size())),
                            batch.times.end());
        break;
    }
    // Without a real candle in any batch, now is the newest bar.
    if (!store.nowTime && !store.bars.empty())
        store.nowTime = store.bars.back().time;
    return store;
}

void mergeExtraCodes(ChartStore& store, const std::vector<IndicatorBatch>& batches, const WindowLoad& load,
                     StoreChange* change)
{
    const ChangeLog log(change);
    // With no window, kLate is the fallback start, so codes the answer lacked get no cover.
    mergeWindowCodes(store, batches, load, store.windowStart.value_or(kLate), log);
    log.future();
    for (const IndicatorBatch& batch : batches) {
        if (batch.times.empty())
            continue;
        const auto real = std::clamp<qint64>(batch.nReal, 0, qint64(batch.times.size()));
        if (!store.nowTime && real > 0)
            store.nowTime = batch.times[size_t(real - 1)];
        // The future only grows; a shorter prediction never replaces a longer one.
        if (qint64(batch.times.size()) - real > qint64(store.future.size()))
            store.future.assign(batch.times.begin() + real, batch.times.end());
    }
}

void prependPage(ChartStore& store, const CandleBatch& page, StoreChange* change)
{
    const qint64 first = store.bars.empty() ? kLate : store.bars.front().time;
    // Only page points older than the store's first bar are inserted; overlapping ones are
    // dropped.
    const auto olderBars = std::lower_bound(page.bars.begin(), page.bars.end(), first,
                                            [](const Bar& bar, qint64 t) { return bar.time < t; });
    const auto olderVolume = std::lower_bound(page.volume.begin(), page.volume.end(), first,
                                              [](const VolumePoint& v, qint64 t) { return v.time < t; });
    if (olderBars != page.bars.begin())
        ChangeLog(change).bars({page.bars.front().time, first == kLate ? kLate : first - 1});
    store.bars.insert(store.bars.begin(), page.bars.begin(), olderBars);
    store.volume.insert(store.volume.begin(), page.volume.begin(), olderVolume);
}

void mergeFill(ChartStore& store, const FillJob& job, const std::vector<IndicatorBatch>& batches, TimeFrame tf,
               StoreChange* change)
{
    const ChangeLog log(change);
    const std::optional<qint64> lastClosed = lastClosedTime(store);
    // A store without a closed bar takes no fill, and the fill is clipped to the last closed bar.
    if (!lastClosed)
        return;
    const qint64 from = job.from;
    const qint64 to = std::min(job.to, *lastClosed);
    if (to < from)
        return;
    const qint64 ws = store.windowStart.value_or(kLate);
    // periodMs is in milliseconds. For a 60000 ms period and `to` 600, marksTo is 659, so marks
    // within the last period are merged too.
    const qint64 marksTo = to + periodMs(tf) / 1000 - 1;
    for (const LoaderCode& code : job.codes) {
        const IndicatorSeries* fresh = nullptr;
        // The last batch holding the code wins.
        for (const IndicatorBatch& batch : batches) {
            if (auto it = batch.codes.find(code.code); it != batch.codes.end())
                fresh = &it->second;
        }
        const IndicatorSeries empty;
        // A code missing from the answer merges as empty, which clears its old points before the
        // window start within the span.
        const IndicatorSeries& answer = fresh ? *fresh : empty;
        auto [it, created] = store.ind.try_emplace(code.code);
        IndicatorSeries& series = it->second;
        if (created)
            series.code = code.code;
        mergeFilled(series.line, answer.line, from, to, ws);
        mergeFilled(series.upper, answer.upper, from, to, ws);
        mergeFilled(series.lower, answer.lower, from, to, ws);
        mergeFilled(series.signalPoints, answer.signalPoints, from, to, ws);
        mergeFilled(series.marks, answer.marks, from, marksTo, ws); // keeps the marks' order
        // Only a newly created series takes its last value from the fill.
        if (created && !series.line.empty()) {
            series.last = series.line.back().value;
            series.lastTime = series.line.back().time;
        }
        log.code(code.code, created ? kAllTimes : SecondsRange{from, marksTo});
        // Cover is added even when the answer lacked the code.
        addCover(store.cover[code.code], from, to);
        if (auto want = job.fwd.find(code.code); want != job.fwd.end()) {
            log.forward();
            mergeForwardFill(store, code.code, want->second, answer.fwd, from, to, ws);
        }
    }
}

std::vector<LoaderCode> codesNeedingWindow(const ChartStore& store, const LoaderArgs& args)
{
    const int futureLen = futureLengthOf(args);
    const ForwardWants wants = visibleWants(args);
    std::vector<LoaderCode> out;
    for (const LoaderCode& code : args.codes) {
        auto loaded = store.loaded.find(code.code);
        // A reload is needed when the code was never loaded or was loaded at another asOf. When
        // the future is shown, it is also needed if the code was loaded without the future, with a
        // smaller fan, or, for a predicting code, with a shorter future.
        bool needs = loaded == store.loaded.end() || loaded->second.asOf != store.asOf;
        if (!needs && args.showFuture)
            needs = !loaded->second.future || loaded->second.fan < args.fan ||
                    (code.predicts && loaded->second.futureLen < futureLen);
        if (auto want = wants.find(code.code); !needs && want != wants.end()) {
            const auto& had = loaded->second.fwd;
            // Forward wants force a reload when `at` changed or the wanted leads are not all held.
            // Leads are compared as sorted lists: held {1,3,5} covers {3,5} but not {2}.
            needs = !had || had->at != want->second.at ||
                    !std::includes(had->leads.begin(), had->leads.end(), want->second.leads.begin(),
                                   want->second.leads.end());
        }
        if (needs)
            out.push_back(code);
    }
    return out;
}

int futureLengthOf(const LoaderArgs& args)
{
    if (!args.showFuture)
        return 0;
    // An explicit play length overrides the time frame's default.
    return args.playFuture ? *args.playFuture : defaultPredictionLength(args.tf);
}

bool sameCoverage(const std::optional<Coverage>& a, const std::optional<Coverage>& b)
{
    // Two absent coverages are equal; one absent and one present are not.
    if (!a || !b)
        return !a && !b;
    return a->instrument == b->instrument && a->receivedAt == b->receivedAt && a->historyFrom == b->historyFrom &&
           a->bMs == b->bMs && a->maxDays == b->maxDays && a->loaded == b->loaded;
}

ForwardWants visibleWants(const LoaderArgs& args)
{
    ForwardWants out;
    for (const LoaderCode& code : args.codes) {
        // Only codes being shown with at least one lead are wanted.
        if (auto it = args.fwd.find(code.code); it != args.fwd.end() && !it->second.leads.empty())
            out.insert(*it);
    }
    return out;
}

} // namespace talvo::market
