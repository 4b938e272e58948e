// The coverage watcher: asked at start and every 300 s, refreshes merged into one ask 3 s after the
// last one began, an unchanged answer not handed on, an ask held through a rate-limit pause, and
// nothing after stop.

#include "tests/net/PipelineFixture.h"
#include "ui/market/CoverageWatcher.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::market;
using testing::PipelineFixture;

namespace {

// The instrument whose id the first ask must carry in its path, as checked in
// askedAtStartAndEveryFiveMinutes.
const QString kBtc = QStringLiteral("BINANCE:BTCUSDT");

// Builds a coverage answer in which only b_ms varies, so two answers with the same bMs are equal;
// the "unchanged" step relies on that.
QJsonObject coverage(qint64 bMs)
{
    return QJsonObject{{"history_from_ms", qint64(1'600'000'000'000)}, {"b_ms", bMs}, {"max_days", 31}};
}

// Constructing the watcher sends the first ask straight away: each test's first sentCount is 1
// before any timer moves. `handed` is declared before `watcher`, so the callback never pushes into
// a vector that is not yet built.
struct WatcherFixture : PipelineFixture {
    std::vector<Coverage> handed;
    CoverageWatcher watcher{client, kBtc, [this](const Coverage& c) { handed.push_back(c); }};
};

} // namespace

class CoverageWatcherTest final : public QObject {
    Q_OBJECT

private slots:
    void askedAtStartAndEveryFiveMinutes()
    {
        WatcherFixture f;
        QCOMPARE(f.transport.sentCount(), 1);
        QVERIFY(f.transport.request(0).url.path().endsWith(QStringLiteral("/instruments/BINANCE:BTCUSDT/coverage")));
        f.transport.answerJson(coverage(1'700'000'000'000));
        QCOMPARE(int(f.handed.size()), 1);
        QCOMPARE(f.watcher.coverage()->bMs, std::optional<qint64>(1'700'000'000'000));

        // The refetch period is measured from the first ask: one millisecond short of it nothing
        // is sent, and the next millisecond sends the second ask.
        f.timers.advance(CoverageWatcher::kRefetchMs - 1);
        QCOMPARE(f.transport.sentCount(), 1);
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answerJson(coverage(1'700'000'000'000)); // unchanged: the loaders are left alone
        QCOMPARE(int(f.handed.size()), 1);
        f.timers.advance(CoverageWatcher::kRefetchMs);
        // This b_ms is one day (86'400'000 ms) later than before, so it differs and is handed on
        // as the second coverage.
        f.transport.answerJson(coverage(1'700'086'400'000));
        QCOMPARE(int(f.handed.size()), 2);
    }

    // The wait before the merged ask is kRefreshAfterMs minus the time since the last ask, never
    // below zero. For example, 1000 ms after the ask leaves kRefreshAfterMs - 1000, and 60000 ms
    // after leaves nothing to wait.
    void refreshesMergeIntoOneAskAfterTheLast_data()
    {
        QTest::addColumn<qint64>("sinceLastAskMs");
        QTest::addColumn<qint64>("expectedWaitMs");
        QTest::newRow("right after an ask") << qint64(0) << CoverageWatcher::kRefreshAfterMs;
        QTest::newRow("a second after") << qint64(1000) << CoverageWatcher::kRefreshAfterMs - 1000;
        QTest::newRow("long after") << qint64(60000) << qint64(0);
    }

    void refreshesMergeIntoOneAskAfterTheLast()
    {
        QFETCH(qint64, sinceLastAskMs);
        QFETCH(qint64, expectedWaitMs);
        WatcherFixture f;
        f.transport.answerJson(coverage(1'700'000'000'000));
        f.timers.advance(sinceLastAskMs);
        f.watcher.refresh();
        f.watcher.refresh();
        f.watcher.refresh();
        // With no wait left, the "not yet" check is skipped, and the ask goes out on the next
        // one-millisecond advance.
        if (expectedWaitMs > 0) {
            f.timers.advance(expectedWaitMs - 1);
            QCOMPARE(f.transport.sentCount(), 1);
        }
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), 2);
        f.timers.advance(CoverageWatcher::kRefreshAfterMs);
        QCOMPARE(f.transport.sentCount(), 2); // the three made one
    }

    void heldThroughARateLimitPause()
    {
        WatcherFixture f;
        // A 429 answer with Retry-After 4 closes the shared gate. No coverage is handed on for it,
        // and the same ask is sent again once the 4000 ms pause has passed.
        f.transport.answer(429, R"({"error":{"code":"rate_limited","message":"slow down"}})", {{"Retry-After", "4"}});
        QVERIFY(f.gate.blocked());
        QVERIFY(f.handed.empty());
        f.timers.advance(4000);
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answerJson(coverage(1'700'000'000'000));
        QCOMPARE(int(f.handed.size()), 1);
    }

    void nothingAfterStop()
    {
        WatcherFixture f;
        // The refresh is queued while the first ask is still pending. stop() must cancel both, and
        // no refetch may follow in the next two periods.
        f.watcher.refresh();
        f.watcher.stop();
        QCOMPARE(f.transport.pendingCount(), 0); // the ask under way was aborted
        f.timers.advance(CoverageWatcher::kRefetchMs * 2);
        QCOMPARE(f.transport.sentCount(), 1);
        QVERIFY(f.handed.empty());
    }
};

// Returns QTest::qExec's result, which is nonzero when any slot fails.
int runCoverageWatcherTests(int argc, char** argv)
{
    CoverageWatcherTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_coverage_watcher.moc"
