// The pricing page's arithmetic and texts: the yearly saving label, card prices and the monthly
// share of a yearly price, days, the feature list that names only what changed, scopes, limits,
// shown plans and the contact address, and each card's action for the user's plan.

#include "ui/billing/BillingRecords.h"
#include "ui/billing/PricingRules.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/CurrentUser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::billing;

namespace {

// "2900:29000,4900:-" gives two plans, the second without a yearly price.
QList<PlanRecord> pricedPlans(const QString& spec)
{
    QList<PlanRecord> plans;
    // Each comma-separated "monthly:yearly" entry becomes one plan; an empty spec gives no plans.
    for (const QString& entry : spec.split(u',', Qt::SkipEmptyParts)) {
        PlanRecord plan;
        // Codes come from the position: the first plan is P0, the next P1, and the name repeats
        // the code.
        plan.code = QStringLiteral("P%1").arg(plans.size());
        plan.name = plan.code;
        plan.priceCents = entry.section(u':', 0, 0).toLongLong();
        const QString yearly = entry.section(u':', 1, 1);
        // "-" leaves priceYearCents as PlanRecord sets it by default, giving a plan without a
        // yearly price.
        if (yearly != u"-")
            plan.priceYearCents = yearly.toLongLong();
        plans << plan;
    }
    return plans;
}

QJsonObject planJson(const QString& code, const QJsonArray& features, const QJsonValue& scopes,
                     const QJsonValue& historyDays, const QJsonValue& viewDays)
{
    // The name keeps the code's first letter and lowercases the rest, so SIGNAL becomes Signal;
    // the monthly price is always 1000 cents.
    QJsonObject plan{{"code", code},
                     {"name", QString(code.left(1) + code.mid(1).toLower())},
                     {"features", features},
                     {"price_cents", 1000},
                     {"history_days", historyDays},
                     {"view_days", viewDays}};
    // A Null scopes value omits the scopes key entirely, unlike an empty object.
    if (!scopes.isNull())
        plan.insert("scopes", scopes);
    return plan;
}

QList<PlanRecord> ladder()
{
    // CORE and SIGNAL share the basic indicator and core channel scopes; PRO's "*" lists are what
    // the Fractal texts below come from.
    const QJsonObject coreScopes{{"indicators", QJsonArray{"basic"}}, {"telegram", QJsonArray{"core"}}};
    // history_days and view_days per plan: CORE null and 365, SIGNAL 30 and 365, PRO 30 and 1825;
    // by the expected texts below, view_days gives Chart history and history_days gives Replay.
    return plansFromJson(QJsonArray{
        planJson("CORE", {"web", "indicators", "telegram"}, coreScopes, QJsonValue::Null, 365),
        planJson("SIGNAL", {"web", "indicators", "telegram", "history"}, coreScopes, 30, 365),
        planJson("PRO", {"web", "indicators", "telegram", "history", "api"},
                 QJsonObject{{"indicators", QJsonArray{"*"}}, {"telegram", QJsonArray{"*"}}}, 30, 1825),
    });
}

} // namespace

class PricingRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void savingLabel_data()
    {
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QString>("expected");
        // Each plan saves 12 − 290/29 = 2 months, shown as months free.
        QTest::newRow("ten monthly prices a year") << "2900:29000,9900:99000"
                                                   << "2 months free";
        // Savings are 12 − 10.5 = 1.5 and 2 months; the least, 1.5 of 12, is 12.5 %, which rounds
        // to 13 %.
        QTest::newRow("least saving 1.5 months, 12.5 rounds up") << "1000:10500,2000:20000"
                                                                 << "save 13%";
        // 12 − 10.05 = 1.95 and 12 − 9.95 = 2.05 months both count as two, so within 0.05 months
        // of two the months text is used.
        QTest::newRow("1.95 months still counts as two") << "10000:100500"
                                                         << "2 months free";
        QTest::newRow("2.05 months still counts as two") << "10000:99500"
                                                         << "2 months free";
        // 1200.00 − 994.00 = 206.00 saved of 1200.00, about 17.2 %, shown as 17 %.
        QTest::newRow("2.06 months is a percentage") << "10000:99400"
                                                     << "save 17%";
        // 6.00 saved of 1200.00 is exactly 0.5 %, which rounds up to 1 %.
        QTest::newRow("half a per cent rounds up") << "10000:119400"
                                                   << "save 1%";
        // 5.00 saved of 12000.00 is about 0.04 %, which rounds to zero and gives no label.
        QTest::newRow("under half a per cent is no saving") << "100000:1199500"
                                                            << "";
        QTest::newRow("yearly dearer than monthly") << "1000:13000"
                                                    << "";
        QTest::newRow("no yearly prices") << "2900:-,4900:-"
                                          << "";
        // Plans without a yearly price, and free plans, are left out before the saving is worked
        // out.
        QTest::newRow("monthly-only plans do not count") << "2900:-,9900:99000"
                                                         << "2 months free";
        QTest::newRow("free plans do not count") << "0:0,2900:29000"
                                                 << "2 months free";
        QTest::newRow("no plans") << ""
                                  << "";
    }

    void savingLabel()
    {
        QFETCH(QString, prices);
        QFETCH(QString, expected);
        QCOMPARE(savingText(yearlySaving(pricedPlans(prices))), expected);
    }

    void monthlyShare_data()
    {
        QTest::addColumn<qint64>("yearlyCents");
        QTest::addColumn<qint64>("expected");
        // The yearly price divided by 12 with halves rounded up: 29000 / 12 ≈ 2416.67 gives 2417,
        // 6 / 12 = 0.5 gives 1, 5 / 12 ≈ 0.42 gives 0.
        QTest::newRow("29,000 cents") << qint64(29000) << qint64(2417);
        QTest::newRow("exact") << qint64(99000) << qint64(8250);
        QTest::newRow("half a cent rounds up") << qint64(6) << qint64(1);
        QTest::newRow("one and a half cents round up") << qint64(18) << qint64(2);
        QTest::newRow("under half a cent rounds down") << qint64(5) << qint64(0);
    }

    void monthlyShare()
    {
        QFETCH(qint64, yearlyCents);
        QFETCH(qint64, expected);
        QCOMPARE(monthlyShareCents(yearlyCents), expected);
    }

    void cardPrices_data()
    {
        QTest::addColumn<QString>("prices");
        QTest::addColumn<bool>("yearly");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("note");
        // Whole dollars are shown without cents, other amounts with two decimals.
        QTest::newRow("monthly, whole dollars") << "2900:29000" << false << "$29 / month"
                                                << "";
        QTest::newRow("monthly with cents") << "2950:29500" << false << "$29.50 / month"
                                            << "";
        // The note carries the monthly share, 29000 / 12 rounded to 2417 cents, that is $24.17.
        QTest::newRow("yearly with the monthly share") << "2900:29000" << true << "$290 / year"
                                                       << "$24.17 / month, billed yearly";
        // Thousands get a comma, and a share of exactly 10000 cents prints as $100.
        QTest::newRow("yearly share in whole dollars") << "12000:120000" << true << "$1,200 / year"
                                                       << "$100 / month, billed yearly";
        // Without a yearly price, yearly mode shows the monthly price with a note instead of a
        // yearly figure.
        QTest::newRow("yearly mode without a yearly price") << "39900:-" << true << "$399 / month"
                                                            << "monthly billing only";
    }

    void cardPrices()
    {
        QFETCH(QString, prices);
        QFETCH(bool, yearly);
        QFETCH(QString, price);
        QFETCH(QString, note);
        const PlanRecord plan = pricedPlans(prices).first();
        const CardPrice shown = cardPrice(plan, yearly ? BillingInterval::Year : BillingInterval::Month);
        // Price and unit are joined with one space to match the single expected column.
        QCOMPARE(priceText(plan, shown) + u' ' + priceUnitText(shown), price);
        QCOMPARE(priceNoteText(plan, shown), note);
    }

    void days_data()
    {
        QTest::addColumn<qint64>("days"); // -1: null
        QTest::addColumn<QString>("expected");
        QTest::newRow("null is full") << qint64(-1) << "Full";
        // Multiples of 365 are shown in years (1825 = 5 × 365); other counts stay in days,
        // singular for one.
        QTest::newRow("one year") << qint64(365) << "1 year";
        QTest::newRow("five years") << qint64(1825) << "5 years";
        QTest::newRow("not a multiple of a year") << qint64(400) << "400 days";
        QTest::newRow("under a year") << qint64(30) << "30 days";
        QTest::newRow("one day") << qint64(1) << "1 day";
    }

    void days()
    {
        QFETCH(qint64, days);
        QFETCH(QString, expected);
        QCOMPARE(daysText(days < 0 ? std::nullopt : std::optional<qint64>(days)), expected);
    }

    void featureListNamesOnlyWhatChanged()
    {
        const QList<PlanRecord> plans = ladder();
        // The first plan lists all it has: web, indicators with the basic scope, chart history
        // from view_days 365 and the core channel; its null history_days gives no Replay line.
        QCOMPARE(
            featureItems(plans, 0),
            QStringList({"Web chart: candles of every instrument", "Talvo Core indicators (23) and the prediction fan",
                         "Chart history: 1 year", "Private Telegram channel: Talvo Core signals"}));
        // Later plans start with a line naming the plan before, then only what it adds: SIGNAL's
        // history feature gives Replay from history_days 30.
        QCOMPARE(featureItems(plans, 1), QStringList({"Everything in Core, plus", "Replay: 30 days"}));
        // The same replay as the plan before is not listed again; the wider scopes and the longer
        // history are.
        QCOMPARE(featureItems(plans, 2),
                 QStringList({"Everything in Signal, plus", "Talvo Fractal indicators (23) and the prediction fan",
                              "Chart history: 5 years", "Private Telegram channel: Talvo Fractal signals",
                              "REST API with your own keys"}));
    }

    void scopesLeavingOutAFeatureHideItsRows()
    {
        // X has indicators but its scopes only cover the channel; Y has indicator scopes but no
        // indicators feature.
        const QList<PlanRecord> plans = plansFromJson(QJsonArray{
            planJson("X", {"web", "indicators"}, QJsonObject{{"telegram", QJsonArray{"core"}}}, QJsonValue::Null, 30),
            planJson("Y", {"web"}, QJsonObject{{"indicators", QJsonArray{"*"}}}, QJsonValue::Null, 30)});
        // With scopes present but no indicators entry, both indicator rows are hidden even though
        // the feature is listed.
        QCOMPARE(comparisonCell(plans.at(0), ComparisonRow::CoreIndicators).kind, Cell::Kind::NotIncluded);
        QCOMPARE(comparisonCell(plans.at(0), ComparisonRow::FractalIndicators).kind, Cell::Kind::NotIncluded);
        // A scope list alone grants nothing the plan does not have.
        QCOMPARE(comparisonCell(plans.at(1), ComparisonRow::CoreIndicators).kind, Cell::Kind::NotIncluded);
        // A channel scope without the telegram feature does not show the channel either.
        QCOMPARE(comparisonCell(plans.at(0), ComparisonRow::TelegramCore).kind, Cell::Kind::NotIncluded);
    }

    void limitCells()
    {
        const QJsonObject limits{
            {"web",
             QJsonObject{{"per_sec", 5}, {"burst", 10}, {"window_10m_units", 600}, {"daily_units", QJsonValue::Null}}},
            {"api", QJsonObject{{"per_sec", 5}, {"burst", 5}, {"window_10m_units", 1200}, {"daily_units", 60000}}}};
        QJsonObject json = planJson("PRO", {"web", "api"}, QJsonValue::Null, QJsonValue::Null, 30);
        json.insert("limits", limits);
        const PlanRecord plan = plansFromJson(QJsonArray{json}).first();
        // A burst different from the per-second rate is added in brackets; an equal burst, as for
        // the API, is left out.
        QCOMPARE(limitCell(plan, LimitRow::WebRate), (Cell{Cell::Kind::Text, "5 (10)"}));
        QCOMPARE(limitCell(plan, LimitRow::ApiRate), (Cell{Cell::Kind::Text, "5"}));
        // A null daily_units reads Unlimited, and numbers get thousands separators.
        QCOMPARE(limitCell(plan, LimitRow::WebDay), (Cell{Cell::Kind::Text, "Unlimited"}));
        QCOMPARE(limitCell(plan, LimitRow::ApiDay), (Cell{Cell::Kind::Text, "60,000"}));
        QCOMPARE(limitCell(plan, LimitRow::ApiCharts), (Cell{Cell::Kind::Text, "1,000"}));
        // A plan without limits shows a dash in every limit cell checked.
        const PlanRecord bare = plansFromJson(QJsonArray{planJson("CORE", {"web"}, QJsonValue::Null, 1, 1)}).first();
        QCOMPARE(limitCell(bare, LimitRow::WebWindow).kind, Cell::Kind::Dash);
        QCOMPARE(limitCell(bare, LimitRow::ApiCharts).kind, Cell::Kind::Dash);

        QStringList lines;
        for (const LimitLine& line : limitLines(plan))
            lines << line.text + (line.muted ? QStringLiteral(" [muted]") : QString());
        // Web's window line is followed by a muted chart estimate; the API's window line is
        // followed by its daily units joined with the per-second rate.
        QCOMPARE(lines, QStringList({"Web: 600 credits / 10 min", "≈ 10 full charts [muted]",
                                     "API: 1,200 credits / 10 min", "60,000 / day · 5 requests/s"}));
    }

    void contractPlansAndAddonsAreNotShownButGiveTheContact()
    {
        QJsonObject contract = planJson("ENTERPRISE", {"web"}, QJsonValue::Null, 1, 1);
        contract.insert("interval", "contract");
        contract.insert("contact_url", "mailto:sales@talvo.dev");
        QJsonObject addon = planJson("BOOK", {"orderbook"}, QJsonValue::Null, 1, 1);
        addon.insert("kind", "addon");
        QJsonObject max = planJson("MAX", {"web"}, QJsonValue::Null, 1, 1);
        max.insert("contact_url", "https://talvo.app/contact");
        // The contract plan comes first, CORE second, the add-on third and MAX last.
        const QList<PlanRecord> all =
            plansFromJson(QJsonArray{contract, planJson("CORE", {"web"}, QJsonValue::Null, 1, 1), addon, max});
        QStringList codes;
        for (const PlanRecord& plan : shownPlans(all))
            codes << plan.code;
        // The contract-interval plan and the add-on are left out; MAX is shown although it has a
        // contact address.
        QCOMPARE(codes, QStringList({"CORE", "MAX"}));
        // The contact comes from the contract plan even though MAX also carries one.
        QCOMPARE(contactAddress(all), QStringLiteral("mailto:sales@talvo.dev"));
    }

    void cardActions_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userPlan"); // the name /me gives; empty for none
        QTest::addColumn<QString>("userCode"); // the code /me gives; empty for none
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("expected");
        // A visitor with no user is offered Start on every card.
        QTest::newRow("visitor") << false << ""
                                 << ""
                                 << "PRO" << int(CardAction::Start);
        // With no plan code, the user's plan name matches either the card's code or its name,
        // ignoring case.
        QTest::newRow("name matches the code") << true << "Pro"
                                               << ""
                                               << "PRO" << int(CardAction::Current);
        QTest::newRow("name matches the name") << true << "signal"
                                               << ""
                                               << "SIGNAL" << int(CardAction::Current);
        QTest::newRow("another plan") << true << "Pro"
                                      << ""
                                      << "CORE" << int(CardAction::Change);
        QTest::newRow("no plan") << true << ""
                                 << ""
                                 << "CORE" << int(CardAction::Choose);
        // A plan code, when given, decides alone: it overrides a name that matches nothing, and
        // also one that matches another card.
        QTest::newRow("the code decides") << true << "Professional"
                                          << "PRO"
                                          << "PRO" << int(CardAction::Current);
        QTest::newRow("the code wins over the name") << true << "Core"
                                                     << "PRO"
                                                     << "CORE" << int(CardAction::Change);
    }

    void cardActions()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, userPlan);
        QFETCH(QString, userCode);
        QFETCH(QString, card);
        QFETCH(int, expected);
        PlanRecord plan;
        plan.code = card;
        // The card name is built the same way planJson builds it, so PRO becomes Pro.
        plan.name = card.left(1) + card.mid(1).toLower();
        std::optional<net::CurrentUser> user;
        if (signedIn) {
            user = net::CurrentUser{};
            user->email = QStringLiteral("a@b.c");
            // Empty table cells leave plan and planCode unset, so they reach cardAction as absent
            // values, not as empty strings.
            if (!userPlan.isEmpty())
                user->plan = userPlan;
            if (!userCode.isEmpty())
                user->planCode = userCode;
        }
        QCOMPARE(int(cardAction(plan, user)), expected);
    }

    void subscriptionHoldsABoughtPlan()
    {
        const SubscriptionRecord record = subscriptionFromJson(QJsonObject{
            {"plan", "CORE"},
            {"plan_name", "Core"},
            {"status", "past_due"},
            {"addons", QJsonArray{QJsonObject{{"plan", "BOOK"}, {"name", "Order book"}, {"status", "trialing"}}}}});
        // A main plan that is past due is not live.
        QVERIFY(!record.holdsLive(QStringLiteral("CORE"))); // not paid yet
        // An add-on that is trialing counts as live, and its code is matched ignoring case.
        QVERIFY(record.holdsLive(QStringLiteral("book")));
        QVERIFY(!record.holdsLive(QStringLiteral("PRO")));
        // An active main plan is live.
        QVERIFY(subscriptionFromJson(QJsonObject{{"plan", "PRO"}, {"status", "active"}}).holdsLive("PRO"));
    }
};

// Returns the failure count that the billing main adds up.
int runPricingRulesTests(int argc, char** argv)
{
    PricingRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pricing_rules.moc"
