// Requests that wait out the rate-limit pause: held after a 429 or while the pause is on, sent
// again exactly once when it ends, never sent nor answered once aborted or once the client is gone.

#include "PipelineFixture.h"

#include <QTest>

using namespace talvo;
using namespace talvo::net;
using testing::PipelineFixture;

namespace {

// One request that asked to wait out the pause, with everything the pipeline told it.
struct HeldRequest {
    // Its signal goes into the request options, so abort() cancels the request both in flight and
    // while held.
    AbortController abort;
    // One entry for each time the request was held. Each entry holds a 429 error with the
    // Retry-After seconds, even when the gate was already closed and no 429 arrived.
    std::vector<RequestError> held;
    // Counts calls to the second PauseWait callback, made each time the held request is sent
    // again.
    int resent = 0;
    // Counts final answers; the tests expect none while held and exactly one at the end.
    int answers = 0;
    std::optional<RequestResult> result;

    // The callbacks capture this, so the object must not move or be destroyed while the client can
    // still call back.
    void send(ServiceClient& client, const QByteArray& method = "GET", const QString& path = QStringLiteral("/usage"))
    {
        RequestOptions options;
        options.signal = abort.signal();
        options.waitOutPause =
            PauseWait{[this](const RequestError& error) { held.push_back(error); }, [this] { ++resent; }};
        client.request(method, path, std::move(options), [this](const RequestResult& r) {
            ++answers;
            result = r;
        });
    }
};

// An error body in the API's error shape. Other tests send 429 with an empty body and are held all
// the same.
const QByteArray kSlowDown = R"({"error":{"code":"rate_limited","message":"slow down"}})";

} // namespace

class PauseWaitTest final : public QObject {
    Q_OBJECT

private slots:
    // There are two ways to be held. Either the request goes out and gets a 429, so one send
    // happens before the pause ends, or the gate is already closed, so nothing goes out until it
    // opens.
    void heldThenSentExactlyOnceMore_data()
    {
        QTest::addColumn<bool>("closedBefore");
        QTest::addColumn<int>("sentBeforeThePauseEnds");
        QTest::newRow("answered 429") << false << 1;
        QTest::newRow("pause already on") << true << 0;
    }

    void heldThenSentExactlyOnceMore()
    {
        QFETCH(bool, closedBefore);
        QFETCH(int, sentBeforeThePauseEnds);
        PipelineFixture f;
        HeldRequest request;
        if (closedBefore)
            f.gate.close(3);
        request.send(f.client);
        QVERIFY(request.held.empty()); // told on a later turn, like every answer
        if (!closedBefore)
            f.transport.answer(429, kSlowDown, {{"Retry-After", "3"}});
        // Runs the zero-delay timers so the held callback gets its turn.
        f.timers.advance(0);

        QCOMPARE(request.held.size(), size_t(1));
        QCOMPARE(request.held.front().status(), 429);
        // In the gate-closed row no answer carried Retry-After, yet the error still reports 3
        // seconds, the length that close(3) set.
        QCOMPARE(request.held.front().api.retryAfterS.value_or(-1), 3.0);
        QCOMPARE(request.answers, 0);
        QCOMPARE(f.transport.sentCount(), sentBeforeThePauseEnds);

        // 2999 ms is one short of the 3 s pause, so nothing is resent yet; the next millisecond
        // ends it.
        f.timers.advance(2999);
        QCOMPARE(f.transport.sentCount(), sentBeforeThePauseEnds);
        QCOMPARE(request.resent, 0);
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), sentBeforeThePauseEnds + 1);
        QCOMPARE(request.resent, 1);
        // The resend repeats the original path.
        QCOMPARE(f.transport.pathOf(f.transport.sentCount() - 1), QStringLiteral("/usage"));

        f.transport.answerJson(QJsonObject{{"n", 1}});
        QCOMPARE(request.answers, 1);
        QVERIFY(request.result->ok());
        QCOMPARE(request.result->value.toObject().value("n").toInt(), 1);
        // A minute later there is still only one extra send and one answer, so ending the pause
        // schedules no further sends.
        f.timers.advance(60000);
        QCOMPARE(f.transport.sentCount(), sentBeforeThePauseEnds + 1);
        QCOMPARE(request.answers, 1);
    }

    // A 429 on the resend holds the request again with the new Retry-After. Sends are the
    // original, one at 3000 ms, then one 2000 ms later, giving counts 1, 2 and 3, and resent
    // reaching 2.
    void secondRateLimitWaitsAgain()
    {
        PipelineFixture f;
        HeldRequest request;
        request.send(f.client);
        f.transport.answer(429, kSlowDown, {{"Retry-After", "3"}});
        // Exactly 3000 ms ends the first pause, so the resend is the second send.
        f.timers.advance(3000);
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answer(429, kSlowDown, {{"Retry-After", "2"}});
        QCOMPARE(request.held.size(), size_t(2));
        QCOMPARE(request.held.back().api.retryAfterS.value_or(-1), 2.0);
        QCOMPARE(request.answers, 0);
        f.timers.advance(1999);
        QCOMPARE(f.transport.sentCount(), 2);
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(request.resent, 2);
        f.transport.answer(204);
        QCOMPARE(request.answers, 1);
        QVERIFY(request.result->ok());
    }

    // Covers an abort while held after a real 429, an abort while held by a closed gate, and an
    // abort before the held callback's turn came.
    void abortedWhileHeldIsNeverSentNorAnswered_data()
    {
        QTest::addColumn<bool>("closedBefore");
        QTest::addColumn<bool>("abortBeforeHeld");
        QTest::newRow("after a 429") << false << false;
        QTest::newRow("pause already on") << true << false;
        QTest::newRow("pause already on, aborted at once") << true << true;
    }

    void abortedWhileHeldIsNeverSentNorAnswered()
    {
        QFETCH(bool, closedBefore);
        QFETCH(bool, abortBeforeHeld);
        PipelineFixture f;
        HeldRequest request;
        if (closedBefore)
            f.gate.close(3);
        request.send(f.client);
        if (!closedBefore)
            f.transport.answer(429, {}, {{"Retry-After", "3"}});
        // Skipping the zero timer aborts before the held callback fires, so held stays empty in
        // that row.
        if (!abortBeforeHeld)
            f.timers.advance(0);
        const int sent = f.transport.sentCount();
        request.abort.abort();
        // 10000 ms is well past the 3 s pause; sentCount staying put shows an aborted held request
        // is dropped, not sent.
        f.timers.advance(10000);
        QCOMPARE(f.transport.sentCount(), sent);
        QCOMPARE(request.resent, 0);
        QCOMPARE(request.answers, 0);
        QCOMPARE(request.held.size(), size_t(abortBeforeHeld ? 0 : 1));
    }

    // The held callback aborts at once. The request is then neither resent after the 1 s pause nor
    // answered.
    void abortFromTheHeldHookEndsTheWait()
    {
        PipelineFixture f;
        AbortController abort;
        int answers = 0;
        RequestOptions options;
        options.signal = abort.signal();
        // {} leaves the resend callback empty, which the pipeline has to tolerate.
        options.waitOutPause = PauseWait{[&abort](const RequestError&) { abort.abort(); }, {}};
        f.client.request("GET", QStringLiteral("/usage"), std::move(options),
                         [&answers](const RequestResult&) { ++answers; });
        f.transport.answer(429, {}, {{"Retry-After", "1"}});
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(answers, 0);
    }

    // The first request is held by its 429 and the second by the closed gate. When the 2 s pause
    // ends, /a goes as send 1 and /b as send 2, after the original send 0.
    void heldRequestsGoInTheOrderTheyWereHeld()
    {
        PipelineFixture f;
        HeldRequest first;
        HeldRequest second;
        first.send(f.client, "GET", QStringLiteral("/a"));
        f.transport.answer(429, {}, {{"Retry-After", "2"}});
        second.send(f.client, "GET", QStringLiteral("/b"));
        f.timers.advance(0); // the second request meets the closed gate
        QCOMPARE(second.held.size(), size_t(1));
        f.timers.advance(2000);
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/a"));
        QCOMPARE(f.transport.pathOf(2), QStringLiteral("/b"));
    }

    void limitedRenewalHoldsTheRequest()
    {
        PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old"));
        HeldRequest request;
        request.send(f.client);
        // The 401 makes the client send a renewal POST to /auth/refresh as send 1.
        f.transport.answer(401);
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/auth/refresh"));
        // A 429 on the renewal holds the original request rather than failing it. After 2 s,
        // /usage goes out as send 2 with no second refresh first.
        f.transport.answer(429, {}, {{"Retry-After", "2"}});
        QCOMPARE(request.held.size(), size_t(1));
        QCOMPARE(request.answers, 0);
        f.timers.advance(2000);
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(f.transport.pathOf(2), QStringLiteral("/usage"));
        f.transport.answerJson(QJsonObject{});
        QCOMPARE(request.answers, 1);
    }

    // The sign-in path used here goes out even with the gate closed. A 429 on it reaches the
    // caller as an error instead of holding.
    void signInPathsAreNeverHeld()
    {
        PipelineFixture f;
        f.gate.close(10);
        HeldRequest request;
        request.send(f.client, "POST", QStringLiteral("/auth/link/request"));
        QCOMPARE(f.transport.sentCount(), 1); // the pause lets sign-in through
        f.transport.answer(429, {}, {{"Retry-After", "30"}});
        QCOMPARE(request.answers, 1);
        QVERIFY(request.held.empty());
        QCOMPARE(request.result->error->status(), 429);
        // Had the 30 s Retry-After been applied, remainingMs() would exceed 10000.
        QVERIFY(f.gate.remainingMs() <= 10000); // and a sign-in 429 does not lengthen the pause
    }

    void goneClientNeverCallsBack()
    {
        PipelineFixture f;
        // Built apart from the fixture's client, from the fixture's parts, so it can be destroyed
        // while its request is held.
        auto client = std::make_unique<ServiceClient>(
            ServiceClientDeps{f.transport, f.timers, f.store, f.events, f.gate, BuildKind::Desktop, f.kBase});
        HeldRequest request;
        request.send(*client);
        f.transport.answer(429, {}, {{"Retry-After", "2"}});
        QCOMPARE(request.held.size(), size_t(1));
        // Destroying the client while its request is held ends the wait: no resend and no
        // callbacks, even 5 s later.
        client.reset();
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(request.resent, 0);
        QCOMPARE(request.answers, 0);
    }

    // Without waitOutPause, a 429 ends the request with that error at once, and the pause causes
    // no resend.
    void withoutTheOptionThePauseStillFails()
    {
        PipelineFixture f;
        const auto result = f.get(QStringLiteral("/usage"));
        f.transport.answer(429, {}, {{"Retry-After", "2"}});
        QVERIFY(result->has_value());
        QCOMPARE((*result)->error->status(), 429);
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
    }
};

int runPauseWaitTests(int argc, char** argv)
{
    PauseWaitTest test;
    // qExec returns this suite's failure count, which main adds to the others.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pause_wait.moc"
