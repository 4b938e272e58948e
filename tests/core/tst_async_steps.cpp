// Composed asynchronous steps over manual time: sequences keep their order, joins wait for every
// step (or stop at the first error), queues run one step at a time, and an abandoned group (by
// abort, from inside a step, or by destruction) starts nothing and calls nothing back.

#include "ui/core/AsyncSteps.h"
#include "ui/core/ManualTimers.h"

#include <QTest>

using namespace talvo::core;

namespace {

using Steps = AsyncSteps<QString>;

// Steps that take their time on manual timers and write what happens into one log.
struct StepFixture {
    ManualTimers timers{0};
    QStringList log;
    std::optional<Steps::Error> outcome; // set when the run's continuation is called
    int continuations = 0;

    // Starts ("a+"), waits `ms`, then ends ("a-") with `error` (or none).
    Steps::Step step(const QString& name, qint64 ms, Steps::Error error = std::nullopt)
    {
        return [this, name, ms, error](const Steps::Done& done) {
            log << name + u'+';
            timers.once(ms, [this, name, error, done] {
                log << name + u'-';
                done(error);
            });
        };
    }

    Steps::Finished finished()
    {
        return [this](const Steps::Error& error) {
            ++continuations;
            outcome = error;
        };
    }
};

} // namespace

class AsyncStepsTest final : public QObject {
    Q_OBJECT

private slots:
    void sequenceRunsEachStepAfterTheOneBefore()
    {
        StepFixture f;
        Steps steps;
        steps.run(Steps::sequence({f.step("a", 30), f.step("b", 10), f.step("c", 20)}), f.finished());
        QCOMPARE(f.log, QStringList{"a+"});
        f.timers.advance(60);
        QCOMPARE(f.log, (QStringList{"a+", "a-", "b+", "b-", "c+", "c-"}));
        QCOMPARE(f.continuations, 1);
        QVERIFY(!f.outcome->has_value());
    }

    void joinGivesResultsInStepOrder()
    {
        StepFixture f;
        Steps steps;
        std::vector<int> results(3);
        std::vector<Steps::Step> parts;
        for (const qint64 ms : {30, 10, 20}) {
            const auto index = parts.size();
            parts.push_back([&f, &results, index, ms](const Steps::Done& done) {
                f.timers.once(ms, [&results, index, ms, done] {
                    results[index] = static_cast<int>(ms);
                    done();
                });
            });
        }
        steps.run(Steps::parallel(std::move(parts), Steps::Join::All), [&](const Steps::Error& error) {
            QCOMPARE(f.timers.nowMs(), 30); // only once the slowest is done
            f.finished()(error);
        });
        f.timers.advance(29);
        QCOMPARE(f.continuations, 0);
        f.timers.advance(1);
        QCOMPARE(f.continuations, 1);
        QCOMPARE(results, (std::vector<int>{30, 10, 20}));
    }

    void failingStep_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<qint64>("endsAtMs");
        QTest::addColumn<QString>("error");
        // In the sequence each step takes 10 ms; in the joins "a" ends at 10 ms, "b" at 20 ms and
        // "c" at 30 ms. "b" and "c" fail.
        QTest::newRow("sequence stops") << "sequence" << QStringList{"a+", "a-", "b+", "b-"} << qint64(20)
                                        << "b failed";
        QTest::newRow("join ends at the first error")
            << "first error" << QStringList{"a+", "b+", "c+", "a-", "b-", "c-"} << qint64(20) << "b failed";
        QTest::newRow("join waits for all, keeps the first error")
            << "all" << QStringList{"a+", "b+", "c+", "a-", "b-", "c-"} << qint64(30) << "b failed";
    }

    void failingStep()
    {
        QFETCH(QString, shape);
        QFETCH(QStringList, log);
        QFETCH(qint64, endsAtMs);
        QFETCH(QString, error);
        StepFixture f;
        Steps steps;
        qint64 endedAtMs = -1;
        const auto finished = [&](const Steps::Error& e) {
            endedAtMs = f.timers.nowMs();
            f.finished()(e);
        };
        if (shape == QStringLiteral("sequence")) {
            steps.run(Steps::sequence({f.step("a", 10), f.step("b", 10, "b failed"), f.step("c", 10, "c failed")}),
                      finished);
        } else {
            const Steps::Join join = shape == QStringLiteral("all") ? Steps::Join::All : Steps::Join::FirstError;
            steps.run(
                Steps::parallel({f.step("a", 10), f.step("b", 20, "b failed"), f.step("c", 30, "c failed")}, join),
                finished);
        }
        f.timers.advance(100);
        QCOMPARE(f.log, log);
        QCOMPARE(f.continuations, 1);
        QCOMPARE(endedAtMs, endsAtMs);
        QCOMPARE(f.outcome->value_or(QString()), error);
    }

    void abortMidwayStartsAndCallsNothingMore()
    {
        StepFixture f;
        Steps steps;
        steps.run(Steps::sequence({f.step("a", 10), Steps::delay(f.timers, 50), f.step("b", 10)}), f.finished());
        f.timers.advance(20); // "a" is done; the delay runs
        steps.abort();
        QCOMPARE(f.timers.pending(), 0); // the delay's timer is cancelled
        f.timers.advance(100);
        QCOMPARE(f.log, (QStringList{"a+", "a-"}));
        QCOMPARE(f.continuations, 0);
    }

    void abortWhileAStepIsUnderWayIgnoresItsEnd()
    {
        StepFixture f;
        Steps steps;
        steps.run(Steps::parallel({f.step("a", 10), f.step("b", 20)}, Steps::Join::All), f.finished());
        f.timers.advance(10);
        steps.abort();
        f.timers.advance(100); // "b" still ends, but nobody hears of it
        QCOMPARE(f.log, (QStringList{"a+", "b+", "a-", "b-"}));
        QCOMPARE(f.continuations, 0);
    }

    void abortFromInsideAStep()
    {
        StepFixture f;
        Steps steps;
        const Steps::Step abandon = [&](const Steps::Done& done) {
            f.log << QStringLiteral("abandon");
            steps.abort();
            done();
        };
        steps.run(Steps::sequence({f.step("a", 10), abandon, f.step("b", 10)}), f.finished());
        f.timers.advance(100);
        QCOMPARE(f.log, (QStringList{"a+", "a-", "abandon"}));
        QCOMPARE(f.continuations, 0);
    }

    void cancelOfOneRunLeavesTheOthers()
    {
        StepFixture f;
        Steps steps;
        const Steps::Cancel cancel = steps.run(f.step("a", 10), [&](const Steps::Error&) { f.log << "a done"; });
        steps.run(f.step("b", 10), [&](const Steps::Error&) { f.log << "b done"; });
        cancel();
        f.timers.advance(10);
        QCOMPARE(f.log, (QStringList{"a+", "b+", "a-", "b-", "b done"}));
    }

    void destructionAbandonsEveryRun()
    {
        StepFixture f;
        auto steps = std::make_unique<Steps>();
        steps->run(Steps::sequence({Steps::delay(f.timers, 50), f.step("a", 10)}), f.finished());
        steps->run(f.step("b", 10), f.finished());
        steps.reset();
        QCOMPARE(f.timers.pending(), 1); // only the timer of "b", already under way
        f.timers.advance(100);
        QCOMPARE(f.log, (QStringList{"b+", "b-"}));
        QCOMPARE(f.continuations, 0);
    }

    void doneCountsOnce()
    {
        StepFixture f;
        Steps steps;
        const Steps::Step twice = [](const Steps::Done& done) {
            done();
            done(QStringLiteral("late"));
        };
        steps.run(Steps::sequence({twice, f.step("a", 10)}), f.finished());
        f.timers.advance(10);
        QCOMPARE(f.log, (QStringList{"a+", "a-"}));
        QCOMPARE(f.continuations, 1);
        QVERIFY(!f.outcome->has_value());
    }

    void emptyCompositionsEndAtOnce()
    {
        StepFixture f;
        Steps steps;
        steps.run(Steps::sequence({}), f.finished());
        steps.run(Steps::parallel({}), f.finished());
        QCOMPARE(f.continuations, 2);
    }

    void queueRunsOneStepAtATime()
    {
        StepFixture f;
        Steps steps;
        steps.enqueue(f.step("a", 30, "a failed")); // an error does not stop the queue
        steps.enqueue(f.step("b", 10));
        QCOMPARE(f.log, QStringList{"a+"});
        f.timers.advance(30);
        QCOMPARE(f.log, (QStringList{"a+", "a-", "b+"}));
        f.timers.advance(10);
        steps.enqueue(f.step("c", 10)); // an idle queue starts at once
        QCOMPARE(f.log, (QStringList{"a+", "a-", "b+", "b-", "c+"}));
    }

    void abortedQueueDropsWhatWaits()
    {
        StepFixture f;
        Steps steps;
        steps.enqueue(f.step("a", 10));
        steps.enqueue(f.step("b", 10));
        steps.abort();
        f.timers.advance(10);
        QCOMPARE(f.log, (QStringList{"a+", "a-"}));
        steps.enqueue(f.step("c", 10)); // the group takes new work after an abort
        f.timers.advance(10);
        QCOMPARE(f.log, (QStringList{"a+", "a-", "c+", "c-"}));
    }
};

int runAsyncStepsTests(int argc, char** argv)
{
    AsyncStepsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_async_steps.moc"
