// The request pipeline over a scripted transport: query strings, error records, renewal on 401,
// the rate-limit pause, token capture, events and the endpoint choice.

#include "PipelineFixture.h"
#include "ui/net/Endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::net;
using testing::PipelineFixture;

namespace {

// A failure body in the service's error shape, answered to the first market request to fail it.
const QByteArray kMarketDown = R"({"error":{"code":"internal","message":"market unavailable"}})";

// Gives the HTTP status of a failed result, or 0 when there is no result yet or it succeeded.
// Errors that carry no status, such as BadBody, also read as 0.
int statusOf(const std::optional<RequestResult>& result)
{
    return result && result->error ? result->error->status() : 0;
}

} // namespace

class PipelineTest final : public QObject {
    Q_OBJECT

private slots:
    // Pairs keep their given order, and empty strings and nulls are dropped; with nothing left
    // there is no '?'. Whole numbers passed as double print with no fraction or exponent. Arrays
    // join with commas before encoding. Keys and values are percent-encoded as UTF-8, including
    // ':', '&', '=', '/' and ','.
    void queryStrings_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << Query{} << QString();
        QTest::newRow("order kept") << Query{{"instrument", "BINANCE:BTCUSDT"}, {"tf", "1m"}, {"count", 400}}
                                    << QStringLiteral("?instrument=BINANCE%3ABTCUSDT&tf=1m&count=400");
        QTest::newRow("empty string left out") << Query{{"since", ""}, {"a", 1}} << QStringLiteral("?a=1");
        QTest::newRow("null left out") << Query{{"x", QJsonValue::Null}} << QString();
        QTest::newRow("booleans and fractions")
            << Query{{"archive", true}, {"v", 0.5}} << QStringLiteral("?archive=true&v=0.5");
        QTest::newRow("large integer stays whole")
            << Query{{"to", 1765584000000.0}} << QStringLiteral("?to=1765584000000");
        QTest::newRow("encoding") << Query{{"q n", "a&b=c/d é"}} << QStringLiteral("?q%20n=a%26b%3Dc%2Fd%20%C3%A9");
        QTest::newRow("arrays joined") << Query{{"codes", QJsonArray{"A-1", "B-2"}}}
                                       << QStringLiteral("?codes=A-1%2CB-2");
    }

    void queryStrings()
    {
        QFETCH(Query, query);
        QFETCH(QString, expected);
        QCOMPARE(queryString(query), expected);
    }

    // Without a readable service error, the code is internal (rate_limited for 429), and the
    // message is the status text or "HTTP <status>". The wait comes from a numeric Retry-After
    // header first, then from details.retry_after_s. A date or a negative header gives no wait.
    void errorRecords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("retryAfterS"); // -1: none

        QTest::newRow("not json, status text")
            << 502 << "Bad Gateway" << QByteArray("<html>") << QByteArray() << "internal"
            << "Bad Gateway" << -1.0;
        QTest::newRow("no status text") << 500 << "" << QByteArray() << QByteArray() << "internal"
                                        << "HTTP 500" << -1.0;
        QTest::newRow("429 fallback code") << 429 << "" << QByteArray() << QByteArray("12") << "rate_limited"
                                           << "HTTP 429" << 12.0;
        QTest::newRow("service body") << 404 << "Not Found"
                                      << QByteArray(R"({"error":{"code":"not_found","message":"no such key"}})")
                                      << QByteArray() << "not_found"
                                      << "no such key" << -1.0;
        QTest::newRow("retry from details")
            << 429 << "" << QByteArray(R"({"error":{"details":{"retry_after_s":7}}})") << QByteArray() << "rate_limited"
            << "HTTP 429" << 7.0;
        QTest::newRow("header wins over details")
            << 429 << "" << QByteArray(R"({"error":{"details":{"retry_after_s":7}}})") << QByteArray("3")
            << "rate_limited"
            << "HTTP 429" << 3.0;
        QTest::newRow("date in Retry-After")
            << 429 << "" << QByteArray() << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << "rate_limited"
            << "HTTP 429" << -1.0;
        QTest::newRow("negative Retry-After") << 429 << "" << QByteArray() << QByteArray("-4") << "rate_limited"
                                              << "HTTP 429" << -1.0;
        QTest::newRow("error member not an object")
            << 400 << "Bad Request" << QByteArray(R"({"error":"x"})") << QByteArray() << "internal"
            << "Bad Request" << -1.0;
    }

    void errorRecords()
    {
        QFETCH(int, status);
        QFETCH(QString, statusText);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(double, retryAfterS);
        // The header is added only for rows with a value, so an empty column means no Retry-After
        // at all rather than an empty one.
        HeaderList headers;
        if (!retryAfter.isEmpty())
            headers.append({"Retry-After", retryAfter});
        const ApiError error = apiErrorFromAnswer(HttpAnswer{status, statusText, headers, body});
        QCOMPARE(error.status, status);
        QCOMPARE(error.code, code);
        QCOMPARE(error.message, message);
        QCOMPARE(error.retryAfterS.value_or(-1.0), retryAfterS);
    }

    // The PUT is sent first and the GET second, so they are transport requests 0 and 1. The PUT
    // carries the JSON body, Content-Type, the X-Requested-With marker and the bearer token. The
    // GET must carry Accept but neither of the first two.
    void requestHeaders()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("session-token"));
        f.client.put(QStringLiteral("/me/chart-settings"), QJsonObject{{"a", 1}}, {});
        f.get(QStringLiteral("/me"));
        const HttpRequest& put = f.transport.request(0);
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.body, QByteArray(R"({"a":1})"));
        QCOMPARE(put.url.toString(), PipelineFixture::kBase + QStringLiteral("/me/chart-settings"));
        // Returns the first header with exactly that name, or an empty array, so an absent header
        // and an empty value read the same.
        const auto headerValue = [](const HttpRequest& request, const QByteArray& name) {
            for (const auto& [key, value] : request.headers)
                if (key == name)
                    return value;
            return QByteArray();
        };
        QCOMPARE(headerValue(put, "X-Requested-With"), QByteArray("talvo"));
        QCOMPARE(headerValue(put, "Content-Type"), QByteArray("application/json"));
        QCOMPARE(headerValue(put, "Authorization"), QByteArray("Bearer session-token"));
        const HttpRequest& get = f.transport.request(1);
        QVERIFY(headerValue(get, "X-Requested-With").isEmpty());
        QVERIFY(headerValue(get, "Content-Type").isEmpty());
        QCOMPARE(headerValue(get, "Accept"), QByteArray("application/json"));
    }

    // A 204 with no body still counts as ok, and its value is undefined rather than an empty
    // object or null.
    void emptyBodyGivesNoValue()
    {
        PipelineFixture f;
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(204);
        QVERIFY(result->has_value() && (*result)->ok());
        QVERIFY((*result)->value.isUndefined());
    }

    // A 200 whose body is not JSON is reported as a BadBody error, with status 0, not as a
    // success.
    void unreadableSuccessBodyIsAnError()
    {
        PipelineFixture f;
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(200, "{not json");
        QVERIFY(statusOf(*result) == 0 && (*result)->error->kind == RequestError::Kind::BadBody);
    }

    // A caller that reads the bytes itself gets them untouched, unreadable or not; failures are
    // still read as the service's errors.
    void unparsedAnswersKeepTheirBytes()
    {
        PipelineFixture f;
        const auto request = [&f] {
            auto result = std::make_shared<std::optional<RequestResult>>();
            RequestOptions options;
            options.unparsed = true;
            f.client.request("GET", QStringLiteral("/candles"), std::move(options),
                             [result](const RequestResult& r) { *result = r; });
            return result;
        };
        const auto good = request();
        // The blanks around the JSON show that the body comes back byte for byte, with no trimming
        // or parsing, and value stays undefined.
        f.transport.answer(200, " {\"t\": [1]} ");
        QVERIFY(good->has_value() && (*good)->ok());
        QCOMPARE((*good)->body, QByteArray(" {\"t\": [1]} "));
        QVERIFY((*good)->value.isUndefined());
        const auto unreadable = request();
        f.transport.answer(200, "{not json");
        QVERIFY(unreadable->has_value() && (*unreadable)->ok());
        QCOMPARE((*unreadable)->body, QByteArray("{not json"));
        const auto failed = request();
        f.transport.answer(400, R"({"error": {"code": "bad_request", "message": "count out of range"}})");
        QCOMPARE(statusOf(*failed), 400);
        QCOMPARE((*failed)->error->api.message, QStringLiteral("count out of range"));
    }

    // Three requests fail with 401, but only one refresh goes out, as request 3, carrying the old
    // token. Its new token fires renewed once, the three requests are repeated as requests 4 to 6
    // with the new bearer, and the token is written under the desktop session key in the store.
    void simultaneous401sShareOneRefresh()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old"));
        const auto a = f.get(QStringLiteral("/me"));
        const auto b = f.get(QStringLiteral("/usage"));
        const auto c = f.get(QStringLiteral("/exports"));
        QSignalSpy renewed(&f.events, &core::AppEvents::renewed);
        for (int i = 0; i < 3; ++i)
            f.transport.answerAt(i, HttpAnswer{401, {}, {}, {}});
        QCOMPARE(f.transport.sentCount(), 4);
        QCOMPARE(f.transport.pathOf(3), QStringLiteral("/auth/refresh"));
        QCOMPARE(f.authorizationOf(3), QByteArray("Bearer old"));
        // The expiry field is sent alongside the token. The only checks here are on the token,
        // renewed, and what was written to the store.
        f.transport.answerJson(QJsonObject{{"token", "new"}, {"token_expires_in_s", 86400}});
        QCOMPARE(renewed.size(), 1);
        QCOMPARE(f.transport.sentCount(), 7);
        for (int i = 4; i < 7; ++i)
            QCOMPARE(f.authorizationOf(i), QByteArray("Bearer new"));
        for (int i = 0; i < 3; ++i)
            f.transport.answerJson(QJsonObject{{"ok", true}});
        QVERIFY(a->value().ok() && b->value().ok() && c->value().ok());
        QCOMPARE(f.store.text(QStringLiteral("talvo.desktop.session")).value(), QStringLiteral("new"));
    }

    void endedRefreshRaisesUnauthenticated_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("expired");
        QTest::newRow("session expired") << "session_expired" << true;
        QTest::newRow("other code") << "unauthenticated" << false;
    }

    // The first 401 starts a refresh with the old token. When the refresh also gets 401,
    // unauthenticated fires once, with true only for the session_expired code, and the original
    // request fails with 401 without being sent again.
    void endedRefreshRaisesUnauthenticated()
    {
        QFETCH(QString, code);
        QFETCH(bool, expired);
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old"));
        QSignalSpy unauthenticated(&f.events, &core::AppEvents::unauthenticated);
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(401);
        f.transport.answer(401, QStringLiteral(R"({"error":{"code":"%1","message":"signed out"}})").arg(code).toUtf8());
        QCOMPARE(unauthenticated.size(), 1);
        QCOMPARE(unauthenticated.first().first().toBool(), expired);
        QCOMPARE(statusOf(*result), 401);
        QCOMPARE(f.transport.sentCount(), 2); // nothing repeated
    }

    // The renewal succeeds, but the repeated request still gets 401. No second refresh is tried:
    // unauthenticated fires once with false, and three requests were sent in all.
    void stillUnauthorisedAfterRenewal()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old"));
        QSignalSpy unauthenticated(&f.events, &core::AppEvents::unauthenticated);
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(401);
        f.transport.answerJson(QJsonObject{{"token", "new"}});
        f.transport.answer(401);
        QCOMPARE(unauthenticated.size(), 1);
        QCOMPARE(unauthenticated.first().first().toBool(), false);
        QCOMPARE(statusOf(*result), 401);
        QCOMPARE(f.transport.sentCount(), 3);
    }

    // Sends requests with empty callbacks through a refresh that gets a 429, a request refused by
    // the pause, and a broken success body. Each path must complete without a callback to call,
    // and nothing may be left pending.
    void callersWithoutCallbackSurviveEveryPath()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old"));
        f.client.put(QStringLiteral("/me/colors"), QJsonObject{}, {});
        f.transport.answer(401);
        f.transport.answer(429, {}, {{"Retry-After", "2"}}); // the refresh is limited
        f.client.put(QStringLiteral("/me/colors"), QJsonObject{}, {});
        f.timers.advance(0); // refused by the pause
        f.timers.advance(2000);
        f.client.post(QStringLiteral("/me"), std::nullopt, {});
        f.transport.answer(200, "{broken");
        QCOMPARE(f.transport.pendingCount(), 0);
    }

    // With no session token, a 401 is final: no refresh goes out and the caller gets the 401.
    void withoutSessionTokenNoRefreshIsSent()
    {
        PipelineFixture f;
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(401);
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(statusOf(*result), 401);
    }

    // The rows give the pause length taken from a 429's Retry-After. 0 is raised to one second, a
    // missing header gives five seconds, and fractions are kept to the millisecond, so 2.5 gives
    // 2500 ms.
    void gateClosesForTheServicesWait_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<qint64>("expectedMs");
        QTest::newRow("zero means one second") << QByteArray("0") << qint64(1000);
        QTest::newRow("no wait means five") << QByteArray() << qint64(5000);
        QTest::newRow("fraction") << QByteArray("2.5") << qint64(2500);
    }

    void gateClosesForTheServicesWait()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(qint64, expectedMs);
        PipelineFixture f;
        f.get(QStringLiteral("/candles"));
        HeaderList headers;
        if (!retryAfter.isEmpty())
            headers.append({"Retry-After", retryAfter});
        f.transport.answer(429, {}, headers);
        QCOMPARE(f.gate.remainingMs(), expectedMs);
    }

    // close can only lengthen a pause. After 2 s of a 10 s pause, 8 s remain, so closing for 3 s
    // keeps 8000 ms, while closing for 20 s gives 20000 ms.
    void laterShorterPauseDoesNotShorten()
    {
        PipelineFixture f;
        f.gate.close(10);
        f.timers.advance(2000);
        f.gate.close(3);
        QCOMPARE(f.gate.remainingMs(), 8000);
        f.gate.close(20);
        QCOMPARE(f.gate.remainingMs(), 20000);
    }

    // At 2.5 s into a 10 s pause, the market GET is held and refused on the next turn, while the
    // sign-in POST goes out at once. The refusal is a 429 made up by the client, carrying the
    // remaining 7.5 s.
    void pauseHoldsBackAllButSignIn()
    {
        PipelineFixture f;
        f.gate.close(10);
        f.timers.advance(2500);
        const auto market = f.get(QStringLiteral("/candles"), {{"tf", "1m"}});
        const auto signIn = std::make_shared<std::optional<RequestResult>>();
        f.client.post(QStringLiteral("/auth/email"), QJsonObject{}, [signIn](const RequestResult& r) { *signIn = r; });
        QCOMPARE(f.transport.sentCount(), 1); // only the sign-in request went out
        QCOMPARE(f.transport.pathOf(0), QStringLiteral("/auth/email"));
        QVERIFY(!market->has_value()); // answered on a later turn
        f.timers.advance(0);
        QCOMPARE(statusOf(*market), 429);
        QCOMPARE((*market)->error->api.code, QStringLiteral("rate_limited"));
        QCOMPARE((*market)->error->api.message, QStringLiteral("too many requests"));
        QCOMPARE((*market)->error->api.retryAfterS.value_or(-1), 8.0); // 7.5 s rounded up
        // A 429 on a sign-in path does not close the gate further.
        f.transport.answer(429, {}, {{"Retry-After", "60"}});
        QCOMPARE(f.gate.remainingMs(), 7500);
    }

    // whenOpen queues work that runs in order when the gate opens, and the returned function
    // removes its entry, so b never runs. Work that closes the gate again stops the rest, so d
    // waits for the second pause. On an open gate, the work runs on the next turn rather than
    // inside whenOpen.
    void whenOpenRunsQueuedWorkInOrder()
    {
        PipelineFixture f;
        QStringList ran;
        f.gate.close(2);
        f.gate.whenOpen([&] { ran << "a"; });
        const auto cancel = f.gate.whenOpen([&] { ran << "b"; });
        f.gate.whenOpen([&] {
            ran << "c";
            f.gate.close(1); // closes again: the rest stay queued
        });
        f.gate.whenOpen([&] { ran << "d"; });
        cancel();
        // After 2000 ms the first pause ends. a runs, b was cancelled, and c runs and closes the
        // gate for 1 s, which holds d back.
        f.timers.advance(2000);
        QCOMPARE(ran, (QStringList{"a", "c"}));
        f.timers.advance(1000);
        QCOMPARE(ran, (QStringList{"a", "c", "d"}));
        f.gate.whenOpen([&] { ran << "e"; }); // open: next turn
        QCOMPARE(ran.size(), 3);
        f.timers.advance(0);
        QCOMPARE(ran.last(), QStringLiteral("e"));
    }

    // The pending_token from the link verify is kept apart from the session token and sent as the
    // bearer on the next pending-token path. The final token answer replaces the session token and
    // clears the pending one. Logout answered with 204 forgets the session both in memory and in
    // the store.
    void pendingTokenCaptureAndUse()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("session"));
        f.client.post(QStringLiteral("/auth/link/verify"), QJsonObject{{"token", "x"}}, {});
        f.transport.answerJson(QJsonObject{{"pending_token", "pending"}});
        QCOMPARE(f.client.credentials().sessionToken(), QStringLiteral("session"));
        f.client.post(QStringLiteral("/auth/totp/verify"), QJsonObject{{"code", "123456"}}, {});
        QCOMPARE(f.authorizationOf(1), QByteArray("Bearer pending"));
        f.transport.answerJson(QJsonObject{{"token", "signed-in"}});
        QCOMPARE(f.client.credentials().sessionToken(), QStringLiteral("signed-in"));
        QVERIFY(f.client.credentials().pendingToken().isEmpty());
        f.client.post(QStringLiteral("/auth/logout"), std::nullopt, {});
        f.transport.answer(204);
        QVERIFY(f.client.credentials().sessionToken().isEmpty());
        QVERIFY(!f.store.text(QStringLiteral("talvo.desktop.session")));
    }

    // When the store refuses writes, the token still lives in memory for this run and is sent as
    // the bearer.
    void sessionTokenFallsBackToMemory()
    {
        PipelineFixture f;
        f.store.setFailWrites(true);
        f.client.credentials().setSessionToken(QStringLiteral("kept"));
        QCOMPARE(f.client.credentials().sessionToken(), QStringLiteral("kept"));
        f.get(QStringLiteral("/me"));
        QCOMPARE(f.authorizationOf(0), QByteArray("Bearer kept"));
    }

    // The four GETs are answered in order. A transport failure and then a 503 leave reconnected
    // silent. The 404 that follows is the first answer that is neither kind, so it fires
    // reconnected once; the later 200 does not fire it again.
    void reconnectedAfterGatewayFailures()
    {
        PipelineFixture f;
        QSignalSpy reconnected(&f.events, &core::AppEvents::reconnected);
        f.get(QStringLiteral("/me"));
        f.get(QStringLiteral("/me"));
        f.get(QStringLiteral("/me"));
        f.get(QStringLiteral("/me"));
        f.transport.fail();
        f.transport.answer(503);
        QCOMPARE(reconnected.size(), 0);
        f.transport.answer(404);
        QCOMPARE(reconnected.size(), 1);
        f.transport.answer(200);
        QCOMPARE(reconnected.size(), 1);
    }

    // Only market paths raise marketAnswered: the /candles and /indicators answers do, /me does
    // not, and the 500 raises nothing itself. The argument is true for the first success after
    // that failure and false for the next one.
    void marketAnsweredCarriesComeback()
    {
        PipelineFixture f;
        QSignalSpy answered(&f.events, &core::AppEvents::marketAnswered);
        f.get(QStringLiteral("/candles"));
        f.get(QStringLiteral("/candles"));
        f.get(QStringLiteral("/indicators"));
        f.get(QStringLiteral("/me"));
        f.transport.answer(500, kMarketDown);
        f.transport.answerJson(QJsonObject{});
        f.transport.answerJson(QJsonObject{});
        f.transport.answerJson(QJsonObject{});
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.at(0).first().toBool(), true);
        QCOMPARE(answered.at(1).first().toBool(), false);
    }

    // Aborting through the controller's signal removes the request from the transport, and the
    // callback is never called.
    void abortedRequestNeverCallsBack()
    {
        PipelineFixture f;
        AbortController controller;
        bool called = false;
        f.client.get(QStringLiteral("/me"), {}, controller.signal(), [&](const RequestResult&) { called = true; });
        controller.abort();
        QCOMPARE(f.transport.pendingCount(), 0);
        QVERIFY(!called);
    }

    // The rows show matching on whole path segments: a query or a sub-path still counts as a
    // market path, but /candlesticks and /authority match nothing. In these rows, each
    // pending-token path is also a sign-in path.
    void pathSets_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("market");
        QTest::newRow("sign-in") << "/auth/email" << true << false << false;
        QTest::newRow("pending") << "/auth/totp/verify" << true << true << false;
        QTest::newRow("recovery") << "/auth/recovery" << true << true << false;
        QTest::newRow("candles") << "/candles" << false << false << true;
        QTest::newRow("candles query") << "/candles?x=1" << false << false << true;
        QTest::newRow("orderbook sub") << "/orderbook/heat" << false << false << true;
        QTest::newRow("lookalike") << "/candlesticks" << false << false << false;
        QTest::newRow("authx") << "/authority" << false << false << false;
    }

    void pathSets()
    {
        QFETCH(QString, path);
        QFETCH(bool, signIn);
        QFETCH(bool, pending);
        QFETCH(bool, market);
        QCOMPARE(isSignInPath(path), signIn);
        QCOMPARE(isPendingTokenPath(path), pending);
        QCOMPARE(isMarketPath(path), market);
    }

    // parseAllowedHosts trims and lower-cases each entry, keeps only https origins with no path
    // and no underscore in the host, and drops duplicates while keeping order. A stored host
    // outside the allowed list is ignored, so the desktop build falls back to the first allowed
    // host; with no hosts at all it uses the local address. Each base ends in /api/v1.
    void endpointChoice()
    {
        QCOMPARE(parseAllowedHosts(QStringLiteral(" HTTPS://Talvo.app ,http://x.io,https://a_b.io,https://talvo.app,"
                                                  "https://eu.talvo.app,https://talvo.app/api")),
                 (QStringList{"https://talvo.app", "https://eu.talvo.app"}));
        const QStringList allowed{"https://talvo.app", "https://eu.talvo.app"};
        core::MemoryLocalStore store;
        store.setJson(QString::fromLatin1(kStoredHostKey), QStringLiteral("https://evil.example"));
        QCOMPARE(chooseBaseUrl(BuildKind::Desktop, allowed, storedAllowedHost(store, allowed)),
                 QStringLiteral("https://talvo.app/api/v1"));
        store.setJson(QString::fromLatin1(kStoredHostKey), QStringLiteral("https://eu.talvo.app"));
        QCOMPARE(chooseBaseUrl(BuildKind::Desktop, allowed, storedAllowedHost(store, allowed)),
                 QStringLiteral("https://eu.talvo.app/api/v1"));
        QCOMPARE(chooseBaseUrl(BuildKind::Desktop, {}, {}), QStringLiteral("http://127.0.0.1:8080/api/v1"));
        QCOMPARE(chooseBaseUrl(BuildKind::Web, allowed, {}, QStringLiteral("https://talvo.app")),
                 QStringLiteral("https://talvo.app/api/v1"));
    }

    // The web client shares the fixture's transport, so request 0 is its GET. Even with a session
    // token set, it sends no Authorization header.
    void webBuildSendsNoBearer()
    {
        testing::PipelineFixture f;
        ServiceClient web(ServiceClientDeps{f.transport, f.timers, f.store, f.events, f.gate, BuildKind::Web,
                                            PipelineFixture::kBase});
        web.credentials().setSessionToken(QStringLiteral("t"));
        web.get(QStringLiteral("/me"), {}, {}, {});
        QVERIFY(f.authorizationOf(0).isEmpty());
    }
};

// Returns the count of failed test functions from qExec, so that a caller can add it to the other
// classes' results.
int runPipelineTests(int argc, char** argv)
{
    PipelineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_net.moc"
