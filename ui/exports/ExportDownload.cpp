/*
 * Runs one download as a chain of callbacks. start fetches the record; onRecord checks it and asks
 * for a path; stream opens a QSaveFile and sends the body request. onChunk writes each piece as it
 * arrives, onAnswer checks how the transfer ended, and commitBeside commits on a worker thread.
 * m_inFlight holds the controller of whichever request is running. m_file exists only between a
 * successful open and its commit or discard.
 */
#include "ui/exports/ExportDownload.h"

#include "ui/core/Timers.h"
#include "ui/exports/ExportRecord.h"
#include "ui/exports/ExportsLog.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"

#include <QSaveFile>
#include <QThread>
#include <QUrl>

namespace talvo::exports {

namespace {

const QString kExpiredMessage = QStringLiteral("the export has expired; request it again");

// Percent-encoding keeps the id a single path segment, whatever characters it holds.
QString encodedId(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

net::ApiError downloadRefusal(const net::HttpAnswer& answer)
{
    return net::apiErrorFromAnswer(answer);
}

ExportDownload::ExportDownload(net::ServiceClient& client, core::Timers& timers, ChoosePath choosePath, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_choosePath(std::move(choosePath))
{
}

ExportDownload::~ExportDownload()
{
    // The worker uses the raw QSaveFile pointer, so it must finish before the file can be
    // destroyed.
    if (m_committer) {
        m_committer->wait(); // the file goes with this object
        delete m_committer;
    }
    if (m_inFlight)
        m_inFlight->abort();
    discardFile();
}

void ExportDownload::start(const QString& exportId)
{
    m_id = exportId;
    // Each request gets a fresh controller, and the callback clears it so a later cancel has
    // nothing to abort.
    m_inFlight.emplace();
    m_client.get(QStringLiteral("/exports/") + encodedId(exportId), {}, m_inFlight->signal(),
                 [this](const net::RequestResult& result) {
                     m_inFlight.reset();
                     if (!result.ok()) {
                         fail({result.error, {}});
                         return;
                     }
                     const std::optional<ExportRecord> record = exportRecordFromJson(result.value);
                     if (!record) {
                         fail({net::RequestError::badBody(QStringLiteral("the export record is not an object")), {}});
                         return;
                     }
                     onRecord(*record);
                 });
}

void ExportDownload::onRecord(const ExportRecord& record)
{
    // A record past its keep time becomes a synthetic 404 not_found, so it reads like the
    // service's own expiry error.
    if (!record.downloadable(m_timers.nowMs())) {
        fail({net::RequestError::fromApi(
                  net::ApiError{net::http::kNotFound, QStringLiteral("not_found"), kExpiredMessage, {}, {}}),
              {}});
        return;
    }
    // A missing or negative size leaves m_expected at -1, which the progress display treats as an
    // unknown length.
    if (record.bytes && *record.bytes >= 0)
        m_expected = qint64(*record.bytes);
    const std::optional<QString> path = m_choosePath(safeFileName(record.fileName, record.id));
    // No path chosen ends as Cancelled with no failure set, so no error is shown.
    if (!path) {
        end(DownloadEnd::Cancelled);
        return;
    }
    m_path = *path;
    stream(*path);
}

void ExportDownload::stream(const QString& path)
{
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The reason is read before the reset because it belongs to the file object.
        const QString reason = m_file->errorString();
        m_file.reset();
        fail({std::nullopt, i18n::text(QStringLiteral("exports.download.writeFailed"), {{"reason", reason}})});
        return;
    }
    net::HttpRequest request;
    request.url =
        QUrl(m_client.baseUrl() + QStringLiteral("/exports/") + encodedId(m_id) + QStringLiteral("/download"));
    const QString token = m_client.credentials().sessionToken();
    if (!token.isEmpty())
        request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    request.onChunk = [this](const QByteArray& piece) { onChunk(piece); };
    m_inFlight.emplace();
    // Announces the start with zero bytes before any data arrives.
    emit progress(0, m_expected);
    m_client.transport().send(request, m_inFlight->signal(), [this](net::HttpResult result) { onAnswer(result); });
}

void ExportDownload::onChunk(const QByteArray& piece)
{
    // Empty pieces are dropped, as are pieces that come after the file is gone or after a short
    // write.
    if (piece.isEmpty() || !m_file || m_writeFailed)
        return;
    if (m_file->write(piece) != piece.size()) {
        // The flag stops later chunks and onAnswer from acting on a transfer that has already
        // failed.
        m_writeFailed = true;
        if (m_inFlight)
            m_inFlight->abort();
        m_inFlight.reset();
        const QString reason = m_file->errorString();
        discardFile();
        fail({std::nullopt, i18n::text(QStringLiteral("exports.download.writeFailed"), {{"reason", reason}})});
        return;
    }
    m_received += piece.size();
    emit progress(m_received, m_expected);
}

void ExportDownload::onAnswer(const net::HttpResult& result)
{
    m_inFlight.reset();
    if (const auto* failure = std::get_if<net::NetworkFailure>(&result)) {
        discardFile();
        fail({net::RequestError::network(failure->message), {}});
        return;
    }
    net::HttpAnswer answer = std::get<net::HttpAnswer>(result);
    // Any status outside 2xx is a refusal, and the partial file is discarded.
    if (answer.status / 100 != 2) {
        discardFile();
        fail({net::RequestError::fromApi(downloadRefusal(answer)), {}});
        return;
    }
    // Whatever the transport kept back comes last.
    onChunk(answer.body);
    if (m_writeFailed)
        return;
    bool hasLength = false;
    // A missing or malformed header leaves hasLength false, so only the zero-byte check applies.
    // For example, Content-Length 1000 with 800 bytes received is discarded as incomplete; with no
    // header, the same 800 bytes are committed.
    const qint64 announced = answer.header("Content-Length").trimmed().toLongLong(&hasLength);
    if (m_received == 0 || (hasLength && announced != m_received)) {
        qCInfo(lcExports) << "download of" << m_id << "ended after" << m_received << "bytes";
        discardFile();
        // An empty body counts as a refusal taken from the answer, not as an incomplete file.
        if (m_received == 0)
            fail({net::RequestError::fromApi(downloadRefusal(answer)), {}});
        else
            fail({std::nullopt, i18n::text(QStringLiteral("exports.download.incomplete"))});
        return;
    }
    commitBeside();
}

void ExportDownload::commitBeside()
{
    // Putting the file in place flushes all of it to disk first, which takes far longer than a frame
    // for a large file: that one call runs on a short-lived thread while nothing here touches the file.
    auto outcome = std::make_shared<std::optional<QString>>(); // a failure's reason
    QSaveFile* file = m_file.get();
    m_committer = QThread::create([file, outcome] {
        if (!file->commit())
            *outcome = file->errorString();
    });
    connect(m_committer, &QThread::finished, this, [this, outcome] {
        m_committer->deleteLater();
        m_committer = nullptr;
        // After a successful commit, destroying the QSaveFile leaves the final file in place.
        m_file.reset();
        if (*outcome) {
            fail({std::nullopt, i18n::text(QStringLiteral("exports.download.writeFailed"), {{"reason", **outcome}})});
            return;
        }
        end(DownloadEnd::Saved);
    });
    m_committer->start();
}

void ExportDownload::cancel()
{
    // A download that has already ended is left alone, so finished is not sent twice.
    if (m_ended || m_committer)
        return; // the whole file is being put in place: too late to cancel
    if (m_inFlight)
        m_inFlight->abort();
    m_inFlight.reset();
    discardFile();
    end(DownloadEnd::Cancelled);
}

void ExportDownload::discardFile()
{
    if (!m_file)
        return;
    m_file->cancelWriting();
    m_file.reset(); // removes the temporary file; the chosen one is untouched
}

void ExportDownload::fail(DownloadFailure failure)
{
    // The failure is stored before end emits, so handlers of finished can read failure().
    m_failure = std::move(failure);
    end(DownloadEnd::Failed);
}

void ExportDownload::end(DownloadEnd how)
{
    // finished is emitted at most once, and the first end that arrives sets the outcome.
    if (m_ended)
        return;
    m_ended = true;
    emit finished(how);
}

} // namespace talvo::exports
