/*
 * Stands in for a payment provider during development: JSON routes list plans, report a user's
 * subscription and open checkout or portal sessions, while HTML pages let a person pay, cancel or
 * reactivate without any card. State lives in memory in three stores: m_subscriptions keyed by
 * user id, m_checkouts as a list of sessions each payable once, and m_portals mapping a portal id
 * to its user. A checkout page exists only after POST /billing/checkout created it; paying it
 * writes the subscription and, for a plan, passes the plan to Accounts. subscriptionJson merges
 * that paid state with the plan m_walletGrant may grant the user.
 */
#include "devservice/BillingRoutes.h"

#include "devservice/BillingCatalog.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

namespace talvo::devservice {

namespace {

// Router patterns are written without /api/v1, while links and form actions in the pages are full
// paths, so they carry this prefix.
const QString kPagePrefix = QStringLiteral("/api/v1/dev/billing");
const QString kActive = QStringLiteral("active");
// Seeded subscriptions renew 20 days after the service starts; user 3's instead ends after 10
// days.
constexpr qint64 kSeedRenewalMs = 20LL * 24 * 3600 * 1000;
constexpr qint64 kSeedEndMs = 10LL * 24 * 3600 * 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString newId()
{
    // 18 random bytes encode to exactly 24 base64url characters with no padding, so the id fits in
    // a path segment as it is.
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Statuses that count as a current subscription in checkout; a past_due plan still blocks buying
// another plan and still carries add-ons.
bool isLive(const QString& status)
{
    return status == QStringLiteral("active") || status == QStringLiteral("trialing") ||
           status == QStringLiteral("past_due");
}

QJsonValue msOrNull(std::optional<qint64> ms)
{
    return ms ? QJsonValue(static_cast<double>(*ms)) : QJsonValue(QJsonValue::Null);
}

QString dateOf(qint64 ms)
{
    // Formatted in UTC, so 0 ms gives 1970-01-01 whatever the server's time zone.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd"));
}

// The address of one of the service's own pages, on the origin the request came to.
QString pageAddress(const QHttpServerRequest& request, const QString& path)
{
    // Scheme, host and port come from the request, so the link works on whichever origin the
    // client used; query and fragment are cleared so nothing from the API call carries into the
    // page address.
    QUrl url = request.url();
    url.setPath(kPagePrefix + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString(QUrl::FullyEncoded);
}

DevReply html(const QString& title, const QString& body, int status = 200)
{
    // The title is escaped here but body is inserted as given, so callers escape any text they put
    // into body.
    const QString page = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") +
                         title.toHtmlEscaped() +
                         QStringLiteral("</title><style>body{font-family:sans-serif;max-width:32rem;margin:3rem auto;"
                                        "line-height:1.5}button,a.button{font-size:1rem;padding:.5rem 1rem}</style>"
                                        "</head><body><h1>") +
                         title.toHtmlEscaped() + QStringLiteral("</h1>") + body + QStringLiteral("</body></html>");
    DevReply reply;
    reply.status = status;
    reply.body = page.toUtf8();
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

QString form(const QString& action, const QString& button)
{
    return QStringLiteral("<form method=\"post\" action=\"") + action.toHtmlEscaped() +
           QStringLiteral("\"><button type=\"submit\">") + button.toHtmlEscaped() + QStringLiteral("</button></form>");
}

QString planName(const QString& code)
{
    const std::optional<QJsonObject> plan = billingPlan(code);
    return plan ? plan->value("name").toString(code) : code;
}

QString money(int cents)
{
    // Whole dollars show no decimals and others show two: 2900 gives $29, 2950 gives $29.50.
    return QStringLiteral("$") + QString::number(cents / 100.0, 'f', cents % 100 == 0 ? 0 : 2);
}

} // namespace

BillingRoutes::BillingRoutes(Accounts& accounts)
    : m_accounts(accounts)
{
    // The seeded users' plans come with a subscription; one of them ends at the period's end.
    const qint64 now = nowMs();
    // Only seeded users 1 to 3 are considered, and only when the account exists and has a plan
    // code.
    for (int userId : {1, 2, 3}) {
        const DevUser* user = m_accounts.userById(userId);
        const std::optional<QString> code = m_accounts.planCodeOf(userId);
        if (!user || !code)
            continue;
        Subscription subscription{*code, kActive, now + kSeedRenewalMs, std::nullopt, {}};
        // User 3 gets a shorter period with the cancel already scheduled at its end, so the portal
        // shows the Reactivate state.
        if (userId == 3) {
            subscription.periodEndMs = now + kSeedEndMs;
            subscription.cancelAtMs = subscription.periodEndMs;
        }
        m_subscriptions.emplace(userId, std::move(subscription));
    }
}

void BillingRoutes::addRoutes(DevRouter& router)
{
    addApiRoutes(router);
    addPageRoutes(router);
}

void BillingRoutes::addApiRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/billing/plans"),
               [](const DevRequest&) { return DevReply::json(billingPlans()); });
    router.add("GET", QStringLiteral("/billing/subscription"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   return DevReply::json(subscriptionJson(user.id));
               }));
    router.add("POST", QStringLiteral("/billing/checkout"),
               requireSignIn(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   return checkout(request, user);
               }));
    router.add("POST", QStringLiteral("/billing/portal"),
               requireSignIn(m_accounts,
                             [this](const DevRequest& request, const DevUser& user) { return portal(request, user); }));
}

void BillingRoutes::addPageRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/dev/billing/checkout/:id"), [this](const DevRequest& request) {
        const Checkout* checkout = findCheckout(request.params.value("id"));
        // A paid checkout is treated as over, so each checkout page and its Pay form work once.
        if (!checkout || checkout->paid)
            return html(QStringLiteral("Checkout not found"), QStringLiteral("<p>This checkout is over.</p>"), 404);
        // An unknown code yields an empty object, so the price reads as 0 and the page shows $0.
        const QJsonObject plan = billingPlan(checkout->code).value_or(QJsonObject{});
        const bool yearly = checkout->interval == QStringLiteral("year");
        const int cents = yearly ? plan.value("price_year_cents").toInt() : plan.value("price_cents").toInt();
        const QString body = QStringLiteral("<p>TALVO ") + planName(checkout->code).toHtmlEscaped() +
                             QStringLiteral(": ") + money(cents) +
                             (yearly ? QStringLiteral(" / year") : QStringLiteral(" / month")) +
                             QStringLiteral("</p><p>Development checkout: no card is charged.</p>") +
                             form(kPagePrefix + QStringLiteral("/checkout/") + checkout->id + QStringLiteral("/pay"),
                                  QStringLiteral("Pay"));
        return html(QStringLiteral("Checkout"), body);
    });
    router.add("POST", QStringLiteral("/dev/billing/checkout/:id/pay"),
               [this](const DevRequest& request) { return pay(request.params.value("id")); });
    router.add("GET", QStringLiteral("/dev/billing/portal/:id"),
               [this](const DevRequest& request) { return portalPage(request.params.value("id")); });
    router.add("POST", QStringLiteral("/dev/billing/portal/:id/cancel"), [this](const DevRequest& request) {
        const QString id = request.params.value("id");
        // Cancelling only schedules the end at periodEndMs and leaves the status as it is; an
        // unknown portal id or a user without a record falls through to portalPage's 404 page.
        if (const int* userId = portalUser(id); userId && m_subscriptions.contains(*userId)) {
            Subscription& subscription = m_subscriptions.at(*userId);
            subscription.cancelAtMs = subscription.periodEndMs;
            return portalPage(id, QStringLiteral("The subscription ends at the end of the period."));
        }
        return portalPage(id);
    });
    router.add("POST", QStringLiteral("/dev/billing/portal/:id/reactivate"), [this](const DevRequest& request) {
        const QString id = request.params.value("id");
        if (const int* userId = portalUser(id); userId && m_subscriptions.contains(*userId)) {
            // Reactivating just clears the scheduled end, so the portal returns to showing the
            // renewal date.
            m_subscriptions.at(*userId).cancelAtMs.reset();
            return portalPage(id, QStringLiteral("The subscription renews again."));
        }
        return portalPage(id);
    });
}

DevReply BillingRoutes::checkout(const DevRequest& request, const DevUser& user)
{
    // A missing or non-object body gives an empty object, so plan_code reads as empty, matches no
    // catalogue code and the request fails with unknown_plan.
    const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
    const std::optional<QJsonObject> plan = billingPlan(body.value("plan_code").toString());
    if (!plan)
        return DevReply::error(422, QStringLiteral("unknown_plan"), QStringLiteral("unknown plan"));
    const QString interval = body.value("interval").toString();
    if (interval != QStringLiteral("month") && interval != QStringLiteral("year"))
        return DevReply::error(422, QStringLiteral("invalid_interval"),
                               QStringLiteral("interval must be month or year"));
    // The catalogue's code replaces the one sent, so "pro" is stored and charged as PRO.
    const QString code = plan->value("code").toString();
    // Strips the mailto: scheme so the message shows a bare address.
    const QString contact = kSalesAddress.mid(QStringLiteral("mailto:").size());
    // Contract plans are refused before any subscription check, whatever the user already has.
    if (plan->value("interval").toString() == QStringLiteral("contract"))
        return DevReply::error(409, QStringLiteral("plan_by_contract"),
                               QStringLiteral("this plan is sold by contract; contact us at %1").arg(contact));
    const auto current = m_subscriptions.find(user.id);
    const bool subscribed = current != m_subscriptions.end() && isLive(current->second.status);
    // Add-ons need a live plan and refuse a second live copy of the same add-on; plans are refused
    // when a live plan exists, with portal:true pointing the client to the portal instead.
    if (plan->value("kind").toString() == QStringLiteral("addon")) {
        const QString name = plan->value("name").toString();
        if (!subscribed)
            return DevReply::error(409, QStringLiteral("addon_needs_plan"),
                                   QStringLiteral("the %1 add-on goes with a plan: choose a plan first").arg(name));
        for (const Addon& addon : current->second.addons) {
            if (addon.code == code && isLive(addon.status))
                return DevReply::error(409, QStringLiteral("addon_included"),
                                       QStringLiteral("your subscription already includes the %1 add-on").arg(name));
        }
    } else if (subscribed) {
        return DevReply::error(409, QStringLiteral("plan_change_in_portal"),
                               QStringLiteral("you have the %1 plan already: change it in the billing portal")
                                   .arg(planName(current->second.code)),
                               QJsonObject{{"portal", true}});
    }
    // Only plans with a numeric yearly price can be bought yearly; MAX has null and gets no_price.
    if (interval == QStringLiteral("year") && !plan->value("price_year_cents").isDouble())
        return DevReply::error(422, QStringLiteral("no_price"),
                               QStringLiteral("this plan has no yearly Stripe price yet"));
    // A new session starts unpaid; sessions stay in m_checkouts once paid and only the paid flag
    // changes.
    Checkout session{newId(), user.id, code, interval, false};
    const QString url = pageAddress(request.http, QStringLiteral("/checkout/") + session.id);
    m_checkouts.push_back(std::move(session));
    return DevReply::json(QJsonObject{{"url", url}});
}

DevReply BillingRoutes::pay(const QString& checkoutId)
{
    Checkout* checkout = findCheckout(checkoutId);
    if (!checkout || checkout->paid)
        return html(QStringLiteral("Checkout not found"), QStringLiteral("<p>This checkout is over.</p>"), 404);
    // Marked paid before anything else, so a second POST to the same pay address finds it paid and
    // gets the 404 page.
    checkout->paid = true;
    const QJsonObject plan = billingPlan(checkout->code).value_or(QJsonObject{});
    // The new period runs from the moment of payment, not from the end of any earlier period.
    const qint64 periodEnd = nowMs() + (checkout->interval == QStringLiteral("year") ? kYearMs : kPeriodMs);
    if (plan.value("kind").toString() == QStringLiteral("addon")) {
        // operator[] creates an empty record when the user has none; an earlier copy of the same
        // add-on is removed first, so buying it again replaces it instead of duplicating it.
        Subscription& subscription = m_subscriptions[checkout->userId];
        std::erase_if(subscription.addons, [&](const Addon& addon) { return addon.code == checkout->code; });
        subscription.addons.push_back(Addon{checkout->code, kActive, periodEnd, std::nullopt});
    } else {
        // A plan payment overwrites code, status and period end, clears any scheduled cancel and
        // passes the plan's name, code, granted features and view days to Accounts; add-on
        // payments never reach Accounts.
        Subscription& subscription = m_subscriptions[checkout->userId];
        subscription.code = checkout->code;
        subscription.status = kActive;
        subscription.periodEndMs = periodEnd;
        subscription.cancelAtMs.reset();
        m_accounts.setPlan(checkout->userId, plan.value("name").toString(), checkout->code, grantedFeatures(plan),
                           grantedViewDays(plan));
    }
    // The id keeps each return link distinct, so a second purchase of a plan is not taken for a repeat.
    const QString returnLink = QStringLiteral("talvo://account/subscription?checkout=success&plan=") + checkout->code +
                               QStringLiteral("&session=") + checkout->id;
    const QString body = QStringLiteral("<p>Thank you: ") + planName(checkout->code).toHtmlEscaped() +
                         QStringLiteral(" is active.</p><p><a class=\"button\" id=\"return\" href=\"") +
                         returnLink.toHtmlEscaped() + QStringLiteral("\">Return to TALVO</a></p>");
    return html(QStringLiteral("Payment received"), body);
}

DevReply BillingRoutes::portal(const DevRequest& request, const DevUser& user)
{
    // Any subscription record opens the portal, whether or not its status is live.
    if (!m_subscriptions.contains(user.id))
        return DevReply::error(409, QStringLiteral("no_customer"),
                               QStringLiteral("no payment account yet; subscribe first"));
    const QString id = newId();
    // Portal ids are kept, so a portal link keeps working as long as the user's subscription
    // record exists.
    m_portals.emplace(id, user.id);
    return DevReply::json(QJsonObject{{"url", pageAddress(request.http, QStringLiteral("/portal/") + id)}});
}

DevReply BillingRoutes::portalPage(const QString& portalId, const QString& notice)
{
    const int* userId = portalUser(portalId);
    // Answers the 404 page when the id is unknown or its user has no subscription record.
    if (!userId || !m_subscriptions.contains(*userId))
        return html(QStringLiteral("Billing portal"), QStringLiteral("<p>This portal session is over.</p>"), 404);
    const Subscription& subscription = m_subscriptions.at(*userId);
    QString body;
    if (!notice.isEmpty())
        body += QStringLiteral("<p><strong>") + notice.toHtmlEscaped() + QStringLiteral("</strong></p>");
    body += QStringLiteral("<p>Plan: ") + planName(subscription.code).toHtmlEscaped() + QStringLiteral(" (") +
            subscription.status.toHtmlEscaped() + QStringLiteral(")</p>");
    const QString base = kPagePrefix + QStringLiteral("/portal/") + portalId;
    // With a scheduled end the page shows that date and Reactivate; otherwise the renewal date and
    // Cancel.
    if (subscription.cancelAtMs) {
        body += QStringLiteral("<p>Ends on ") + dateOf(*subscription.cancelAtMs) + QStringLiteral(".</p>") +
                form(base + QStringLiteral("/reactivate"), QStringLiteral("Reactivate"));
    } else {
        body += QStringLiteral("<p>Renews on ") + dateOf(subscription.periodEndMs) + QStringLiteral(".</p>") +
                form(base + QStringLiteral("/cancel"), QStringLiteral("Cancel at the end of the period"));
    }
    return html(QStringLiteral("Billing portal"), body);
}

QJsonObject BillingRoutes::subscriptionJson(int userId) const
{
    QJsonObject paid = paidSubscriptionJson(userId);
    // Without a grant callback, or when it reports no grant for the user, the paid state is
    // answered unchanged.
    if (!m_walletGrant || !m_walletGrant(userId))
        return paid;
    // The wallet token's plan comes first; a plan the user pays for stays beside it.
    QJsonObject granted{{"plan", kWalletPlanCode},
                        {"plan_name", planName(kWalletPlanCode)},
                        {"status", "active"},
                        {"source", "vesper"},
                        {"current_period_end", QJsonValue::Null},
                        {"cancel_at", QJsonValue::Null},
                        {"grace_until", QJsonValue::Null},
                        {"paid", QJsonValue::Null},
                        {"addons", paid.value("addons")}};
    // The paid plan is nested under paid only when one exists, that is when plan is a string
    // rather than null; add-ons stay at the top level in both shapes.
    if (paid.value("plan").isString()) {
        granted.insert("paid", QJsonObject{{"plan", paid.value("plan")},
                                           {"plan_name", paid.value("plan_name")},
                                           {"current_period_end", paid.value("current_period_end")},
                                           {"cancel_at", paid.value("cancel_at")},
                                           {"grace_until", paid.value("grace_until")}});
    }
    return granted;
}

QJsonObject BillingRoutes::paidSubscriptionJson(int userId) const
{
    const auto found = m_subscriptions.find(userId);
    // No record, or a record without a plan code, answers all fields null and an empty add-on
    // list, keeping the same keys as a real subscription.
    if (found == m_subscriptions.end() || found->second.code.isEmpty()) {
        QJsonArray addons;
        return QJsonObject{{"plan", QJsonValue::Null},
                           {"plan_name", QJsonValue::Null},
                           {"status", QJsonValue::Null},
                           {"source", QJsonValue::Null},
                           {"current_period_end", QJsonValue::Null},
                           {"cancel_at", QJsonValue::Null},
                           {"grace_until", QJsonValue::Null},
                           {"paid", QJsonValue::Null},
                           {"addons", addons}};
    }
    const Subscription& subscription = found->second;
    QJsonArray addons;
    for (const Addon& addon : subscription.addons) {
        addons.append(QJsonObject{{"plan", addon.code},
                                  {"name", planName(addon.code)},
                                  {"status", addon.status},
                                  {"current_period_end", static_cast<double>(addon.periodEndMs)},
                                  {"cancel_at", msOrNull(addon.cancelAtMs)}});
    }
    return QJsonObject{{"plan", subscription.code},
                       {"plan_name", planName(subscription.code)},
                       {"status", subscription.status},
                       {"source", "stripe"},
                       {"current_period_end", static_cast<double>(subscription.periodEndMs)},
                       {"cancel_at", msOrNull(subscription.cancelAtMs)},
                       {"grace_until", QJsonValue::Null},
                       {"paid", QJsonValue::Null},
                       {"addons", addons}};
}

// Linear search over every checkout ever created, paid ones included.
BillingRoutes::Checkout* BillingRoutes::findCheckout(const QString& id)
{
    for (Checkout& checkout : m_checkouts) {
        if (checkout.id == id)
            return &checkout;
    }
    return nullptr;
}

// The pointer points into m_portals and stays valid only until the map changes.
const int* BillingRoutes::portalUser(const QString& id) const
{
    const auto found = m_portals.find(id);
    return found == m_portals.end() ? nullptr : &found->second;
}

} // namespace talvo::devservice
