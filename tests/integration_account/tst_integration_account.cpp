// The account page end to end against the substitute service: the sessions list keeps one row per
// session across a token renewal, the whole `notify` object round-trips, and an e-mail change goes
// from the security tab through the development mailbox and the program's own link to the
// confirmation screen.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/MailboxSignIn.h"
#include "ui/account/AccountPage.h"
#include "ui/account/ProfileTab.h"
#include "ui/account/SecurityTab.h"
#include "ui/account/SessionsCard.h"
#include "ui/auth/AuthPages.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Switch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

const QString kEmail = QStringLiteral("trader@talvo.dev");
const QString kNewEmail = QStringLiteral("trader.new@talvo.dev");

} // namespace

// Drives the real application frame and its pages against the service. initTestCase signs in
// through the mailbox before any test runs. The tests then share that one signed-in session in
// slot order, and the last test ends it. Time is manual, so every wait also advances it by zero to
// deliver the timers that are due.
class IntegrationAccountTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
    std::unique_ptr<testing::MailboxSignIn> m_signIn;

    frame::FrameServices& services() { return m_frame->services(); }
    QString path() { return services().router.current().toString(); }

    // Polls for up to ten seconds. Each poll first fires timers already due, since the frame's
    // deferred work would otherwise never run under manual time.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                m_timers.advance(0);
                return done();
            },
            10000);
    }

    // Sends through the frame's own client, so the request carries the signed-in session; a
    // timeout becomes a network failure.
    net::RequestResult call(const QByteArray& method, const QString& apiPath, std::optional<QJsonValue> body = {})
    {
        std::optional<net::RequestResult> result;
        services().client.request(method, apiPath, net::RequestOptions{{}, std::move(body), {}, false, std::nullopt},
                                  [&](const net::RequestResult& r) { result = r; });
        if (!waitFor([&] { return result.has_value(); }))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("test: no answer")));
        return *result;
    }

    // Searches only under the current page, so widgets of pages navigated away from are not found,
    // and no page gives null. The default empty name matches any child of type T.
    template <typename T> T* findOnPage(const QString& name = {})
    {
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<T*>(name) : nullptr;
    }

private slots:
    void initTestCase()
    {
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(m_service.start());
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        // The frame gets the manual timers, the store, the network status and the transport. Pages
        // are registered after this but before start.
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), {}});
        m_stores = std::make_unique<indicators::UserStores>(services().client, services().timers, services().store,
                                                            services().session);
        // The account route builds an AccountPage over the shared user stores created above, so
        // those stores must outlive the page.
        m_frame->addPage(QStringLiteral("account"),
                         [this](frame::FrameServices& s, const frame::RouteMatch& match, const frame::Location&) {
                             return new account::AccountPage(s, *m_stores, match);
                         });
        auth::addAuthPages(*m_frame);
        m_frame->resize(1100, 900);
        m_frame->show();
        // Starting on the login route lets MailboxSignIn drive the sign-in screens.
        m_frame->start(QStringLiteral("/login"));
        m_signIn = std::make_unique<testing::MailboxSignIn>(*m_frame, m_timers);
        QVERIFY2(m_signIn->signIn(kEmail), qPrintable(m_signIn->problem()));
    }

    // The sign-in helper and the stores hold references into the frame and its services, so they
    // are released before the frame.
    void cleanupTestCase()
    {
        m_signIn.reset();
        m_stores.reset();
        m_frame.reset();
    }

    void sessionsKeepTheirIdAcrossARenewal()
    {
        services().router.navigate(QStringLiteral("/account/security"));
        auto* card = findOnPage<account::SessionsCard>();
        QVERIFY(card);
        // The card loads its sessions asynchronously, so rows are read only once its page state
        // shows content.
        QVERIFY(waitFor([&] { return card->state()->screen() == widgets::PageScreen::Content; }));
        // Finds the row marked current, and rereads the rows on every call, so it also sees them
        // after the reload below.
        const auto current = [&]() -> std::optional<account::SessionRow> {
            for (const account::SessionRow& row : card->rows()) {
                if (row.current)
                    return row;
            }
            return std::nullopt;
        };
        QVERIFY(current());
        const QString sid = current()->sid;
        QCOMPARE(current()->client, QStringLiteral("desktop"));
        // A fresh sign-in has not been renewed yet, so the counter starts at 0.
        QCOMPARE(current()->refreshCount, std::optional<int>(0));
        const int rows = static_cast<int>(card->rows().size());

        bool renewed = false;
        // Renewing the token must keep the same session id and the same number of rows, while the
        // counter goes from 0 to 1.
        services().client.refreshToken(
            [&](const net::RefreshOutcome& outcome) { renewed = outcome.kind == net::RefreshOutcome::Kind::Ok; });
        QVERIFY(waitFor([&] { return renewed; }));
        // The card does not pick up the renewal by itself: it is reloaded, and the test waits
        // until loading ends.
        card->loader()->reload();
        QVERIFY(waitFor([&] { return !card->loader()->loading(); }));
        QCOMPARE(static_cast<int>(card->rows().size()), rows);
        QVERIFY(current());
        QCOMPARE(current()->sid, sid);
        QCOMPARE(current()->refreshCount, std::optional<int>(1));
    }

    void productUpdatesKeepTheOtherNotifyMembers()
    {
        services().router.navigate(QStringLiteral("/account"));
        auto* profile = findOnPage<account::ProfileTab>();
        QVERIFY(profile);
        const bool before = profile->productUpdatesSwitch()->isChecked();
        // Clicking flips the switch and saves; busy clears once the save has answered.
        profile->productUpdatesSwitch()->click();
        QVERIFY(waitFor([&] { return !profile->busy(); }));
        const QJsonObject notify = call("GET", QStringLiteral("/me")).value.toObject().value("notify").toObject();
        QCOMPARE(notify.value("product_updates").toBool(), !before);
        // The service must still hold a member the client never handles, so the save must not drop
        // members it does not know.
        QCOMPARE(notify.value("security"), QJsonValue(true)); // a member this client does not know
    }

    void emailChangeThroughTheMailboxAndTheAppLink()
    {
        services().router.navigate(QStringLiteral("/account/security"));
        auto* tab = findOnPage<account::SecurityTab>();
        QVERIFY(tab);
        tab->newEmailEdit()->setText(kNewEmail);
        // The code comes from the mailbox of the current address, which authorises the change.
        tab->codeInput()->setValue(m_signIn->nextCode(kEmail));
        tab->sendButton()->click();
        // Either outcome ends the wait; if sending failed, the next line reports the form error.
        QVERIFY(waitFor([&] { return tab->sent() || !tab->formError().isEmpty(); }));
        QVERIFY2(tab->sent(), qPrintable(tab->formError()));

        // The confirmation goes to the new address, and its link must use the program's own scheme
        // with the token in the fragment.
        const QString link = m_signIn->newestLink(kNewEmail);
        QVERIFY2(link.startsWith(QStringLiteral("talvo://auth/email#token=")), qPrintable(link));
        frame::DeepLinkListener links(services().router, net::BuildKind::Desktop);
        // Handing the link to the deep-link listener, as the system would, routes to the e-mail
        // confirmation page.
        links.handle({link});
        QCOMPARE(services().router.current().path, QStringLiteral("/auth/email"));
        QVERIFY(waitFor([&] { return findOnPage<QLabel>(QStringLiteral("emailChangedText")) != nullptr; }));
        // The old sessions ended: this one signs out too.
        QVERIFY(waitFor([&] { return !services().session.me().has_value(); }));
        // Afterwards the service has a session for the new address and none for the old one.
        QVERIFY(!m_service.sessionToken(kNewEmail).isEmpty());
        QVERIFY(m_service.sessionToken(kEmail).isEmpty());
    }
};

QTEST_MAIN(IntegrationAccountTest)
#include "tst_integration_account.moc"
