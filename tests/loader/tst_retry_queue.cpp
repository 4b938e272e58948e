// The retry queue: the ladder and parking, pokes, the time-out, the rate-limit pause,
// cancellation and replacement.

#include "tests/net/PipelineFixture.h"
#include "ui/market/RetryQueue.h"

#include <QTest>

using namespace talvo;
using namespace talvo::market;
using testing::PipelineFixture;

namespace {

// A network failure used wherever a test needs an attempt to fail and be retried.
const net::RequestError kDown = net::RequestError::network(QStringLiteral("connection refused"));

// A task that records its attempts and leaves them open for the test to settle.
struct RecordingTask {
    // Attempts are shared with the task lambda held by the queue. Settling a recorded copy, for
    // example with t.last().fail(...), settles the queue's chain.
    std::shared_ptr<std::vector<ChainAttempt>> attempts = std::make_shared<std::vector<ChainAttempt>>();
    ChainTask task() const
    {
        return [list = attempts](const ChainAttempt& attempt) { list->push_back(attempt); };
    }
    int count() const { return static_cast<int>(attempts->size()); }
    const ChainAttempt& last() const { return attempts->back(); }
};

// The queue runs on the fixture's fake timers and rate-limit gate, and its change callback counts
// notifications.
struct QueueFixture : PipelineFixture {
    int changes = 0;
    RetryQueue queue{timers, &gate, [this] { ++changes; }};
};

} // namespace

class RetryQueueTest final : public QObject {
    Q_OBJECT

private slots:
    // run starts the first attempt at once. Failures wait 1 s, 3 s and then 10 s; each delay is
    // checked by advancing one millisecond short of it and then the last millisecond. The fourth
    // failure parks the chain: nothing retries even after ten minutes, and onError has been called
    // once per failure.
    void ladderThenParked()
    {
        QueueFixture f;
        RecordingTask t;
        QList<QString> errors;
        // The options are the replace flag, the error callback and an optional range.
        f.queue.run("k", t.task(), {false, [&errors](const net::RequestError& e) { errors << e.message; }, {}});
        QCOMPARE(t.count(), 1);
        QCOMPARE(f.queue.stateOf("k"), ChainState::Running);
        QCOMPARE(f.queue.trouble(), std::nullopt);

        for (qint64 delayMs : {1000, 3000, 10000}) {
            const int before = t.count();
            t.last().fail(kDown);
            QCOMPARE(f.queue.stateOf("k"), ChainState::Waiting);
            QCOMPARE(f.queue.trouble(), Trouble::Retrying);
            f.timers.advance(delayMs - 1);
            QCOMPARE(t.count(), before);
            f.timers.advance(1);
            QCOMPARE(t.count(), before + 1);
            QCOMPARE(f.queue.stateOf("k"), ChainState::Running);
        }
        t.last().fail(kDown);
        QCOMPARE(f.queue.stateOf("k"), ChainState::Parked);
        QCOMPARE(f.queue.failuresOf("k"), 4);
        QCOMPARE(f.queue.trouble(), Trouble::Parked);
        QCOMPARE(errors.size(), 4);
        f.timers.advance(600'000);
        QCOMPARE(t.count(), 4);

        // A success ends the chain and clears its trouble.
        f.queue.poke();
        QCOMPARE(t.count(), 5);
        t.last().succeed();
        QVERIFY(!f.queue.has("k"));
        QCOMPARE(f.queue.trouble(), std::nullopt);
    }

    // Only parked chains are poked. The unranged chain restarts once kPokeGapMs (3000 in these
    // rows) has passed. The ranged chain [100, 200] also needs a span that overlaps it or touches
    // one of its ends: 200–300 restarts it, while 0–99 and 201–500 do not.
    void pokeRespectsGapAndRange_data()
    {
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<bool>("withSpan");
        QTest::addColumn<qint64>("spanFrom");
        QTest::addColumn<qint64>("spanTo");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("within the gap") << qint64(2999) << false << qint64(0) << qint64(0) << false;
        QTest::newRow("after the gap") << qint64(3000) << false << qint64(0) << qint64(0) << true;
        QTest::newRow("span overlaps") << qint64(3000) << true << qint64(150) << qint64(400) << true;
        QTest::newRow("span touches the end") << qint64(3000) << true << qint64(200) << qint64(300) << true;
        QTest::newRow("span before") << qint64(3000) << true << qint64(0) << qint64(99) << false;
        QTest::newRow("span after") << qint64(3000) << true << qint64(201) << qint64(500) << false;
    }

    void pokeRespectsGapAndRange()
    {
        QFETCH(qint64, waitMs);
        QFETCH(bool, withSpan);
        QFETCH(qint64, spanFrom);
        QFETCH(qint64, spanTo);
        QFETCH(bool, restarted);
        QueueFixture f;
        RecordingTask ranged;
        RecordingTask unranged;
        f.queue.run("ranged", ranged.task(), {false, {}, ChainRange{100, 200}});
        f.queue.run("free", unranged.task());
        // Four failures: three ladder delays are waited out, and the fourth failure parks both
        // chains.
        for (int i = 0; i < 4; ++i) {
            ranged.last().fail(kDown);
            unranged.last().fail(kDown);
            if (i < 3)
                f.timers.advance(RetryQueue::kRetryDelaysMs[static_cast<size_t>(i)]);
        }
        QCOMPARE(f.queue.stateOf("ranged"), ChainState::Parked);
        f.timers.advance(waitMs);
        if (withSpan)
            f.queue.poke(ChainRange{spanFrom, spanTo});
        else
            f.queue.poke();
        QCOMPARE(ranged.count(), restarted ? 5 : 4);
        // The unranged chain's restart depends only on the wait, so a poke with a span still
        // restarts chains that have no range.
        QCOMPARE(unranged.count(), waitMs >= RetryQueue::kPokeGapMs ? 5 : 4);
        if (restarted) {
            // Still out of retries: the next failure parks it again at once.
            ranged.last().fail(kDown);
            QCOMPARE(f.queue.stateOf("ranged"), ChainState::Parked);
        }
    }

    // Advancing 10 s per round waits out every ladder delay. A poke with key "b" restarts only b.
    void pokeByKeyOnly()
    {
        QueueFixture f;
        RecordingTask a;
        RecordingTask b;
        f.queue.run("a", a.task());
        f.queue.run("b", b.task());
        for (int i = 0; i < 4; ++i) {
            a.last().fail(kDown);
            b.last().fail(kDown);
            f.timers.advance(10'000);
        }
        f.queue.poke(std::nullopt, QStringLiteral("b"));
        QCOMPARE(a.count(), 4);
        QCOMPARE(b.count(), 5);
    }

    // touch at 20 s restarts the timeout, so the attempt is aborted 30 s after the touch rather
    // than 30 s after the start. The error reaches onError and the chain goes back to waiting.
    void timeoutAndTouch()
    {
        QueueFixture f;
        RecordingTask t;
        QList<net::RequestError> errors;
        f.queue.run("k", t.task(), {false, [&errors](const net::RequestError& e) { errors << e; }, {}});
        f.timers.advance(20'000);
        t.last().touch();
        f.timers.advance(29'999);
        QVERIFY(!t.last().aborted());
        QCOMPARE(f.queue.stateOf("k"), ChainState::Running);
        f.timers.advance(1);
        QVERIFY(t.last().aborted());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().message, QStringLiteral("the request timed out"));
        QCOMPARE(f.queue.stateOf("k"), ChainState::Waiting);

        // The timed-out attempt's late answer changes nothing; the retry comes after 1 s.
        t.attempts->front().succeed();
        QVERIFY(f.queue.has("k"));
        f.timers.advance(1000);
        QCOMPARE(t.count(), 2);
    }

    // A real client request goes through the fake transport. At the timeout the request is
    // aborted, leaving nothing pending, and one failure is counted. The retry 1 s later is the
    // second send, and answering it ends the chain.
    void requestThatNeverAnswersIsAbortedAndRetried()
    {
        QueueFixture f;
        f.queue.run("k", [&f](const ChainAttempt& attempt) {
            f.client.get("/candles", {}, attempt.signal(), [attempt](const net::RequestResult& r) {
                if (r.ok())
                    attempt.succeed();
                else
                    attempt.fail(*r.error);
            });
        });
        QCOMPARE(f.transport.pendingCount(), 1);
        f.timers.advance(RetryQueue::kTimeoutMs);
        QCOMPARE(f.transport.pendingCount(), 0);
        QCOMPARE(f.queue.failuresOf("k"), 1);
        f.timers.advance(1000);
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answerJson(QJsonObject{});
        QVERIFY(!f.queue.has("k"));
    }

    // A 429 with Retry-After 5 blocks the gate. The chain pauses without counting a failure,
    // raising trouble or calling onError, and resumes when the 5 s have passed.
    void rateLimitPausesWithoutCountingAFailure()
    {
        QueueFixture f;
        int errors = 0;
        f.queue.run("k",
                    [&f](const ChainAttempt& attempt) {
                        f.client.get("/candles", {}, attempt.signal(), [attempt](const net::RequestResult& r) {
                            if (r.ok())
                                attempt.succeed();
                            else
                                attempt.fail(*r.error);
                        });
                    },
                    {false, [&errors](const net::RequestError&) { ++errors; }, {}});
        // Answers the request that run sent at once.
        f.transport.answer(429, R"({"error":{"code":"rate_limited","message":"slow down"}})", {{"Retry-After", "5"}});
        QVERIFY(f.gate.blocked());
        QCOMPARE(f.queue.stateOf("k"), ChainState::Paused);
        QCOMPARE(f.queue.failuresOf("k"), 0);
        QCOMPARE(f.queue.trouble(), std::nullopt);
        QCOMPARE(errors, 0);

        // A second chain started during the pause sends nothing.
        RecordingTask other;
        f.queue.run("other", other.task());
        QCOMPARE(other.count(), 0);
        QCOMPARE(f.queue.stateOf("other"), ChainState::Paused);

        f.timers.advance(4999);
        QCOMPARE(f.transport.sentCount(), 1);
        f.timers.advance(1);
        // Once the pause ends, both the first chain and the one started during the pause send
        // again.
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(other.count(), 1);
        f.transport.answerJson(QJsonObject{});
        QVERIFY(!f.queue.has("k"));
        QCOMPARE(errors, 0);
    }

    // retain keeps only the keys the predicate accepts and aborts the requests of the others,
    // going from three pending to one, with a single change notification for the whole call.
    void unwantedKeysAreCancelled()
    {
        QueueFixture f;
        bool answered = false;
        for (const QString key : {"page|1|100", "fill|1|0|10|A", "current"}) {
            f.queue.run(key, [&f, &answered](const ChainAttempt& attempt) {
                f.client.get("/candles", {}, attempt.signal(),
                             [&answered](const net::RequestResult&) { answered = true; });
            });
        }
        QCOMPARE(f.transport.pendingCount(), 3);
        const int changesBefore = f.changes;
        f.queue.retain([](const QString& key) { return key == "current"; });
        QCOMPARE(f.queue.keys(), QStringList{"current"});
        QCOMPARE(f.transport.pendingCount(), 1);
        QCOMPARE(f.changes, changesBefore + 1);

        // A waiting chain's retry timer goes with it.
        RecordingTask t;
        f.queue.run("w", t.task());
        t.last().fail(kDown);
        // stop removes a waiting chain together with its retry timer, so no retry follows.
        f.queue.stop("w");
        f.timers.advance(60'000);
        QCOMPARE(t.count(), 1);
        f.queue.clear();
        QCOMPARE(f.transport.pendingCount(), 0);
        // Neither the cancelled requests nor the ones cleared by clear() call their callbacks.
        QVERIFY(!answered);
    }

    // A run on an existing key without the replace flag is ignored. With it, the new task starts
    // at once and keeps the failure count of 2; the old timer and the old attempt no longer act on
    // the chain. Its first failure brings the count to 3, so the retry waits the third rung, 10 s.
    void replaceTakesOverTheFailureCount()
    {
        QueueFixture f;
        RecordingTask first;
        f.queue.run("current", first.task());
        first.last().fail(kDown);
        f.timers.advance(1000);
        first.last().fail(kDown);
        QCOMPARE(f.queue.failuresOf("current"), 2);

        RecordingTask ignored;
        f.queue.run("current", ignored.task());
        QCOMPARE(ignored.count(), 0);

        RecordingTask second;
        f.queue.run("current", second.task(), {true, {}, {}});
        QCOMPARE(second.count(), 1);
        QCOMPARE(f.queue.failuresOf("current"), 2);
        QCOMPARE(f.queue.stateOf("current"), ChainState::Running);
        // The old chain's retry timer is gone and its attempt no longer counts.
        f.timers.advance(3000);
        QCOMPARE(first.count(), 2);
        first.last().succeed();
        QVERIFY(f.queue.has("current"));
        second.last().fail(kDown);
        QCOMPARE(f.queue.stateOf("current"), ChainState::Waiting);
        f.timers.advance(10'000);
        QCOMPARE(second.count(), 2);
    }

    // onError may clear the queue; no retry is then scheduled for the removed chain.
    void ownerMayStopTheChainFromOnError()
    {
        QueueFixture f;
        RecordingTask t;
        f.queue.run("k", t.task(), {false, [&f](const net::RequestError&) { f.queue.clear(); }, {}});
        t.last().fail(kDown);
        QVERIFY(!f.queue.has("k"));
        f.timers.advance(60'000);
        QCOMPARE(t.count(), 1);
    }
};

// Returns the failure count from qExec for main to add up.
int runRetryQueueTests(int argc, char** argv)
{
    RetryQueueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_retry_queue.moc"
