// How long merging an older page of 400 bars and its fills for 20 codes takes as the store
// grows: the figure should follow the page, not the store.

#include "ui/market/StoreMerge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace talvo::market;

namespace {

constexpr int kCodes = 20;
constexpr int kPage = 400;
constexpr qint64 kPeriodS = 60;

ChartStore storeOf(int bars)
{
    ChartStore store;
    store.key = QStringLiteral("BINANCE:BTCUSDT|1m");
    const qint64 first = 1'700'000'000 - qint64(bars) * kPeriodS;
    for (int i = 0; i < bars; ++i) {
        const qint64 t = first + i * kPeriodS;
        store.bars.push_back({t, 1, 2, 0.5, 1.5, false});
        store.volume.push_back({t, 10, true});
    }
    store.windowStart = store.bars[size_t(bars - 400)].time;
    for (int c = 0; c < kCodes; ++c) {
        const QString code = QStringLiteral("CODE-%1").arg(c);
        IndicatorSeries& series = store.ind[code];
        series.code = code;
        for (const Bar& bar : store.bars)
            series.line.push_back({bar.time, 1.0});
        store.cover[code] = {{store.bars.front().time, store.bars.back().time}};
    }
    return store;
}

CandleBatch pageBefore(const ChartStore& store)
{
    CandleBatch page;
    const qint64 first = store.bars.front().time - kPage * kPeriodS;
    for (int i = 0; i < kPage; ++i) {
        const qint64 t = first + i * kPeriodS;
        page.bars.push_back({t, 1, 2, 0.5, 1.5, false});
        page.volume.push_back({t, 10, true});
    }
    return page;
}

std::vector<IndicatorBatch> fillAnswer(const CandleBatch& page, FillJob& job)
{
    IndicatorBatch batch;
    for (const Bar& bar : page.bars)
        batch.times.push_back(bar.time);
    for (int c = 0; c < kCodes; ++c) {
        const QString code = QStringLiteral("CODE-%1").arg(c);
        job.codes.push_back({code, 1, false, {}});
        IndicatorSeries& series = batch.codes[code];
        for (const Bar& bar : page.bars)
            series.line.push_back({bar.time, 2.0});
    }
    job.from = page.bars.front().time;
    job.to = page.bars.back().time;
    job.count = kPage;
    return {batch};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "store bars | page + fills merge, ms (median of 21)\n";
    for (int bars : {2500, 5000, 10000, 20000, 40000}) {
        const ChartStore base = storeOf(bars);
        const CandleBatch page = pageBefore(base);
        FillJob job;
        const std::vector<IndicatorBatch> answer = fillAnswer(page, job);
        std::vector<double> samples;
        for (int run = 0; run < 21; ++run) {
            ChartStore store = base;
            QElapsedTimer timer;
            timer.start();
            prependPage(store, page);
            mergeFill(store, job, answer, TimeFrame::M1);
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (store.bars.size() != size_t(bars + kPage))
                return 1;
        }
        std::sort(samples.begin(), samples.end());
        out << QStringLiteral("%1 | %2\n").arg(bars, 10).arg(samples[samples.size() / 2], 0, 'f', 3);
    }
    return 0;
}
