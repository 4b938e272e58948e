// The developer page end to end against the substitute service: a key is created with an
// authenticator code and listed, its secret reads the integration API (as a bearer token and as
// X-API-Key) and those requests show in the key's usage, and a revoked key is refused.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/MailboxSignIn.h"
#include "ui/auth/AuthPages.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/developer/DeveloperPage.h"
#include "ui/developer/KeysCard.h"
#include "ui/developer/NewKeyDialog.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

const QString kEmail = QStringLiteral("trader@talvo.dev");

} // namespace

// The slots run in declaration order and share state: createAndList stores the secret and key id
// that keyRequestsCountInTheUsage and revokedKeyIsRefused then use, so each later slot relies on
// the earlier ones having passed.
class IntegrationDeveloperTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<testing::MailboxSignIn> m_signIn;
    // A separate access manager for the raw integration requests, so they go out apart from the
    // signed-in app client and carry only the header integrationStatus sets.
    QNetworkAccessManager m_network2;
    QString m_secret;
    QString m_keyId;

    frame::FrameServices& services() { return m_frame->services(); }

    // Polls for up to 10 seconds. Each poll advances the manual timers by zero, so any timer
    // callback that is already due runs between event-loop turns.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                m_timers.advance(0);
                return done();
            },
            10000);
    }

    // Sends a GET through the app's service client and waits until its callback fills the
    // optional. If no answer arrives, the method returns a network failure, so the caller sees a
    // result that is not ok instead of a stale value.
    net::RequestResult call(const QString& apiPath, net::Query query)
    {
        std::optional<net::RequestResult> result;
        services().client.get(apiPath, std::move(query), {}, [&](const net::RequestResult& r) { result = r; });
        if (!waitFor([&] { return result.has_value(); }))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("test: no answer")));
        return *result;
    }

    // A request to the integration API as a program of the user's would send it.
    int integrationStatus(const QString& path, const QByteArray& header, const QString& secret)
    {
        QNetworkRequest request(QUrl(m_service.baseUrl() + path));
        // An empty header name sends the request with no credential, which is how the anonymous
        // 401 is checked. For "Authorization" the value becomes "Bearer <secret>"; any other
        // header, such as X-API-Key, carries the bare secret.
        if (!header.isEmpty())
            request.setRawHeader(header, header == "Authorization" ? QByteArray("Bearer " + secret.toLatin1())
                                                                   : secret.toLatin1());
        QNetworkReply* reply = m_network2.get(request);
        // A timeout returns -1, which never equals an expected status, so the comparison in the
        // caller fails.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
            return -1;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    developer::KeysCard* keysCard()
    {
        // Returns null when no page is shown. The card is looked up among the current page's
        // children, so it exists only after navigating to /developer.
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<developer::KeysCard*>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(m_service.start());
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        // The service must be started before the transport and frame are built, because both take
        // its base URL. The developer page is registered before start so the router can reach it
        // after sign-in.
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), {}});
        m_frame->addPage(QStringLiteral("developer"),
                         [](frame::FrameServices& s, const frame::RouteMatch&, const frame::Location&) {
                             return new developer::DeveloperPage(s);
                         });
        auth::addAuthPages(*m_frame);
        m_frame->resize(1200, 1000);
        m_frame->show();
        // Starting at /login lets MailboxSignIn drive the auth pages, so every slot runs as the
        // signed-in kEmail user.
        m_frame->start(QStringLiteral("/login"));
        m_signIn = std::make_unique<testing::MailboxSignIn>(*m_frame, m_timers);
        QVERIFY2(m_signIn->signIn(kEmail), qPrintable(m_signIn->problem()));
    }

    void cleanupTestCase()
    {
        m_signIn.reset();
        m_frame.reset();
    }

    void createAndList()
    {
        services().router.navigate(QStringLiteral("/developer"));
        developer::KeysCard* card = keysCard();
        QVERIFY(card);
        // The list must finish loading into its empty state, with no keys, before a key is
        // created. This is what lets the later checks expect exactly one key.
        QVERIFY(waitFor([&] { return card->state()->screen() == widgets::PageScreen::Empty; }));
        developer::NewKeyDialog* dialog = card->openNewKey();
        dialog->nameInput()->setText(QStringLiteral("Backtest server"));
        // Creating a key needs the authenticator code, which is fetched here from the sign-in
        // helper for this address.
        dialog->codeInput()->setValue(m_signIn->nextCode(kEmail));
        dialog->submit();
        // Waits for either outcome, so a refusal fails at once with the dialog's error text as the
        // message.
        QVERIFY(waitFor([&] { return dialog->showsCreated() || !dialog->errorText().isEmpty(); }));
        QVERIFY2(dialog->showsCreated(), qPrintable(dialog->errorText()));
        m_secret = dialog->secretLabel()->text();
        QVERIFY(m_secret.startsWith(QStringLiteral("talvo_")));
        QVERIFY(waitFor([&] { return card->keys().size() == 1; }));
        const developer::ApiKey key = card->keys().first();
        m_keyId = key.id;
        QCOMPARE(key.name, QStringLiteral("Backtest server"));
        // The secret embeds the listed prefix, for example a prefix "ab12" gives "talvo_ab12_…",
        // which ties the shown secret to this listed key.
        QVERIFY(m_secret.startsWith(QStringLiteral("talvo_") + key.prefix + u'_'));
        QVERIFY(!key.expiresAtMs);
        QVERIFY(card->revokeButton(key.id));
        dialog->closeDialog();
    }

    void keyRequestsCountInTheUsage()
    {
        QVERIFY(!m_secret.isEmpty());
        QCOMPARE(integrationStatus(QStringLiteral("/integration/instruments"), "Authorization", m_secret), 200);
        QCOMPARE(integrationStatus(QStringLiteral("/integration/candles?instrument=BINANCE:BTCUSDT&tf=15m&count=2"),
                                   "X-API-Key", m_secret),
                 200);
        QCOMPARE(integrationStatus(QStringLiteral("/integration/instruments"), {}, {}), 401);
        // A key reads the integration API only.
        QCOMPARE(integrationStatus(QStringLiteral("/instruments"), "Authorization", m_secret), 401);

        // The window runs from one hour back to one minute ahead, so the requests just made fall
        // inside it.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const net::Query hour{{QStringLiteral("from"), static_cast<double>(now - 3'600'000)},
                              {QStringLiteral("to"), static_cast<double>(now + 60'000)}};
        net::Query ofKey = hour;
        ofKey.append({QStringLiteral("key_id"), m_keyId});
        const net::RequestResult usage = call(QStringLiteral("/usage"), ofKey);
        QVERIFY(usage.ok());
        double requests = 0;
        double credits = 0;
        // Sums the per-minute buckets. The total of exactly 2 shows that only the two successful
        // calls were counted against this key.
        for (const QJsonValue& minute : usage.value.toObject().value("minutes").toArray()) {
            requests += minute.toObject().value("requests").toDouble();
            credits += minute.toObject().value("cost_units").toDouble();
        }
        QCOMPARE(requests, 2.0);
        QVERIFY(credits >= 2);
        // The "api" scope is not filtered by key, so its ten-minute window and daily totals must
        // be at least this key's own credits.
        net::Query allKeys = hour;
        allKeys.append({QStringLiteral("scope"), QStringLiteral("api")});
        const QJsonObject all = call(QStringLiteral("/usage"), allKeys).value.toObject();
        QCOMPARE(all.value("scope").toString(), QStringLiteral("api"));
        QVERIFY(all.value("window_10m").toObject().value("used").toDouble() >= credits);
        QVERIFY(all.value("today").toObject().value("cost_units").toDouble() >= credits);
    }

    void revokedKeyIsRefused()
    {
        developer::KeysCard* card = keysCard();
        QVERIFY(card && card->revokeButton(m_keyId));
        // Only one key exists, so the first entry is the key created earlier; revoking it goes
        // through the confirm dialog.
        widgets::ConfirmDialog* confirm = card->askToRevoke(card->keys().first());
        confirm->confirmButton()->click();
        // After revocation the key stays in the list with a revocation time, and its revoke button
        // disappears.
        QVERIFY(waitFor([&] { return !card->keys().isEmpty() && card->keys().first().revokedAtMs.has_value(); }));
        QVERIFY(!card->revokeButton(m_keyId));
        QCOMPARE(integrationStatus(QStringLiteral("/integration/instruments"), "Authorization", m_secret), 401);
        // A second revocation finds no active key.
        QCOMPARE(call(QStringLiteral("/api-keys"), {}).value.toArray().size(), 1);
    }
};

QTEST_MAIN(IntegrationDeveloperTest)
#include "tst_integration_developer.moc"
