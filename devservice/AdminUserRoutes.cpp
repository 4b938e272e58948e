/*
 * Serves administrators the users listing and the detail of one user, and registers the action,
 * limit and plan routes. Handlers resolve the user through onUser, then build JSON from Accounts,
 * the key store, sign-in, the wallet link and AdminUserModel; every change goes through audit into
 * the AdminRoutes audit log. Some fields are derived instead of stored: the creation time comes
 * from the user id and the start time, and the last sign-in is searched for in the audit log. The
 * constructor installs the sign-in check that refuses blocked users.
 */
#include "devservice/AdminUserRoutes.h"

#include "devservice/BillingCatalog.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace talvo::devservice {

namespace {

constexpr qint64 kHourMs = 3'600'000;
constexpr int kSeedSpanHours = 24 * 400; // seeded users registered over the last 400 days

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The audit target of a user, such as "user:42". lastLoginOf uses the same text as the actor of
// sign-in entries.
QString userTarget(int userId)
{
    return QStringLiteral("user:%1").arg(userId);
}

DevReply badRequest(const QString& message)
{
    return DevReply::error(400, QStringLiteral("bad_request"), message);
}

DevReply noSuchUser()
{
    return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such user"));
}

QJsonValue msOrNull(std::optional<qint64> ms)
{
    return ms ? QJsonValue(static_cast<double>(*ms)) : QJsonValue(QJsonValue::Null);
}

// A positive decimal user id, from a path or a body (a number or its text).
std::optional<int> userIdOf(const QJsonValue& value)
{
    // One to nine digits with no leading zero, so the result always fits in an int, and "007", "0"
    // and "-3" are refused.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,8}$"));
    // A JSON number is formatted without decimals before matching, so path text and body numbers
    // go through the same check.
    const QString text = value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

} // namespace

AdminUserRoutes::AdminUserRoutes(Accounts& accounts, AdminRoutes& admin, SignIn& signIn, ApiKeys& keys,
                                 VesperRoutes& vesper)
    : m_accounts(accounts)
    , m_admin(admin)
    , m_signIn(signIn)
    , m_keys(keys)
    , m_vesper(vesper)
    , m_startedAtMs(nowMs())
{
    // Blocked users are refused at sign-in. The lambda reads m_model at call time, so a block
    // takes effect at once.
    m_accounts.setSignInCheck([this](int userId) { return !m_model.isBlocked(userId); });
}

// The target user's e-mail is added to every entry, replacing any "email" key the caller put in
// data.
void AdminUserRoutes::audit(const DevUser& admin, const DevRequest& request, const QString& action, const DevUser& user,
                            const QJsonObject& data)
{
    QJsonObject withEmail = data;
    withEmail.insert("email", user.email);
    m_admin.recorder()(admin, request, action, userTarget(user.id), withEmail);
}

DevHandler AdminUserRoutes::onUser(UserAction action)
{
    return requireAdmin(m_accounts,
                        [this, action = std::move(action)](const DevRequest& request, const DevUser& admin) {
                            // A malformed id and an unknown user both answer 404.
                            const std::optional<int> id = userIdOf(request.params.value(QStringLiteral("id")));
                            const DevUser* user = id ? m_accounts.userById(*id) : nullptr;
                            if (!user)
                                return noSuchUser();
                            return action(request, admin, *user);
                        });
}

qint64 AdminUserRoutes::createdAtOf(int userId) const
{
    // Derived, not stored. User 1 appears 399 days before the service started, user 400 at the
    // start, and each id one day after the one before.
    return m_startedAtMs - kSeedSpanHours * kHourMs + userId * 24 * kHourMs;
}

// Searches the audit log for this user's sign-ins, one page of the largest allowed size at a time,
// and returns the time of the first match the pages yield.
std::optional<qint64> AdminUserRoutes::lastLoginOf(int userId) const
{
    const QString actor = userTarget(userId);
    AuditQuery query;
    query.actor = actor;
    query.action = QStringLiteral("auth.sign_in");
    query.limit = AdminModel::kMaxAuditLimit;
    for (;;) {
        const AuditPage page = m_admin.model().audit(query);
        // Actor and action are compared again, so the result does not rest on how loosely the
        // audit query matches.
        for (const AuditEntry& entry : page.entries)
            if (entry.actor == actor && entry.action == u"auth.sign_in")
                return entry.atMs;
        // The next page starts before the id carried in the cursor. An absent or unreadable cursor
        // ends the search with no sign-in found.
        query.beforeId = page.nextCursor ? AdminModel::entryIdOf(*page.nextCursor) : std::nullopt;
        if (!query.beforeId)
            return std::nullopt;
    }
}

QJsonArray AdminUserRoutes::subscriptionsOf(const DevUser& user) const
{
    QJsonArray list;
    // The account plan is listed first, always as active and with no period end. Its source is the
    // wallet only when it is the wallet plan and a link exists.
    if (const std::optional<QString> code = m_accounts.planCodeOf(user.id))
        list.append(QJsonObject{{"plan", *code},
                                {"status", "active"},
                                {"source", *code == kWalletPlanCode && m_vesper.linked(user.id) ? "vesper" : "stripe"},
                                {"current_period_end", QJsonValue::Null}});
    // Manual grants are listed even after they end, with their status taken from the period end
    // compared with the current time.
    for (const ManualSubscription& manual : m_model.manualSubscriptions(user.id))
        list.append(QJsonObject{{"plan", manual.planCode},
                                {"status", manual.periodEndMs > nowMs() ? "active" : "ended"},
                                {"source", "manual"},
                                {"current_period_end", static_cast<double>(manual.periodEndMs)}});
    return list;
}

QJsonObject AdminUserRoutes::planLimits(const DevUser& user) const
{
    // Both sides start as null, meaning no limits. A side stays null when no active plan has a
    // profile for it.
    QJsonObject limits{{"web", QJsonValue::Null}, {"api", QJsonValue::Null}};
    QStringList codes;
    for (const QJsonValue& subscription : subscriptionsOf(user))
        if (subscription.toObject().value("status").toString() == u"active")
            codes << subscription.toObject().value("plan").toString();
    // The first plan with a profile gives it (a user rarely holds two).
    for (const QString& code : codes) {
        // A code missing from the catalog contributes nothing and does not fail.
        const QJsonObject planLimits = billingPlan(code).value_or(QJsonObject{}).value("limits").toObject();
        // A side is filled only while it is still null, so the first active plan with that profile
        // wins, and later plans can only fill the other side.
        for (const char* side : {"web", "api"})
            if (limits.value(QLatin1String(side)).isNull() && planLimits.value(QLatin1String(side)).isObject())
                limits.insert(QLatin1String(side), planLimits.value(QLatin1String(side)));
    }
    return limits;
}

QJsonObject AdminUserRoutes::userJson(const DevUser& user) const
{
    const std::optional<QString> customer = m_model.stripeCustomer(user.id);
    const std::optional<QJsonObject> override = m_model.limitsOverride(user.id);
    return QJsonObject{{"id", user.id},
                       {"email", user.email},
                       {"role", user.role},
                       {"status", m_model.status(user.id)},
                       {"locale", user.locale},
                       {"created_at", static_cast<double>(createdAtOf(user.id))},
                       {"last_login_at", msOrNull(lastLoginOf(user.id))},
                       {"subscriptions", subscriptionsOf(user)},
                       {"limits_override", override ? QJsonValue(*override) : QJsonValue(QJsonValue::Null)},
                       {"stripe_customer_id", customer ? QJsonValue(*customer) : QJsonValue(QJsonValue::Null)},
                       {"stripe_customer_url", customer ? QJsonValue(AdminUserModel::stripeCustomerUrl(*customer))
                                                        : QJsonValue(QJsonValue::Null)}};
}

QJsonObject AdminUserRoutes::limitsJson(const DevUser& user) const
{
    const QJsonObject plan = planLimits(user);
    const std::optional<QJsonObject> override = m_model.limitsOverride(user.id);
    const bool active = override && AdminUserModel::overrideActive(*override, nowMs());
    // An expired override is still reported, with override_active false, but it adds nothing to
    // the effective limits.
    const QJsonObject applied = active ? *override : QJsonObject{};
    return QJsonObject{
        {"limits_override", override ? QJsonValue(*override) : QJsonValue(QJsonValue::Null)},
        {"override_active", active},
        {"plan", plan},
        {"effective", QJsonObject{{"web", AdminUserModel::effectiveProfile(plan.value("web"), applied.value("web"))},
                                  {"api", AdminUserModel::effectiveProfile(plan.value("api"), applied.value("api"))}}}};
}

QJsonObject AdminUserRoutes::detailJson(const DevUser& user) const
{
    QJsonArray sessions;
    for (const DevSession* session : m_accounts.sessionsOf(user.id))
        sessions.append(QJsonObject{
            {"sid", session->sid},
            {"user_agent", session->origin.userAgent},
            {"client", session->origin.client},
            {"ip", session->origin.ip.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(session->origin.ip)},
            {"created_at", static_cast<double>(session->createdAtMs)},
            {"last_seen_at", static_cast<double>(session->lastSeenAtMs)},
            {"refresh_count", session->refreshCount}});
    QJsonArray keys;
    for (const DevApiKey* key : m_keys.keysOf(user.id))
        keys.append(key->toJson());
    const std::optional<QJsonObject> vesper = m_vesper.adminView(user.id);
    // telegram is always answered with a null status, a null link time and no channels.
    return QJsonObject{
        {"user", userJson(user)},
        {"authenticator", m_signIn.hasAuthenticator(user.id)},
        {"telegram",
         QJsonObject{{"status", QJsonValue::Null}, {"linked_at", QJsonValue::Null}, {"channels", QJsonArray{}}}},
        {"limits", QJsonObject{{"effective", limitsJson(user).value("effective")}}},
        {"sessions", sessions},
        {"api_keys", keys},
        {"vesper", vesper ? QJsonValue(*vesper) : QJsonValue(QJsonValue::Null)}};
}

DevReply AdminUserRoutes::usersPage(const DevRequest& request)
{
    // Every parameter is fully decoded and trimmed. An absent parameter reads as empty text.
    const QUrlQuery query = request.http.query();
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).trimmed();
    };
    UsersQuery users;
    users.q = value("q");
    users.role = value("role");
    // role and blocked are optional, but any value other than the allowed ones is answered with
    // 400.
    if (!users.role.isEmpty() && users.role != u"user" && users.role != u"admin")
        return badRequest(QStringLiteral("role is user or admin"));
    const QString blocked = value("blocked");
    if (blocked == u"true" || blocked == u"false")
        users.blocked = blocked == u"true";
    else if (!blocked.isEmpty())
        return badRequest(QStringLiteral("blocked is true or false"));
    users.plan = value("plan");
    // sort and order keep their defaults unless sent. A value that is sent but empty fails the
    // check that follows.
    if (query.hasQueryItem(QStringLiteral("sort")))
        users.sort = value("sort");
    if (users.sort != u"created_at" && users.sort != u"last_login_at")
        return badRequest(QStringLiteral("sort is created_at or last_login_at"));
    if (query.hasQueryItem(QStringLiteral("order")))
        users.order = value("order");
    if (users.order != u"asc" && users.order != u"desc")
        return badRequest(QStringLiteral("order is asc or desc"));
    // limit must parse as an int between 1 and kMaxLimit.
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        users.limit = value("limit").toInt(&ok);
        if (!ok || users.limit < 1 || users.limit > AdminUserModel::kMaxLimit)
            return badRequest(QStringLiteral("invalid limit"));
    }
    if (query.hasQueryItem(QStringLiteral("cursor"))) {
        const std::optional<int> offset = AdminUserModel::offsetOf(value("cursor"));
        if (!offset)
            return badRequest(QStringLiteral("bad cursor"));
        users.offset = *offset;
    }
    std::vector<UserListEntry> entries;
    // Every user is turned into an entry with its full JSON before filtering, so each request
    // reads the audit log for every user.
    for (const DevUser& user : m_accounts.users()) {
        UserListEntry entry{user.id,
                            user.email,
                            user.role,
                            m_model.status(user.id),
                            {},
                            createdAtOf(user.id),
                            lastLoginOf(user.id),
                            userJson(user)};
        // Plan codes come from all listed subscriptions, ended manual grants included, so the plan
        // filter also matches users whose grant has ended.
        for (const QJsonValue& subscription : entry.json.value("subscriptions").toArray())
            entry.planCodes << subscription.toObject().value("plan").toString();
        entries.push_back(std::move(entry));
    }
    // Filtering, sorting and paging happen in AdminUserModel::page. total counts the matches after
    // filtering, not all users.
    const UsersPageResult page = AdminUserModel::page(std::move(entries), users);
    return DevReply::json(
        QJsonObject{{"users", page.users},
                    {"total", page.total},
                    {"next_cursor", page.nextCursor ? QJsonValue(*page.nextCursor) : QJsonValue(QJsonValue::Null)}});
}

void AdminUserRoutes::addRoutes(DevRouter& router)
{
    router.add(
        "GET", QStringLiteral("/admin/users"),
        requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser&) { return usersPage(request); }));
    router.add("GET", QStringLiteral("/admin/users/:id"),
               onUser([this](const DevRequest&, const DevUser&, const DevUser& user) {
                   return DevReply::json(detailJson(user));
               }));
    addActionRoutes(router);
    addLimitRoutes(router);
    addPlanRoutes(router);
}

} // namespace talvo::devservice
