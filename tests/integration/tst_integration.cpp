// The request pipeline over the real transport against the substitute service on a free
// loopback port, with faults injected through its development switch.

#include "tests/support/DevServiceProcess.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::net;

// Each test sends requests through a ServiceClient on the real transport, while time comes from
// ManualTimers. A rate-limit pause therefore ends only when a test advances the clock. cleanup
// clears the injected faults after every test, so one test's fault does not reach the next.
class IntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<QtHttpTransport> m_transport;
    // Time stays manual: the pause is ended by the test, never waited for.
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::AppEvents m_events;
    std::unique_ptr<RateLimitGate> m_gate;
    std::unique_ptr<ServiceClient> m_client;

    // Sends one request and runs the event loop until the callback fires, for at most ten seconds.
    // A timeout becomes a network failure, so the caller always gets an outcome to read.
    RequestResult call(const QByteArray& method, const QString& path, std::optional<QJsonValue> body = {})
    {
        std::optional<RequestResult> result;
        m_client->request(method, path, RequestOptions{{}, std::move(body), {}, false, std::nullopt},
                          [&result](const RequestResult& r) { result = r; });
        // Advancing by zero fires the timers that are already due, which is how the pipeline's
        // deferred answers arrive under manual time.
        m_timers.advance(0); // answers that the pipeline gives on a later turn
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return RequestResult::failure(RequestError::network(QStringLiteral("test: no answer")));
        return *result;
    }

    void injectFault(const QJsonObject& fault)
    {
        // The fault is set through the same pipeline as the requests it will affect, and must be
        // accepted.
        const RequestResult injected = call("POST", QStringLiteral("/dev/faults"), fault);
        QVERIFY2(injected.ok(), "the fault switch refused the fault");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_transport = std::make_unique<QtHttpTransport>(m_service.baseUrl());
        m_gate = std::make_unique<RateLimitGate>(m_timers);
        m_client = std::make_unique<ServiceClient>(ServiceClientDeps{*m_transport, m_timers, m_store, m_events, *m_gate,
                                                                     BuildKind::Desktop, m_service.baseUrl()});
    }

    // DELETE on the fault switch removes whatever the test injected.
    void cleanup() { call("DELETE", QStringLiteral("/dev/faults")); }

    void buildInformationArrives()
    {
        const RequestResult result = call("GET", QStringLiteral("/meta/build"));
        QVERIFY(result.ok());
        QVERIFY(result.value.toObject().value("markets").isArray());
    }

    void unknownPathGivesTheServicesError()
    {
        const RequestResult result = call("GET", QStringLiteral("/no/such/path"));
        QVERIFY(!result.ok());
        QCOMPARE(result.error->api.status, 404);
        QCOMPARE(result.error->api.code, QStringLiteral("not_found"));
    }

    void rateLimitWithRetryAfterPausesAndResumes()
    {
        injectFault(QJsonObject{{"path", "/meta/build"},
                                {"status", 429},
                                {"headers", QJsonObject{{"Retry-After", "2"}}},
                                {"error", QJsonObject{{"code", "rate_limited"}, {"message", "too many requests"}}}});
        const RequestResult limited = call("GET", QStringLiteral("/meta/build"));
        QVERIFY(!limited.ok());
        QCOMPARE(limited.error->api.status, 429);
        // A Retry-After of two seconds becomes a 2000 ms pause on the shared gate.
        QCOMPARE(limited.error->api.retryAfterS.value_or(-1), 2.0);
        QCOMPARE(m_gate->remainingMs(), 2000);

        // Held back without being sent while the pause lasts.
        const RequestResult refused = call("GET", QStringLiteral("/meta/build"));
        // While the gate is blocked, the next call gets the same two-second hint back.
        QCOMPARE(refused.error->api.retryAfterS.value_or(-1), 2.0);

        // Moving manual time by exactly the pause opens the gate, and the same path then answers
        // normally.
        m_timers.advance(2000);
        QVERIFY(!m_gate->blocked());
        QVERIFY(call("GET", QStringLiteral("/meta/build")).ok());
    }

    void rateLimitWithoutWaitPausesFiveSeconds()
    {
        // With no Retry-After and a plain text body, the error code is still rate_limited and the
        // gate falls back to a five-second pause.
        injectFault(QJsonObject{{"path", "/meta/build"}, {"status", 429}, {"body", "slow down"}});
        const RequestResult limited = call("GET", QStringLiteral("/meta/build"));
        QCOMPARE(limited.error->api.code, QStringLiteral("rate_limited"));
        QVERIFY(!limited.error->api.retryAfterS);
        QCOMPARE(m_gate->remainingMs(), 5000);
        // Ending the pause here lets later tests start with an open gate; cleanup only clears
        // faults.
        m_timers.advance(5000);
    }

    void otherOriginsAreRefusedUnsent()
    {
        QtHttpTransport transport(m_service.baseUrl());
        HttpRequest request;
        // The port one above the service's is a different origin; the transport must answer with a
        // NetworkFailure instead of sending.
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/meta/build").arg(m_service.port() + 1));
        std::optional<HttpResult> result;
        transport.send(request, {}, [&result](const HttpResult& r) { result = r; });
        // QTRY_VERIFY polls with the event loop running, up to its default timeout.
        QTRY_VERIFY(result.has_value());
        QVERIFY(std::holds_alternative<NetworkFailure>(*result));
    }
};

QTEST_GUILESS_MAIN(IntegrationTest)
#include "tst_integration.moc"
