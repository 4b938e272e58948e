// Buying a plan end to end against the substitute service: a user without a plan chooses one on
// the pricing page, the checkout page the service hands over is paid (the test posts its form as
// the browser would), the page's return link brings the program to the subscription tab, which
// shows the plan, and /me names it by name and code. A second purchase is a plan change and goes
// to the billing portal, whose cancellation the card then shows.

#include "tests/support/DevServiceProcess.h"
#include "ui/account/AccountPage.h"
#include "ui/account/SubscriptionCard.h"
#include "ui/billing/BillingPages.h"
#include "ui/billing/CheckoutReturn.h"
#include "ui/billing/PlanCard.h"
#include "ui/billing/PricingPage.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/Session.h"
#include "ui/widgets/PageState.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace talvo;

namespace {

// A user without a plan; handed to the frame as its signed-in user, and the one who buys.
const QString kBuyer = QStringLiteral("free@talvo.dev");

} // namespace

// The two slots run in order; the second relies on the PRO plan bought in the first.
class IntegrationBillingTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
    // Returned by addBillingPages and not owned here; it remembers the plan awaiting the
    // checkout's return.
    billing::CheckoutReturn* m_checkoutReturn = nullptr;
    // Every URL the frame asks to open externally, collected by the opener installed in
    // initTestCase.
    QList<QUrl> m_opened;
    // Plays the browser, fetching the checkout and portal pages straight from the service.
    QNetworkAccessManager m_browser;

    frame::FrameServices& services() { return m_frame->services(); }

    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                // Runs zero-delay work on the manual timers on every poll, so that answers
                // deferred to a later turn get through.
                m_timers.advance(0);
                return done();
            },
            10000);
    }

    billing::PricingPage* pricing() { return qobject_cast<billing::PricingPage*>(m_frame->currentPage()); }

    // Finds a plan card by its code; null while the page or its plans have not loaded yet, which
    // callers poll through waitFor.
    billing::PlanCard* card(const QString& code)
    {
        if (!pricing())
            return nullptr;
        for (billing::PlanCard* each : pricing()->cards()) {
            if (each->plan().code == code)
                return each;
        }
        return nullptr;
    }

    account::SubscriptionCard* subscriptionCard()
    {
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<account::SubscriptionCard*>() : nullptr;
    }

    // What the browser gets for the page: GET, or POST of the page's form.
    QString fetch(const QUrl& url, bool post = false)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        QNetworkReply* reply = post ? m_browser.post(request, QByteArray()) : m_browser.get(request);
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
            return {};
        const QString body = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        return body;
    }

private slots:
    void initTestCase()
    {
        // Set globally before the frame exists, so the checked texts ("Pay", "Renews on ", "Change
        // plan") are in English.
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(m_service.start());
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), kBuyer});
        // The user stores are built on the frame's services; the account page below needs them, so
        // they must exist before any navigation.
        m_stores = std::make_unique<indicators::UserStores>(services().client, services().timers, services().store,
                                                            services().session);
        // The account page is registered here with the stores, while the billing pages come from
        // addBillingPages.
        m_frame->addPage(QStringLiteral("account"),
                         [this](frame::FrameServices& s, const frame::RouteMatch& match, const frame::Location&) {
                             return new account::AccountPage(s, *m_stores, match);
                         });
        m_checkoutReturn = billing::addBillingPages(*m_frame);
        // Instead of launching a browser, the URL is recorded and success is reported, so the
        // frame carries on as if the page had opened.
        services().links.setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        m_frame->resize(1300, 900);
        m_frame->show();
        m_frame->start(QStringLiteral("/pricing"));
        // The session has to know the user before the pricing page can tell which card is current.
        QVERIFY(waitFor([&] { return services().session.me().has_value(); }));
    }

    void cleanupTestCase()
    {
        m_stores.reset();
        m_frame.reset();
    }

    void buyAPlanAndComeBack()
    {
        QVERIFY(waitFor([&] { return card(QStringLiteral("PRO")) != nullptr; }));
        // Five plan cards; for a user without a plan, PRO offers Choose.
        QCOMPARE(pricing()->cards().size(), 5);
        QCOMPARE(card(QStringLiteral("PRO"))->action(), billing::CardAction::Choose);
        QTest::mouseClick(card(QStringLiteral("PRO"))->actionButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !m_opened.isEmpty(); }));
        // The checkout page is served by the local service; the plan stays pending until the
        // return link comes back.
        const QUrl checkoutPage = m_opened.takeFirst();
        QCOMPARE(checkoutPage.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m_checkoutReturn->pendingPlan(), QStringLiteral("PRO"));

        // The browser shows the page and pays.
        const QString page = fetch(checkoutPage);
        QVERIFY2(page.contains(QStringLiteral("Pay")), qPrintable(page));
        // Paying is a POST to the checkout URL plus "/pay"; the answer carries the link back into
        // the app.
        const QString paid = fetch(QUrl(checkoutPage.toString() + QStringLiteral("/pay")), true);
        // Captures the href value that uses the app's link scheme, up to the closing quote.
        static const QRegularExpression returnLink(QStringLiteral("href=\"(talvo://[^\"]+)\""));
        const QRegularExpressionMatch match = returnLink.match(paid);
        QVERIFY2(match.hasMatch(), qPrintable(paid));
        // The link is taken from HTML, where "&" is written "&amp;"; unescaping restores the
        // second query parameter, so "checkout=success&amp;plan=PRO" becomes
        // "checkout=success&plan=PRO".
        const QString link = match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));

        // The system hands the link to the program.
        frame::DeepLinkListener listener(services().router, net::BuildKind::Desktop);
        // Handling is immediate: the router is at the subscription tab on the very next line, and
        // the pending plan has been cleared.
        listener.handle({link});
        QCOMPARE(services().router.current().toString(),
                 QStringLiteral("/account/subscription?checkout=success&plan=PRO"));
        QVERIFY(m_checkoutReturn->pendingPlan().isEmpty());
        // The subscription card loads from the service, so the test waits until its page state
        // shows Content.
        QVERIFY(waitFor([&] {
            return subscriptionCard() && subscriptionCard()->state()->screen() == widgets::PageScreen::Content;
        }));
        QCOMPARE(subscriptionCard()->badgeTexts(), QStringList({"Pro", "Active"}));
        QVERIFY(subscriptionCard()->lineTexts().first().startsWith(QStringLiteral("Renews on ")));
        QCOMPARE(subscriptionCard()->planButton()->text(), QStringLiteral("Change plan"));

        // The renewed token brings the new plan into /me, by name and by code.
        QVERIFY(waitFor([&] {
            const std::optional<net::CurrentUser>& me = services().session.me();
            return me && me->planCode == QStringLiteral("PRO");
        }));
        // By now the session's user carries the plan's display name and the "api" feature, as well
        // as its code.
        QCOMPARE(services().session.me()->plan, std::optional<QString>(QStringLiteral("Pro")));
        QVERIFY(services().session.me()->hasFeature(QStringLiteral("api")));
    }

    void aPlanChangeGoesThroughThePortal()
    {
        services().router.navigate(QStringLiteral("/pricing"));
        QVERIFY(waitFor([&] { return card(QStringLiteral("CORE")) != nullptr; }));
        // After the first slot, PRO is the current plan, so choosing CORE is a plan change.
        QCOMPARE(card(QStringLiteral("PRO"))->action(), billing::CardAction::Current);
        QTest::mouseClick(card(QStringLiteral("CORE"))->actionButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !m_opened.isEmpty(); }));
        // A plan change opens the billing portal rather than a checkout, and no plan is left
        // pending.
        const QUrl portal = m_opened.takeFirst();
        QVERIFY2(portal.path().contains(QStringLiteral("/dev/billing/portal/")), qPrintable(portal.toString()));
        QVERIFY(m_checkoutReturn->pendingPlan().isEmpty());

        // Cancelling in the portal is a POST to its URL plus "/cancel"; the answer then offers to
        // reactivate.
        const QString cancelled = fetch(QUrl(portal.toString() + QStringLiteral("/cancel")), true);
        QVERIFY2(cancelled.contains(QStringLiteral("Reactivate")), qPrintable(cancelled));
        // Opening the subscription tab again reloads the card, whose first line then shows the end
        // date instead of the renewal.
        services().router.navigate(QStringLiteral("/account/subscription"));
        QVERIFY(waitFor([&] {
            return subscriptionCard() && !subscriptionCard()->lineTexts().isEmpty() &&
                   subscriptionCard()->lineTexts().first().startsWith(QStringLiteral("Ends on "));
        }));
    }
};

QTEST_MAIN(IntegrationBillingTest)
#include "tst_integration_billing.moc"
