// The chart's closures: one calendar request per instrument and first day, the one before aborted,
// a failure leaving the chart without closures, and a request refused by a rate-limit pause asked
// again when the pause ends.

#include "tests/support/ScriptedTransport.h"
#include "ui/chart/ChartClosures.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;

namespace {

// Seconds in one day. The tests count in seconds, but the calendar path and the answers use
// milliseconds, so each value is multiplied by 1000 where it crosses over.
constexpr qint64 kDaySec = 86400;
constexpr qint64 kMondaySec = 1'765'152'000; // 2025-12-08 00:00 UTC

// Wires the whole request path the closures use. The scripted transport records each request and
// lets the test answer it, and the manual timers run the rate-limit pause. `changes` counts every
// time the closures report a new state. Members are declared in the order they depend on each
// other: the gate, client and closures are built from the members above them and are destroyed
// before them.
struct Pipeline {
    testing::ScriptedTransport transport;
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("http://127.0.0.1:8080/api/v1")}};
    int changes = 0;
    chart::ChartClosures closures{client, timers, [this] { ++changes; }};
};

// An answer with one closure that starts five days after the Monday and lasts two days, in
// milliseconds: from_ms = (kMondaySec + 5 * 86400) * 1000, and to_ms adds 2 * 86400 * 1000.
QJsonObject weekend()
{
    const qint64 fromMs = (kMondaySec + 5 * kDaySec) * 1000;
    return QJsonObject{
        {"closures", QJsonArray{QJsonObject{{"from_ms", fromMs}, {"to_ms", fromMs + 2 * kDaySec * 1000}}}}};
}

} // namespace

class ClosuresTest final : public QObject {
    Q_OBJECT

private slots:
    // A bar one hour into the Monday makes the first day that Monday, so the query's `from` is its
    // midnight, kMondaySec * 1000, not the bar's own time.
    void askedOncePerInstrumentAndDay()
    {
        Pipeline p;
        p.closures.follow(QStringLiteral("NYSE:IBM"), kMondaySec + 3600);
        QCOMPARE(p.transport.sentCount(), 1);
        const QString path = p.transport.pathOf(0);
        QVERIFY2(path.startsWith(QStringLiteral("/instruments/NYSE:IBM/calendar?")), qPrintable(path));
        QVERIFY2(path.contains(QStringLiteral("from=%1").arg(kMondaySec * 1000)), qPrintable(path));

        // Later bars of the same first day ask nothing new.
        p.closures.follow(QStringLiteral("NYSE:IBM"), kMondaySec + 7200);
        QCOMPARE(p.transport.sentCount(), 1);
        // The answer raises `changes` once, and the stored closure's `from` comes back in seconds:
        // kMondaySec + 5 * kDaySec.
        p.transport.answerJson(weekend());
        QCOMPARE(p.changes, 1);
        QCOMPARE(p.closures.closures().size(), std::size_t(1));
        QCOMPARE(p.closures.closures().front().from, kMondaySec + 5 * kDaySec);

        // Older history moves the first day: asked again.
        p.closures.follow(QStringLiteral("NYSE:IBM"), kMondaySec - kDaySec);
        QCOMPARE(p.transport.sentCount(), 2);
        QCOMPARE(p.closures.closures().size(), std::size_t(1)); // kept until the answer
    }

    // A new instrument empties the closures at once. A second switch while KO's request is still
    // out aborts it, so only MSFT's request is pending. A 500 on that request leaves the chart
    // with no closures, and `changes` ends at two, counting IBM's answer.
    void anotherInstrumentAbortsAndClears()
    {
        Pipeline p;
        p.closures.follow(QStringLiteral("NYSE:IBM"), kMondaySec);
        p.transport.answerJson(weekend());
        p.closures.follow(QStringLiteral("NYSE:KO"), kMondaySec);
        QVERIFY(p.closures.closures().empty());
        p.closures.follow(QStringLiteral("NYSE:MSFT"), kMondaySec);
        QCOMPARE(p.transport.pendingCount(), 1); // the KO request was aborted
        p.transport.answer(500, R"({"error":{"code":"internal","message":"boom"}})");
        QVERIFY(p.closures.closures().empty());
        QCOMPARE(p.changes, 2);
    }

    // A 429 with Retry-After of 3 blocks the gate but is not a failure. The request is sent again
    // only once the pause is over: one send at 2000 ms, two at 3500 ms, and the repeat asks for
    // the same instrument's calendar.
    void askedAgainWhenARateLimitPauseEnds()
    {
        Pipeline p;
        p.closures.follow(QStringLiteral("NYSE:IBM"), kMondaySec);
        p.transport.answer(429, R"({"error":{"code":"rate_limited","message":"slow down"}})", {{"Retry-After", "3"}});
        QCOMPARE(p.changes, 0); // held, not failed
        QVERIFY(p.gate.blocked());
        p.timers.advance(2000);
        QCOMPARE(p.transport.sentCount(), 1);
        p.timers.advance(1500);
        QCOMPARE(p.transport.sentCount(), 2);
        QVERIFY(p.transport.pathOf(1).startsWith(QStringLiteral("/instruments/NYSE:IBM/calendar?")));
        p.transport.answerJson(weekend());
        QCOMPARE(p.changes, 1);
        QCOMPARE(p.closures.closures().size(), std::size_t(1));
    }
};

// Called from the shared main, which adds the qExec result to its failure count.
int runClosuresTests(int argc, char** argv)
{
    ClosuresTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closures.moc"
