// The subscription tab: badges and lines of the subscription card for each kind of subscription,
// its buttons, and the follow-up after a checkout (reloads every 2 s, stopping as soon as the
// bought plan is live or after 15 reloads).

#include "AccountFixture.h"
#include "ui/account/SubscriptionCard.h"
#include "ui/account/SubscriptionTab.h"
#include "ui/billing/BillingActions.h"
#include "ui/billing/CheckoutPoll.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/PageState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace talvo;

namespace {

// Noon UTC, so the date is the same in every zone the tests run in.
double noonOf(int month, int day)
{
    // Returned as a double because JSON numbers are doubles. For example, noonOf(4, 15) is what
    // the card shows as "Renews on 2026-04-15".
    return static_cast<double>(QDateTime(QDate(2026, month, day), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

// Base paid-plan answer with the given status: period end 2026-04-15, no cancel date, no grace, no
// paid block and no add-ons. The data rows copy it and change single fields.
QJsonObject proSubscription(const QString& status)
{
    return QJsonObject{{"plan", "PRO"},
                       {"plan_name", "Pro"},
                       {"status", status},
                       {"source", "stripe"},
                       {"current_period_end", noonOf(4, 15)},
                       {"cancel_at", QJsonValue::Null},
                       {"grace_until", QJsonValue::Null},
                       {"paid", QJsonValue::Null},
                       {"addons", QJsonArray{}}};
}

// Answer with a null plan and status and no add-ons, which the card shows as the "None" badge.
QJsonObject noSubscription()
{
    return QJsonObject{{"plan", QJsonValue::Null}, {"status", QJsonValue::Null}, {"addons", QJsonArray{}}};
}

} // namespace

class AccountSubscriptionTest final : public QObject {
    Q_OBJECT

private:
    // Looks the card up on every call, so callers always get the card currently shown, including
    // after navigation.
    static account::SubscriptionCard* card(const testing::AccountFixture& f)
    {
        return f.find<account::SubscriptionCard>();
    }

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Badges and lines are compared as "|"-joined lists, so an empty string means the card shows
    // no lines. "billing" is whether the billing button is visible.
    void card_data()
    {
        QTest::addColumn<QJsonObject>("subscription");
        QTest::addColumn<QString>("badges");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("planButton");
        QTest::addColumn<bool>("billing");

        QTest::newRow("renews") << proSubscription("active") << "Pro|Active"
                                << "Renews on 2026-04-15."
                                << "Change plan" << true;
        // A cancel date before the period end wins: the line shows 03-15, not 04-15.
        QJsonObject cancelled = proSubscription("active");
        cancelled.insert("cancel_at", noonOf(3, 15));
        QTest::newRow("ends on the cancel date, not the later period end") << cancelled << "Pro|Active"
                                                                           << "Ends on 2026-03-15."
                                                                           << "Change plan" << true;
        // past_due with a grace date yields the "Payment due" badge. The renewal line is then
        // followed by a line giving the grace end, 04-20.
        QJsonObject grace = proSubscription("past_due");
        grace.insert("grace_until", noonOf(4, 20));
        QTest::newRow("payment failed")
            << grace << "Pro|Payment due"
            << "Renews on 2026-04-15.|Payment failed. Access continues until 2026-04-20; update your payment "
               "method in billing."
            << "Change plan" << true;
        // An unrecognised status is shown as its raw text in the badge. With no period end, no
        // line is shown.
        QJsonObject unknown = proSubscription("paused");
        unknown.remove("current_period_end");
        QTest::newRow("unknown status, no period end") << unknown << "Pro|paused"
                                                       << ""
                                                       << "Change plan" << true;
        QTest::newRow("no plan") << noSubscription() << "None"
                                 << "You have no active subscription."
                                 << "Choose a plan" << false;
        // An add-on alone still produces its own line, using its cancel date 04-01 over its period
        // end 05-01. The billing button also shows without a plan.
        QJsonObject addonOnly = noSubscription();
        addonOnly.insert("addons", QJsonArray{QJsonObject{{"plan", "BOOK"},
                                                          {"name", "Order book"},
                                                          {"status", "active"},
                                                          {"current_period_end", noonOf(5, 1)},
                                                          {"cancel_at", noonOf(4, 1)}}});
        QTest::newRow("an add-on without a plan") << addonOnly << "None"
                                                  << "You have no active subscription.|Ends on 2026-04-01."
                                                  << "Choose a plan" << true;
        // Changing only "source" switches the badge to the token plan's name. It removes all
        // lines, offers "Choose a plan" and hides billing.
        QJsonObject token = proSubscription("active");
        token.insert("source", "vesper");
        QTest::newRow("plan from the wallet token") << token << "Vevez (Vesper)|Active"
                                                    << ""
                                                    << "Choose a plan" << false;
        // Adding a paid block on top of the token plan takes the renewal date from that block
        // (04-02, not 04-15). It adds the explanatory line and brings back "Change plan" and
        // billing.
        token.insert("paid", QJsonObject{{"plan_name", "Core"}, {"current_period_end", noonOf(4, 2)}});
        QTest::newRow("wallet token beside a paid plan")
            << token << "Vevez (Vesper)|Active"
            << "Renews on 2026-04-02.|The Vesper's Vevez includes everything in your paid Core plan: you can "
               "cancel it in Billing and invoices."
            << "Change plan" << true;
    }

    // Runs once per data row; QFETCH reads that row's columns.
    void card()
    {
        QFETCH(QJsonObject, subscription);
        QFETCH(QString, badges);
        QFETCH(QString, lines);
        QFETCH(QString, planButton);
        QFETCH(bool, billing);
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/subscription"), 200, subscription);
        f.start(QStringLiteral("/account/subscription"));
        account::SubscriptionCard* shown = card(f);
        QVERIFY(shown);
        QCOMPARE(shown->state()->screen(), widgets::PageScreen::Content);
        QCOMPARE(shown->badgeTexts().join(u'|'), badges);
        QCOMPARE(shown->lineTexts().join(u'|'), lines);
        QCOMPARE(shown->planButton()->text(), planButton);
        // isVisibleTo checks visibility relative to the card, so the check does not depend on the
        // top-level window being shown.
        QCOMPARE(shown->billingButton()->isVisibleTo(shown), billing);
    }

    void buttonsGoToPricingAndThePortal()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/subscription"), 200, proSubscription("active"));
        f.answer("POST", QStringLiteral("/billing/portal"), 200,
                 QJsonObject{{"url", "https://billing.stripe.com/p/session/x"}});
        f.start(QStringLiteral("/account/subscription"));
        // Records the billing button's enabled state while the portal request is busy. It stays
        // empty if busyChanged never fires in that state.
        std::optional<bool> enabledWhileAsking;
        // Passing the card as the context object disconnects the lambda if the card is destroyed.
        QObject::connect(card(f)->actions(), &billing::BillingActions::busyChanged, card(f), [&] {
            if (card(f)->actions()->portalBusy())
                enabledWhileAsking = card(f)->billingButton()->isEnabled();
        });
        QTest::mouseClick(card(f)->billingButton(), Qt::LeftButton);
        f.settle();
        // The button was disabled during the portal request and is enabled again once it finishes.
        // The returned URL is opened exactly once.
        QCOMPARE(enabledWhileAsking, std::optional<bool>(false));
        QVERIFY(card(f)->billingButton()->isEnabled());
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://billing.stripe.com/p/session/x"))});

        // Replaces the portal answer with a 409. Its message appears as a toast, capitalised and
        // with a full stop, and no second URL is opened.
        f.answerError("POST", QStringLiteral("/billing/portal"), 409, QStringLiteral("no_customer"),
                      QStringLiteral("no payment account yet; subscribe first"));
        QTest::mouseClick(card(f)->billingButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toastTexts().last(), QStringLiteral("No payment account yet; subscribe first."));
        QCOMPARE(f.opened.size(), 1);

        // The plan button navigates to the pricing page instead of calling the billing API.
        QTest::mouseClick(card(f)->planButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.path(), QStringLiteral("/pricing"));
    }

    void returnFromCheckoutStopsOnceThePlanIsLive()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/subscription"), 200, noSubscription());
        // The checkout query makes the card start polling after its first read.
        f.start(QStringLiteral("/account/subscription?checkout=success&plan=PRO"));
        const QString path = QStringLiteral("/billing/subscription");
        QCOMPARE(f.sentCount("GET", path), 1);
        QVERIFY(card(f)->poll()->running());
        // One millisecond short of the interval sends nothing. The last millisecond triggers the
        // second read.
        f.timers.advance(billing::CheckoutPoll::kIntervalMs - 1);
        f.settle();
        QCOMPARE(f.sentCount("GET", path), 1);
        f.timers.advance(1);
        f.settle();
        QCOMPARE(f.sentCount("GET", path), 2);
        // Later reads get a trialing Pro subscription. The third read sees the bought plan live,
        // so polling stops with the "Trial" badge.
        f.answer("GET", path, 200, proSubscription("trialing"));
        f.timers.advance(billing::CheckoutPoll::kIntervalMs);
        f.settle();
        QCOMPARE(f.sentCount("GET", path), 3);
        QVERIFY(!card(f)->poll()->running());
        QCOMPARE(card(f)->badgeTexts().join(u'|'), QStringLiteral("Pro|Trial"));
        // A further minute passes with no more reads, which shows the poll timer has stopped.
        f.timers.advance(60'000);
        f.settle();
        QCOMPARE(f.sentCount("GET", path), 3);
    }

    void returnFromCheckoutGivesUpAfterFifteenReloads()
    {
        testing::AccountFixture f;
        // past_due never counts as the plan being live, so the poll can only end by reaching its
        // reload limit.
        f.answer("GET", QStringLiteral("/billing/subscription"), 200, proSubscription("past_due"));
        f.start(QStringLiteral("/account/subscription?checkout=success&plan=PRO"));
        // Twenty intervals is more than the limit. The total must still be the initial read plus
        // exactly kMaxReloads.
        for (int i = 0; i < 20; ++i) {
            f.timers.advance(billing::CheckoutPoll::kIntervalMs);
            f.settle();
        }
        QCOMPARE(f.sentCount("GET", QStringLiteral("/billing/subscription")), 1 + billing::CheckoutPoll::kMaxReloads);
        QVERIFY(!card(f)->poll()->running());
    }

    void aReturnReachesTheOpenTab()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/subscription"), 200, noSubscription());
        f.start(QStringLiteral("/account/subscription"));
        QVERIFY(!card(f)->poll()->running());
        // Navigating to a checkout return while the tab is already open starts the poll and takes
        // the plan code from the query.
        f.frame->services().router.navigate(QStringLiteral("/account/subscription?checkout=success&plan=BOOK"));
        f.settle();
        QVERIFY(card(f)->poll()->running());
        QCOMPARE(card(f)->poll()->planCode(), QStringLiteral("BOOK"));
        // An invalid plan code is not followed.
        testing::AccountFixture g;
        g.answer("GET", QStringLiteral("/billing/subscription"), 200, noSubscription());
        g.start(QStringLiteral("/account/subscription?checkout=success&plan=%3Cx%3E"));
        QVERIFY(!card(g)->poll()->running());
    }
};

// Runs every private slot with Qt Test's command-line handling and returns qExec's result,
// non-zero on any failure.
int runAccountSubscriptionTests(int argc, char** argv)
{
    AccountSubscriptionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_subscription.moc"
