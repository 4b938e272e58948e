// bench_exports [megabytes]: starts the substitute service, has it prepare a ready export of that
// many megabytes (200 by default) and downloads it through the client's own download path into a
// temporary file, measuring the throughput, the growth of resident memory over the start and the
// longest gap between turns of the event loop (a 1 ms timer stands in for the interface).

#include "ui/core/AppEvents.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/QtTimers.h"
#include "ui/exports/ExportDownload.h"
#include "ui/exports/ExportRecord.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace talvo;

namespace {

// One megabyte in bytes; it converts the command-line size into the request's byte count and
// converts measured bytes back into MB for the report.
constexpr qint64 kMegabyte = 1024 * 1024;
constexpr int kProbeIntervalMs = 1;
// Resident memory is sampled every 20 ms, so a peak that comes and goes between two samples is not
// seen; one more sample is taken after the download ends.
constexpr int kMemorySampleMs = 20;
constexpr int kStartTimeoutMs = 20'000;
// Ten minutes bounds three waits: preparing the export, polling until it stops being active, and
// the whole download.
constexpr int kPrepareTimeoutMs = 600'000;

// Reads the second field of /proc/self/statm, which is the resident page count, and multiplies it
// by the page size. For example, "5000 4096 …" with 4096-byte pages gives 16 MB. It returns 0 if
// the file cannot be opened or has fewer than two fields.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // Each pass blocks for at most 50 ms waiting for events, so the loop does not spin, and a
    // timeout can overshoot by up to that much. `done` is checked once more at the end, so events
    // handled in the last pass still count.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

std::optional<net::RequestResult> call(net::ServiceClient& client, const QString& path, const QJsonObject& body,
                                       int timeoutMs)
{
    // The callback writes into this local through a reference. An empty optional means no reply
    // came before the timeout, so callers check the optional before calling ok().
    std::optional<net::RequestResult> result;
    client.post(path, QJsonValue(body), [&result](const net::RequestResult& r) { result = r; });
    waitFor([&] { return result.has_value(); }, timeoutMs);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;

    QProcess service;
    // The service is given port 0, and the URL it actually serves on is taken from what it prints.
    service.start(QStringLiteral(TALVO_DEVSERVICE_BINARY), {QStringLiteral("--port"), QStringLiteral("0")});
    QString baseUrl;
    waitFor(
        [&] {
            static const QRegularExpression line(QStringLiteral("(http://127\\.0\\.0\\.1:\\d+/api/v1)"));
            const auto match = line.match(QString::fromUtf8(service.readAllStandardOutput()));
            if (match.hasMatch())
                baseUrl = match.captured(1);
            return !baseUrl.isEmpty();
        },
        kStartTimeoutMs);
    if (baseUrl.isEmpty()) {
        std::fprintf(stderr, "bench_exports: the service did not start\n");
        return 1;
    }

    core::QtTimers timers;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate(timers);
    net::QtHttpTransport transport(baseUrl, timers);
    net::ServiceClient client(
        net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, baseUrl});
    // A development session is opened first. Its token is stored in the client's credentials for
    // the requests that follow.
    const auto session = call(client, QStringLiteral("/dev/session"), {{"email", "trader@talvo.dev"}}, kStartTimeoutMs);
    if (!session || !session->ok()) {
        std::fprintf(stderr, "bench_exports: no session\n");
        return 1;
    }
    client.credentials().setSessionToken(session->value.toObject().value("token").toString());
    std::printf("preparing a %lld MB export on the service…\n", megabytes);
    std::fflush(stdout);
    // The size goes out as a double because JSON numbers are doubles; the default 200 MB is sent
    // as 209715200.
    const auto made =
        call(client, QStringLiteral("/dev/exports/sample"),
             {{"email", "trader@talvo.dev"}, {"bytes", double(megabytes * kMegabyte)}}, kPrepareTimeoutMs);
    std::optional<exports::ExportRecord> record;
    if (made && made->ok()) {
        const QString id = made->value.toObject().value("id").toString();
        // Polls the export. Every check sends a fresh GET and runs the event loop until that reply
        // arrives, so requests go out one after another, not in parallel. `record` is left empty
        // when no reply comes or the JSON does not parse as a record.
        waitFor(
            [&] {
                std::optional<net::RequestResult> one;
                client.get(QStringLiteral("/exports/") + id, {}, {}, [&one](const net::RequestResult& r) { one = r; });
                waitFor([&] { return one.has_value(); }, kStartTimeoutMs);
                record = one ? exports::exportRecordFromJson(one->value) : std::nullopt;
                return record && !record->active();
            },
            kPrepareTimeoutMs);
    }
    // Only an export that ended Ready can be downloaded. One that stopped in any other status, or
    // never stopped being active, ends the run.
    if (!record || record->status != exports::ExportStatus::Ready) {
        std::fprintf(stderr, "bench_exports: no sample export\n");
        return 1;
    }

    // The temporary folder and the downloaded file are removed when `dir` goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.csv.gz"));
    // The file-name chooser ignores the name it is offered and always returns the fixed path in
    // the temporary folder.
    exports::ExportDownload download(client, timers, [path](const QString&) { return path; });

    // The stand-in for the interface: how late does a 1 ms timer come at worst?
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer probe;
    probe.setInterval(kProbeIntervalMs);
    // restart() returns the milliseconds since the previous tick and resets the timer. A tick that
    // comes 37 ms after the one before it therefore raises the worst stall to at least 37 ms.
    QObject::connect(&probe, &QTimer::timeout, [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
    const qint64 residentStart = residentBytes();
    qint64 residentPeak = residentStart;
    QTimer memory;
    memory.setInterval(kMemorySampleMs);
    QObject::connect(&memory, &QTimer::timeout, [&] { residentPeak = std::max(residentPeak, residentBytes()); });

    std::optional<exports::DownloadEnd> end;
    QObject::connect(&download, &exports::ExportDownload::finished, [&end](exports::DownloadEnd how) { end = how; });
    QElapsedTimer clock;
    bool started = false;
    qint64 lastPieceAtMs = 0;
    qint64 streamingStallMs = 0; // the longest stall before the last piece arrived
    // The started check runs before the starting branch, so the first zero-byte progress report
    // starts the clocks and probes but is not counted as a piece. Snapshotting the stall at each
    // piece keeps stalls after the last piece, while the file is put in place, out of the
    // streaming figure.
    QObject::connect(&download, &exports::ExportDownload::progress, [&](qint64 received, qint64) {
        if (started) {
            lastPieceAtMs = clock.elapsed();
            streamingStallMs = longestStallMs;
        }
        if (received == 0 && !started) {
            started = true;
            clock.start();
            sinceTick.start();
            probe.start();
            memory.start();
        }
    });
    download.start(record->id);
    waitFor([&] { return end.has_value(); }, kPrepareTimeoutMs);
    // The elapsed time is kept at least 1 ms so the throughput division never divides by zero.
    const qint64 elapsedMs = std::max<qint64>(1, clock.elapsed());
    probe.stop();
    memory.stop();
    residentPeak = std::max(residentPeak, residentBytes());

    // An empty optional also compares unequal to Saved, so a download that timed out takes this
    // path.
    if (end != exports::DownloadEnd::Saved) {
        std::fprintf(stderr, "bench_exports: the download did not finish\n");
        return 1;
    }
    // The byte count is the size of the file on disk, not the progress counts.
    const qint64 bytes = QFile(path).size();
    std::printf("downloaded        %lld bytes (%.1f MB) in %lld ms\n", bytes, double(bytes) / kMegabyte, elapsedMs);
    // For example, 209715200 bytes in 4000 ms is 200 MB / 4 s = 50.0 MB/s.
    std::printf("throughput        %.1f MB/s\n", double(bytes) / kMegabyte / (double(elapsedMs) / 1000.0));
    std::printf("resident growth   %.1f MB (start %.1f MB, peak %.1f MB)\n",
                double(residentPeak - residentStart) / kMegabyte, double(residentStart) / kMegabyte,
                double(residentPeak) / kMegabyte);
    std::printf("longest stall     %lld ms while streaming, %lld ms overall; %lld ms from the last piece to the "
                "file in place\n",
                streamingStallMs, longestStallMs, elapsedMs - lastPieceAtMs);
    // The service is killed, then waited for, so the child process is gone before main returns.
    service.kill();
    service.waitForFinished();
    return 0;
}
