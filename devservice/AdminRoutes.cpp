/*
 * Registers the general admin routes for overview, audit log and settings over an AdminModel, and
 * feeds that model's audit log. The constructor subscribes to Accounts so each new user and each
 * issued session is logged as a registration or sign-in, while recorder hands out an AuditRecorder
 * that logs admin actions with the admin as actor and the request's peer address. requireAdmin
 * layers the admin role check on requireSignIn and guards every route here.
 */
#include "devservice/AdminRoutes.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

namespace talvo::devservice {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString adminActor(const DevUser& user)
{
    return QStringLiteral("admin:%1").arg(user.id);
}

QString userActor(int userId)
{
    return QStringLiteral("user:%1").arg(userId);
}

// A null remote address becomes an empty string, which record then stores as no ip.
QString peerOf(const QHttpServerRequest& request)
{
    const QHostAddress peer = request.remoteAddress();
    return peer.isNull() ? QString() : peer.toString();
}

DevReply badRequest(const QString& message)
{
    return DevReply::error(400, QStringLiteral("bad_request"), message);
}

// An epoch-ms query value: none when absent, false in `ok` when present but not a number.
std::optional<qint64> msParam(const QUrlQuery& query, const QString& name, bool& ok)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool parsed = false;
    const qint64 value = query.queryItemValue(name).toLongLong(&parsed);
    // Any parsed number is accepted, negative included; only a failed parse clears ok.
    ok = ok && parsed;
    return parsed ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

DevHandler requireAdmin(Accounts& accounts, std::function<DevReply(const DevRequest&, const DevUser&)> handler)
{
    return requireSignIn(accounts, [handler = std::move(handler)](const DevRequest& request, const DevUser& user) {
        // Runs after requireSignIn has resolved the user, so a missing sign-in is refused there
        // and a signed-in non-admin gets 403 here.
        if (user.role != u"admin")
            return DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("admin role required"));
        return handler(request, user);
    });
}

AdminRoutes::AdminRoutes(Accounts& accounts)
    : m_accounts(accounts)
    , m_model(nowMs())
{
    m_accounts.onUserAdded([this](const DevUser& user) {
        // Registrations are logged with no ip and the current time; sign-ins below use the
        // session's own ip and creation time.
        m_model.record(userActor(user.id), QStringLiteral("auth.register"), userActor(user.id), std::nullopt,
                       QJsonObject{{"email", user.email}}, nowMs());
    });
    m_accounts.onSessionIssued([this](const DevSession& session) {
        m_model.record(userActor(session.userId), QStringLiteral("auth.sign_in"), userActor(session.userId),
                       session.origin.ip, QJsonObject{{"client", session.origin.client}}, session.createdAtMs);
    });
}

AuditRecorder AdminRoutes::recorder()
{
    // The returned function captures this, so it must not be called after this AdminRoutes is
    // destroyed.
    return [this](const DevUser& actor, const DevRequest& request, const QString& action, const QString& target,
                  const QJsonObject& data) {
        m_model.record(adminActor(actor), action, target, peerOf(request.http), data, nowMs());
    };
}

void AdminRoutes::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/admin/overview"),
               requireAdmin(m_accounts, [this](const DevRequest&, const DevUser&) {
                   return DevReply::json(m_model.overview(m_accounts, nowMs()));
               }));
    router.add(
        "GET", QStringLiteral("/admin/audit"),
        requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser&) { return auditPage(request); }));
    router.add("GET", QStringLiteral("/admin/settings"),
               requireAdmin(m_accounts, [this](const DevRequest&, const DevUser&) {
                   QJsonArray items;
                   const QMap<QString, Setting>& settings = m_model.settings();
                   for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                       items.append(QJsonObject{{"key", it.key()},
                                                {"value", it->value},
                                                {"updated_at", static_cast<double>(it->updatedAtMs)},
                                                {"updated_by", it->updatedBy}});
                   return DevReply::json(items);
               }));
    router.add("PUT", QStringLiteral("/admin/settings/:key"),
               requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   return putSetting(request, user);
               }));
}

// Text filters are trimmed; a present limit must be a positive integer, and values above
// kMaxAuditLimit are clamped by the model rather than refused. A present cursor that fails to
// decode is a 400, not an empty page.
DevReply AdminRoutes::auditPage(const DevRequest& request) const
{
    const QUrlQuery query = request.http.query();
    AuditQuery audit;
    audit.actor = query.queryItemValue(QStringLiteral("actor"), QUrl::FullyDecoded).trimmed();
    audit.action = query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded).trimmed();
    audit.target = query.queryItemValue(QStringLiteral("target"), QUrl::FullyDecoded).trimmed();
    bool ok = true;
    audit.fromMs = msParam(query, QStringLiteral("from"), ok);
    audit.toMs = msParam(query, QStringLiteral("to"), ok);
    if (!ok)
        return badRequest(QStringLiteral("from and to must be epoch milliseconds"));
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        bool parsed = false;
        audit.limit = query.queryItemValue(QStringLiteral("limit")).toInt(&parsed);
        if (!parsed || audit.limit < 1)
            return badRequest(QStringLiteral("invalid limit"));
    }
    if (query.hasQueryItem(QStringLiteral("cursor"))) {
        audit.beforeId = AdminModel::entryIdOf(query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded));
        if (!audit.beforeId)
            return badRequest(QStringLiteral("invalid cursor"));
    }
    const AuditPage page = m_model.audit(audit);
    QJsonArray entries;
    for (const AuditEntry& entry : page.entries)
        entries.append(AdminModel::entryJson(entry));
    // next_cursor is null on the last page.
    return DevReply::json(QJsonObject{
        {"entries", entries}, {"next_cursor", page.nextCursor ? QJsonValue(*page.nextCursor) : QJsonValue::Null}});
}

DevReply AdminRoutes::putSetting(const DevRequest& request, const DevUser& user)
{
    // The key comes from the path and must match isSettingKey before the body is parsed.
    const QString key = request.params.value(QStringLiteral("key"));
    if (!AdminModel::isSettingKey(key))
        return badRequest(QStringLiteral("invalid setting key"));
    QJsonParseError parseError{};
    const QJsonDocument body = QJsonDocument::fromJson(request.http.body(), &parseError);
    // The body must parse as an object holding value; a null value is allowed and stored as null.
    if (parseError.error != QJsonParseError::NoError || !body.isObject() || !body.object().contains("value"))
        return badRequest(QStringLiteral("the body must be an object with value"));
    const QJsonValue value = body.object().value("value");
    const std::optional<QJsonValue> previous = m_model.putSetting(key, value, adminActor(user), nowMs());
    QJsonObject data{{"key", key}, {"value", value}};
    // previous is null for a key that did not exist, so the audit data always carries it.
    data.insert("previous", previous.value_or(QJsonValue::Null));
    recorder()(user, request, QStringLiteral("setting.update"), QStringLiteral("setting:") + key, data);
    // The change is audited through the same recorder as other admin actions and answers 204 with
    // no body.
    return DevReply::empty(204);
}

} // namespace talvo::devservice
