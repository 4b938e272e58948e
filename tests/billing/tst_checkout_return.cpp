// The way back from a checkout in the browser: the return link and its checks, the return when
// the program comes back to the front, the follow-up polling of the subscription (stopping early
// on a live plan, giving up after 15 reloads), and which addresses the program opens at all.

#include "ui/billing/BillingActions.h"
#include "ui/billing/CheckoutPoll.h"
#include "ui/billing/CheckoutReturn.h"
#include "ui/core/ManualTimers.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::billing;

namespace {

// Builds the record through the program's own JSON parser, with only plan and status set.
SubscriptionRecord subscription(const QString& plan, const QString& status)
{
    return subscriptionFromJson(QJsonObject{{"plan", plan}, {"status", status}});
}

} // namespace

class CheckoutReturnTest final : public QObject {
    Q_OBJECT

private slots:
    void returnLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected"); // empty: not a return link
        // The one accepted result: path /account/subscription with just checkout and plan, in that
        // order.
        const QString back = QStringLiteral("/account/subscription?checkout=success&plan=PRO");
        QTest::newRow("host form") << "talvo://account/subscription?checkout=success&plan=PRO" << back;
        // Members other than checkout and plan, here session and next, are left out of the
        // resulting location.
        QTest::newRow("path form, other members dropped")
            << "talvo:/account/subscription?checkout=success&plan=PRO&session=cs_1&next=/admin" << back;
        // Scheme case, surrounding blanks, a trailing slash and member order do not matter; the
        // result is rebuilt with checkout before plan.
        QTest::newRow("scheme in capitals, trailing slash, blanks")
            << "  TALVO://account/subscription/?plan=PRO&checkout=success " << back;
        QTest::newRow("another tab") << "talvo://account/security?checkout=success&plan=PRO"
                                     << "";
        QTest::newRow("not a success") << "talvo://account/subscription?checkout=cancel&plan=PRO"
                                       << "";
        QTest::newRow("no plan") << "talvo://account/subscription?checkout=success"
                                 << "";
        // A plan whose decoded value contains angle brackets is refused.
        QTest::newRow("plan with markup") << "talvo://account/subscription?checkout=success&plan=PRO%3Cb%3E"
                                          << "";
        // A plan of 65 letters is refused.
        QTest::newRow("plan too long") << QStringLiteral("talvo://account/subscription?checkout=success&plan=") +
                                              QString(65, u'A')
                                       << "";
        // An https address with the same path is not a return link; only the program's own scheme
        // counts.
        QTest::newRow("web address") << "https://talvo.app/account/subscription?checkout=success&plan=PRO"
                                     << "";
        // A sign-in link uses the same scheme but is not a checkout return.
        QTest::newRow("sign-in link") << "talvo://auth/link#token=abcdefghijklmnop"
                                      << "";
    }

    void returnLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        const std::optional<frame::Location> back = frame::parseCheckoutReturnLink(link);
        // Turning both outcomes into strings lets one column cover the refused case (empty) and
        // the accepted one.
        QCOMPARE(back ? back->toString() : QString(), expected);
    }

    void deepLinkListenerTakesTheReturnOnce()
    {
        frame::Router router;
        frame::DeepLinkListener listener(router, net::BuildKind::Desktop);
        const QString link = QStringLiteral("talvo://account/subscription?checkout=success&plan=VEVEZ&session=x1");
        // The session member is dropped and the plan is kept exactly as given.
        listener.handle({link});
        QCOMPARE(router.current().toString(), QStringLiteral("/account/subscription?checkout=success&plan=VEVEZ"));
        router.navigate(QStringLiteral("/chart"));
        // The same link a second time, after the user moved to /chart, must not pull them back.
        listener.handle({link});
        QCOMPARE(router.current().path, QStringLiteral("/chart"));
    }

    void returnWhenTheProgramComesBack()
    {
        frame::Router router;
        CheckoutReturn watcher(router);
        // arm() remembers the plan being bought; the return is taken only once the program has
        // left the front and come back.
        watcher.arm(QStringLiteral("PRO"));
        // Still in front: the browser has not been visited yet.
        watcher.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(router.current().path, QStringLiteral("/"));
        watcher.applicationStateChanged(Qt::ApplicationInactive);
        watcher.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(router.current().toString(), QStringLiteral("/account/subscription?checkout=success&plan=PRO"));
        // Taking the return clears the pending plan, which disarms the watcher.
        QVERIFY(watcher.pendingPlan().isEmpty());
        // Once only.
        router.navigate(QStringLiteral("/chart"));
        watcher.applicationStateChanged(Qt::ApplicationInactive);
        watcher.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(router.current().path, QStringLiteral("/chart"));
    }

    // While armed, navigating to the return location, as a return link does, settles the checkout;
    // coming back to the front later must not move the user off /chart.
    void aReturnLinkAnswersTheCheckout()
    {
        frame::Router router;
        CheckoutReturn watcher(router);
        watcher.arm(QStringLiteral("PRO"));
        watcher.applicationStateChanged(Qt::ApplicationInactive);
        // checkoutReturnLocation gives the same location a parsed return link would.
        router.navigate(frame::checkoutReturnLocation(QStringLiteral("PRO")));
        router.navigate(QStringLiteral("/chart"));
        watcher.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(router.current().path, QStringLiteral("/chart"));
    }

    void pollStopsEarlyOnALivePlan_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("status");
        QTest::newRow("active") << "PRO"
                                << "active";
        QTest::newRow("trialing") << "pro"
                                  << "trialing";
    }

    // Reloads are due once per kIntervalMs; a subscription for another plan or for the armed plan
    // in a state that is not live keeps polling, and only the armed plan active or trialing stops
    // it with finished(true).
    void pollStopsEarlyOnALivePlan()
    {
        QFETCH(QString, plan);
        QFETCH(QString, status);
        core::ManualTimers timers;
        CheckoutPoll poll(timers);
        QSignalSpy reloads(&poll, &CheckoutPoll::reloadDue);
        QSignalSpy finished(&poll, &CheckoutPoll::finished);
        poll.start(QStringLiteral("PRO"));
        // One millisecond short of the interval, nothing is due yet.
        timers.advance(CheckoutPoll::kIntervalMs - 1);
        QCOMPARE(reloads.count(), 0);
        timers.advance(1);
        QCOMPARE(reloads.count(), 1);
        // Two more intervals give reloads two and three.
        timers.advance(2 * CheckoutPoll::kIntervalMs);
        QCOMPARE(reloads.count(), 3);
        poll.observe(subscription(QStringLiteral("CORE"), QStringLiteral("active")));
        poll.observe(subscription(QStringLiteral("PRO"), QStringLiteral("past_due")));
        QVERIFY(poll.running());
        // The trialing row gives the plan as "pro", so matching the armed "PRO" ignores case.
        poll.observe(subscription(plan, status));
        QVERIFY(!poll.running());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // A minute later there are still three reloads: nothing fires after the stop.
        timers.advance(60'000);
        QCOMPARE(reloads.count(), 3);
    }

    void pollGivesUpAfterFifteenReloads()
    {
        core::ManualTimers timers;
        CheckoutPoll poll(timers);
        QSignalSpy reloads(&poll, &CheckoutPoll::reloadDue);
        QSignalSpy finished(&poll, &CheckoutPoll::finished);
        poll.start(QStringLiteral("PRO"));
        // Twenty intervals are advanced, more than the reload cap, to show the poll stops on its
        // own.
        for (int i = 0; i < 20; ++i)
            timers.advance(CheckoutPoll::kIntervalMs);
        // Reloads stop at kMaxReloads and the poll ends with finished(false), meaning no live plan
        // was seen.
        QCOMPARE(reloads.count(), CheckoutPoll::kMaxReloads);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!poll.running());
        // A late answer changes nothing.
        poll.observe(subscription(QStringLiteral("PRO"), QStringLiteral("active")));
        QCOMPARE(finished.count(), 1);
    }

    void servicePages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("development");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://checkout.stripe.com/c/pay/cs_1" << false << true;
        // Plain http to the loopback address is accepted only when development is true.
        QTest::newRow("loopback page, development")
            << "http://127.0.0.1:8080/api/v1/dev/billing/checkout/x" << true << true;
        QTest::newRow("loopback page, production")
            << "http://127.0.0.1:8080/api/v1/dev/billing/checkout/x" << false << false;
        QTest::newRow("plain http elsewhere") << "http://pay.example.com/x" << true << false;
        // The part before '@' is a user name and the host is what follows it, so such an address
        // is refused even over https.
        QTest::newRow("user in the address") << "https://talvo.app@evil.example/x" << false << false;
        // Script, file and the program's own scheme are refused whatever the development flag.
        QTest::newRow("script") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("own scheme") << "talvo://auth/link#token=abcdefghijklmnop" << true << false;
        QTest::newRow("empty") << "" << true << false;
    }

    void servicePages()
    {
        QFETCH(QString, address);
        QFETCH(bool, development);
        QFETCH(bool, allowed);
        // Addresses are parsed in StrictMode; the empty string gives an empty URL, which must be
        // refused.
        QCOMPARE(isServicePageAllowed(QUrl(address, QUrl::StrictMode), development), allowed);
    }

    void contactAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // Contact addresses accept mailto and https only; plain http, tel, script and empty are
        // refused.
        QTest::newRow("e-mail") << "mailto:sales@talvo.dev" << true;
        QTest::newRow("https") << "https://talvo.app/contact" << true;
        QTest::newRow("plain http") << "http://talvo.app/contact" << false;
        QTest::newRow("telephone") << "tel:+3612345678" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void contactAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(isContactAllowed(QUrl(address, QUrl::StrictMode)), allowed);
    }
};

// Returns the failure count that the billing main adds up.
int runCheckoutReturnTests(int argc, char** argv)
{
    CheckoutReturnTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkout_return.moc"
