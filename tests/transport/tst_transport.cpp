// The real transport on loopback: answers that never come time out, a streamed download times
// out only after a silence, other origins are refused before anything is sent, and keep-alive
// requests outlive the transport while ordinary ones go with it.

#include "tests/support/DevServiceProcess.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/TokenRenewal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using namespace talvo;
using namespace talvo::net;

namespace {

const QString kTrader = QStringLiteral("trader@talvo.dev");

HttpRequest getRequest(const QString& url)
{
    HttpRequest request;
    request.url = QUrl(url);
    request.headers.append(QPair<QByteArray, QByteArray>("Accept", "application/json"));
    return request;
}

QString failureOf(const std::optional<HttpResult>& result)
{
    const auto* failure = result ? std::get_if<NetworkFailure>(&*result) : nullptr;
    return failure ? failure->message : QString();
}

int statusOf(const std::optional<HttpResult>& result)
{
    const auto* answer = result ? std::get_if<HttpAnswer>(&*result) : nullptr;
    return answer ? answer->status : 0;
}

// Lets the event loop turn without waiting for any timer: what is ready to happen happens.
void settle()
{
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class TransportTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    core::ManualTimers m_timers;

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        i18n::setLocale(QStringLiteral("en"));
    }

    void cleanup() { QVERIFY(m_service.clearFaults()); }

    void stalledAnswerTimesOut_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("boundMs");
        QTest::newRow("ordinary request") << false << kAnswerTimeoutMs;
        QTest::newRow("streamed download") << true << kStreamIdleTimeoutMs;
    }

    // The service accepts the request and never answers: the bound ends it as a network failure
    // whose text says it timed out.
    void stalledAnswerTimesOut()
    {
        QFETCH(bool, streamed);
        QFETCH(int, boundMs);
        QVERIFY(m_service.injectFault(QJsonObject{{"path", "/meta/build"}, {"stall", true}}));
        QtHttpTransport transport(m_service.baseUrl(), m_timers);
        HttpRequest request = getRequest(m_service.baseUrl() + QStringLiteral("/meta/build"));
        if (streamed)
            request.onChunk = [](const QByteArray&) {};
        std::optional<HttpResult> result;
        transport.send(request, {}, [&result](HttpResult r) { result = std::move(r); });
        QTRY_COMPARE(m_service.stalledRequests(), 1);

        m_timers.advance(boundMs - 1);
        settle();
        QVERIFY(!result);
        m_timers.advance(1);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(failureOf(result), QString::fromLatin1(kTimedOutMessage));
        QCOMPARE(errorText(RequestError::network(failureOf(result))), QStringLiteral("The request timed out."));
        QTRY_COMPARE(m_service.stalledRequests(), 0); // the connection was closed
    }

    // Each piece of a streamed download starts the silence bound again.
    void streamedDownloadTimesOutAfterSilence()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(server.serverPort());
        QtHttpTransport transport(base, m_timers);
        HttpRequest request = getRequest(base + QStringLiteral("/exports/1/download"));
        QByteArray received;
        request.onChunk = [&received](const QByteArray& piece) { received += piece; };
        std::optional<HttpResult> result;
        transport.send(request, {}, [&result](HttpResult r) { result = std::move(r); });

        QTRY_VERIFY(server.hasPendingConnections());
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray head;
        QTRY_VERIFY((head += socket->readAll()).contains("\r\n\r\n"));

        m_timers.advance(kStreamIdleTimeoutMs - 1000);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100\r\n\r\n");
        socket->write(QByteArray(10, 'x'));
        QTRY_COMPARE(received.size(), 10);

        m_timers.advance(kStreamIdleTimeoutMs - 1);
        settle();
        QVERIFY(!result);
        m_timers.advance(1);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(failureOf(result), QString::fromLatin1(kTimedOutMessage));
    }

    // A stalled /me no longer keeps the session loading for ever: it ends like an unanswered
    // load, and the stored token stays for the next start.
    void stalledSessionLoadEnds()
    {
        QVERIFY(m_service.injectFault(QJsonObject{{"path", "/me"}, {"stall", true}}));
        QtHttpTransport transport(m_service.baseUrl(), m_timers);
        core::MemoryLocalStore store;
        core::AppEvents events;
        RateLimitGate gate(m_timers);
        ServiceClient client(
            ServiceClientDeps{transport, m_timers, store, events, gate, BuildKind::Desktop, m_service.baseUrl()});
        TokenRenewal renewal(client, m_timers);
        client.setTokenRenewal(&renewal);
        client.credentials().setSessionToken(m_service.sessionToken(kTrader));
        Session session(client, renewal);
        session.start();
        m_timers.advance(0);
        QTRY_COMPARE(m_service.stalledRequests(), 1);
        QVERIFY(session.loading());

        m_timers.advance(kAnswerTimeoutMs);
        QTRY_VERIFY(!session.loading());
        QVERIFY(!session.me());
        QVERIFY(!client.credentials().sessionToken().isEmpty());
    }

    void otherOriginsAreRefusedUnsent_data()
    {
        QTest::addColumn<QString>("target"); // %1: the decoy's port, %2: a second decoy's port
        QTest::addColumn<bool>("sent");
        QTest::newRow("the service's own origin") << QStringLiteral("http://127.0.0.1:%1/api/v1/meta/build") << true;
        QTest::newRow("foreign host") << QStringLiteral("http://localhost:%1/api/v1/meta/build") << false;
        QTest::newRow("foreign host by address") << QStringLiteral("http://[::1]:%1/api/v1/meta/build") << false;
        QTest::newRow("foreign port") << QStringLiteral("http://127.0.0.1:%2/api/v1/meta/build") << false;
        QTest::newRow("foreign scheme") << QStringLiteral("https://127.0.0.1:%1/api/v1/meta/build") << false;
        QTest::newRow("foreign scheme, default port") << QStringLiteral("https://127.0.0.1/api/v1/meta/build") << false;
    }

    // The service's base is a decoy that counts connections; a second decoy listens on another
    // port. A refused request fails at once and no decoy ever sees a connection.
    void otherOriginsAreRefusedUnsent()
    {
        QFETCH(QString, target);
        QFETCH(bool, sent);
        QTcpServer decoy;
        QTcpServer otherPort;
        QVERIFY(decoy.listen(QHostAddress::Any));
        QVERIFY(otherPort.listen(QHostAddress::Any));
        QtHttpTransport transport(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(decoy.serverPort()), m_timers);
        std::optional<HttpResult> result;
        const QString url = QString(target)
                                .replace(QStringLiteral("%1"), QString::number(decoy.serverPort()))
                                .replace(QStringLiteral("%2"), QString::number(otherPort.serverPort()));
        AbortController abort;
        transport.send(getRequest(url), abort.signal(), [&result](HttpResult r) { result = std::move(r); });
        if (sent) {
            QTRY_VERIFY(decoy.hasPendingConnections());
            abort.abort();
            return;
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(failureOf(result), QStringLiteral("refused: not the service's origin"));
        settle();
        QVERIFY(!decoy.hasPendingConnections());
        QVERIFY(!otherPort.hasPendingConnections());
    }

    // The interface is torn down right after a keep-alive save went out (the window closed): the
    // save still completes, its answer delivered, while an ordinary request sent beside it is given
    // up with the transport and never calls back (whether it had already left is up to the
    // network stack).
    void keepAliveRequestOutlivesTheTransport()
    {
        const QByteArray bearer = "Bearer " + m_service.sessionToken(kTrader).toUtf8();
        const auto put = [&](const QString& tf, int fan, bool keepAlive) {
            HttpRequest request;
            request.method = "PUT";
            request.url = QUrl(m_service.baseUrl() + QStringLiteral("/me/chart-settings/") + tf);
            request.headers = {
                {"Accept", "application/json"}, {"Content-Type", "application/json"}, {"Authorization", bearer}};
            request.body = QJsonDocument(QJsonObject{{"settings", QJsonObject{{"fan", fan}}}, {"version", 0}})
                               .toJson(QJsonDocument::Compact);
            request.hasBody = true;
            request.keepAlive = keepAlive;
            return request;
        };
        std::optional<HttpResult> kept;
        std::optional<HttpResult> ordinary;
        auto transport = std::make_unique<QtHttpTransport>(m_service.baseUrl(), m_timers);
        transport->send(put(QStringLiteral("4h"), 7, true), {}, [&kept](HttpResult r) { kept = std::move(r); });
        transport->send(put(QStringLiteral("12h"), 3, false), {},
                        [&ordinary](HttpResult r) { ordinary = std::move(r); });
        QCOMPARE(transport->keepAliveInFlight(), 1);
        transport.reset();

        QTRY_VERIFY(kept.has_value());
        QCOMPARE(statusOf(kept), 200);
        settle();
        QVERIFY(!ordinary);

        QtHttpTransport reader(m_service.baseUrl(), m_timers);
        HttpRequest list = getRequest(m_service.baseUrl() + QStringLiteral("/me/chart-settings"));
        list.headers.append(QPair<QByteArray, QByteArray>("Authorization", bearer));
        std::optional<HttpResult> rows;
        reader.send(list, {}, [&rows](HttpResult r) { rows = std::move(r); });
        QTRY_VERIFY(rows.has_value());
        QCOMPARE(statusOf(rows), 200);
        const QJsonArray items =
            QJsonDocument::fromJson(std::get<HttpAnswer>(*rows).body).object().value("items").toArray();
        QStringList frames;
        for (const QJsonValue& item : items)
            frames << item.toObject().value("tf").toString();
        QVERIFY(frames.contains(QStringLiteral("4h")));
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
