/*
 * Plans the requests that fill indicator values for bars a code lacks. For each code it takes the
 * cover it can rely on and finds the runs of closed bars outside it that start before the window.
 * It then subtracts the bars already claimed by planned jobs of the same epoch and forward
 * signature. Codes whose remaining stretches and caps match are grouped. Each group is cut newest
 * first into jobs of at most the cap, and a job whose key is already planned is kept rather than
 * added again.
 */
#include "ui/market/FillPlan.h"

#include "ui/market/ForwardMerge.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/SeriesMerge.h"

#include <limits>
#include <set>

namespace talvo::market {

namespace {

// A stretch of consecutive bars without values, as indexes into the store's bars.
struct Run {
    size_t first = 0; // bar indexes, inclusive
    size_t last = 0;
};

// With no forward want, the cover that counts is the code's own cover. Otherwise only bars covered
// by both its values and its forward lines count. When the forward state does not match the want,
// nothing counts, which makes every eligible bar a hole.
std::vector<SecondsRange> coverUsed(const ChartStore& store, const QString& code, const ForwardWants& wants)
{
    auto own = store.cover.find(code);
    const std::vector<SecondsRange> cover = own == store.cover.end() ? std::vector<SecondsRange>{} : own->second;
    auto want = wants.find(code);
    if (want == wants.end())
        return cover;
    if (!forwardStateMatches(store, code, want->second))
        return {};
    return intersectCovers(cover, store.fwd->at(code).cover);
}

// The runs of bars among the first `eligible` whose time no range of `cover` holds, found from
// the gaps between the ranges, so that a long covered history costs nothing per bar. Only runs
// that begin before `windowStart` count.
std::vector<Run> holesOf(const ChartStore& store, const std::vector<SecondsRange>& cover, size_t eligible,
                         qint64 windowStart)
{
    const auto& bars = store.bars;
    const auto end = bars.begin() + qint64(eligible);
    std::vector<Run> runs;
    const auto addRun = [&](auto first, auto last) { // [first, last)
        if (first == last)
            return;
        const auto from = size_t(first - bars.begin());
        const auto to = size_t(last - bars.begin()) - 1;
        // Runs that touch join into one, as when a cover range holds no bars: [0,4) and then [4,7)
        // give a single run 0..6.
        if (!runs.empty() && runs.back().last + 1 == from)
            runs.back().last = to;
        else
            runs.push_back({from, to});
    };
    auto at = bars.begin();
    for (const SecondsRange& range : cover) {
        if (at == end)
            break;
        // The searches need the bars sorted by time. The bars from `at` up to the first one at or
        // after range.from are uncovered.
        const auto coveredFrom =
            std::lower_bound(at, end, range.from, [](const Bar& bar, qint64 t) { return bar.time < t; });
        addRun(at, coveredFrom);
        at = std::upper_bound(coveredFrom, end, range.to, [](qint64 t, const Bar& bar) { return t < bar.time; });
    }
    addRun(at, end);
    // A run is judged by its first bar, so one that starts before windowStart and reaches into the
    // window stays whole.
    std::erase_if(runs, [&](const Run& run) { return bars[run.first].time >= windowStart; });
    return runs;
}

// Bar indexes of a run that a planned job already asks for.
std::vector<bool> takenBy(const ChartStore& store, const Run& run, const FillJob& job)
{
    std::vector<bool> taken(run.last - run.first + 1, false);
    const auto first = store.bars.begin() + qint64(run.first);
    const auto last = store.bars.begin() + qint64(run.last) + 1;
    auto from = std::lower_bound(first, last, job.from, [](const Bar& bar, qint64 t) { return bar.time < t; });
    // Marks the run's bars whose time, in seconds, lies in [job.from, job.to], with both ends
    // included.
    for (; from != last && from->time <= job.to; ++from)
        taken[size_t(from - first)] = true;
    return taken;
}

ForwardWants wantsFor(const std::vector<LoaderCode>& codes, const ForwardWants& wants)
{
    ForwardWants out;
    for (const LoaderCode& code : codes) {
        if (auto it = wants.find(code.code); it != wants.end())
            out.insert(*it);
    }
    return out;
}

QString wantSignature(const ForwardWants& wants, const QString& code)
{
    auto it = wants.find(code);
    return it == wants.end() ? QString() : forwardSignature(it->second);
}

} // namespace

int fillCap(const LoaderCode& code, const ForwardWants& wants)
{
    auto want = wants.find(code.code);
    const qint64 leads = want == wants.end() ? 0 : qint64(want->second.leads.size());
    // Each bar costs one point per line plus one per lead, and at least 1. For example, 3 lines
    // and 2 leads cost 5 per bar, so the cap is kPointBudget / 5, clipped into 1..2000.
    const qint64 perBar = std::max<qint64>(1, code.lines + leads);
    return int(std::max<qint64>(1, std::min<qint64>(2000, kPointBudget / perBar)));
}

QString fillKey(const FillJob& job)
{
    QStringList codes;
    for (const LoaderCode& code : job.codes)
        codes << code.code;
    // Sorting means the same codes in another order give the same key, and new jobs are matched
    // against planned ones by that key.
    codes.sort();
    QString key = QStringLiteral("fill|%1|%2|%3|%4").arg(job.epoch).arg(job.from).arg(job.to).arg(codes.join(u','));
    if (!job.fwd.empty())
        key += u'|' + forwardSetSignature(job.fwd);
    return key;
}

FillPlan planFills(const ChartStore& store, const LoaderArgs& args, const std::map<QString, FillJob>& planned)
{
    FillPlan plan;
    const ForwardWants wants = visibleWants(args);
    // Without a window, every bar lies before windowStart, so no run is dropped for starting
    // inside it.
    const qint64 windowStart = store.windowStart.value_or(std::numeric_limits<qint64>::max());
    // An open last bar is left out of every code's eligible bars.
    const size_t closed = store.bars.size() - (store.lastOpen && !store.bars.empty() ? 1 : 0);
    std::set<QString> kept;
    // Groups by (first bar, last bar, cap), in code order.
    std::map<std::tuple<size_t, size_t, int>, std::vector<LoaderCode>> groups;
    std::vector<std::tuple<size_t, size_t, int>> groupOrder;

    for (const LoaderCode& code : args.codes) {
        auto loaded = store.loaded.find(code.code);
        size_t eligible = closed;
        // When the code's values were not loaded at the store's current asOf, bars from
        // windowStart on are left out as well.
        if (loaded == store.loaded.end() || loaded->second.asOf != store.asOf) {
            eligible = size_t(std::lower_bound(store.bars.begin(), store.bars.end(), windowStart,
                                               [](const Bar& bar, qint64 t) { return bar.time < t; }) -
                              store.bars.begin());
            eligible = std::min(eligible, closed);
        }
        std::vector<Run> runs = holesOf(store, coverUsed(store, code.code, wants), eligible, windowStart);
        if (runs.empty())
            continue;
        std::vector<std::vector<bool>> taken;
        for (const Run& run : runs)
            taken.emplace_back(run.last - run.first + 1, false);
        const QString signature = wantSignature(wants, code.code);
        // A planned job claims bars only if it is of this epoch, has the same forward signature
        // for the code, and names the code. It is kept only if it claims at least one bar that no
        // earlier job, in key order, already claimed.
        for (const auto& [key, job] : planned) {
            if (job.epoch != store.epoch || wantSignature(job.fwd, code.code) != signature)
                continue;
            if (std::none_of(job.codes.begin(), job.codes.end(),
                             [&](const LoaderCode& c) { return c.code == code.code; }))
                continue;
            bool removed = false;
            for (size_t r = 0; r < runs.size(); ++r) {
                const std::vector<bool> byJob = takenBy(store, runs[r], job);
                for (size_t i = 0; i < byJob.size(); ++i) {
                    if (byJob[i] && !taken[r][i])
                        removed = taken[r][i] = true;
                }
            }
            if (removed)
                kept.insert(key);
        }
        const int cap = fillCap(code, wants);
        for (size_t r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            std::optional<size_t> start;
            // Walks one past the run's end so that a stretch reaching the run's last bar is closed
            // too.
            for (size_t i = run.first; i <= run.last + 1; ++i) {
                const bool open = i <= run.last && !taken[r][i - run.first];
                if (open && !start)
                    start = i;
                if (!open && start) {
                    const auto id = std::make_tuple(*start, i - 1, cap);
                    // Codes with the same stretch and cap share one job; groupOrder keeps
                    // first-seen order.
                    if (!groups.count(id))
                        groupOrder.push_back(id);
                    groups[id].push_back(code);
                    start.reset();
                }
            }
        }
    }
    plan.keptKeys.assign(kept.begin(), kept.end());
    for (const auto& id : groupOrder) {
        const auto& [first, last, cap] = id;
        const std::vector<LoaderCode>& codes = groups[id];
        // For example, first 0, last 4999 and cap 2000 give bars 3000..4999, then 1000..2999, then
        // 0..999.
        for (qint64 end = qint64(last); end >= qint64(first); end -= cap) {
            const qint64 begin = std::max<qint64>(qint64(first), end - cap + 1);
            FillJob job;
            job.epoch = store.epoch;
            job.from = store.bars[size_t(begin)].time;
            job.to = store.bars[size_t(end)].time;
            job.endMs = job.to * 1000;
            job.count = int(end - begin + 1);
            job.codes = codes;
            job.fwd = wantsFor(codes, wants);
            job.key = fillKey(job);
            if (!planned.count(job.key))
                plan.newJobs.push_back(std::move(job));
            else
                plan.keptKeys.push_back(job.key);
        }
    }
    return plan;
}

} // namespace talvo::market
