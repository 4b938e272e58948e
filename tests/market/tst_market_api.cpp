/*
 * Checks the market fetch functions end to end against a scripted transport. Each fetch sends a
 * GET through the service client; the test reads the path that was sent, answers with scripted
 * JSON or an error, and checks the MarketResult handed to the callback. Timers are manual, so no
 * time passes unless the test jumps or advances it. Answers are given in the order the requests
 * were sent. The second half tests the helpers that pull archive loading, archive too large,
 * points asked and forward lock out of a RequestError.
 */
#include "tst_market_api.h"

#include "JsonFixture.h"
#include "tests/support/ScriptedTransport.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/market/MarketApi.h"
#include "ui/market/MarketFailures.h"
#include "ui/net/RateLimitGate.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::market;

namespace {

// A service client over the scripted transport, with time standing still.
struct Pipeline {
    // Members are initialised in declaration order. The gate needs the timers, and the client
    // needs every member before it, so this order must be kept.
    testing::ScriptedTransport transport;
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("http://127.0.0.1:8080/api/v1")}};
};

// details is wrapped in brackets so jsonValue can parse a bare null or object as the array's first
// element. The default "null" gives null details.
net::RequestError apiError(int status, const QString& code, const QString& message, const char* details = "null")
{
    net::ApiError error;
    error.status = status;
    error.code = code;
    error.message = message;
    error.details = jsonValue(QByteArray("[").append(details).append("]").constData()).toArray().at(0);
    return net::RequestError::fromApi(error);
}

// Only the instrument is set here; the time frame, count and the rest keep their defaults.
CandlesRequest currentCandles()
{
    CandlesRequest request;
    request.instrument = QStringLiteral("BINANCE:BTCUSDT");
    return request;
}

} // namespace

void MarketApiTest::candlesParameters_data()
{
    // The colon in the instrument is percent-encoded as %3A.
    QTest::addColumn<int>("mode"); // 0 current, 1 replay, 2 window, 3 both given, 4 archive window
    QTest::addColumn<QString>("path");
    const QString base = QStringLiteral("/candles?instrument=BINANCE%3ABTCUSDT&tf=1h&count=400");
    QTest::newRow("current") << 0 << base;
    QTest::newRow("replay at") << 1 << base + "&at=1700000040000";
    QTest::newRow("window end") << 2 << base + "&end=1700000000000";
    // When both at and end are given, only end is sent.
    QTest::newRow("end wins over at") << 3 << base + "&end=1700000000000";
    // A zero end is still sent, so the optional's presence decides whether end goes out, not
    // whether it is non-zero.
    QTest::newRow("archive") << 4 << base + "&end=0&archive=true";
}

void MarketApiTest::candlesParameters()
{
    QFETCH(int, mode);
    QFETCH(QString, path);
    Pipeline p;
    CandlesRequest request{QStringLiteral("BINANCE:BTCUSDT"), TimeFrame::H1, 400, {}, {}, false};
    if (mode == 1 || mode == 3)
        request.atMs = 1700000040000;
    if (mode == 2 || mode == 3)
        request.endMs = 1700000000000;
    if (mode == 4) {
        request.endMs = 0; // a zero is sent
        request.archive = true;
    }
    fetchCandles(p.client, request, {}, [](const auto&) {});
    QCOMPARE(p.transport.pathOf(0), path);
    QCOMPARE(p.transport.request(0).method, QByteArray("GET"));
}

void MarketApiTest::indicatorsParameters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    // Codes go out sorted and joined by an encoded comma (%2C), whatever order the request lists
    // them in.
    const QString base = QStringLiteral(
        "/indicators?instrument=BINANCE%3AETHUSDT&tf=5m&codes=DEMA-1a%2CFREQ-5min%2CNWE-15min&count=400");
    // With no predictionLength, future=0 is sent and fan is left out, even though fan is 3.
    QTest::newRow("predictions off") << 0 << base + "&at=1700000060000&future=0";
    QTest::newRow("predictions with fan") << 1 << base + "&at=1700000060000&future=192&fan=3";
    // An end switches to window mode, so at, future and fan are all left out.
    QTest::newRow("window: no at, future or fan") << 2 << base + "&end=1699990000000";
    // Leads are sorted, deduplicated and joined into ranges: DEMA's {3, 1, 2, 2, 9} becomes 1-3.9,
    // and FREQ's 0…19 becomes 0-19. Target sends no fwd_at.
    QTest::newRow("forward at target") << 3
                                       << base + "&at=1700000060000&future=0&fwd=DEMA-1a%3A1-3.9%2CFREQ-5min%3A0-19";
    // Forecast adds fwd_at=forecast. DEMA, with an empty lead list, is left out of fwd.
    QTest::newRow("forward at forecast, archive")
        << 4 << base + "&at=1700000060000&future=0&fwd=FREQ-5min%3A0&fwd_at=forecast&archive=true";
}

void MarketApiTest::indicatorsParameters()
{
    QFETCH(int, mode);
    QFETCH(QString, path);
    Pipeline p;
    IndicatorsRequest request;
    request.instrument = QStringLiteral("BINANCE:ETHUSDT");
    request.tf = TimeFrame::M5;
    request.codes = {QStringLiteral("NWE-15min"), QStringLiteral("DEMA-1a"), QStringLiteral("FREQ-5min")};
    request.atMs = 1700000060000;
    request.fan = 3;
    if (mode == 1)
        request.predictionLength = 192;
    if (mode == 2) {
        request.endMs = 1699990000000;
        request.predictionLength = 192;
    }
    if (mode == 3) {
        std::vector<int> freq;
        for (int lead = 0; lead < 20; ++lead)
            freq.push_back(lead);
        request.forward = {{QStringLiteral("FREQ-5min"), {ForwardAt::Target, freq}},
                           {QStringLiteral("DEMA-1a"), {ForwardAt::Target, {3, 1, 2, 2, 9}}}};
    }
    if (mode == 4) {
        request.forward = {{QStringLiteral("FREQ-5min"), {ForwardAt::Forecast, {0}}},
                           {QStringLiteral("DEMA-1a"), {ForwardAt::Target, {}}}};
        request.archive = true;
    }
    fetchIndicators(p.client, request, {}, [](const auto&) {});
    QCOMPARE(p.transport.pathOf(0), path);
}

void MarketApiTest::otherRequestsOnTheWire()
{
    Pipeline p;
    const auto ignore = [](const auto&) {};
    fetchInstruments(p.client, {}, ignore);
    fetchIndicatorCatalog(p.client, {}, ignore);
    fetchLiveMinute(p.client, QStringLiteral("BINANCEF:BTCUSDT.P"), {}, ignore);
    // The heatmap query ends with min_step=0 here.
    fetchHeatmap(p.client, HeatmapRequest{QStringLiteral("BINANCE:BTCUSDT"), TimeFrame::M15, 1000, 2000}, {}, ignore);
    // The slash in this instrument is encoded as %2F because it sits in a path segment.
    fetchCoverage(p.client, QStringLiteral("BINANCE:BTC/USDT"), {}, ignore);
    fetchCalendar(p.client, QStringLiteral("BINANCE:BTCUSDT"), 86400000, 691200000, {}, ignore);
    QCOMPARE(p.transport.sentCount(), 6);
    QCOMPARE(p.transport.pathOf(0), QStringLiteral("/instruments"));
    QCOMPARE(p.transport.pathOf(1), QStringLiteral("/indicators/catalog"));
    QCOMPARE(p.transport.pathOf(2), QStringLiteral("/candles/live?instrument=BINANCEF%3ABTCUSDT.P"));
    QCOMPARE(p.transport.pathOf(3),
             QStringLiteral("/orderbook/heatmap?instrument=BINANCE%3ABTCUSDT&tf=15m&from=1000&to=2000&min_step=0"));
    QCOMPARE(p.transport.request(4).url.path(QUrl::FullyEncoded),
             QStringLiteral("/api/v1/instruments/BINANCE%3ABTC%2FUSDT/coverage"));
    QCOMPARE(p.transport.request(5).url.toString(QUrl::FullyEncoded),
             QStringLiteral(
                 "http://127.0.0.1:8080/api/v1/instruments/BINANCE%3ABTCUSDT/calendar?from=86400000&to=691200000"));
}

void MarketApiTest::answersAreConverted()
{
    Pipeline p;
    // Moves the clock off zero, so receivedAt can be compared with a distinct non-zero nowMs.
    p.timers.jump(5000);
    std::optional<MarketResult<CandleBatch>> candles;
    std::optional<MarketResult<std::optional<Coverage>>> coverage;
    std::optional<MarketResult<std::optional<Coverage>>> noCoverage;
    fetchCandles(p.client, currentCandles(), {}, [&](const auto& result) { candles = result; });
    fetchCoverage(p.client, QStringLiteral("BINANCE:BTCUSDT"), {}, [&](const auto& result) { coverage = result; });
    fetchCoverage(p.client, QStringLiteral("BINANCE:BTCUSDT"), {}, [&](const auto& result) { noCoverage = result; });
    p.transport.answerJson(jsonValue(R"({"t": [60000], "o": [1], "h": [2], "l": [0.5], "c": [1.5], "v": [3],
                                        "as_of": 120000, "last_open": false})"));
    p.transport.answerJson(jsonValue(R"({"history_from_ms": 0, "b_ms": null})"));
    p.transport.answerJson(jsonValue(R"({"history_from_ms": 0})"));
    QVERIFY(candles && candles->ok());
    QCOMPARE(candles->value->bars.size(), size_t(1));
    QCOMPARE(candles->value->asOf, qint64(120000));
    QVERIFY(coverage && coverage->ok() && coverage->value->has_value());
    QCOMPARE((*coverage->value)->receivedAt, p.timers.nowMs());
    // An invalid coverage is no coverage, not a failure.
    QVERIFY(noCoverage && noCoverage->ok() && !noCoverage->value->has_value());
}

void MarketApiTest::unreadableAnswerIsABadBody()
{
    Pipeline p;
    std::optional<MarketResult<std::vector<Instrument>>> result;
    fetchInstruments(p.client, {}, [&](const auto& r) { result = r; });
    // This object is rejected by the instruments conversion, which turns the call into a BadBody
    // failure with a message instead of a value.
    p.transport.answerJson(jsonValue(R"({"instruments": []})"));
    QVERIFY(result && !result->ok());
    QCOMPARE(result->error->kind, net::RequestError::Kind::BadBody);
    QVERIFY(!result->error->message.isEmpty());
}

void MarketApiTest::failuresReachTheCaller()
{
    Pipeline p;
    std::optional<MarketResult<IndicatorBatch>> result;
    fetchIndicators(p.client, IndicatorsRequest{}, {}, [&](const auto& r) { result = r; });
    // The leading number of a 422 message reaches the caller through pointsAskedOf.
    p.transport.answer(422, R"({"error": {"code": "too_many_points", "message": "20400 points asked"}})");
    QVERIFY(result && !result->ok());
    QCOMPARE(pointsAskedOf(*result->error), std::optional<qint64>(20400));
}

void MarketApiTest::abortedRequestNeverCallsBack()
{
    Pipeline p;
    net::AbortController controller;
    bool called = false;
    fetchCandles(p.client, currentCandles(), controller.signal(), [&](const auto&) { called = true; });
    // Aborting removes the pending request. Advancing the clock by 60 s afterwards still never
    // calls the callback.
    controller.abort();
    QCOMPARE(p.transport.pendingCount(), 0);
    p.timers.advance(60000);
    QVERIFY(!called);
}

void MarketApiTest::archiveLoading_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<double>("daysLeft");
    QTest::addColumn<double>("daysNeeded");
    // Recognised only for status 409 with code archive_loading. from_ms and to_ms are read only in
    // the full row.
    QTest::newRow("full") << 409 << "archive_loading"
                          << R"({"days_left": 3, "days_needed": 10, "from_ms": 100, "to_ms": 200})" << true << 3.0
                          << 10.0;
    // daysNeeded is raised to at least daysLeft (2 becomes 5). A negative daysLeft reads as 0, and
    // null details give zeros.
    QTest::newRow("needed below left") << 409 << "archive_loading"
                                       << R"({"days_left": 5, "days_needed": 2})" << true << 5.0 << 5.0;
    QTest::newRow("negative left") << 409 << "archive_loading"
                                   << R"({"days_left": -4})" << true << 0.0 << 0.0;
    QTest::newRow("no details") << 409 << "archive_loading"
                                << "null" << true << 0.0 << 0.0;
    QTest::newRow("other status") << 422 << "archive_loading"
                                  << "{}" << false << 0.0 << 0.0;
    QTest::newRow("other code") << 409 << "version_conflict"
                                << "{}" << false << 0.0 << 0.0;
}

void MarketApiTest::archiveLoading()
{
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, details);
    QFETCH(bool, recognised);
    const auto loading = archiveLoadingOf(apiError(status, code, "x", details.toUtf8().constData()));
    QCOMPARE(loading.has_value(), recognised);
    if (!recognised)
        return;
    QFETCH(double, daysLeft);
    QFETCH(double, daysNeeded);
    QCOMPARE(loading->daysLeft, daysLeft);
    QCOMPARE(loading->daysNeeded, daysNeeded);
    if (QTest::currentDataTag() == QLatin1String("full")) {
        QCOMPARE(loading->from, std::optional<qint64>(100));
        QCOMPARE(loading->to, std::optional<qint64>(200));
    }
    // A network failure has no API error, so it never reads as archive loading.
    QVERIFY(!archiveLoadingOf(net::RequestError::network(QStringLiteral("down"))));
}

void MarketApiTest::archiveTooLarge()
{
    const auto full = archiveTooLargeOf(
        apiError(422, "archive_range_too_large", "too large", R"({"limit_days": 7, "days_needed": 40, "b_ms": 9})"));
    QVERIFY(full);
    QCOMPARE(full->limitDays, 7.0);
    QCOMPARE(full->daysNeeded, 40.0);
    QCOMPARE(full->b, std::optional<qint64>(9));
    QVERIFY(!full->from);
    // Without details, limitDays defaults to 31 and daysNeeded to 0. Only status 422 is
    // recognised.
    const auto bare = archiveTooLargeOf(apiError(422, "archive_range_too_large", "too large"));
    QCOMPARE(bare->limitDays, 31.0);
    QCOMPARE(bare->daysNeeded, 0.0);
    QVERIFY(!archiveTooLargeOf(apiError(409, "archive_range_too_large", "x")));
}

void MarketApiTest::pointsAsked_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("points"); // -1: not recognised
    // The message must start with a whole number followed by "points asked", and the status must
    // be 422. Leading text, a fraction, no number or status 400 each give nothing.
    QTest::newRow("plain") << 422 << "20400 points asked" << qint64(20400);
    QTest::newRow("with more text") << 422 << "19001 points asked, at most 19000 allowed" << qint64(19001);
    QTest::newRow("leading text") << 422 << "too many: 20400 points asked" << qint64(-1);
    QTest::newRow("no number") << 422 << "points asked" << qint64(-1);
    QTest::newRow("fraction") << 422 << "1.5 points asked" << qint64(-1);
    QTest::newRow("other status") << 400 << "20400 points asked" << qint64(-1);
}

void MarketApiTest::pointsAsked()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(qint64, points);
    const auto asked = pointsAskedOf(apiError(status, QStringLiteral("x"), message));
    QCOMPARE(asked.value_or(-1), points);
}

void MarketApiTest::forwardLock_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("lock"); // -1 none, 0 forward, 1 forward analysis
    // Only a 403 whose details name feature forward or forward_analysis gives a lock; any other
    // feature, null details or another status gives none.
    QTest::newRow("forward") << 403 << R"({"feature": "forward"})" << 0;
    QTest::newRow("analysis") << 403 << R"({"feature": "forward_analysis"})" << 1;
    QTest::newRow("other feature") << 403 << R"({"feature": "orderbook"})" << -1;
    QTest::newRow("no details") << 403 << "null" << -1;
    QTest::newRow("not 403") << 422 << R"({"feature": "forward"})" << -1;
}

void MarketApiTest::forwardLock()
{
    QFETCH(int, status);
    QFETCH(QString, details);
    QFETCH(int, lock);
    const auto result = forwardLockOf(apiError(status, QStringLiteral("forbidden"), "x", details.toUtf8().constData()));
    // The result enum is compared through its integer value: 0 is forward and 1 is forward
    // analysis, as in the data column.
    QCOMPARE(result ? int(*result) : -1, lock);
}
