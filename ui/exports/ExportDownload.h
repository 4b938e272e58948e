#pragma once
// Downloading one ready export to a file the user picks: the record is read again (a file no
// longer kept ends here with the service's "expired" error), the save dialog proposes the bare
// file name, then the body is streamed straight from the transport (bearer token, no renewal, no
// rate-limit pause) into a QSaveFile. The chosen file is replaced only once the whole body has
// arrived and its length matches the announced one; a failed or cancelled download leaves what
// was there before untouched. The body never sits whole in memory, and the final flush to disk
// runs beside the interface thread.

#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"
#include "ui/net/HttpTransport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSaveFile;
class QThread;

namespace talvo::core {
class Timers;
}
namespace talvo::net {
class ServiceClient;
}

namespace talvo::exports {

struct ExportRecord;

// Asks where to save, with the proposed name; none when the user cancels.
using ChoosePath = std::function<std::optional<QString>(const QString& proposedName)>;

enum class DownloadEnd { Saved, Cancelled, Failed };

struct DownloadFailure final {
    std::optional<net::RequestError> request; // the service or the network
    QString localText;                        // otherwise: what went wrong here, in words
};

class ExportDownload final : public QObject {
    Q_OBJECT
public:
    ExportDownload(net::ServiceClient& client, core::Timers& timers, ChoosePath choosePath, QObject* parent = nullptr);
    ~ExportDownload() override;

    void start(const QString& exportId);
    // Stops at once: nothing more is written and the chosen file stays as it was.
    void cancel();

    const QString& exportId() const { return m_id; }
    bool streaming() const { return m_file != nullptr; }
    qint64 received() const { return m_received; }
    // The file's length when known (announced by the answer, else the record's size), or -1.
    qint64 expected() const { return m_expected; }
    const QString& path() const { return m_path; }
    const std::optional<DownloadFailure>& failure() const { return m_failure; }

signals:
    void progress(qint64 received, qint64 expected);
    void finished(talvo::exports::DownloadEnd end);

private:
    void onRecord(const ExportRecord& record);
    void stream(const QString& fileName);
    void onChunk(const QByteArray& piece);
    void onAnswer(const net::HttpResult& result);
    void fail(DownloadFailure failure);
    void end(DownloadEnd how);
    void discardFile();
    void commitBeside();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    ChoosePath m_choosePath;
    QString m_id;
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QThread* m_committer = nullptr; // while the complete file is put in place
    std::optional<net::AbortController> m_inFlight;
    qint64 m_received = 0;
    qint64 m_expected = -1;
    bool m_writeFailed = false;
    bool m_ended = false;
    std::optional<DownloadFailure> m_failure;
};

// The ApiError of a download that the service refused (any status outside 2xx, or no body).
net::ApiError downloadRefusal(const net::HttpAnswer& answer);

} // namespace talvo::exports
