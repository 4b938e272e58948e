// The action routes of the users endpoints: block and unblock, the Stripe customer, sessions,
// API keys, the authenticator reset, the data export, the wallet-token unlink, limit overrides,
// manual subscriptions and the plans' Stripe prices.

#include "devservice/AdminUserRoutes.h"
#include "devservice/BillingCatalog.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>

namespace talvo::devservice {

namespace {

// Wall-clock milliseconds since the epoch. API key revocation, override checks and grants all
// compare against this value or stamp it.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Used when the action does not fit the user's current state, such as unblocking a user who is not
// blocked.
DevReply conflict(const QString& message)
{
    return DevReply::error(409, QStringLiteral("conflict"), message);
}

// Answers 422 with the reason given. Every body validation failure in this file goes through it.
DevReply invalid(const QString& message)
{
    return DevReply::error(422, QStringLiteral("invalid_request"), message);
}

// Returns nothing both when the body is not valid JSON and when it is valid JSON but not an
// object, so an array body and an empty body are refused alike.
std::optional<QJsonObject> bodyObject(const DevRequest& request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.http.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Accepts a JSON number or its text. A number must be whole, so 7.0 gives 7 while 7.5 fails the
// round-trip comparison, and the text "7" parses through toInt. Zero and negatives are refused.
std::optional<int> bodyUserId(const QJsonValue& value)
{
    bool ok = false;
    const int id = value.isDouble() ? static_cast<int>(value.toDouble()) : value.toString().toInt(&ok);
    // For a number, ok comes from the round trip and not from toInt, which is never called on that
    // branch.
    if (value.isDouble())
        ok = value.toDouble() == static_cast<double>(id);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

// Null or absent means the price is cleared, and ok is left as it was. A non-string clears ok so
// the caller can reject the request. Text is trimmed, and blank text also clears the price.
std::optional<QString> priceIdOf(const QJsonValue& value, bool& ok)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        ok = false;
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Absent prices are written as JSON null, so the field is always present in the output.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Every route here is wrapped by onUser, so before the lambda runs the caller is already an
// administrator and :id already names an existing user.
void AdminUserRoutes::addActionRoutes(DevRouter& router)
{
    // Blocking is idempotent: blocking a user who is already blocked succeeds again. Sessions are
    // revoked so the user is signed out at once, and the sign-in check installed by the
    // constructor keeps refusing new sign-ins.
    router.add("POST", QStringLiteral("/admin/users/:id/block"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   m_model.setBlocked(user.id, true);
                   m_accounts.revokeSessions(user.id);
                   audit(admin, request, QStringLiteral("user.block"), user);
                   return DevReply::empty(204);
               }));
    router.add("POST", QStringLiteral("/admin/users/:id/unblock"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // Unlike block, unblock answers 409 when there is nothing to undo, and no audit
                   // entry is written.
                   if (!m_model.isBlocked(user.id))
                       return conflict(QStringLiteral("the user is not blocked"));
                   m_model.setBlocked(user.id, false);
                   audit(admin, request, QStringLiteral("user.unblock"), user);
                   return DevReply::empty(204);
               }));
    router.add("POST", QStringLiteral("/admin/users/:id/stripe-customer"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // An existing customer is returned with 200 and no audit entry. Only a newly
                   // created one is audited and answered with 201.
                   if (const std::optional<QString> existing = m_model.stripeCustomer(user.id))
                       return DevReply::json(QJsonObject{{"customer_id", *existing}});
                   const QString id = m_model.createStripeCustomer(user.id);
                   audit(admin, request, QStringLiteral("user.stripe_customer"), user, {{"customer_id", id}});
                   return DevReply::json(QJsonObject{{"customer_id", id}}, 201);
               }));
    router.add("DELETE", QStringLiteral("/admin/users/:id/sessions/:sid"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   const QString sid = request.params.value(QStringLiteral("sid"));
                   // revokeSession also takes the user id, so a session id that belongs to a
                   // different user is answered with 404.
                   if (!m_accounts.revokeSession(user.id, sid))
                       return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such session"));
                   audit(admin, request, QStringLiteral("user.session_end"), user, {{"sid", sid}});
                   return DevReply::empty(204);
               }));
    router.add("DELETE", QStringLiteral("/admin/users/:id/sessions"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // The count is read before revoking, because afterwards no sessions are left to
                   // count. It is zero when none existed, and the route still audits and answers
                   // 204.
                   const int count = static_cast<int>(m_accounts.sessionsOf(user.id).size());
                   m_accounts.revokeSessions(user.id);
                   audit(admin, request, QStringLiteral("user.sessions_end"), user, {{"sessions", count}});
                   return DevReply::empty(204);
               }));
    router.add("DELETE", QStringLiteral("/admin/users/:id/api-keys/:key"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   const QString key = request.params.value(QStringLiteral("key"));
                   // The current time is passed to the key store with the revocation. A key id
                   // unknown for this user gives 404.
                   if (!m_keys.revoke(user.id, key, nowMs()))
                       return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such key"));
                   audit(admin, request, QStringLiteral("user.api_key_revoke"), user, {{"key_id", key}});
                   return DevReply::empty(204);
               }));
    router.add("POST", QStringLiteral("/admin/users/:id/reset-authenticator"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   m_signIn.resetAuthenticator(user.id);
                   // Existing sessions are ended together with the authenticator reset.
                   m_accounts.revokeSessions(user.id);
                   audit(admin, request, QStringLiteral("user.authenticator_reset"), user);
                   return DevReply::empty(204);
               }));
    router.add("GET", QStringLiteral("/admin/users/:id/export"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // The export is audited before it is built and returned, so reading a user's
                   // data is recorded like any other administrative action.
                   audit(admin, request, QStringLiteral("user.export"), user);
                   return DevReply::json(m_accounts.exportJson(user));
               }));
    router.add("DELETE", QStringLiteral("/admin/users/:id/vesper"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // endByAdmin reports false when no link exists. That case is answered with 409
                   // and its own error code, and no audit entry is written.
                   if (!m_vesper.endByAdmin(user.id))
                       return DevReply::error(409, QStringLiteral("vesper_not_linked"),
                                              QStringLiteral("no Vesper is linked"));
                   audit(admin, request, QStringLiteral("user.vesper_unlink"), user);
                   return DevReply::empty(204);
               }));
}

void AdminUserRoutes::addLimitRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/admin/users/:id/limits"),
               onUser([this](const DevRequest&, const DevUser&, const DevUser& user) {
                   return DevReply::json(limitsJson(user));
               }));
    router.add("PUT", QStringLiteral("/admin/users/:id/limits"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   return putLimits(request, admin, user);
               }));
    router.add("DELETE", QStringLiteral("/admin/users/:id/limits"),
               onUser([this](const DevRequest& request, const DevUser& admin, const DevUser& user) {
                   // Deleting is idempotent. It audits only when an override was actually removed,
                   // and answers 200 with the recomputed limits either way.
                   if (m_model.removeLimitsOverride(user.id))
                       audit(admin, request, QStringLiteral("user.limits_remove"), user);
                   return DevReply::json(limitsJson(user));
               }));
}

DevReply AdminUserRoutes::putLimits(const DevRequest& request, const DevUser& admin, const DevUser& user)
{
    // Checks run in order: the body must be an object, then overrideProblem runs with the current
    // time so that until is still ahead. Only after both pass is the cleaned override built.
    const std::optional<QJsonObject> body = bodyObject(request);
    if (!body)
        return invalid(QStringLiteral("the body must be an object"));
    if (const QString problem = AdminUserModel::overrideProblem(*body, nowMs()); !problem.isEmpty())
        return invalid(problem);
    const QJsonObject override = AdminUserModel::overrideOf(*body);
    // The new override replaces any previous one whole. Keys that were not sent are not carried
    // over from the old override.
    m_model.setLimitsOverride(user.id, override);
    audit(admin, request, QStringLiteral("user.limits_set"), user, {{"override", override}});
    return DevReply::json(limitsJson(user));
}

// These routes name no user in the path, so they use requireAdmin directly instead of onUser.
void AdminUserRoutes::addPlanRoutes(DevRouter& router)
{
    router.add("POST", QStringLiteral("/admin/subscriptions"),
               requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser& admin) {
                   return grantSubscription(request, admin);
               }));
    router.add("GET", QStringLiteral("/admin/plans"),
               requireAdmin(m_accounts, [this](const DevRequest&, const DevUser&) {
                   QJsonArray plans;
                   // Each catalog plan is copied and enriched. Prices are null when never set,
                   // because the model returns an empty PlanPrices for unknown codes.
                   for (const QJsonValue& each : billingPlans()) {
                       QJsonObject plan = each.toObject();
                       const PlanPrices prices = m_model.prices(plan.value("code").toString());
                       // A plan is reported inactive only when its interval is "contract".
                       plan.insert("active", plan.value("interval").toString() != u"contract");
                       plan.insert("stripe_price_id", textOrNull(prices.monthly));
                       plan.insert("stripe_price_year_id", textOrNull(prices.yearly));
                       plans.append(plan);
                   }
                   return DevReply::json(plans);
               }));
    router.add("PUT", QStringLiteral("/admin/plans/:code"),
               requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser& admin) {
                   return putPrices(request, admin);
               }));
}

DevReply AdminUserRoutes::grantSubscription(const DevRequest& request, const DevUser& admin)
{
    const std::optional<QJsonObject> body = bodyObject(request);
    if (!body)
        return invalid(QStringLiteral("the body must be an object"));
    // An unreadable or non-positive user_id and an unknown user both answer 404, not 422.
    const std::optional<int> userId = bodyUserId(body->value("user_id"));
    const DevUser* user = userId ? m_accounts.userById(*userId) : nullptr;
    if (!user)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such user"));
    const std::optional<QJsonObject> plan = billingPlan(body->value("plan_code").toString());
    if (!plan)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such plan"));
    const QJsonValue end = body->value("period_end");
    // period_end must be a JSON number of milliseconds later than now. A string or a past time
    // gives 422.
    if (!end.isDouble() || end.toDouble() <= static_cast<double>(nowMs()))
        return invalid(QStringLiteral("period_end must be in the future"));
    const QString code = plan->value("code").toString();
    // The grant replaces any earlier manual grant of the same plan code for this user.
    m_model.grant(user->id, ManualSubscription{code, static_cast<qint64>(end.toDouble()), nowMs()});
    // Add-on plans are recorded only as manual grants. Any other kind also becomes the account's
    // plan, with features and view days derived from the catalog plan.
    if (plan->value("kind").toString() != u"addon")
        m_accounts.setPlan(user->id, plan->value("name").toString(), code, grantedFeatures(*plan),
                           grantedViewDays(*plan));
    audit(admin, request, QStringLiteral("subscription.grant"), *user,
          {{"plan", code}, {"period_end", end.toDouble()}});
    return DevReply::empty(204);
}

DevReply AdminUserRoutes::putPrices(const DevRequest& request, const DevUser& admin)
{
    // The plan is resolved from the path before the body is parsed, so an unknown code answers 404
    // even when the body is bad.
    const std::optional<QJsonObject> plan = billingPlan(request.params.value(QStringLiteral("code")));
    if (!plan)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such plan"));
    const std::optional<QJsonObject> body = bodyObject(request);
    if (!body)
        return invalid(QStringLiteral("the body must be an object"));
    // Both price fields share one ok flag. A non-text value in either one rejects the whole
    // request, and neither price is stored.
    bool ok = true;
    PlanPrices prices{priceIdOf(body->value("stripe_price_id"), ok),
                      priceIdOf(body->value("stripe_price_year_id"), ok)};
    if (!ok)
        return invalid(QStringLiteral("price ids are text or null"));
    const QString code = plan->value("code").toString();
    m_model.setPrices(code, prices);
    // There is no target user, so the recorder is called directly with a "plan:" target instead of
    // going through audit, and no email is added.
    m_admin.recorder()(
        admin, request, QStringLiteral("plan.prices"), QStringLiteral("plan:") + code,
        {{"stripe_price_id", textOrNull(prices.monthly)}, {"stripe_price_year_id", textOrNull(prices.yearly)}});
    return DevReply::empty(204);
}

} // namespace talvo::devservice
