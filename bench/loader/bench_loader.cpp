// How long the store work of an older page takes as the store grows: merging the page of 400
// bars with its fills for 20 codes, planning the fills after the page, and, for comparison,
// the current window of the minute refresh. The figures should follow the page, not the store.

#include "ui/market/FillPlan.h"
#include "ui/market/StoreMerge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

using namespace talvo::market;

namespace {

// With 21 runs, `medianOf` picks index 10, the true middle sample. A page is 400 one-minute bars,
// given for 20 codes.
constexpr int kCodes = 20;
constexpr int kPage = 400;
constexpr qint64 kPeriodS = 60;
constexpr int kRuns = 21;

QString codeName(int c)
{
    return QStringLiteral("CODE-%1").arg(c);
}

std::vector<LoaderCode> loaderCodes()
{
    std::vector<LoaderCode> codes;
    for (int c = 0; c < kCodes; ++c)
        codes.push_back({codeName(c), 1, false, {}});
    return codes;
}

// Builds `bars` consecutive minute bars that end one period before second 1,700,000,000. For
// example, 2500 bars start at 1,700,000,000 − 150,000. Each code has a line of 1.0 values, covers
// the whole range, and is marked as loaded.
ChartStore storeOf(int bars)
{
    ChartStore store;
    store.key = QStringLiteral("BINANCE:BTCUSDT|1m");
    store.asOf = 1'700'000'000'000;
    const qint64 first = 1'700'000'000 - qint64(bars) * kPeriodS;
    for (int i = 0; i < bars; ++i) {
        const qint64 t = first + i * kPeriodS;
        store.bars.push_back({t, 1, 2, 0.5, 1.5, false});
        store.volume.push_back({t, 10, true});
    }
    // The newest 400 bars form the current window, so `bars` must be at least `kPage`; the
    // smallest size used is 2500.
    store.windowStart = store.bars[size_t(bars - kPage)].time;
    for (int c = 0; c < kCodes; ++c) {
        const QString code = codeName(c);
        IndicatorSeries& series = store.ind[code];
        series.code = code;
        for (const Bar& bar : store.bars)
            series.line.push_back({bar.time, 1.0});
        store.cover[code] = {{store.bars.front().time, store.bars.back().time}};
        store.loaded[code] = LoadedWindow{store.asOf, false, 0, 0, std::nullopt};
    }
    return store;
}

// Builds 400 bars one period apart, starting at `first`.
CandleBatch candlesFrom(qint64 first)
{
    CandleBatch batch;
    for (int i = 0; i < kPage; ++i) {
        const qint64 t = first + i * kPeriodS;
        batch.bars.push_back({t, 1, 2, 0.5, 1.5, false});
        batch.volume.push_back({t, 10, true});
    }
    return batch;
}

// The fill values are 2.0, unlike the store's 1.0, and every time counts as real (`nReal` equals
// the number of times).
IndicatorBatch valuesFor(const CandleBatch& candles)
{
    IndicatorBatch batch;
    for (const Bar& bar : candles.bars)
        batch.times.push_back(bar.time);
    batch.nReal = int(batch.times.size());
    for (int c = 0; c < kCodes; ++c) {
        IndicatorSeries& series = batch.codes[codeName(c)];
        series.code = codeName(c);
        for (const Bar& bar : candles.bars)
            series.line.push_back({bar.time, 2.0});
    }
    return batch;
}

// Takes the samples by value so that sorting leaves the caller's vector as it was; it needs at
// least one sample.
double medianOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes the page off the front again (not timed), so every run meets a store of the same
// size that, as in the loader, has already been grown in place.
void dropPage(ChartStore& store, const ChartStore& base)
{
    // The page size is the length the store has gained over `base`; the coverage is reset to
    // `base` as well, so the next merge has to extend it again.
    const auto page = qint64(store.bars.size() - base.bars.size());
    store.bars.erase(store.bars.begin(), store.bars.begin() + page);
    store.volume.erase(store.volume.begin(), store.volume.begin() + page);
    for (auto& [code, series] : store.ind)
        series.line.erase(series.line.begin(), series.line.begin() + page);
    store.cover = base.cover;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    LoaderArgs args;
    args.codes = loaderCodes();
    out << "store bars | page + fills merge, ms | fill plan after the page, ms | minute refresh merge, ms"
        << " (medians of " << kRuns << ")\n";
    for (int bars : {2500, 5000, 10000, 20000, 40000, 80000}) {
        const ChartStore base = storeOf(bars);
        // The page ends exactly one period before the store's first bar: it starts at front −
        // 400·60 and its last bar is front − 60, so it joins the store with no gap and no overlap.
        const CandleBatch page = candlesFrom(base.bars.front().time - kPage * kPeriodS);
        FillJob job;
        job.codes = args.codes;
        // The fill job spans exactly the page's bars, so `mergeFill` writes values for the same
        // 400 times that `prependPage` added.
        job.from = page.bars.front().time;
        job.to = page.bars.back().time;
        job.count = kPage;
        const std::vector<IndicatorBatch> fill{valuesFor(page)};
        // The minute refresh: a window of 400 bars that overlaps the newest 399.
        const CandleBatch window = candlesFrom(base.bars.back().time - (kPage - 2) * kPeriodS);
        // The window starts at back − 398·60, so its first 399 bars overlap the newest stored bars
        // and the 400th lies one period past the store's end.
        const std::vector<IndicatorBatch> values{valuesFor(window)};
        const WindowLoad load{args.codes, false, 0, 0, {}};

        std::vector<double> merge, plan, refresh;
        // One working copy serves every run; `dropPage` brings it back to the size of `base` after
        // each timed merge.
        ChartStore store = base;
        for (int run = 0; run < kRuns; ++run) {
            merge.push_back(elapsedMs([&] {
                prependPage(store, page);
                mergeFill(store, job, fill, TimeFrame::M1);
            }));
            dropPage(store, base);
        }
        // The page is merged once more without timing, so the fill planning measures a store that
        // already holds the page.
        prependPage(store, page);
        size_t planned = 0;
        for (int run = 0; run < kRuns; ++run)
            plan.push_back(elapsedMs([&] { planned = planFills(store, args, {}).newJobs.size(); }));
        // Any number of new jobs other than one means the plan did not see the store as it was set
        // up here, so the program stops with status 1 instead of printing those figures.
        if (planned != 1)
            return 1;
        for (int run = 0; run < kRuns; ++run) {
            // The store is moved in and the result assigned back, so every run after the first
            // meets a store that already contains the window.
            refresh.push_back(
                elapsedMs([&] { store = buildCurrentStore(std::move(store), base.key, window, values, load); }));
        }
        // The bar count is right-aligned in 10 characters, and each median is printed with three
        // decimals.
        out << QStringLiteral("%1 | %2 | %3 | %4\n")
                   .arg(bars, 10)
                   .arg(medianOf(merge), 0, 'f', 3)
                   .arg(medianOf(plan), 0, 'f', 3)
                   .arg(medianOf(refresh), 0, 'f', 3);
        out.flush();
    }
    return 0;
}
