/*
 * Starts the development service binary on a port it picks itself, reads that port from the
 * service's standard output, and sends JSON development requests to it, each waited for by a short
 * local event loop. `start()` must succeed first: until then `m_port` is 0, and `origin()`,
 * `baseUrl()` and every request point at port 0. The destructor stops the process if it still
 * runs. The request helpers all go through `call`, so each one reports failure, timeout or an HTTP
 * error the same way.
 */
#include "tests/support/DevServiceProcess.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace talvo::testing {

namespace {
// One bound, used for the process start, for each wait on its output, and for each development
// request.
constexpr int kStartTimeoutMs = 20000;
}

DevServiceProcess::DevServiceProcess()
{
    m_process.setProgram(QStringLiteral(TALVO_DEVSERVICE_BINARY));
    // Port 0 lets the service choose a free port, which `start()` then reads back from its output.
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    // Standard error goes straight to the test's own error output; standard output stays readable
    // for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes must not leave the service behind holding the test runner's output open.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

DevServiceProcess::~DevServiceProcess()
{
    // Stops the process politely first, kills it after 5 s, and waits again so the process has
    // ended before `m_process` is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DevServiceProcess::start()
{
    m_process.start();
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return false;
    static const QRegularExpression listening(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+))"));
    // Output may arrive in pieces, so everything read so far is kept and matched again after each
    // read.
    QByteArray seen;
    // Ends with false when no output comes within the bound or the process closes its output
    // before naming a port.
    while (m_process.waitForReadyRead(kStartTimeoutMs)) {
        seen += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            // `toUShort` gives 0 for a number above 65535, so such a port counts as a failure, as
            // does port 0 itself.
            return m_port != 0;
        }
    }
    return false;
}

QString DevServiceProcess::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString DevServiceProcess::baseUrl() const
{
    return origin() + QStringLiteral("/api/v1");
}

std::optional<QByteArray> DevServiceProcess::call(const QByteArray& verb, const QString& path,
                                                  const QJsonObject& body) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // An empty body sends no payload at all, which is what the GET and DELETE helpers pass.
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson();
    // `reply` is declared after `network`, so it is deleted while its manager still exists.
    const std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, payload));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStartTimeoutMs, &loop, &QEventLoop::quit); // a bound, not a wait
    // A reply that has already finished would never emit `finished` again, and the loop would then
    // sit until the bound.
    if (!reply->isFinished())
        loop.exec();
    // A reply that hit the bound is still unfinished and is reported as none, the same as a
    // network or HTTP error.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return reply->readAll();
}

QString DevServiceProcess::sessionToken(const QString& email, std::optional<qint64> expiresInS) const
{
    QJsonObject body{{"email", email}};
    if (expiresInS)
        body.insert("expires_in_s", *expiresInS);
    const std::optional<QByteArray> answer = call("POST", QStringLiteral("/dev/session"), body);
    // An answer that is not JSON, or has no `token`, gives an empty string, the same as a failed
    // request.
    return answer ? QJsonDocument::fromJson(*answer).object().value("token").toString() : QString();
}

std::optional<QJsonObject> DevServiceProcess::postDev(const QString& path, const QJsonObject& body) const
{
    const std::optional<QByteArray> answer = call("POST", path, body);
    if (!answer)
        return std::nullopt;
    return QJsonDocument::fromJson(*answer).object();
}

bool DevServiceProcess::injectFault(const QJsonObject& fault) const
{
    return call("POST", QStringLiteral("/dev/faults"), fault).has_value();
}

bool DevServiceProcess::clearFaults() const
{
    return call("DELETE", QStringLiteral("/dev/faults"), {}).has_value();
}

int DevServiceProcess::stalledRequests() const
{
    const std::optional<QByteArray> answer = call("GET", QStringLiteral("/dev/faults/stalled"), {});
    // `toInt(-1)` also gives -1 when `count` is missing or is not a number.
    return answer ? QJsonDocument::fromJson(*answer).object().value("count").toInt(-1) : -1;
}

bool DevServiceProcess::setArchiveKnobs(const QJsonObject& knobs) const
{
    return call("POST", QStringLiteral("/dev/archive"), knobs).has_value();
}

bool DevServiceProcess::resetArchive() const
{
    return call("DELETE", QStringLiteral("/dev/archive"), {}).has_value();
}

} // namespace talvo::testing
