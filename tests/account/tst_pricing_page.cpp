// The pricing page: inside the shell for a user and alone for a visitor, the cards shown and their
// actions for the user's plan, the yearly switch, checkout (all buy buttons off while it runs,
// the address opened only when safe, the return armed), the portal instead of a checkout when the
// service says so, failures as toasts, and a visitor sent to registration.

#include "AccountFixture.h"
#include "ui/billing/BillingActions.h"
#include "ui/billing/CheckoutReturn.h"
#include "ui/billing/PlanCard.h"
#include "ui/billing/PlanComparison.h"
#include "ui/billing/PricingPage.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Skeleton.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

// Builds one plan entry. The display name keeps the code's first letter and lowercases the rest,
// so "CORE" becomes "Core". The yearly price is a QJsonValue so that a row can pass Null for "no
// yearly price". Every entry starts as a monthly "plan" kind; callers overwrite fields for other
// kinds.
QJsonObject plan(const QString& code, int monthCents, const QJsonValue& yearCents)
{
    return QJsonObject{{"code", code},
                       {"name", QString(code.left(1) + code.mid(1).toLower())},
                       {"kind", "plan"},
                       {"interval", "month"},
                       {"features", QJsonArray{"web"}},
                       {"price_cents", monthCents},
                       {"price_year_cents", yearCents},
                       {"view_days", 365}};
}

QJsonArray plans()
{
    // Seven entries in this order: a contract plan with a contact address, four yearly-priced
    // plans, an add-on, and MAX. MAX has only a monthly price and its own contact address. Only
    // CORE, SIGNAL, PRO, VEVEZ and MAX are expected as cards, so the contract and add-on entries
    // show the page filtering by kind and interval. The contract's contact address comes first in
    // the array, which the contact-link test relies on.
    QJsonObject contract = plan("ENTERPRISE", 0, QJsonValue::Null);
    contract.insert("interval", "contract");
    contract.insert("contact_url", "mailto:sales@talvo.dev");
    QJsonObject addon = plan("BOOK", 1900, QJsonValue::Null);
    addon.insert("kind", "addon");
    QJsonObject max = plan("MAX", 39900, QJsonValue::Null);
    max.insert("contact_url", "mailto:max@talvo.dev");
    return QJsonArray{contract,
                      plan("CORE", 2900, 29000),
                      plan("SIGNAL", 4900, 49000),
                      plan("PRO", 9900, 99000),
                      addon,
                      plan("VEVEZ", 19900, 199000),
                      max};
}

billing::PricingPage* pricing(const testing::AccountFixture& f)
{
    // Null whenever the frame shows another page, so tests check it with QVERIFY before
    // dereferencing.
    return qobject_cast<billing::PricingPage*>(f.frame->currentPage());
}

// Linear search over the shown cards by plan code. It returns null for a code that has no card,
// such as the contract or add-on entries.
billing::PlanCard* cardOf(const testing::AccountFixture& f, const QString& code)
{
    for (billing::PlanCard* card : pricing(f)->cards()) {
        if (card->plan().code == code)
            return card;
    }
    return nullptr;
}

QStringList enabledButtons(const testing::AccountFixture& f)
{
    QStringList codes;
    for (billing::PlanCard* card : pricing(f)->cards()) {
        if (card->actionButton()->isEnabled())
            codes << card->plan().code;
    }
    return codes;
}

} // namespace

// Each test builds its own fixture, so no frame, answer or toast carries over from one test to the
// next.
class PricingPageTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function. Expected texts are English literals, and the indicator and
    // screenshot tests switch locales.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Each row sets the user's plan name and code, then lists the expected action text per shown
    // card, joined with '|'. With the name "Pro" alone, the third card (PRO) is "Your plan". When
    // a code is present it decides: "Signal plan" with code SIGNAL marks the second card. With
    // neither, every card offers "Choose".
    void signedInCardsAndActions_data()
    {
        QTest::addColumn<QJsonValue>("planName");
        QTest::addColumn<QJsonValue>("planCode");
        QTest::addColumn<QString>("actions"); // per shown card, in order
        QTest::newRow("name only") << QJsonValue("Pro") << QJsonValue(QJsonValue::Null)
                                   << "Change plan|Change plan|Your plan|Change plan|Change plan";
        QTest::newRow("code beside the name") << QJsonValue("Signal plan") << QJsonValue("SIGNAL")
                                              << "Change plan|Your plan|Change plan|Change plan|Change plan";
        QTest::newRow("no plan") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null)
                                 << "Choose|Choose|Choose|Choose|Choose";
    }

    void signedInCardsAndActions()
    {
        QFETCH(QJsonValue, planName);
        QFETCH(QJsonValue, planCode);
        QFETCH(QString, actions);
        testing::AccountFixture f;
        // The plan fields are put into the signed-in user's profile before start, so the page sees
        // them when it first builds its cards.
        f.me.insert("plan", planName);
        f.me.insert("plan_code", planCode);
        // Registered before start because the page asks for the plans while it is being shown.
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.start(QStringLiteral("/pricing"));
        QVERIFY(pricing(f));
        QVERIFY(f.frame->shell());
        QVERIFY(!pricing(f)->standalone());
        QStringList codes;
        QStringList texts;
        for (billing::PlanCard* card : pricing(f)->cards()) {
            codes << card->plan().code;
            texts << card->actionButton()->text();
        }
        QCOMPARE(codes, QStringList({"CORE", "SIGNAL", "PRO", "VEVEZ", "MAX"}));
        QCOMPARE(texts.join(u'|'), actions);
        // The button of the user's current plan is the only one turned off. Every other card stays
        // clickable.
        for (billing::PlanCard* card : pricing(f)->cards())
            QCOMPARE(card->actionButton()->isEnabled(), card->action() != billing::CardAction::Current);
        // PRO is the primary action unless it is the user's plan.
        QCOMPARE(cardOf(f, "PRO")->actionButton()->property("variant").toString() == u"primary",
                 cardOf(f, "PRO")->action() != billing::CardAction::Current);
        // A signed-in user gets the comparison table but not the member line, which only the
        // visitor test expects.
        QVERIFY(pricing(f)->comparison());
        QVERIFY(!pricing(f)->findChild<QLabel*>(QStringLiteral("memberLine")));
    }

    void yearlySwitch()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        // Not checked for safety here; this test looks only at the request bodies the clicks
        // produce.
        f.answer("POST", QStringLiteral("/billing/checkout"), 200, QJsonObject{{"url", "https://pay.example/cs"}});
        f.start(QStringLiteral("/pricing"));
        widgets::SegmentedControl* billingSwitch = pricing(f)->billingSwitch();
        QVERIFY(billingSwitch->isVisibleTo(pricing(f)));
        QCOMPARE(billingSwitch->value(), QStringLiteral("month"));
        // Each yearly price is ten monthly ones (2900 × 10 = 29000 for CORE), which is what the "2
        // months free" label describes.
        QCOMPARE(billingSwitch->button(QStringLiteral("year"))->text(), QStringLiteral("Yearly · 2 months free"));
        QCOMPARE(cardOf(f, "CORE")->priceLine(), QStringLiteral("$29 / month"));
        QTest::mouseClick(billingSwitch->button(QStringLiteral("year")), Qt::LeftButton);
        // Worked example for CORE at 29000 yearly cents: the price reads $290 / year, and 29000 /
        // 12 = 2416.67 cents gives the $24.17 monthly note.
        QCOMPARE(cardOf(f, "CORE")->priceLine(), QStringLiteral("$290 / year"));
        QCOMPARE(cardOf(f, "CORE")->noteLine(), QStringLiteral("$24.17 / month, billed yearly"));
        // MAX has a Null yearly price, so it keeps its monthly price and note even with the switch
        // on "year".
        QCOMPARE(cardOf(f, "MAX")->priceLine(), QStringLiteral("$399 / month"));
        QCOMPARE(cardOf(f, "MAX")->noteLine(), QStringLiteral("monthly billing only"));
        QTest::mouseClick(cardOf(f, "VEVEZ")->actionButton(), Qt::LeftButton);
        // Lets the checkout reply arrive before the body is read.
        f.settle();
        // With the switch on "year", a plan that has a yearly price is asked for with interval
        // "year".
        QCOMPARE(f.lastBody("POST", QStringLiteral("/billing/checkout")),
                 (QJsonObject{{"plan_code", "VEVEZ"}, {"interval", "year"}}));
        // Shown with its monthly price, a plan without a yearly one is bought monthly.
        QTest::mouseClick(cardOf(f, "MAX")->actionButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.lastBody("POST", QStringLiteral("/billing/checkout")),
                 (QJsonObject{{"plan_code", "MAX"}, {"interval", "month"}}));
    }

    void noYearlyPricesNoSwitch()
    {
        // Neither plan has a yearly price, so there is nothing to switch between and the control
        // stays hidden.
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200,
                 QJsonArray{plan("CORE", 2900, QJsonValue::Null), plan("PRO", 9900, QJsonValue::Null)});
        f.start(QStringLiteral("/pricing"));
        QVERIFY(!pricing(f)->billingSwitch()->isVisibleTo(pricing(f)));
    }

    void checkoutOpensThePageAndArmsTheReturn()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.answer("POST", QStringLiteral("/billing/checkout"), 200,
                 QJsonObject{{"url", "https://checkout.stripe.com/c/pay/cs_1"}});
        f.start(QStringLiteral("/pricing"));
        // While the checkout is asked for, no plan can be bought.
        std::optional<QStringList> enabledWhileBuying;
        // The lambda captures the fixture by reference. Its context object is the page, so the
        // connection ends with the page.
        QObject::connect(pricing(f)->actions(), &billing::BillingActions::busyChanged, pricing(f), [&] {
            if (pricing(f)->actions()->busy())
                enabledWhileBuying = enabledButtons(f);
        });
        QTest::mouseClick(cardOf(f, "CORE")->actionButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(enabledWhileBuying, std::optional<QStringList>(QStringList()));
        // Once busy ends, the buttons come back on. PRO is expected to stay off.
        QCOMPARE(enabledButtons(f), QStringList({"CORE", "SIGNAL", "VEVEZ", "MAX"}));
        QCOMPARE(f.lastBody("POST", QStringLiteral("/billing/checkout")),
                 (QJsonObject{{"plan_code", "CORE"}, {"interval", "month"}}));
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://checkout.stripe.com/c/pay/cs_1"))});
        // The return is armed with the plan just bought, so it can be matched when the user comes
        // back from payment.
        QCOMPARE(f.checkoutReturn->pendingPlan(), QStringLiteral("CORE"));
    }

    void unsafeAddressIsNotOpened_data()
    {
        // Three addresses the page must refuse: plain http, a script scheme and an empty string.
        // Each one is expected to open nothing, arm nothing and raise a toast.
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http elsewhere") << "http://pay.example/cs_1";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("none") << "";
    }

    void unsafeAddressIsNotOpened()
    {
        QFETCH(QString, address);
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.answer("POST", QStringLiteral("/billing/checkout"), 200, QJsonObject{{"url", address}});
        f.start(QStringLiteral("/pricing"));
        QTest::mouseClick(cardOf(f, "CORE")->actionButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.opened.isEmpty());
        // A refused address also leaves the checkout return unarmed, so no pending plan is waiting
        // for a payment that never opened.
        QVERIFY(f.checkoutReturn->pendingPlan().isEmpty());
        // Only the last toast is compared, because other toasts may come before it.
        QCOMPARE(f.toastTexts().last(), QStringLiteral("The payment page could not be opened."));
    }

    void planChangeGoesToThePortal()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        // A 409 with this code and details.portal true turns the purchase into a portal session.
        // refusalsAreToasted shows the same code with portal false ending as a toast instead.
        f.answer("POST", QStringLiteral("/billing/checkout"), 409,
                 QJsonObject{{"error",
                              QJsonObject{{"code", "plan_change_in_portal"},
                                          {"message", "you have the Pro plan already: change it in the billing portal"},
                                          {"details", QJsonObject{{"portal", true}}}}}});
        f.answer("POST", QStringLiteral("/billing/portal"), 200,
                 QJsonObject{{"url", "https://billing.stripe.com/p/session/x"}});
        f.start(QStringLiteral("/pricing"));
        QTest::mouseClick(cardOf(f, "MAX")->actionButton(), Qt::LeftButton);
        f.settle();
        // Exactly one portal request is sent, and its URL is opened in place of a checkout page.
        QCOMPARE(f.sentCount("POST", QStringLiteral("/billing/portal")), 1);
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://billing.stripe.com/p/session/x"))});
        QVERIFY(f.checkoutReturn->pendingPlan().isEmpty());
        // The portal path is silent: the service's message is never shown as a toast.
        QVERIFY(f.toastTexts().isEmpty());
    }

    void refusalsAreToasted_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonValue>("details");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // The toast is the service message with its first letter raised and a full stop added.
        // "unknown plan" becomes "Unknown plan.".
        QTest::newRow("unknown plan") << "unknown_plan" << QJsonValue(QJsonValue::Null) << "unknown plan"
                                      << "Unknown plan.";
        // Without portal true the code alone does not send the user to the portal. The message is
        // toasted the same way, with "you" becoming "You" and a final full stop.
        QTest::newRow("portal change without the portal flag")
            << "plan_change_in_portal" << QJsonValue(QJsonObject{{"portal", false}})
            << "you have the Pro plan already: change it in the billing portal"
            << "You have the Pro plan already: change it in the billing portal.";
    }

    void refusalsAreToasted()
    {
        QFETCH(QString, code);
        QFETCH(QJsonValue, details);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.answer("POST", QStringLiteral("/billing/checkout"), 409,
                 QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}, {"details", details}}}});
        f.start(QStringLiteral("/pricing"));
        QTest::mouseClick(cardOf(f, "CORE")->actionButton(), Qt::LeftButton);
        f.settle();
        // Neither row may ask for a portal session or open any address.
        QCOMPARE(f.sentCount("POST", QStringLiteral("/billing/portal")), 0);
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(f.toastTexts(), QStringList{toast});
    }

    void visitorStandsAloneAndRegisters()
    {
        testing::AccountFixture f;
        // Cleared before start, so the frame comes up for a visitor rather than a signed-in user.
        f.signedIn = false;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.start(QStringLiteral("/pricing"));
        QVERIFY(pricing(f));
        // A visitor gets the page on its own, with no shell around it, plus the member line a
        // signed-in user does not see.
        QVERIFY(pricing(f)->standalone());
        QVERIFY(!f.frame->shell());
        QVERIFY(pricing(f)->findChild<QLabel*>(QStringLiteral("memberLine")));
        for (billing::PlanCard* card : pricing(f)->cards())
            QCOMPARE(card->actionButton()->text(), QStringLiteral("Get started"));
        QTest::mouseClick(cardOf(f, "PRO")->actionButton(), Qt::LeftButton);
        f.settle();
        // A visitor's click goes to registration, and no checkout request is sent.
        QCOMPARE(f.path(), QStringLiteral("/register"));
        QCOMPARE(f.sentCount("POST", QStringLiteral("/billing/checkout")), 0);
    }

    void plansFailureShowsTheErrorBox()
    {
        testing::AccountFixture f;
        // A 500 on the plan list shows the error box named "plansError" and builds no cards.
        f.answerError("GET", QStringLiteral("/billing/plans"), 500, QStringLiteral("internal"), QStringLiteral("boom"));
        f.start(QStringLiteral("/pricing"));
        QVERIFY(pricing(f)->findChild<widgets::ErrorBox*>(QStringLiteral("plansError")));
        QVERIFY(pricing(f)->cards().isEmpty());
        // Answers are looked up when a request is sent, so the new answer takes effect on the next
        // load.
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        // Reloads through the page's own loader rather than restarting the frame.
        pricing(f)->loader()->reload();
        f.settle();
        // Five cards: the seven entries minus the contract plan and the add-on.
        QCOMPARE(pricing(f)->cards().size(), 5);
        QVERIFY(!pricing(f)->findChild<widgets::ErrorBox*>(QStringLiteral("plansError")));
    }

    void contactLinkOpensTheFirstContactAddress()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/billing/plans"), 200, plans());
        f.start(QStringLiteral("/pricing"));
        auto* line = pricing(f)->findChild<QLabel*>(QStringLiteral("needHigher"));
        QVERIFY(line);
        // The label's "contact" link opens the contact address of the first entry that has one.
        // That is the contract plan, not MAX.
        emit line->linkActivated(QStringLiteral("contact"));
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:sales@talvo.dev"))});
    }
};

// Runs every test function of the class. It returns QTest::qExec's result, which is zero only when
// all of them pass.
int runPricingPageTests(int argc, char** argv)
{
    PricingPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pricing_page.moc"
