// Exports against the substitute service over the real transport: an export computed and
// downloaded into a file, and the downloads that must leave an existing file as it was (a cancel,
// a connection cut in the middle of the body, an expired record); the service's own rules for
// repeated and concurrent requests and early downloads.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/LivePipeline.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/exports/ExportDownload.h"
#include "ui/exports/ExportRecord.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace talvo;
using namespace talvo::exports;

namespace {

// Bound for every wait in this file: `call()`, each `waitReady()` poll loop and `download()` all
// spin the event loop for up to 120 s. A `call()` that times out returns a network failure instead
// of stopping the test.
constexpr int kWaitMs = 120'000;
// Written into the target file before each download. The cancel, cut and expiry tests then compare
// the file byte for byte with this, so any write to the target shows up as a mismatch.
const QByteArray kOldContents = "the file that was there before\n";

using Pipeline = testing::LivePipeline;

// Body for POST /exports and /exports/estimate. Only the period varies.
// `serviceKeepsTwoActiveExports` sends "2026-09" twice to get the same export back, and sends
// "2026-10" and "2026-08" to make distinct ones.
QJsonObject smallRequest(const QString& period = QStringLiteral("2026-11"))
{
    return QJsonObject{{"instrument", "BINANCE:BTCUSDT"},
                       {"period", period},
                       {"spec", QJsonObject{{"kind", "indicators"},
                                            {"preset", "custom"},
                                            {"codes", QJsonArray{"MFRACTAL-1"}},
                                            {"volume", true},
                                            {"past", true},
                                            {"forward", true}}}};
}

// An unopenable or missing file yields an empty array. A vanished target then fails the
// `kOldContents` comparison instead of erroring.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open, the truncation and a full-length write all succeed. A short write
// returns false, so the `QVERIFY` before a download catches a partly written starting file.
bool writeOld(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kOldContents) == kOldContents.size();
}

} // namespace

// One service process and one pipeline are shared by every test function, both built in
// `initTestCase`. `init()` clears injected faults before each test, so a cut set up in one test
// never reaches another download path.
class ExportsIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<Pipeline> m_pipe;
    QTemporaryDir m_dir;

    // Turns the callback-based `client.request` into a blocking call: the callback fills `result`,
    // captured by reference, and `qWaitFor` spins the event loop until it is set.
    net::RequestResult call(const QByteArray& method, const QString& path, std::optional<QJsonValue> body = {})
    {
        std::optional<net::RequestResult> result;
        net::RequestOptions options;
        options.body = std::move(body);
        m_pipe->client.request(method, path, std::move(options),
                               [&result](const net::RequestResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("no answer")));
        return *result;
    }

    // Waits until the service has the export's file ready; its record.
    std::optional<ExportRecord> waitReady(const QString& id)
    {
        std::optional<ExportRecord> record;
        const bool settled = QTest::qWaitFor(
            [&] {
                // Each poll issues a fresh GET of the record. `record` is overwritten every round,
                // so after the loop it holds the last answer seen, parsed or empty.
                const net::RequestResult one = call("GET", QStringLiteral("/exports/") + id);
                record = exportRecordFromJson(one.value);
                // Polling stops once the record parses and has left Queued and Running, whether it
                // then reads Ready or any other status.
                return record && record->status != ExportStatus::Queued && record->status != ExportStatus::Running;
            },
            kWaitMs);
        // Only a Ready record is returned. A timeout, an unparseable answer or a settled non-Ready
        // status gives nullopt, which the callers' `QVERIFY(record)` turns into a failure.
        return settled && record && record->status == ExportStatus::Ready ? record : std::nullopt;
    }

    // Requests an export; its record once ready.
    std::optional<ExportRecord> readyExport(const QJsonObject& request)
    {
        const net::RequestResult created = call("POST", QStringLiteral("/exports"), request);
        // A failed POST skips the wait entirely. The id is taken from the "id" field of the
        // creation answer.
        return created.ok() ? waitReady(created.value.toObject().value("id").toString()) : std::nullopt;
    }

    // A ready export of about `bytes` bytes.
    std::optional<ExportRecord> sample(qint64 bytes)
    {
        // Creates an export of a requested size through a development endpoint, without a real
        // instrument request. The size travels as a JSON number, hence the double.
        const net::RequestResult made = call("POST", QStringLiteral("/dev/exports/sample"),
                                             QJsonObject{{"email", "trader@talvo.dev"}, {"bytes", double(bytes)}});
        return made.ok() ? waitReady(made.value.toObject().value("id").toString()) : std::nullopt;
    }

    // Downloads into `path`; how it ended.
    DownloadEnd download(const QString& id, const QString& path, std::function<void(ExportDownload&)> onProgress = {},
                         ExportDownload** kept = nullptr)
    {
        // The job is parented to the test object. The path chooser ignores its argument and always
        // returns the target path, so every download writes to `path`.
        auto* job = new ExportDownload(
            m_pipe->client, m_pipe->timers, [path](const QString&) { return path; }, this);
        std::optional<DownloadEnd> end;
        // `end` stays empty until `finished` arrives. The lambda captures a local by reference, so
        // it is only meaningful while `download()` is running.
        connect(job, &ExportDownload::finished, this, [&end](DownloadEnd how) { end = how; });
        if (onProgress)
            connect(job, &ExportDownload::progress, this, [job, onProgress] { onProgress(*job); });
        job->start(id);
        // On timeout the job is cancelled. If `finished` still has not arrived, `value_or` reports
        // Failed.
        if (!QTest::qWaitFor([&] { return end.has_value(); }, kWaitMs))
            job->cancel();
        // With `kept` the caller receives the job to inspect `received()` and `failure()` after
        // the end, and must `deleteLater()` it itself.
        if (kept)
            *kept = job;
        else
            job->deleteLater();
        return end.value_or(DownloadEnd::Failed);
    }

    // Lists every file in the temporary directory except the two target names. Anything else, such
    // as a partial body written beside the target, makes the tests' empty-check fail.
    QStringList leftovers() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("export.csv.gz"));
        names.removeAll(QStringLiteral("kept.csv.gz"));
        return names;
    }

private slots:
    void initTestCase()
    {
        // English is fixed so that the `errorText` comparisons in `expiredRecordIsNotDownloaded`
        // match.
        i18n::setLocale(i18n::kEnglish);
        QVERIFY(m_dir.isValid());
        QVERIFY(m_service.start());
        m_pipe = std::make_unique<Pipeline>(m_service.baseUrl());
        const QString token = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
        QVERIFY(!token.isEmpty());
        // The session token from the service goes into the client's credentials, so every later
        // `call()` and download is made as that user.
        m_pipe->client.credentials().setSessionToken(token);
    }

    void init() { QVERIFY(m_service.clearFaults()); }

    void downloadsTheWholeFile()
    {
        const std::optional<ExportRecord> record = readyExport(smallRequest());
        QVERIFY(record);
        // 21 columns are expected both in the record and in the header line of the decompressed
        // CSV below.
        QCOMPARE(record->columns, std::optional<int>(21));
        QVERIFY(record->bytes && *record->bytes > 0);
        const QString path = m_dir.filePath(QStringLiteral("export.csv.gz"));
        QVERIFY(writeOld(path));
        qint64 lastReceived = 0;
        qint64 expected = 0;
        // Only the last progress values are kept. Equality with the record's size after Saved
        // means the final progress report covered the whole body.
        const DownloadEnd end = download(record->id, path, [&](ExportDownload& job) {
            lastReceived = job.received();
            expected = job.expected();
        });
        QCOMPARE(end, DownloadEnd::Saved);
        QCOMPARE(expected, qint64(*record->bytes));
        QCOMPARE(lastReceived, qint64(*record->bytes));
        const QByteArray saved = readAll(path);
        QCOMPARE(saved.size(), qint64(*record->bytes));
        // The first two bytes must be the gzip magic number.
        QVERIFY(saved.startsWith("\x1f\x8b")); // gzip

        QProcess gunzip;
        // The saved file is decompressed with the system's gzip to stdout. The first line is the
        // CSV header, whose first field must be open_time_ms, followed by more than 100 lines.
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        QVERIFY(gunzip.waitForFinished(kWaitMs));
        const QList<QByteArray> lines = gunzip.readAllStandardOutput().split('\n');
        QCOMPARE(lines.front().split(',').size(), 21);
        QCOMPARE(lines.front().split(',').front(), QByteArray("open_time_ms"));
        QVERIFY(lines.size() > 100);
        QVERIFY(leftovers().isEmpty());
    }

    void cancelLeavesTheOldFile()
    {
        // At 64 MiB the body is still arriving when the first progress with data comes in. The
        // callback cancels at that point, mid-body.
        const std::optional<ExportRecord> record = sample(64 * 1024 * 1024);
        QVERIFY(record);
        const QString path = m_dir.filePath(QStringLiteral("kept.csv.gz"));
        QVERIFY(writeOld(path));
        const DownloadEnd end = download(record->id, path, [](ExportDownload& job) {
            if (job.received() > 0)
                job.cancel();
        });
        QCOMPARE(end, DownloadEnd::Cancelled);
        QCOMPARE(readAll(path), kOldContents);
        // The message lists any stray file names, so a failure shows what the cancel left behind.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' ')));
    }

    void cutConnectionLeavesTheOldFile()
    {
        const std::optional<ExportRecord> record = sample(4 * 1024 * 1024);
        QVERIFY(record);
        // The service is told to drop the connection after 300000 bytes of this export's download.
        // Against a 4 MiB body (4194304 bytes) the cut falls inside the body.
        QVERIFY(m_service.injectFault(QJsonObject{{"path", QStringLiteral("/exports/%1/download").arg(record->id)},
                                                  {"cut_after_bytes", 300000}}));
        const QString path = m_dir.filePath(QStringLiteral("kept.csv.gz"));
        QVERIFY(writeOld(path));
        ExportDownload* job = nullptr;
        QCOMPARE(download(record->id, path, {}, &job), DownloadEnd::Failed);
        // Fewer bytes than the record's size and a set `failure()` show the job saw the cut rather
        // than a completed body.
        QVERIFY(job->received() < qint64(*record->bytes));
        QVERIFY(job->failure());
        job->deleteLater();
        QCOMPARE(readAll(path), kOldContents);
        QVERIFY(leftovers().isEmpty());
    }

    void expiredRecordIsNotDownloaded()
    {
        const std::optional<ExportRecord> record = sample(1024);
        QVERIFY(record);
        // Moves the service's clock forward 25 hours. The test relies on that being past this
        // record's lifetime; the last step of the test moves it back by the same amount.
        QVERIFY(call("POST", QStringLiteral("/dev/exports"), QJsonObject{{"advance_ms", 25.0 * 3'600'000}}).ok());
        const QString path = m_dir.filePath(QStringLiteral("kept.csv.gz"));
        QVERIFY(writeOld(path));
        ExportDownload* job = nullptr;
        QCOMPARE(download(record->id, path, {}, &job), DownloadEnd::Failed);
        // With English set in `initTestCase`, the download's request error must read as the expiry
        // message.
        QCOMPARE(net::errorText(*job->failure()->request), QStringLiteral("The export has expired; request it again."));
        job->deleteLater();
        QCOMPARE(readAll(path), kOldContents);
        // The service says the same to a download asked directly.
        const net::RequestResult direct = call("GET", QStringLiteral("/exports/%1/download").arg(record->id));
        // A plain GET of the expired download answers 404.
        QCOMPARE(direct.error->status(), 404);
        QVERIFY(call("POST", QStringLiteral("/dev/exports"), QJsonObject{{"advance_ms", -25.0 * 3'600'000}}).ok());
    }

    void serviceKeepsTwoActiveExports()
    {
        // `rows_per_tick` 1 keeps computation slow, so the exports stay active while the next
        // requests arrive. It is set back to 0 at the end of the test.
        QVERIFY(call("POST", QStringLiteral("/dev/exports"), QJsonObject{{"rows_per_tick", 1}}).ok());
        const net::RequestResult first =
            call("POST", QStringLiteral("/exports"), smallRequest(QStringLiteral("2026-09")));
        QVERIFY(first.ok());
        const QString id = first.value.toObject().value("id").toString();
        const net::RequestResult again =
            call("POST", QStringLiteral("/exports"), smallRequest(QStringLiteral("2026-09")));
        // A repeated request for the same period returns the existing export's id, not a new one.
        QCOMPARE(again.value.toObject().value("id").toString(), id);
        const net::RequestResult early = call("GET", QStringLiteral("/exports/%1/download").arg(id));
        // Downloading before the export is ready answers 409.
        QCOMPARE(early.error->status(), 409);
        // A second distinct period is accepted, making two active exports. A third distinct one
        // must then be refused with 409 and a non-empty error text.
        QVERIFY(call("POST", QStringLiteral("/exports"), smallRequest(QStringLiteral("2026-10"))).ok());
        const net::RequestResult third =
            call("POST", QStringLiteral("/exports"), smallRequest(QStringLiteral("2026-08")));
        QCOMPARE(third.error->status(), 409);
        QCOMPARE(net::errorText(*third.error).isEmpty(), false);
        const net::RequestResult list = call("GET", QStringLiteral("/exports"));
        const std::vector<ExportRecord> records = exportRecordsFromJson(list.value);
        QVERIFY(records.size() >= 2);
        // The list is ordered newest first, so "2026-10", the last accepted request, leads it.
        QCOMPARE(records.front().period, QStringLiteral("2026-10")); // newest first
        QVERIFY(call("POST", QStringLiteral("/dev/exports"), QJsonObject{{"rows_per_tick", 0}}).ok());
    }

    void estimateNamesTheSpan()
    {
        const net::RequestResult estimate =
            call("POST", QStringLiteral("/exports/estimate"), smallRequest(QStringLiteral("2026-11")));
        QVERIFY(estimate.ok());
        const QJsonObject answer = estimate.value.toObject();
        QCOMPARE(answer.value("columns").toInt(), 21);
        // 30 × 288 = 8640 rows are expected for the "2026-11" request.
        QCOMPARE(answer.value("rows").toInt(), 30 * 288);
        QVERIFY(answer.value("from_ms").toDouble() < answer.value("to_ms").toDouble());
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ExportsIntegrationTest)
#include "tst_integration_exports.moc"
