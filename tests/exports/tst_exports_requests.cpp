/*
 * Tests the export card's service requests over a scripted transport and manual timers: the
 * estimate, keyed by its request's compact JSON text; the export list's refresh clock; and a
 * download that meets an expired record. Each test builds a fresh PipelineFixture, drives calls,
 * then runs settle so queued timers and events run before the transport is inspected or answered.
 * Answers go to the transport's pending request, so the order of calls and settles decides which
 * request an answer reaches.
 */
#include "tst_exports_requests.h"

#include "tests/net/PipelineFixture.h"
#include "ui/exports/EstimateRequester.h"
#include "ui/exports/ExportDownload.h"
#include "ui/exports/ExportList.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace talvo::exports {

namespace {

using testing::PipelineFixture;

// Five rounds, since work run in one round may queue further zero-delay timers or events that only
// the next round runs.
void settle(PipelineFixture& f)
{
    for (int round = 0; round < 5; ++round) {
        f.timers.advance(0);
        QCoreApplication::processEvents();
    }
}

QJsonObject request(const QString& period)
{
    // Only the period varies between tests, so two periods give two different keys.
    return QJsonObject{{"instrument", "BINANCE:BTCUSDT"}, {"period", period}, {"spec", QJsonObject{{"kind", "book"}}}};
}

QByteArray keyOf(const QJsonObject& object)
{
    // Compact text makes the key exact: equal objects give equal bytes, and any changed field
    // gives a new key.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The tests later check rows 8640 and from_ms 1000 as read back from this answer.
const QJsonObject kEstimate{{"columns", 105},         {"rows", 8640},    {"bytes_estimate", 1.5e6},
                            {"seconds_estimate", 42}, {"from_ms", 1000}, {"to_ms", 2000}};

QJsonObject record(const QString& id, const QString& status, qint64 expiresAtMs = 0)
{
    QJsonObject object{{"id", id},         {"instrument", "BINANCE:BTCUSDT"}, {"period", "2026-Q3"},
                       {"status", status}, {"file_name", "a.csv.gz"},         {"created_at", 1}};
    // A zero or negative expiry leaves expires_at out of the record.
    if (expiresAtMs > 0)
        object.insert("expires_at", double(expiresAtMs));
    return object;
}

} // namespace

void ExportRequestsTest::estimateIsKeyedByTheRequest()
{
    PipelineFixture f;
    EstimateRequester estimate(f.client);
    const QJsonObject body = request(QStringLiteral("2026-Q3"));
    estimate.request(keyOf(body), body);
    // The request is still loading here, and the repeated key is not sent a second time.
    estimate.request(keyOf(body), body); // the same text: no second call
    settle(f);
    QCOMPARE(f.transport.sentCount(), 1);
    QCOMPARE(f.transport.request(0).method, QByteArray("POST"));
    QCOMPARE(f.transport.pathOf(0), QStringLiteral("/exports/estimate"));
    QCOMPARE(QJsonDocument::fromJson(f.transport.request(0).body).object(), body);
    QCOMPARE(estimate.state(), EstimateRequester::State::Loading);
    f.transport.answerJson(kEstimate);
    settle(f);
    QVERIFY(estimate.readyFor(keyOf(body)));
    QCOMPARE(estimate.estimate()->rows, qint64(8640));
    QCOMPARE(estimate.estimate()->fromMs, std::optional<qint64>(1000));
    // Once the estimate is ready, the same key keeps it instead of asking again.
    estimate.request(keyOf(body), body); // still the same: kept, not asked again
    settle(f);
    QCOMPARE(f.transport.sentCount(), 1);
}

void ExportRequestsTest::staleEstimateIsCancelled()
{
    PipelineFixture f;
    EstimateRequester estimate(f.client);
    const QJsonObject first = request(QStringLiteral("2026-Q3"));
    const QJsonObject second = request(QStringLiteral("2026-Q4"));
    estimate.request(keyOf(first), first);
    settle(f);
    estimate.request(keyOf(second), second);
    settle(f);
    QCOMPARE(f.transport.sentCount(), 2);
    // The newer key aborts the first call, so the single answer below reaches only the second
    // request.
    QVERIFY(f.transport.sent().at(0)->abort.aborted());
    QCOMPARE(f.transport.pendingCount(), 1);
    f.transport.answerJson(QJsonObject{{"columns", 1}, {"rows", 2}});
    settle(f);
    QVERIFY(!estimate.readyFor(keyOf(first)));
    QVERIFY(estimate.readyFor(keyOf(second)));
    QCOMPARE(estimate.estimate()->rows, qint64(2));
}

void ExportRequestsTest::rateLimitedEstimateIsSentAgain()
{
    PipelineFixture f;
    EstimateRequester estimate(f.client);
    const QJsonObject body = request(QStringLiteral("2026-Q3"));
    estimate.request(keyOf(body), body);
    settle(f);
    // Retry-After of 3 seconds: the state turns Failed at once, and only after 3000 ms on the
    // clock is the same body sent again.
    f.transport.answer(429, R"({"error":{"code":"rate_limited","message":"too many requests"}})",
                       {{"Retry-After", "3"}});
    settle(f);
    QCOMPARE(estimate.state(), EstimateRequester::State::Failed);
    QVERIFY(net::isRateLimited(*estimate.error()));
    QCOMPARE(f.transport.sentCount(), 1);
    f.timers.advance(3000);
    settle(f);
    QCOMPARE(f.transport.sentCount(), 2);
    QCOMPARE(estimate.state(), EstimateRequester::State::Loading);
    f.transport.answerJson(kEstimate);
    settle(f);
    QVERIFY(estimate.readyFor(keyOf(body)));
}

void ExportRequestsTest::listReloadsWhileSomethingRuns()
{
    PipelineFixture f;
    ExportList list(f.client, f.timers);
    list.start();
    settle(f);
    QCOMPARE(f.transport.sentCount(), 1);
    f.transport.answerJson(QJsonArray{record("e2", "running"), record("e1", "queued")});
    settle(f);
    QCOMPARE(list.records().size(), size_t(2));
    // Running or queued records set the list's tick to the active refresh interval, and each tick
    // reloads.
    QCOMPARE(list.tickMs(), kActiveRefreshMs);
    f.timers.advance(kActiveRefreshMs);
    settle(f);
    QCOMPARE(f.transport.sentCount(), 2);
    f.transport.answerJson(QJsonArray{record("e2", "ready", f.timers.nowMs() + 86'400'000)});
    settle(f);
    // With only a ready record left, the tick falls back to the idle interval.
    QCOMPARE(list.tickMs(), kIdleTickMs);
    // Nothing runs: the clock moves on, nothing is asked.
    QSignalSpy changed(&list, &ExportList::changed);
    // An idle tick sends nothing: it moves the list's clock, emits changed once and leaves one
    // timer pending for the next tick.
    f.timers.advance(kIdleTickMs);
    settle(f);
    QCOMPARE(f.transport.sentCount(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.nowMs(), f.timers.nowMs());
    QCOMPARE(f.timers.pending(), 1);
}

void ExportRequestsTest::readyRecordExpiresOnTheListClock()
{
    PipelineFixture f;
    ExportList list(f.client, f.timers);
    list.start();
    settle(f);
    // The record expires 90 s after load; the test needs one idle tick to fall short of that and
    // two to reach it.
    f.transport.answerJson(QJsonArray{record("e1", "ready", f.timers.nowMs() + 90'000)});
    settle(f);
    QVERIFY(list.records().front().downloadable(list.nowMs()));
    f.timers.advance(kIdleTickMs);
    QVERIFY(list.records().front().downloadable(list.nowMs()));
    f.timers.advance(kIdleTickMs);
    QVERIFY(!list.records().front().downloadable(list.nowMs()));
    QCOMPARE(f.transport.sentCount(), 1);
}

void ExportRequestsTest::downloadOfAnExpiredRecordStops()
{
    // English locale, so the error text below compares as written.
    i18n::setLocale(i18n::kEnglish);
    PipelineFixture f;
    bool asked = false;
    ExportDownload download(f.client, f.timers, [&asked](const QString&) {
        asked = true;
        return std::optional<QString>();
    });
    QSignalSpy finished(&download, &ExportDownload::finished);
    download.start(QStringLiteral("a/b"));
    settle(f);
    // The id's slash is percent-encoded, so the id stays one path segment.
    QVERIFY(f.transport.request(0).url.path(QUrl::FullyEncoded).endsWith(QStringLiteral("/exports/a%2Fb")));
    // Expired 1 ms before now: the download fails without ever calling the name callback.
    f.transport.answerJson(record("a/b", "ready", f.timers.nowMs() - 1));
    settle(f);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<DownloadEnd>(), DownloadEnd::Failed);
    QVERIFY(!asked);
    QCOMPARE(net::errorText(*download.failure()->request), QStringLiteral("The export has expired; request it again."));
}

} // namespace talvo::exports
