// Older history from the archive: the archive edge, loading older days with the service's
// progress answers, refusals, and the limit of 64 attempts.

#include "FakeMarket.h"
#include "tests/net/PipelineFixture.h"
#include "ui/market/ChartLoader.h"

#include <QTest>
#include <QUrlQuery>

using namespace talvo;
using namespace talvo::market;
using testing::FakeMarket;
using testing::PipelineFixture;

namespace {

// Progress answer of a loading archive. The tests send it with status 409 and read its days and
// from_ms back from the loader state.
const QByteArray kLoading =
    R"({"error":{"code":"archive_loading","message":"archive loading","details":{"days_left":3,"days_needed":5,"from_ms":1000,"to_ms":2000}}})";
// Archive range refusal, sent with status 422; it must end the attempt without a retry.
const QByteArray kTooLarge =
    R"({"error":{"code":"archive_range_too_large","message":"archive range too large","details":{"limit_days":31,"days_needed":40}}})";

// An hourly chart whose database starts 20 days back; the history starts 100 days back.
struct ArchiveFixture : PipelineFixture {
    FakeMarket market{timers, transport};
    LoaderState last;
    // Each report overwrites last; last is declared above the loader so it exists before the
    // loader can call back.
    ChartLoader loader{client, [this](const LoaderState& s) { last = s; }};
    // Start of the day 20 days before today's; the coverage puts the database edge here, inside
    // the 100 days of history.
    qint64 databaseFromMs = dayStartMs(timers.nowMs()) - 20 * kDayMs;

    LoaderArgs args() const
    {
        LoaderArgs a;
        a.instrument = QStringLiteral("BINANCE:BTCUSDT");
        a.tf = TimeFrame::H1;
        a.historyFromMs = dayStartMs(timers.nowMs()) - 100 * kDayMs;
        Coverage coverage;
        coverage.instrument = *a.instrument;
        coverage.historyFrom = a.historyFromMs;
        coverage.bMs = databaseFromMs;
        // The older-days request is expected to carry this same 31 as its count.
        coverage.maxDays = 31;
        coverage.receivedAt = timers.nowMs();
        a.coverage = coverage;
        return a;
    }
    QString param(int index, const char* name) const
    {
        return QUrlQuery(transport.request(index).url).queryItemValue(name, QUrl::FullyDecoded);
    }
    int newest() const { return transport.sentCount() - 1; }

    // Opens the chart and pages back to the database's edge.
    void reachTheEdge()
    {
        // History that starts at the database edge makes the first page back come back short,
        // which with coverage given must stop at the edge.
        market.historyFromMs = databaseFromMs;
        loader.set(args());
        // The first pass answers the window and its indicators, the second the page and whatever
        // it sets off.
        market.answerAll();
        loader.loadHistory();
        market.answerAll();
    }
};

} // namespace

// Each slot builds its own fixture, so no state carries over between tests.
class ArchiveLoadingTest final : public QObject {
    Q_OBJECT

private slots:
    void shortPageStopsAtTheArchiveEdge()
    {
        ArchiveFixture f;
        f.reachTheEdge();
        QVERIFY(f.last.history.edge);
        QCOMPARE(*f.last.history.edge, f.databaseFromMs);
        QVERIFY(!f.last.history.done);
        // At the edge, scrolling further asks nothing.
        const int sent = f.transport.sentCount();
        f.loader.loadHistory();
        QCOMPARE(f.transport.sentCount(), sent);
    }

    void withoutCoverageAShortPageEndsTheHistory()
    {
        ArchiveFixture f;
        f.market.historyFromMs = f.databaseFromMs;
        LoaderArgs args = f.args();
        // Without coverage there is no database edge to stop at, so the same short page must mark
        // the history done.
        args.coverage.reset();
        f.loader.set(args);
        f.market.answerAll();
        f.loader.loadHistory();
        f.market.answerAll();
        QVERIFY(f.last.history.done);
        QVERIFY(!f.last.history.edge);
    }

    void olderDaysLoadThenTheNextPageFollows()
    {
        ArchiveFixture f;
        f.reachTheEdge();
        const int seqBefore = f.last.archiveSeq;
        f.loader.loadOlder();
        const int older = f.newest();
        QCOMPARE(f.param(older, "tf"), QStringLiteral("1d"));
        QCOMPARE(f.param(older, "archive"), QStringLiteral("true"));
        // Daily bars from the archive, ending one millisecond before the database edge, at most
        // maxDays of them.
        QCOMPARE(f.param(older, "end").toLongLong(), f.databaseFromMs - 1);
        QCOMPARE(f.param(older, "count"), QStringLiteral("31"));
        QVERIFY(f.last.archive);
        QCOMPARE(f.last.archive->purpose, ArchivePurpose::Older);

        // 63 progress answers are repeated at once; each one counts and restarts the time-out.
        for (int i = 0; i < 63; ++i) {
            f.timers.advance(1000);
            f.transport.answer(409, kLoading);
        }
        QCOMPARE(f.last.archiveSeq, seqBefore + 63);
        QCOMPARE(f.last.archive->daysLeft, 3.0);
        QCOMPARE(f.last.archive->daysNeeded, 5.0);
        QCOMPARE(f.last.archive->from, qint64(1000));
        QCOMPARE(f.last.trouble, std::nullopt);

        f.market.historyFromMs = 0; // the archive now holds the older days
        const int before = f.transport.sentCount();
        // The 64th answer is a real one, so the archive state clears and the loader goes straight
        // on to the normal older page with the same end.
        f.market.answerOne(f.newest());
        QCOMPARE(f.last.archiveSeq, seqBefore + 64);
        QVERIFY(!f.last.archive);
        QVERIFY(!f.last.history.edge);
        QCOMPARE(f.transport.sentCount(), before + 1); // the next older page, at once
        QCOMPARE(f.param(f.newest(), "end").toLongLong(), f.databaseFromMs - 1);
        QVERIFY(f.param(f.newest(), "archive").isEmpty());
    }

    void theSixtyFourthProgressAnswerFailsTheAttempt()
    {
        ArchiveFixture f;
        f.reachTheEdge();
        f.loader.loadOlder();
        // All 64 progress answers count even without the clock moving, and the last one ends the
        // attempt with nothing left pending.
        for (int i = 0; i < 64; ++i)
            f.transport.answer(409, kLoading);
        QCOMPARE(f.transport.pendingCount(), 0);
        QCOMPARE(f.last.trouble, Trouble::Retrying);
        QVERIFY(!f.last.archive);
        QVERIFY(!f.last.error); // not the current window's
    }

    void tooLargeIsARefusalWithoutRetry()
    {
        ArchiveFixture f;
        f.reachTheEdge();
        f.loader.loadOlder();
        // A 422 archive_range_too_large answer is a refusal, not trouble.
        f.transport.answer(422, kTooLarge);
        const int sent = f.transport.sentCount();
        QVERIFY(f.last.refused);
        QCOMPARE(f.last.refused->purpose, ArchivePurpose::Older);
        QCOMPARE(f.last.trouble, std::nullopt);
        // A whole minute would cover a retry delay, yet nothing more is sent.
        f.timers.advance(60'000);
        QCOMPARE(f.transport.sentCount(), sent); // not retried
        QVERIFY(f.last.history.edge);

        // The next load-older action clears the refusal and asks again.
        f.loader.loadOlder();
        QVERIFY(!f.last.refused);
        QCOMPARE(f.transport.sentCount(), sent + 1);
    }
};

// Runs this class's slots with QTest and returns qExec's result, which is zero when all pass.
int runArchiveLoadingTests(int argc, char** argv)
{
    ArchiveLoadingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archive_loading.moc"
