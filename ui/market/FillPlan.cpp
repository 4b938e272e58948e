#include "ui/market/FillPlan.h"

#include "ui/market/ForwardMerge.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/SeriesMerge.h"

#include <limits>
#include <set>

namespace talvo::market {

namespace {

struct Run {
    size_t first = 0; // bar indexes, inclusive
    size_t last = 0;
};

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

std::vector<Run> holesOf(const ChartStore& store, const QString& code, const std::vector<SecondsRange>& cover,
                         size_t eligible, qint64 windowStart)
{
    std::vector<Run> runs;
    for (size_t i = 0; i < eligible; ++i) {
        if (isCovered(cover, store.bars[i].time))
            continue;
        if (!runs.empty() && runs.back().last + 1 == i)
            runs.back().last = i;
        else
            runs.push_back({i, i});
    }
    std::erase_if(runs, [&](const Run& run) { return store.bars[run.first].time >= windowStart; });
    Q_UNUSED(code);
    return runs;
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
    const qint64 perBar = std::max<qint64>(1, code.lines + leads);
    return int(std::max<qint64>(1, std::min<qint64>(2000, kPointBudget / perBar)));
}

QString fillKey(const FillJob& job)
{
    QStringList codes;
    for (const LoaderCode& code : job.codes)
        codes << code.code;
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
    const qint64 windowStart = store.windowStart.value_or(std::numeric_limits<qint64>::max());
    const size_t closed = store.bars.size() - (store.lastOpen && !store.bars.empty() ? 1 : 0);
    std::set<QString> kept;
    // Groups by (first bar, last bar, cap), in code order.
    std::map<std::tuple<size_t, size_t, int>, std::vector<LoaderCode>> groups;
    std::vector<std::tuple<size_t, size_t, int>> groupOrder;

    for (const LoaderCode& code : args.codes) {
        auto loaded = store.loaded.find(code.code);
        size_t eligible = closed;
        if (loaded == store.loaded.end() || loaded->second.asOf != store.asOf) {
            eligible = size_t(std::lower_bound(store.bars.begin(), store.bars.end(), windowStart,
                                               [](const Bar& bar, qint64 t) { return bar.time < t; }) -
                              store.bars.begin());
            eligible = std::min(eligible, closed);
        }
        std::vector<Run> runs = holesOf(store, code.code, coverUsed(store, code.code, wants), eligible, windowStart);
        if (runs.empty())
            continue;
        std::vector<bool> taken(store.bars.size(), false);
        const QString signature = wantSignature(wants, code.code);
        for (const auto& [key, job] : planned) {
            if (job.epoch != store.epoch || wantSignature(job.fwd, code.code) != signature)
                continue;
            if (std::none_of(job.codes.begin(), job.codes.end(),
                             [&](const LoaderCode& c) { return c.code == code.code; }))
                continue;
            bool removed = false;
            for (const Run& run : runs) {
                for (size_t i = run.first; i <= run.last; ++i) {
                    if (store.bars[i].time >= job.from && store.bars[i].time <= job.to && !taken[i])
                        removed = taken[i] = true;
                }
            }
            if (removed)
                kept.insert(key);
        }
        const int cap = fillCap(code, wants);
        for (const Run& run : runs) {
            std::optional<size_t> start;
            for (size_t i = run.first; i <= run.last + 1; ++i) {
                const bool open = i <= run.last && !taken[i];
                if (open && !start)
                    start = i;
                if (!open && start) {
                    const auto id = std::make_tuple(*start, i - 1, cap);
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
