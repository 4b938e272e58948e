// The chart loader over the scripted transport: the current window and its indicator batches,
// epochs, instrument switches mid-flight, older pages with their fills, and the live timers.

#include "FakeMarket.h"
#include "tests/net/PipelineFixture.h"
#include "ui/market/ChartDataFeed.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

#include <set>

using namespace talvo;
using namespace talvo::market;
using testing::FakeMarket;
using testing::PipelineFixture;

namespace {

// Two instruments, so that switching between them changes the chart key.
const QString kBtc = QStringLiteral("BINANCE:BTCUSDT");
const QString kEth = QStringLiteral("BINANCE:ETHUSDT");

// Only instrument, time frame and codes are set; replay, coverage and forward wants stay at their
// defaults.
LoaderArgs argsFor(const QString& instrument, TimeFrame tf, std::vector<LoaderCode> codes = {})
{
    LoaderArgs args;
    args.instrument = instrument;
    args.tf = tf;
    args.codes = std::move(codes);
    return args;
}

struct LoaderFixture : PipelineFixture {
    FakeMarket market{timers, transport};
    int reports = 0;
    LoaderState last;
    std::vector<StoreChange> changes; // one per report
    // Each report bumps the count, keeps the state and records its change, so tests can check how
    // many reports one step made.
    ChartLoader loader{client, [this](const LoaderState& s) {
                           ++reports;
                           last = s;
                           changes.push_back(s.change);
                       }};

    QString param(int index, const char* name) const
    {
        return QUrlQuery(transport.request(index).url).queryItemValue(name, QUrl::FullyDecoded);
    }
    // Keeps what follows the first /api/v1 in the path; e.g. /api/v1/candles/live gives
    // /candles/live, and a path without it gives an empty string.
    QString pathOnly(int index) const { return transport.request(index).url.path().section("/api/v1", 1); }
    // Paths must match exactly, so counting /indicators ignores every candles request.
    int pendingWithPath(const QString& path) const
    {
        int n = 0;
        for (int i = 0; i < transport.sentCount(); ++i)
            n += !transport.sent()[size_t(i)]->settled && pathOnly(i) == path ? 1 : 0;
        return n;
    }
};

// Bar times must strictly increase and volume must be as long as bars; an empty store passes.
void checkStoreSound(const ChartStore& store)
{
    for (size_t i = 1; i < store.bars.size(); ++i)
        QVERIFY2(store.bars[i - 1].time < store.bars[i].time, "bars out of order or duplicated");
    QCOMPARE(store.volume.size(), store.bars.size());
}

} // namespace

// Each slot builds a fresh fixture of its own.
class ChartLoaderTest final : public QObject {
    Q_OBJECT

private slots:
    void currentWindowAsksIndicatorsAtTheCandlesAsOf()
    {
        LoaderFixture f;
        f.loader.set(argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}, {"NWE-1", 3, false, {}}}));
        QVERIFY(f.last.loading);
        QVERIFY(f.last.busy);
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(f.pathOnly(0), QStringLiteral("/candles"));
        // The live window asks for 400 bars and names no replay minute.
        QCOMPARE(f.param(0, "count"), QStringLiteral("400"));
        QVERIFY(!!f.param(0, "at").isEmpty());

        f.market.answerOne(0);
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(f.pathOnly(1), QStringLiteral("/indicators"));
        // Indicators are asked only once the candles answer, at the as_of those candles reported.
        QCOMPARE(f.param(1, "at").toLongLong(), f.market.asOfMs());
        QCOMPARE(f.param(1, "codes"), QStringLiteral("DEMA-1a,NWE-1"));
        f.market.answerOne(1);

        QVERIFY(!f.last.loading);
        QVERIFY(!f.last.busy);
        QVERIFY(f.last.store);
        const ChartStore& store = *f.last.store;
        QCOMPARE(store.key, chartStoreKey(kBtc, TimeFrame::M1));
        QCOMPARE(store.epoch, 1);
        // Both the bars and the indicator line hold 400 entries, because the market answers one
        // value per returned bar.
        QCOMPARE(int(store.bars.size()), 400);
        QCOMPARE(store.asOf, f.market.asOfMs());
        QCOMPARE(int(store.ind.at("DEMA-1a").line.size()), 400);
        QCOMPARE(store.loaded.at("NWE-1").asOf, store.asOf);
        // The successful load stamps the current manual time.
        QCOMPARE(f.last.lastOkAt, f.timers.nowMs());
        // Nothing more to load until the user scrolls or the minute passes.
        QCOMPARE(f.transport.pendingCount(), 0);
        // An empty chain key list means no chained work is still waiting.
        QCOMPARE(f.loader.chainKeys(), QStringList{});
        checkStoreSound(store);
    }

    void replayIndicatorsOfAnotherMinuteAreAskedAgain()
    {
        LoaderFixture f;
        LoaderArgs replay = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        replay.replayAt = f.timers.nowMs() - 3'600'000;
        f.loader.set(replay);
        QCOMPARE(f.transport.sentCount(), 2); // candles and indicators at once
        QCOMPARE(f.pathOnly(1), QStringLiteral("/indicators"));
        // The indicators answer first, for a minute before the candles' one.
        QJsonObject early = f.market.answerFor(f.transport.request(1).url);
        // The candles will report this same as_of, since both requests carry the same at and the
        // market derives as_of from it alone.
        const qint64 candlesAsOf = early.value("as_of").toInteger();
        early.insert("as_of", candlesAsOf - 60'000);
        // A reply with no headers whose as_of is one minute early, so the loader must not accept
        // it as the window's.
        f.transport.answerAt(1, net::HttpAnswer{200, {}, {}, QJsonDocument(early).toJson(QJsonDocument::Compact)});
        QCOMPARE(f.transport.sentCount(), 2);
        f.market.answerOne(0);
        // Only once the candles arrive is the mismatch acted on: a third request asks the
        // indicators again at the candles' as_of, and no store exists until it answers.
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(f.pathOnly(2), QStringLiteral("/indicators"));
        QCOMPARE(f.param(2, "at").toLongLong(), candlesAsOf);
        QVERIFY(!f.last.store);
        f.market.answerOne(2);
        QVERIFY(f.last.store);
        QCOMPARE(f.last.store->asOf, candlesAsOf);
        QCOMPARE(f.last.store->loaded.at("DEMA-1a").asOf, candlesAsOf);
    }

    void replayFailureEndsTheAttemptAtOnce()
    {
        LoaderFixture f;
        LoaderArgs replay = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        replay.replayAt = f.timers.nowMs() - 3'600'000;
        f.loader.set(replay);
        // The indicators fail with 500 before the candles have answered.
        f.transport.answerAt(1, net::HttpAnswer{500, {}, {}, {}});
        QVERIFY(f.last.error.has_value()); // without waiting for the candles
        QCOMPARE(f.last.error->status(), 500);
        QVERIFY(!f.last.loading);
        f.market.answerOne(0); // the candles' late answer builds nothing
        QVERIFY(!f.last.store);
        // After the first retry delay both requests go out again, which makes four sent in all.
        f.timers.advance(RetryQueue::kRetryDelaysMs[0]);
        QCOMPARE(f.transport.sentCount(), 4); // the whole attempt again
        f.market.answerAll();
        QVERIFY(f.last.store);
        QVERIFY(!f.last.error);
    }

    void overlappingRefreshKeepsTheEpochAJumpStartsANewOne()
    {
        LoaderFixture f;
        LoaderArgs replay = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        replay.replayAt = f.timers.nowMs() - 30LL * 86'400'000;
        f.loader.set(replay);
        f.market.answerAll();
        QCOMPARE(f.last.store->epoch, 1);
        // Bar times are in seconds and replayAt in milliseconds, hence the * 1000; the last bar
        // must not pass the replay moment.
        QVERIFY(f.last.store->bars.back().time * 1000 <= *replay.replayAt);

        // A step of ten minutes overlaps the window: same epoch, the older bars stay.
        replay.replayAt = *replay.replayAt + 600'000;
        // A step of ten minutes on one-minute bars adds ten new bars, so the store grows from 400
        // to 410 with no duplicates.
        f.loader.set(replay);
        f.market.answerAll();
        QCOMPARE(f.last.store->epoch, 1);
        QCOMPARE(int(f.last.store->bars.size()), 410);
        checkStoreSound(*f.last.store);

        // Page back, then jump to the live window while the page is under way: a new epoch,
        // and the old epoch's page is stopped and its answer never applied.
        f.loader.loadHistory();
        // The page's request is the newest one, and its end parameter marks it as a page.
        const int pageIndex = f.transport.sentCount() - 1;
        QVERIFY(!f.param(pageIndex, "end").isEmpty());
        f.loader.set(argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}}));
        // Answering the live candles sends their indicators, which become the newest request and
        // are answered next.
        f.market.answerOne(f.transport.sentCount() - 1); // the live candles
        f.market.answerOne(f.transport.sentCount() - 1); // their indicators
        QCOMPARE(f.last.store->epoch, 2);
        QCOMPARE(int(f.last.store->bars.size()), 400);
        // The switch settled the old page's request without an answer, so all 400 bars come from
        // the new window.
        QVERIFY(f.transport.sent()[size_t(pageIndex)]->settled); // aborted
        // The aborted page leaves no chained work behind either.
        QVERIFY(!f.loader.chainKeys().join(' ').contains("page|1|"));
        checkStoreSound(*f.last.store);
    }

    void instrumentSwitchMidFlightDropsTheOldAnswers()
    {
        LoaderFixture f;
        f.loader.set(argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}}));
        f.market.answerOne(0); // candles; the indicators are under way
        // The one pending request is the indicators that the candles answer set off.
        QCOMPARE(f.transport.pendingCount(), 1);

        f.loader.set(argsFor(kEth, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}}));
        // The switch drops the BTC store at once and starts loading ETH.
        QVERIFY(!f.last.store);
        QVERIFY(f.last.loading);
        QCOMPARE(f.transport.pendingCount(), 1); // the old indicators were aborted
        QVERIFY(f.transport.sent()[1]->settled);
        // Request 2 is the ETH window's candles.
        QVERIFY(f.transport.request(2).url.toString().contains("ETHUSDT"));
        f.market.answerAll();
        QCOMPARE(f.last.store->key, chartStoreKey(kEth, TimeFrame::M1));
        // A new key starts counting epochs again at 1.
        QCOMPARE(f.last.store->epoch, 1);
    }

    void failedCurrentWindowKeepsTheStoreAndRetries()
    {
        LoaderFixture f;
        f.loader.set(argsFor(kBtc, TimeFrame::M1));
        f.market.answerAll();
        // refresh asks for the window again, and fail() ends that request without an answer.
        f.loader.refresh();
        f.transport.fail();
        // The earlier store stays available while error is set.
        QVERIFY(f.last.store);
        QVERIFY(f.last.error);
        QVERIFY(!f.last.busy);
        QCOMPARE(f.last.trouble, std::nullopt); // the current window shows through `error`
        // One second later the retry goes out, and its answer clears the error.
        f.timers.advance(1000);
        f.market.answerAll();
        QVERIFY(!f.last.error);
    }

    void olderPagesAndFillsBuildOneSoundStore()
    {
        LoaderFixture f;
        const std::vector<LoaderCode> codes{{"DEMA-1a", 1, false, {}}, {"NWE-1", 3, false, {}}};
        f.loader.set(argsFor(kBtc, TimeFrame::M5, codes));
        f.market.answerAll();
        for (int page = 0; page < 3; ++page) {
            const qint64 firstMs = f.last.store->bars.front().time * 1000;
            f.loader.loadHistory();
            QVERIFY(f.last.history.loading);
            const int index = f.transport.sentCount() - 1;
            // Each page ends one millisecond before the current first bar.
            QCOMPARE(f.param(index, "end").toLongLong(), firstMs - 1);
            f.market.answerOne(index); // the page; its fills follow at once
            const int fills = f.pendingWithPath("/indicators");
            QCOMPARE(fills, 1); // both codes share one run and one cap
            const int fillIndex = f.transport.sentCount() - 1;
            QCOMPARE(f.param(fillIndex, "count"), QStringLiteral("400"));
            // The fill ends at the page's newest bar, one five-minute period before the old first
            // bar, and asks for 400 bars like the page.
            QCOMPARE(f.param(fillIndex, "end").toLongLong(), firstMs - 5 * 60000);
            f.market.answerAll();
        }
        const ChartStore& store = *f.last.store;
        // The window plus three pages of 400 bars each gives 1600.
        QCOMPARE(int(store.bars.size()), 1600);
        QVERIFY(!f.last.history.loading);
        checkStoreSound(store);
        for (const LoaderCode& code : codes) {
            const Series& line = store.ind.at(code.code).line;
            std::set<qint64> times;
            for (const SeriesPoint& p : line)
                times.insert(p.time);
            // Equal sizes mean no time appears twice in a line.
            QCOMPARE(int(times.size()), int(line.size()));
            // Every bar except the newest must have a value at its own time.
            for (size_t i = 0; i + 1 < store.bars.size(); ++i)
                QVERIFY2(times.count(store.bars[i].time), "a closed bar without its indicator value");
        }
        QCOMPARE(f.loader.chainKeys(), QStringList{});
    }

    void eachMergeReportsOnceWithWhatItChanged()
    {
        LoaderFixture f;
        const std::vector<LoaderCode> codes{{"DEMA-1a", 1, false, {}}};
        f.loader.set(argsFor(kBtc, TimeFrame::M5, codes));
        f.market.answerAll();
        const auto anyWhole =
            std::any_of(f.changes.begin(), f.changes.end(), [](const StoreChange& c) { return c.whole; });
        QVERIFY(anyWhole); // a new store

        // An older page: one report, naming the bars it put in front and nothing else.
        const qint64 firstBefore = f.last.store->bars.front().time;
        f.loader.loadHistory();
        // Cleared after loadHistory, so that only the page answer's reports are counted.
        f.changes.clear();
        f.market.answerOne(f.transport.sentCount() - 1);
        QCOMPARE(int(f.changes.size()), 1);
        const StoreChange page = f.changes.front();
        QVERIFY(!page.whole);
        QVERIFY(page.bars.has_value());
        QCOMPARE(page.bars->from, f.last.store->bars.front().time);
        QCOMPARE(page.bars->to, firstBefore - 1);
        QVERIFY(page.codes.empty());

        // Its fill: one report, naming the code over the page's span.
        f.changes.clear();
        f.market.answerOne(f.transport.sentCount() - 1);
        QCOMPARE(int(f.changes.size()), 1);
        const StoreChange fill = f.changes.front();
        QVERIFY(!fill.whole && !fill.bars);
        QCOMPARE(int(fill.codes.size()), 1);
        // The fill's span ends before the old first bar, inside the page it fills.
        QVERIFY(fill.codes.at(QStringLiteral("DEMA-1a")).to < firstBefore);

        // The window loaded again: the newest bars and the code from the window's start on.
        f.changes.clear();
        f.loader.refresh();
        f.market.answerAll();
        // Merging every change of the refresh with add gives one summary to check.
        StoreChange refreshed;
        for (const StoreChange& change : f.changes)
            refreshed.add(change);
        QVERIFY(!refreshed.whole);
        QVERIFY(refreshed.bars.has_value());
        QCOMPARE(refreshed.bars->from, *f.last.store->windowStart);
        QVERIFY(refreshed.codes.count(QStringLiteral("DEMA-1a")) == 1);
        QVERIFY(refreshed.future);
    }

    void parkedPageIsRetriedOnlyAfterThePokeGap()
    {
        LoaderFixture f;
        f.loader.set(argsFor(kBtc, TimeFrame::M1));
        f.market.answerAll();
        f.loader.loadHistory();
        // Four failures, with waits of 1, 3 and 10 s between them and none after the fourth, park
        // the page.
        for (qint64 delayMs : {1000, 3000, 10000, 0}) {
            f.transport.fail();
            f.timers.advance(delayMs);
        }
        QCOMPARE(f.last.trouble, Trouble::Parked);
        QVERIFY(!f.last.history.loading);
        QVERIFY(!f.last.error); // pages never touch the current window's error
        const int sent = f.transport.sentCount();
        // A parked page is not asked again by loadHistory alone.
        f.loader.loadHistory();
        QCOMPARE(f.transport.sentCount(), sent);
        f.timers.advance(RetryQueue::kPokeGapMs);
        // A move of the chart far to the right does not concern the page.
        const qint64 first = f.last.store->bars.front().time;
        // poke takes a visible range in bar-time seconds, and this one lies wholly after the first
        // bar.
        f.loader.poke(first + 3600, first + 7200);
        QCOMPARE(f.transport.sentCount(), sent);
        // Once the gap has passed, a range that includes the first bar sends the page again.
        f.loader.poke(first - 3600, first + 3600);
        QCOMPARE(f.transport.sentCount(), sent + 1);
        QVERIFY(f.last.history.loading);
        f.market.answerAll();
        QCOMPARE(f.last.trouble, std::nullopt);
        // The window plus one page gives 800 bars.
        QCOMPARE(int(f.last.store->bars.size()), 800);
    }

    void switchingACodeOnLoadsOnlyThatCode()
    {
        LoaderFixture f;
        f.loader.set(argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}}));
        f.market.answerAll();
        const int before = f.transport.sentCount();
        f.loader.set(argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}, {"FREQ-15min", 1, false, {}}}));
        QCOMPARE(f.transport.sentCount(), before); // debounced
        f.timers.advance(ChartLoader::kPlanDelayMs);
        // After the delay a single request asks only for the new code at the store's as_of, so
        // DEMA-1a is not fetched again.
        QCOMPARE(f.transport.sentCount(), before + 1);
        QCOMPARE(f.param(before, "codes"), QStringLiteral("FREQ-15min"));
        QCOMPARE(f.param(before, "at").toLongLong(), f.last.store->asOf);
        f.market.answerAll();
        QCOMPARE(int(f.last.store->ind.at("FREQ-15min").line.size()), 400);
        QCOMPARE(f.loader.chainKeys(), QStringList{});
    }

    void planWithoutForwardLinesIsAskedOnceWithout()
    {
        LoaderFixture f;
        LoaderArgs args = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        // The request carries this want as fwd=DEMA-1a:1-2.
        args.fwd["DEMA-1a"] = ForwardWant{ForwardAt::Target, {1, 2}};
        f.loader.set(args);
        f.market.answerOne(0);
        QCOMPARE(f.param(1, "fwd"), QStringLiteral("DEMA-1a:1-2"));
        // A 403 naming the forward feature makes the loader ask the same indicators once more,
        // without fwd.
        f.transport.answerAt(1, net::HttpAnswer{403,
                                                {},
                                                {{"Content-Type", "application/json"}},
                                                R"({"error":{"code":"forbidden","message":"plan",)"
                                                R"("details":{"feature":"forward"}}})"});
        QCOMPARE(f.transport.sentCount(), 3);
        QVERIFY(f.param(2, "fwd").isEmpty());
        f.market.answerOne(2);
        QVERIFY(f.last.store);
        // The loaded entry's fwd is set even though the answer held no forward lines.
        QVERIFY(f.last.store->loaded.at("DEMA-1a").fwd);
        // Later plans do not ask again.
        args.fan = 3;
        // A changed fan, once the plan delay has passed, sends nothing, so the refused forward
        // request is not repeated.
        f.loader.set(args);
        f.timers.advance(ChartLoader::kPlanDelayMs);
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(f.loader.chainKeys(), QStringList{});
    }

    void archiveReplayWaitsThenAsksTheArchive()
    {
        LoaderFixture f;
        LoaderArgs args = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        Coverage coverage;
        coverage.instrument = kBtc;
        // The database starts 20 days back and the replay is 30 days back, so the replay falls in
        // the archive.
        coverage.bMs = dayStartMs(f.timers.nowMs()) - 20 * kDayMs;
        coverage.maxDays = 31;
        args.coverage = coverage;
        args.replayAt = f.timers.nowMs() - 30 * kDayMs;
        f.loader.set(args);
        QCOMPARE(f.transport.sentCount(), 0); // scrubbing must not start archive loads
        f.timers.advance(ChartLoader::kArchiveScrubDelayMs);
        QCOMPARE(f.transport.sentCount(), 2); // candles and indicators at once
        QCOMPARE(f.param(0, "archive"), QStringLiteral("true"));
        QCOMPARE(f.param(1, "archive"), QStringLiteral("true"));
        // at is the last millisecond of the replay's minute; e.g. replayAt 90,000 gives 60,000 +
        // 59,999 = 119,999.
        QCOMPARE(f.param(1, "at").toLongLong(), (*args.replayAt / 60000) * 60000 + 59999);
        QVERIFY(f.last.archive);
        // A progress answer for the newest request, which the loader repeats at once.
        f.transport.answer(409, R"({"error":{"code":"archive_loading","message":"archive loading",)"
                                R"("details":{"days_left":2,"days_needed":4}}})");
        QCOMPARE(f.transport.sentCount(), 3); // repeated at once
        QCOMPARE(f.last.archive->daysLeft, 2.0);
        f.market.answerAll();
        QVERIFY(f.last.store);
        QVERIFY(!f.last.archive);
        QVERIFY(f.last.store->bars.back().time * 1000 <= *args.replayAt);
    }

    void extraCodesOfAnArchiveReplayAskTheArchive()
    {
        LoaderFixture f;
        LoaderArgs args = argsFor(kBtc, TimeFrame::M1, {{"DEMA-1a", 1, false, {}}});
        Coverage coverage;
        coverage.instrument = kBtc;
        coverage.bMs = dayStartMs(f.timers.nowMs()) - 20 * kDayMs;
        // This is the same archive replay as above, but without maxDays.
        args.coverage = coverage;
        args.replayAt = f.timers.nowMs() - 30 * kDayMs;
        f.loader.set(args);
        f.timers.advance(ChartLoader::kArchiveScrubDelayMs);
        f.market.answerAll();
        QVERIFY(f.last.store);
        // Another code switched on during the replay: its window comes from the archive too.
        const int before = f.transport.sentCount();
        // A code added to the same args goes through the plan delay before anything is asked.
        args.codes.push_back({"NWE-1", 3, false, {}});
        f.loader.set(args);
        f.timers.advance(ChartLoader::kPlanDelayMs);
        QVERIFY(f.transport.sentCount() > before);
        const int extra = f.transport.sentCount() - 1;
        QCOMPARE(f.pathOnly(extra), QStringLiteral("/indicators"));
        QCOMPARE(f.param(extra, "archive"), QStringLiteral("true"));
    }

    void shortPageWithoutADatabaseBoundaryIsTheEndOfHistory_data()
    {
        QTest::addColumn<bool>("boundary"); // the coverage names a database boundary above the page
        QTest::newRow("no boundary: done") << false;
        QTest::newRow("boundary: at the archive edge") << true;
    }

    void shortPageWithoutADatabaseBoundaryIsTheEndOfHistory()
    {
        QFETCH(bool, boundary);
        LoaderFixture f;
        LoaderArgs args = argsFor(kBtc, TimeFrame::M5);
        Coverage coverage;
        coverage.instrument = kBtc;
        if (boundary)
            coverage.bMs = dayStartMs(f.timers.nowMs()) + kDayMs; // everything loaded is older
        args.coverage = coverage;
        f.loader.set(args);
        f.market.answerAll();
        // The service holds ten bars more than the first window: the page comes back short.
        f.market.historyFromMs = f.last.store->bars.front().time * 1000 - 10 * 5 * 60000;
        f.loader.loadHistory();
        f.market.answerOne(f.transport.sentCount() - 1);
        // A short page means done when there is no boundary, and the archive edge when there is
        // one.
        QCOMPARE(f.last.history.done, !boundary);
        QCOMPARE(f.last.history.edge.has_value(), boundary);
    }

    void minuteRefreshAndLivePollTiming()
    {
        PipelineFixture f;
        FakeMarket market{f.timers, f.transport};
        int changes = 0;
        ChartDataFeed feed(f.client, [&changes](const StoreChange&) { ++changes; });
        auto count = [&f](const QString& path) {
            int n = 0;
            for (int i = 0; i < f.transport.sentCount(); ++i)
                n += f.transport.request(i).url.path().endsWith(path) ? 1 : 0;
            return n;
        };
        // The clock starts 20 s into a minute.
        QCOMPARE(f.timers.nowMs() % 60000, qint64(20000));
        feed.set(argsFor(kBtc, TimeFrame::M1));
        // Live and candles requests are counted apart, because /candles/live does not end with
        // /candles.
        QCOMPARE(count("/candles/live"), 1);
        QCOMPARE(count("/candles"), 1);
        market.answerAll();
        QVERIFY(feed.store());
        QVERIFY(feed.formingBar());
        // A close of 11 is the fake market's fixed forming-bar close.
        QCOMPARE(feed.formingBar()->bar.close, 11.0);

        // The second live poll comes exactly 5000 ms after the first.
        f.timers.advance(4999);
        QCOMPARE(count("/candles/live"), 1);
        f.timers.advance(1);
        QCOMPARE(count("/candles/live"), 2);
        market.answerAll();

        // The refresh comes 4 s after the next minute boundary: 44 s after the start.
        f.timers.advance(44'000 - 5000 - 1);
        // With 5000 ms already spent, the clock now stands 1 ms short of 44 s, and the refresh has
        // not gone out yet.
        QCOMPARE(count("/candles"), 1);
        f.timers.advance(1);
        QCOMPARE(count("/candles"), 2);
        market.answerAll();
        // After that, refreshes come 60 s apart.
        f.timers.advance(59'999);
        QCOMPARE(count("/candles"), 2);
        f.timers.advance(1);
        QCOMPARE(count("/candles"), 3);
        market.answerAll();

        // During the rate-limit pause the live poll skips its ticks.
        f.gate.close(12);
        const int polls = count("/candles/live");
        f.timers.advance(10'000);
        QCOMPARE(count("/candles/live"), polls);
        f.timers.advance(5000);
        QCOMPARE(count("/candles/live"), polls);
        f.timers.advance(5000);
        QCOMPARE(count("/candles/live"), polls + 1);

        // A replay stops both timers.
        LoaderArgs replay = argsFor(kBtc, TimeFrame::M1);
        replay.replayAt = f.timers.nowMs() - 3'600'000;
        feed.set(replay);
        market.answerAll();
        const int sent = f.transport.sentCount();
        f.timers.advance(180'000);
        // Three minutes pass without a single request, and the forming bar is gone.
        QCOMPARE(f.transport.sentCount(), sent);
        QVERIFY(!feed.formingBar());
    }
};

// Runs this class's slots with QTest and returns qExec's result.
int runChartLoaderTests(int argc, char** argv)
{
    ChartLoaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_loader.moc"
