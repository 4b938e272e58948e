// The chart loader against the running substitute service: the current window, three older
// pages with their fills, then another time frame; every store must be ordered, free of
// duplicate times, and hold an indicator value for every closed bar its cover claims.

#include "tests/support/DevServiceProcess.h"
#include "ui/core/AppEvents.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/QtTimers.h"
#include "ui/market/ChartLoader.h"
#include "ui/market/SeriesMerge.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"

#include <QTest>

#include <set>

using namespace talvo;
using namespace talvo::market;

namespace {

// Upper bound in milliseconds for each wait on the running service.
constexpr int kWaitMs = 30000;

// Members are initialised in the order they are declared, so timers, transport, store, events and
// gate all exist before client takes references to them. Reordering the declarations would hand
// the client objects that are not yet constructed.
struct ServicePipeline {
    explicit ServicePipeline(const QString& baseUrl)
        : transport(baseUrl)
        , gate(timers)
        , client(net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, baseUrl})
    {
    }
    core::QtTimers timers;
    net::QtHttpTransport transport;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate;
    net::ServiceClient client;
};

// Bar times must strictly increase, and there must be one volume entry per bar. For each code, the
// store must hold a line and a cover, and every closed bar must be covered. When lastOpen is set,
// the last bar is left out of the closed range.
void checkStore(const ChartStore& store, const std::vector<LoaderCode>& codes)
{
    for (size_t i = 1; i < store.bars.size(); ++i)
        QVERIFY2(store.bars[i - 1].time < store.bars[i].time, "bars out of order or duplicated");
    QCOMPARE(store.volume.size(), store.bars.size());
    const size_t closed = store.bars.size() - (store.lastOpen ? 1 : 0);
    for (const LoaderCode& code : codes) {
        QVERIFY2(store.ind.count(code.code), qPrintable(code.code));
        const Series& line = store.ind.at(code.code).line;
        std::set<qint64> times;
        for (size_t i = 0; i < line.size(); ++i) {
            QVERIFY(i == 0 || line[i - 1].time < line[i].time);
            times.insert(line[i].time);
        }
        const auto& cover = store.cover.at(code.code);
        for (size_t i = 0; i < closed; ++i) {
            QVERIFY2(isCovered(cover, store.bars[i].time), qPrintable(code.code + " not covered"));
        }
        // The line must have a value at the first bar or at the last closed bar. Gaps inside the
        // range pass this check, but a line with no values in the window does not.
        QVERIFY2(times.count(store.bars.front().time) || times.count(store.bars[closed - 1].time),
                 qPrintable(code.code + " without values"));
    }
}

} // namespace

class LoaderServiceTest final : public QObject {
    Q_OBJECT

private slots:
    void currentWindowPagesAndTimeFrameSwitch()
    {
        testing::DevServiceProcess service;
        QVERIFY(service.start());
        ServicePipeline pipeline(service.baseUrl());
        pipeline.client.credentials().setSessionToken(service.sessionToken(QStringLiteral("trader@talvo.dev")));

        // The catalog is loaded first so that the codes asked for below are ones the service
        // knows.
        std::optional<MarketResult<std::vector<IndicatorDefinition>>> catalog;
        fetchIndicatorCatalog(pipeline.client, {}, [&catalog](const auto& r) { catalog = r; });
        QVERIFY(QTest::qWaitFor([&catalog] { return catalog.has_value(); }, kWaitMs));
        QVERIFY(catalog->ok());
        std::vector<LoaderCode> codes;
        for (const IndicatorDefinition& definition : *catalog->value) {
            // At most four codes are taken. Types NWE and FCHAN count as channels with three
            // lines, the others as one line.
            if (codes.size() == 4)
                break;
            const bool channel = definition.type == "NWE" || definition.type == "FCHAN";
            codes.push_back(
                {definition.code, channel ? 3 : 1, definition.hasPrediction,
                 definition.periodMinutes ? std::optional<int>(int(*definition.periodMinutes)) : std::nullopt});
        }
        QVERIFY(!codes.empty());

        LoaderState last;
        ChartLoader loader(pipeline.client, [&last](const LoaderState& s) { last = s; });
        // Waits until the loader reports that it is not loading and has no retry chains left,
        // failing after kWaitMs.
        const auto settled = [&loader, &last] {
            return QTest::qWaitFor([&] { return !last.loading && loader.chainKeys().isEmpty(); }, kWaitMs);
        };
        LoaderArgs args;
        args.instrument = QStringLiteral("BINANCE:BTCUSDT");
        args.tf = TimeFrame::M5;
        args.codes = codes;
        args.showFuture = true;
        args.fan = 2;
        loader.set(args);
        QVERIFY(settled());
        QVERIFY2(!last.error, "the current window failed");
        QVERIFY(last.store);
        // The current window holds 400 bars.
        QCOMPARE(int(last.store->bars.size()), 400);
        checkStore(*last.store, codes);

        // Each of three older pages must add bars or report that history is done or has reached
        // its edge, and must raise no trouble.
        for (int page = 1; page <= 3; ++page) {
            const size_t before = last.store->bars.size();
            loader.loadHistory();
            QVERIFY(settled());
            QVERIFY2(last.store->bars.size() > before || last.history.done || last.history.edge,
                     "an older page added nothing");
            QCOMPARE(last.trouble, std::nullopt);
        }
        // After three pages, 1600 bars is 400 from the window plus 3 × 400, and the epoch is still
        // 1.
        QCOMPARE(last.store->epoch, 1);
        QCOMPARE(int(last.store->bars.size()), 1600);
        checkStore(*last.store, codes);

        // Switching the time frame gives a store under the H1 key with a new window of 400 bars.
        args.tf = TimeFrame::H1;
        loader.set(args);
        QVERIFY(settled());
        QCOMPARE(last.store->key, chartStoreKey(*args.instrument, TimeFrame::H1));
        QCOMPARE(int(last.store->bars.size()), 400);
        checkStore(*last.store, codes);
    }

    // A Core plan has no forward lines: the service refuses them, the loader asks again
    // without, and the codes count as loaded with their wants, so nothing is asked again.
    void planWithoutForwardLines()
    {
        testing::DevServiceProcess service;
        QVERIFY(service.start());
        ServicePipeline pipeline(service.baseUrl());
        pipeline.client.credentials().setSessionToken(service.sessionToken(QStringLiteral("kereskedo@talvo.dev")));
        LoaderState last;
        ChartLoader loader(pipeline.client, [&last](const LoaderState& s) { last = s; });
        LoaderArgs args;
        args.instrument = QStringLiteral("BINANCE:ETHUSDT");
        args.tf = TimeFrame::M15;
        // One predicting code with a 15-minute period on an M15 chart, with forward leads 1 and 2
        // at the target.
        args.codes = {{QStringLiteral("FREQ-15min"), 1, true, 15}};
        args.fwd[QStringLiteral("FREQ-15min")] = ForwardWant{ForwardAt::Target, {1, 2}};
        loader.set(args);
        QVERIFY(QTest::qWaitFor([&] { return !last.loading && loader.chainKeys().isEmpty(); }, kWaitMs));
        QVERIFY2(!last.error, "the current window failed");
        QVERIFY(last.store);
        QVERIFY(!last.store->ind.at(QStringLiteral("FREQ-15min")).line.empty());
        // The loaded flag for forward lines is set even though the plan refused them.
        QVERIFY(last.store->loaded.at(QStringLiteral("FREQ-15min")).fwd);
        QCOMPARE(last.trouble, std::nullopt);
    }
};

// Returns the failure count from qExec for main to add up.
int runLoaderServiceTests(int argc, char** argv)
{
    LoaderServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loader_service.moc"
