/*
 * Drives every market endpoint of a locally started service through the client's full request
 * stack and checks the records it converts the answers into. initTestCase starts the service,
 * makes archive loads finish at once, builds one shared MarketPipeline and installs a session
 * token; every later slot reuses that pipeline and session. Each fetch goes through await, which
 * starts the request with a callback and spins the Qt event loop until the callback fires or
 * kWaitMs pass. failureText turns an error into the message text for QVERIFY2.
 * planLimitsAreRecognised builds a second pipeline with another account's token, so the shared one
 * keeps its own.
 */
#include "tst_market_end_to_end.h"

#include "ui/core/AppEvents.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/QtTimers.h"
#include "ui/market/CandleConversion.h"
#include "ui/market/MarketApi.h"
#include "ui/market/MarketFailures.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"

#include <QTest>

using namespace talvo;
using namespace talvo::market;

// The client's real pipeline against the running service.
struct MarketPipeline {
    // Members are built in declaration order, not in the order of this initialiser list. client is
    // built from the other five, so it must stay the last field declared. gate takes timers, so
    // timers must stay declared before gate.
    explicit MarketPipeline(const QString& baseUrl)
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

namespace {

// The instrument most slots query; instrumentsAndCatalog checks that the service lists it.
const QString kBtc = QStringLiteral("BINANCE:BTCUSDT");
// Upper bound in milliseconds for each awaited answer; await and the QTRY wait in
// badParametersAreRefused both use it.
constexpr int kWaitMs = 20000;

// Runs one request and waits on the event loop for its callback.
template <typename T, typename Start> MarketResult<T> await(Start start)
{
    // Stays empty until the callback writes it, so has_value() is the only sign that the answer
    // arrived.
    std::optional<MarketResult<T>> result;
    start([&result](const MarketResult<T>& r) { result = r; });
    // qWaitFor keeps processing events until the predicate holds or kWaitMs pass. On a timeout a
    // network-kind RequestError with a fixed text is returned, so the caller's ok() check fails
    // with a readable reason instead of hanging.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, kWaitMs))
        return MarketResult<T>{std::nullopt, net::RequestError::network(QStringLiteral("no answer in time"))};
    return *result;
}

// Builds "status code message" text, with the API message and the local message joined without a
// separator. For example, a 400 with code bad_request gives "400 bad_request " followed by both
// messages. An empty error gives "no failure".
QByteArray failureText(const std::optional<net::RequestError>& error)
{
    if (!error)
        return "no failure";
    // The two-argument arg call fills %2 with the API code and %3 with the combined message text.
    return QStringLiteral("%1 %2 %3")
        .arg(error->status())
        .arg(error->api.code, error->api.message + error->message)
        .toUtf8();
}

// Sets only instrument, time frame and count. endMs, atMs and archive keep their defaults, so the
// request asks for current candles; callers set those fields themselves for windows, replays and
// archive reads.
CandlesRequest candlesOf(const QString& instrument, TimeFrame tf, int count)
{
    CandlesRequest request;
    request.instrument = instrument;
    request.tf = tf;
    request.count = count;
    return request;
}

} // namespace

MarketEndToEndTest::MarketEndToEndTest() = default;
MarketEndToEndTest::~MarketEndToEndTest() = default;

// The order matters: the service must be running before its knobs can be set or a token issued.
// The token must be set on the shared pipeline before any slot sends a request, because every slot
// uses this session.
void MarketEndToEndTest::initTestCase()
{
    QVERIFY(m_service.start());
    // Archive loads finish at once here: the request after the one that starts a load is served.
    QVERIFY(m_service.setArchiveKnobs(QJsonObject{{"ms_per_day", 0}}));
    m_pipeline = std::make_unique<MarketPipeline>(m_service.baseUrl());
    const QString token = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
    QVERIFY(!token.isEmpty());
    m_pipeline->client.credentials().setSessionToken(token);
}

// Checks the instrument list and the indicator catalog. The list must hold both spot symbols, at
// least one futures instrument, the statuses paused and retired, and a positive history start for
// every instrument.
void MarketEndToEndTest::instrumentsAndCatalog()
{
    auto& client = m_pipeline->client;
    const auto instruments = await<std::vector<Instrument>>([&](auto done) { fetchInstruments(client, {}, done); });
    QVERIFY2(instruments.ok(), failureText(instruments.error));
    QStringList names;
    QStringList statuses;
    bool futures = false;
    for (const Instrument& instrument : *instruments.value) {
        names << instrument.canonical;
        statuses << instrument.status;
        futures = futures || instrument.futures;
        QVERIFY(instrument.historyFromMs > 0);
    }
    QVERIFY(names.contains(kBtc));
    QVERIFY(names.contains(QStringLiteral("BINANCE:ETHUSDT")));
    QVERIFY(futures);
    QVERIFY(statuses.contains(QStringLiteral("paused")));
    QVERIFY(statuses.contains(QStringLiteral("retired")));

    const auto catalog =
        await<std::vector<IndicatorDefinition>>([&](auto done) { fetchIndicatorCatalog(client, {}, done); });
    QVERIFY2(catalog.ok(), failureText(catalog.error));
    QStringList types;
    for (const IndicatorDefinition& definition : *catalog.value) {
        types << definition.type;
        // Every catalog entry needs a period and both theme colours; the code is printed when a
        // check fails.
        QVERIFY2(definition.periodMinutes, qPrintable(definition.code));
        QVERIFY(definition.colourDark && definition.colourLight);
    }
    // Several codes can share one type, so duplicates are dropped before counting. The 11 matches
    // the type count that the generator test expects from indicatorCatalog.
    types.removeDuplicates();
    QCOMPARE(types.size(), 11);
}

// Bar times are in seconds while asOf is in milliseconds. This is why consecutive M5 bars differ
// by 300, and why a bar time is multiplied by 1000 before it is compared with asOf.
void MarketEndToEndTest::currentCandlesAndLiveMinute()
{
    auto& client = m_pipeline->client;
    const auto candles =
        await<CandleBatch>([&](auto done) { fetchCandles(client, candlesOf(kBtc, TimeFrame::M5, 400), {}, done); });
    QVERIFY2(candles.ok(), failureText(candles.error));
    const CandleBatch& batch = *candles.value;
    QCOMPARE(batch.bars.size(), size_t(400));
    QCOMPARE(batch.volume.size(), batch.bars.size());
    // asOf must fall on a whole minute and must not lie ahead of the local clock.
    QVERIFY(batch.asOf % 60000 == 0 && batch.asOf <= QDateTime::currentMSecsSinceEpoch());
    for (size_t i = 1; i < batch.bars.size(); ++i)
        QCOMPARE(batch.bars[i].time - batch.bars[i - 1].time, qint64(300));
    // The last closed bar must open strictly before asOf.
    QVERIFY(batch.bars.back().time * 1000 < batch.asOf);

    const auto live = await<LiveMinute>([&](auto done) { fetchLiveMinute(client, kBtc, {}, done); });
    QVERIFY2(live.ok(), failureText(live.error));
    // The live minute must not be older than the batch it extends.
    QVERIFY(live.value->tMs >= batch.asOf);
    // Combines the last closed bar, its volume and the live minute into the M5 bar now forming. A
    // value is required, and the forming bar must not start before the last closed bar.
    const auto forming =
        formingBar(batch.bars.back(), batch.volume.back().value, *live.value, TimeFrame::M5, batch.asOf);
    QVERIFY(forming);
    QVERIFY(forming->bar.time >= batch.bars.back().time);
}

// Takes 50 current H1 bars and sets endMs to the opening time of bar 20 in milliseconds. A 10-bar
// window ending there must end with bar 19, so endMs is exclusive: with bars t0 to t49, the window
// holds t10 to t19.
void MarketEndToEndTest::windowAndReplayCandles()
{
    auto& client = m_pipeline->client;
    const auto current =
        await<CandleBatch>([&](auto done) { fetchCandles(client, candlesOf(kBtc, TimeFrame::H1, 50), {}, done); });
    QVERIFY2(current.ok(), failureText(current.error));
    const qint64 endMs = current.value->bars.at(20).time * 1000;

    CandlesRequest window = candlesOf(kBtc, TimeFrame::H1, 10);
    window.endMs = endMs;
    const auto older = await<CandleBatch>([&](auto done) { fetchCandles(client, window, {}, done); });
    QVERIFY2(older.ok(), failureText(older.error));
    QCOMPARE(older.value->bars.size(), size_t(10));
    QCOMPARE(older.value->bars.back().time, current.value->bars.at(19).time);
    // Comparing the whole bar checks that two separate requests produce identical data for the
    // same hour.
    QCOMPARE(older.value->bars.back(), current.value->bars.at(19)); // deterministic

    CandlesRequest replay = candlesOf(kBtc, TimeFrame::H1, 5);
    // A replay 30 minutes into the hour that opens at endMs. asOf must echo atMs exactly, and
    // lastOpen must be set because bar 20 is still open at that moment; that bar must come back as
    // the last one.
    replay.atMs = endMs + 30 * 60000;
    const auto past = await<CandleBatch>([&](auto done) { fetchCandles(client, replay, {}, done); });
    QVERIFY2(past.ok(), failureText(past.error));
    QCOMPARE(past.value->asOf, endMs + 30 * 60000);
    QVERIFY(past.value->lastOpen);
    QCOMPARE(past.value->bars.back().time * 1000, endMs);
}

// Asks for five codes with a fan of 5 and forward lines for FREQ-5min. The service must answer in
// current mode with exactly those five series.
void MarketEndToEndTest::indicatorsWithFansAndForwardLines()
{
    auto& client = m_pipeline->client;
    IndicatorsRequest request;
    request.instrument = kBtc;
    request.tf = TimeFrame::M5;
    request.codes = {QStringLiteral("NWE-15min"), QStringLiteral("FREQ-5min"), QStringLiteral("MFRACTAL-1"),
                     QStringLiteral("ZIVIZ-60min"), QStringLiteral("DEMA-1a")};
    request.count = 300;
    request.predictionLength = defaultPredictionLength(TimeFrame::M5);
    request.fan = 5;
    request.forward = {{QStringLiteral("FREQ-5min"), {ForwardAt::Target, {0, 1, 2}}}};
    const auto answer = await<IndicatorBatch>([&](auto done) { fetchIndicators(client, request, {}, done); });
    QVERIFY2(answer.ok(), failureText(answer.error));
    const IndicatorBatch& batch = *answer.value;
    // Beyond the 300 real bars, times carries 192 further entries, the future part asked for
    // through predictionLength.
    QCOMPARE(batch.nReal, 300);
    QCOMPARE(batch.times.size(), size_t(300 + 192));
    QVERIFY(batch.nowTime);
    QCOMPARE(batch.mode, QStringLiteral("current"));
    QCOMPARE(batch.codes.size(), size_t(5));

    const IndicatorSeries& nwe = batch.codes.at(QStringLiteral("NWE-15min"));
    QVERIFY(!nwe.line.empty() && !nwe.upper.empty() && !nwe.lower.empty());
    // The current prediction's middle line starts at nowTime. fan = 5 yields five older prediction
    // sets, and the first of them has age -1.
    QVERIFY(nwe.current && !nwe.current->upper.empty());
    QCOMPARE(nwe.current->middle.front().time, *batch.nowTime);
    QCOMPARE(nwe.older.size(), size_t(5));
    QCOMPARE(nwe.older.front().age, -1);

    const IndicatorSeries& freq = batch.codes.at(QStringLiteral("FREQ-5min"));
    // FREQ values are bounded to 0..100, and MFRACTAL values below are signed within ±100. These
    // are the ranges the generator test checks for bounded and signed types.
    for (const SeriesPoint& point : freq.line)
        QVERIFY(point.value >= 0 && point.value <= 100);
    QVERIFY(freq.lastTime && *freq.lastTime < *batch.nowTime); // published one own period back
    QVERIFY(freq.fwd);
    // The forward lines come back for the same k values that were asked for, and they end at
    // nowTime.
    QCOMPARE(freq.fwd->k, (std::vector<int>{0, 1, 2}));
    QCOMPARE(freq.fwd->finalTo, batch.nowTime);

    const IndicatorSeries& mf = batch.codes.at(QStringLiteral("MFRACTAL-1"));
    for (const SeriesPoint& point : mf.line)
        QVERIFY(point.value >= -100 && point.value <= 100);
    const IndicatorSeries& ziviz = batch.codes.at(QStringLiteral("ZIVIZ-60min"));
    QVERIFY(!ziviz.current); // no predictions for this type
    // Passes when any one of the three sources carries marks or signal points, so the test does
    // not depend on one type producing them in this window.
    QVERIFY(!ziviz.signalPoints.empty() || !ziviz.marks.empty() || !mf.marks.empty());
}

// 2000 one-minute bars for three codes, with 240 future points and a fan of 5, must be refused.
// pointsAskedOf reads the count the service computed out of the error. value_or(0) makes a refusal
// without a count fail the check.
void MarketEndToEndTest::pointBudgetIsRecognised()
{
    IndicatorsRequest request;
    request.instrument = kBtc;
    request.tf = TimeFrame::M1;
    request.codes = {QStringLiteral("NWE-15min"), QStringLiteral("FCHAN-15min"), QStringLiteral("DEMA-1a")};
    request.count = 2000;
    request.predictionLength = 240;
    request.fan = 5;
    const auto answer =
        await<IndicatorBatch>([&](auto done) { fetchIndicators(m_pipeline->client, request, {}, done); });
    QVERIFY(!answer.ok());
    QVERIFY2(pointsAskedOf(*answer.error).value_or(0) > 19000, failureText(answer.error));
}

// The heatmap spans from the first of 20 M15 bars to one minute past asOf. It must have at least
// one column per bar, and the bid side must have one entry per time.
void MarketEndToEndTest::heatmapCoverageAndCalendar()
{
    auto& client = m_pipeline->client;
    const auto current =
        await<CandleBatch>([&](auto done) { fetchCandles(client, candlesOf(kBtc, TimeFrame::M15, 20), {}, done); });
    QVERIFY2(current.ok(), failureText(current.error));
    const qint64 fromMs = current.value->bars.front().time * 1000;
    const HeatmapRequest heat{kBtc, TimeFrame::M15, fromMs, current.value->asOf + 60000};
    const auto book = await<HeatmapAnswer>([&](auto done) { fetchHeatmap(client, heat, {}, done); });
    QVERIFY2(book.ok(), failureText(book.error));
    QVERIFY(book.value->hasData());
    QVERIFY(book.value->t.size() >= 20); // one more when a new period began in between
    QCOMPARE(book.value->bid.size(), book.value->t.size());
    QVERIFY(!book.value->bid.front().empty());

    const auto coverage = await<std::optional<Coverage>>([&](auto done) { fetchCoverage(client, kBtc, {}, done); });
    QVERIFY2(coverage.ok(), failureText(coverage.error));
    QVERIFY(coverage.value->has_value());
    const Coverage& c = **coverage.value;
    QCOMPARE(c.instrument, kBtc);
    // Coverage must show a database boundary after the history start, a 31-day cap on archive
    // loads, and known start times for the order book and the 1-minute order book.
    QVERIFY(c.bMs && *c.bMs > c.historyFrom);
    QCOMPARE(c.maxDays, 31);
    QVERIFY(c.bookFrom && c.book1mFrom);

    // The range starts three weeks before the day of asOf and lasts three weeks. Closure times are
    // in seconds, so the first SOLUSDT closure spans exactly two days, 2 × 86400 s. BTC must have
    // no closures in the same range.
    const qint64 weekMs = 7 * kDayMs;
    const qint64 from = dayStartMs(current.value->asOf) - 3 * weekMs;
    const auto paused = await<std::vector<Closure>>([&](auto done) {
        fetchCalendar(client, QStringLiteral("BINANCE:SOLUSDT"), from, from + 3 * weekMs, {}, done);
    });
    QVERIFY2(paused.ok(), failureText(paused.error));
    QVERIFY(paused.value->size() >= 3);
    QCOMPARE(paused.value->front().to - paused.value->front().from, qint64(2 * 86400));
    const auto open =
        await<std::vector<Closure>>([&](auto done) { fetchCalendar(client, kBtc, from, from + 3 * weekMs, {}, done); });
    QVERIFY(open.ok() && open.value->empty());
}

// Uses the ETHUSDT database boundary from coverage. Twenty-four H1 bars ending 9 days before it
// cover the day from 10 to 9 days back.
void MarketEndToEndTest::archiveLoadIsAskedThenServed()
{
    auto& client = m_pipeline->client;
    const auto coverage = await<std::optional<Coverage>>(
        [&](auto done) { fetchCoverage(client, QStringLiteral("BINANCE:ETHUSDT"), {}, done); });
    QVERIFY(coverage.ok() && coverage.value->has_value());
    const qint64 boundary = *(*coverage.value)->bMs;

    // Ten days before the boundary: only in the archive.
    CandlesRequest request = candlesOf(QStringLiteral("BINANCE:ETHUSDT"), TimeFrame::H1, 24);
    request.endMs = boundary - 9 * kDayMs;
    const auto withoutArchive = await<CandleBatch>([&](auto done) { fetchCandles(client, request, {}, done); });
    // Without the archive flag, a window beyond the boundary is answered as success with no bars,
    // not as an error.
    QVERIFY(withoutArchive.ok());
    QVERIFY(withoutArchive.value->bars.empty());

    request.archive = true;
    // The first archive request only starts the load and fails with loading details. It needs at
    // least 10 days, counted from the window start to the boundary.
    const auto loading = await<CandleBatch>([&](auto done) { fetchCandles(client, request, {}, done); });
    QVERIFY(!loading.ok());
    const auto details = archiveLoadingOf(*loading.error);
    QVERIFY2(details, failureText(loading.error));
    QVERIFY(details->daysNeeded >= 10);

    // The identical request is served on this second try, because initTestCase set ms_per_day to
    // 0.
    const auto loaded = await<CandleBatch>([&](auto done) { fetchCandles(client, request, {}, done); });
    QVERIFY2(loaded.ok(), failureText(loaded.error));
    QCOMPARE(loaded.value->bars.size(), size_t(24));

    // A window 40 days back would need more than 31 days, the cap reported by coverage, so the
    // service refuses it as too large with limitDays 31.
    request.endMs = boundary - 40 * kDayMs;
    const auto tooLarge = await<CandleBatch>([&](auto done) { fetchCandles(client, request, {}, done); });
    QVERIFY(!tooLarge.ok());
    const auto limit = archiveTooLargeOf(*tooLarge.error);
    QVERIFY2(limit, failureText(tooLarge.error));
    QCOMPARE(limit->limitDays, 31.0);
}

// Indicator values older than the database come only with `archive`, after the load.
void MarketEndToEndTest::indicatorsFromTheArchive()
{
    // endMs sits 3 days before the BTC database boundary.
    auto& client = m_pipeline->client;
    const auto coverage = await<std::optional<Coverage>>([&](auto done) { fetchCoverage(client, kBtc, {}, done); });
    QVERIFY(coverage.ok() && coverage.value->has_value());
    const qint64 boundary = *(*coverage.value)->bMs;

    IndicatorsRequest request;
    request.instrument = kBtc;
    request.tf = TimeFrame::H1;
    request.codes = {QStringLiteral("DEMA-1a"), QStringLiteral("NWE-15min")};
    request.count = 24;
    request.endMs = boundary - 3 * kDayMs;
    const auto withoutArchive = await<IndicatorBatch>([&](auto done) { fetchIndicators(client, request, {}, done); });
    QVERIFY2(withoutArchive.ok(), failureText(withoutArchive.error));
    // Without the archive flag, the answer is a success with no real points.
    QCOMPARE(withoutArchive.value->nReal, 0);

    request.archive = true;
    const auto loading = await<IndicatorBatch>([&](auto done) { fetchIndicators(client, request, {}, done); });
    QVERIFY(!loading.ok());
    QVERIFY2(archiveLoadingOf(*loading.error), failureText(loading.error));
    const auto loaded = await<IndicatorBatch>([&](auto done) { fetchIndicators(client, request, {}, done); });
    QVERIFY2(loaded.ok(), failureText(loaded.error));
    // After the load, all 24 requested H1 points are real and lie before the boundary. Because
    // endMs is set, the DEMA line has exactly 24 points and no future part.
    QCOMPARE(loaded.value->nReal, 24);
    QVERIFY(loaded.value->times.back() * 1000 < boundary);
    QCOMPARE(loaded.value->codes.at(QStringLiteral("DEMA-1a")).line.size(), size_t(24));
}

// A Core plan has no forward lines, no order book and no Fractal indicators; forecast-time
// lines need forward analysis, which a Pro plan lacks.
void MarketEndToEndTest::planLimitsAreRecognised()
{
    // A second pipeline with its own store and session, so the shared pipeline keeps its token for
    // the later slots.
    MarketPipeline core(m_service.baseUrl());
    core.client.credentials().setSessionToken(m_service.sessionToken(QStringLiteral("kereskedo@talvo.dev")));

    const auto catalog =
        await<std::vector<IndicatorDefinition>>([&](auto done) { fetchIndicatorCatalog(core.client, {}, done); });
    QVERIFY2(catalog.ok(), failureText(catalog.error));
    QVERIFY(!catalog.value->empty());
    const QStringList fractalTypes{"FDEMA", "FCHAN", "MFRACTAL", "FRACTAL", "HFRACTAL"};
    // No catalog entry for this account may have one of the Fractal types.
    for (const IndicatorDefinition& definition : *catalog.value)
        QVERIFY2(!fractalTypes.contains(definition.type), qPrintable(definition.code));

    IndicatorsRequest request;
    request.instrument = kBtc;
    request.tf = TimeFrame::M15;
    request.codes = {QStringLiteral("FREQ-15min")};
    request.count = 50;
    request.forward = {{QStringLiteral("FREQ-15min"), {ForwardAt::Target, {1, 2}}}};
    const auto noForward = await<IndicatorBatch>([&](auto done) { fetchIndicators(core.client, request, {}, done); });
    QVERIFY(!noForward.ok());
    // The plan refusal for forward lines is recognised as ForwardLock::Forward. The same request
    // without forward lines must then succeed, which isolates forward lines as the cause.
    QCOMPARE(forwardLockOf(*noForward.error), std::optional(ForwardLock::Forward));
    request.forward.clear();
    QVERIFY(await<IndicatorBatch>([&](auto done) { fetchIndicators(core.client, request, {}, done); }).ok());
    request.codes = {QStringLiteral("MFRACTAL-1")};
    const auto fractal = await<IndicatorBatch>([&](auto done) { fetchIndicators(core.client, request, {}, done); });
    QVERIFY(!fractal.ok());
    // A Fractal code is refused with 403.
    QCOMPARE(fractal.error->status(), 403);

    const auto book = await<HeatmapAnswer>([&](auto done) {
        // From 0 to 900000 ms is exactly one M15 period (15 × 60000).
        fetchHeatmap(core.client, HeatmapRequest{kBtc, TimeFrame::M15, 0, 900'000}, {}, done);
    });
    QVERIFY(!book.ok());
    QCOMPARE(book.error->status(), 403);
    QCOMPARE(book.error->api.message, QStringLiteral("the order book of BINANCE:BTCUSDT is not part of your plan"));

    request.codes = {QStringLiteral("FREQ-15min")};
    // The request still holds M15 and count 50 from above. Here it goes through the shared
    // pipeline, asking for forward lines at forecast time.
    request.forward = {{QStringLiteral("FREQ-15min"), {ForwardAt::Forecast, {1, 2}}}};
    const auto forecast =
        await<IndicatorBatch>([&](auto done) { fetchIndicators(m_pipeline->client, request, {}, done); });
    QVERIFY(!forecast.ok());
    QCOMPARE(forwardLockOf(*forecast.error), std::optional(ForwardLock::ForwardAnalysis));
}

// An instrument the service does not know must be answered with 404.
void MarketEndToEndTest::unknownInstrumentIsNotFound()
{
    const auto answer = await<CandleBatch>([&](auto done) {
        fetchCandles(m_pipeline->client, candlesOf(QStringLiteral("NOPE:NOPE"), TimeFrame::M1, 10), {}, done);
    });
    QVERIFY(!answer.ok());
    QCOMPARE(answer.error->status(), 404);
}

// Each row gives an endpoint path and a raw query string. Every row must be refused with 400 and
// code bad_request, for example fan=6, min_step=-1, count=999999, a heatmap whose from is after
// its to, or a query with no instrument.
void MarketEndToEndTest::badParametersAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query"); // name=value pairs joined by &
    QTest::newRow("unknown time frame") << "/candles"
                                        << "instrument=BINANCE:BTCUSDT&tf=2m";
    QTest::newRow("count not a number") << "/candles"
                                        << "instrument=BINANCE:BTCUSDT&tf=1m&count=lots";
    QTest::newRow("count too large") << "/candles"
                                     << "instrument=BINANCE:BTCUSDT&tf=1m&count=999999";
    QTest::newRow("no instrument") << "/candles/live"
                                   << "";
    QTest::newRow("no codes") << "/indicators"
                              << "instrument=BINANCE:BTCUSDT&tf=1m";
    QTest::newRow("fwd does not read") << "/indicators"
                                       << "instrument=BINANCE:BTCUSDT&tf=1m&codes=DEMA-1a&fwd=x";
    QTest::newRow("fan above 5") << "/indicators"
                                 << "instrument=BINANCE:BTCUSDT&tf=1m&codes=DEMA-1a&fan=6";
    QTest::newRow("heatmap backwards") << "/orderbook/heatmap"
                                       << "instrument=BINANCE:BTCUSDT&tf=1m&from=5&to=1";
    QTest::newRow("archive neither true nor false") << "/indicators"
                                                    << "instrument=BINANCE:BTCUSDT&tf=1m&codes=DEMA-1a&archive=yes";
    QTest::newRow("min_step not a number") << "/orderbook/heatmap"
                                           << "instrument=BINANCE:BTCUSDT&tf=1m&from=0&to=60000&min_step=x";
    QTest::newRow("min_step below 0") << "/orderbook/heatmap"
                                      << "instrument=BINANCE:BTCUSDT&tf=1m&from=0&to=60000&min_step=-1";
    QTest::newRow("heatmap too wide") << "/orderbook/heatmap"
                                      << "instrument=BINANCE:BTCUSDT&tf=1m&from=0&to=1000000000";
}

// The query is split on '&' with empty parts skipped, so an empty query sends no members. Each
// pair is split at its first '=', with everything after it kept as the value. client.get sends the
// query as written instead of building it from a typed request. QTRY_VERIFY_WITH_TIMEOUT keeps
// processing events until the callback fills result.
void MarketEndToEndTest::badParametersAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, query);
    net::Query members;
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts))
        members.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    std::optional<net::RequestResult> result;
    m_pipeline->client.get(path, members, {}, [&result](const net::RequestResult& r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWaitMs);
    QVERIFY(!result->ok());
    QCOMPARE(result->error->status(), 400);
    QCOMPARE(result->error->api.code, QStringLiteral("bad_request"));
}
