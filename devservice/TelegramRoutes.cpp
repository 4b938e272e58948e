/*
 * Keeps each user's Telegram link state in memory and serves it over signed-in routes, plus
 * development hooks that act as the bots. A link has no status at first. It becomes "pending" when
 * requestCode issues a code and "linked" when /dev/telegram/complete redeems that code, which
 * joins every channel that has an invite link. startUnlink then begins a removal, and it ends as
 * "removed" once settle sees the unlink time pass. settle runs at the start of each read or change
 * rather than on a timer, so a finished removal shows on the next request. statusJson feeds both
 * GET /telegram and the /me overlay, listing only the channels in the user's scopes.
 */
#include "devservice/TelegramRoutes.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace talvo::devservice {

namespace {

// Ten characters from the 32-character alphabet below.
constexpr int kCodeChars = 10;
const QString kLinked = QStringLiteral("linked");
const QString kRemoved = QStringLiteral("removed");
const QString kMember = QStringLiteral("member");
const QString kUserUnlinked = QStringLiteral("user_unlinked");
const QString kNoAccess = QStringLiteral("the subscription has no Telegram access");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Uses the global generator; the same code is also returned to the caller as the deep-link start
// parameter.
QString newCode()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < kCodeChars; ++i)
        code += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return code;
}

// A null inviteLink marks a channel that is not open: complete gives it no membership, but
// statusJson still lists it, with nulls.
struct ChannelInfo {
    QString id;
    QJsonValue inviteLink;
    QJsonValue bot;
};

// The channels the service runs; the Fractal channel is not open yet.
const std::vector<ChannelInfo>& channelInfos()
{
    static const std::vector<ChannelInfo> infos{
        {QStringLiteral("core"), QStringLiteral("https://t.me/+TalvoNextCoreDev"), QStringLiteral("TalvoCoreBot")},
        {QStringLiteral("fractal"), QJsonValue::Null, QJsonValue::Null},
    };
    return infos;
}

// Turns an empty string into JSON null, so an unset membership status or reason reads as null in
// the status reply.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// By default a user has the feature when the "telegram" array in their features is non-empty, and
// the scopes are that array's strings. setFeatureCheck and setScopes can replace both.
TelegramRoutes::TelegramRoutes(Accounts& accounts)
    : m_accounts(accounts)
    , m_hasFeature([](const DevUser& user) { return !user.features.value("telegram").toArray().isEmpty(); })
    , m_scopes([](const DevUser& user) {
        QStringList scopes;
        for (const QJsonValue& scope : user.features.value("telegram").toArray())
            scopes << scope.toString();
        return scopes;
    })
{
    // Uses find rather than operator[], so /me carries `telegram` only for users who already have
    // a link entry. statusJson creates that entry on first use.
    m_accounts.addMeOverlay([this](const DevUser& user, QJsonObject& me) {
        const auto found = m_links.find(user.id);
        if (found != m_links.end())
            me.insert("telegram", statusJson(user));
    });
}

// Does nothing while no removal runs or before its time. For example, with unlinkingUntilMs 6000,
// a call at 5999 returns and a call at 6000 marks the link removed.
void TelegramRoutes::settle(Link& link, qint64 now)
{
    if (link.unlinkingUntilMs == 0 || now < link.unlinkingUntilMs)
        return;
    link.unlinkingUntilMs = 0;
    link.linked = false;
    link.status = kRemoved;
    link.removedReason = link.unlinkReason;
    // Only channels still "member" take the removal reason; channels already removed keep their
    // earlier reason.
    for (auto& [id, membership] : link.channels) {
        if (membership.status == kMember) {
            membership.status = kRemoved;
            membership.removedReason = link.unlinkReason;
        }
    }
}

// Negative seconds count as zero. For seconds 5 at now 1000 the removal ends at 6000, and until
// then the status stays "linked" while `linked` is false.
void TelegramRoutes::startUnlink(Link& link, qint64 now, qint64 seconds, const QString& reason)
{
    link.linked = false;
    link.status = kLinked; // the bots are still at it
    link.unlinkReason = reason;
    link.unlinkingUntilMs = now + std::max<qint64>(0, seconds) * 1000;
    // A removal that takes no time is over at once.
    if (seconds <= 0)
        settle(link, link.unlinkingUntilMs);
}

// Clearing the code makes a second redemption of the same token fail. Zeroing unlinkingUntilMs
// also cancels any removal still running.
void TelegramRoutes::complete(Link& link, qint64 now)
{
    link.codeToken.clear();
    link.codeExpiresAtMs = 0;
    link.linked = true;
    link.status = kLinked;
    link.removedReason.clear();
    link.unlinkingUntilMs = 0;
    for (const ChannelInfo& info : channelInfos()) {
        if (info.inviteLink.isNull())
            continue;
        // operator[] creates the membership when the channel had none, so a relink re-joins the
        // channel with a fresh join time.
        Membership& membership = link.channels[info.id];
        membership.status = kMember;
        membership.joinedAtMs = now;
        membership.removedReason.clear();
    }
}

// Takes the entry with operator[], which creates it if missing. It is then settled before reading,
// so a removal whose time passed shows as "removed".
QJsonObject TelegramRoutes::statusJson(const DevUser& user)
{
    Link& link = m_links[user.id];
    settle(link, nowMs());
    QJsonArray channels;
    const QStringList scopes = m_scopes(user);
    for (const ChannelInfo& info : channelInfos()) {
        if (!scopes.contains(info.id))
            continue;
        // A channel with no membership yet gives empty fields, which textOrNull and the zero join
        // time turn into nulls.
        const Membership membership = link.channels.count(info.id) ? link.channels.at(info.id) : Membership{};
        channels.append(QJsonObject{
            {"channel", info.id},
            {"status", textOrNull(membership.status)},
            {"joined_at", membership.joinedAtMs ? QJsonValue(static_cast<double>(membership.joinedAtMs))
                                                : QJsonValue(QJsonValue::Null)},
            {"removed_reason", textOrNull(membership.removedReason)},
            {"invite_link", info.inviteLink},
            {"bot", info.bot},
        });
    }
    // `status` stays null until the first code is requested.
    return QJsonObject{{"linked", link.linked},
                       {"status", link.status ? QJsonValue(*link.status) : QJsonValue(QJsonValue::Null)},
                       {"removed_reason", textOrNull(link.removedReason)},
                       {"channels", channels}};
}

// Checks run in this order: feature, settle, already linked, removal still running. Settling first
// means a removal whose time has passed no longer blocks a new code. A new code replaces any
// earlier unredeemed one.
DevReply TelegramRoutes::requestCode(const DevUser& user)
{
    if (!m_hasFeature(user))
        return DevReply::error(403, QStringLiteral("forbidden"), kNoAccess);
    Link& link = m_links[user.id];
    const qint64 now = nowMs();
    settle(link, now);
    if (link.linked)
        return DevReply::error(409, QStringLiteral("conflict"),
                               QStringLiteral("a Telegram account is linked; unlink it first"));
    if (link.unlinkingUntilMs > 0)
        return DevReply::error(
            409, QStringLiteral("conflict"),
            QStringLiteral("the previous Telegram account is still being unlinked; try again shortly"));
    link.codeToken = newCode();
    link.codeExpiresAtMs = now + kCodeLifetimeMs;
    link.status = QStringLiteral("pending");
    return DevReply::json(QJsonObject{
        {"deep_link", QStringLiteral("https://t.me/%1?start=%2").arg(kLinkBot, link.codeToken)},
        {"token", link.codeToken},
        {"bot", kLinkBot},
        {"expires_at", static_cast<double>(link.codeExpiresAtMs)},
    });
}

// The user's own unlink takes no time: seconds 0 makes startUnlink settle at once, leaving
// "removed" with reason "user_unlinked".
DevReply TelegramRoutes::unlink(const DevUser& user)
{
    Link& link = m_links[user.id];
    const qint64 now = nowMs();
    settle(link, now);
    if (!link.linked)
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no Telegram account is linked"));
    startUnlink(link, now, 0, kUserUnlinked);
    return DevReply::empty(204);
}

void TelegramRoutes::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/telegram"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   if (!m_hasFeature(user))
                       return DevReply::error(403, QStringLiteral("forbidden"), kNoAccess);
                   return DevReply::json(statusJson(user));
               }));
    router.add("POST", QStringLiteral("/telegram/link"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) { return requestCode(user); }));
    router.add("DELETE", QStringLiteral("/telegram/link"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) { return unlink(user); }));

    // A non-empty token picks the link whose code equals it; otherwise the link of the user found
    // by e-mail is chosen. Only the first matching link is acted on.
    router.add("POST", QStringLiteral("/dev/telegram/complete"), [this](const DevRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
        const QString token = body.value("token").toString();
        const DevUser* byEmail = m_accounts.userByEmail(body.value("email").toString());
        const qint64 now = nowMs();
        for (auto& [userId, link] : m_links) {
            const bool named = token.isEmpty() ? (byEmail && byEmail->id == userId) : link.codeToken == token;
            if (!named)
                continue;
            // This mainly catches the e-mail path, which can find a link with no code or an
            // expired one. A token match already implies a non-empty code, so there only expiry
            // applies.
            if (link.codeToken.isEmpty() || link.codeExpiresAtMs <= now)
                return DevReply::error(410, QStringLiteral("gone"), QStringLiteral("the code expired or was used"));
            complete(link, now);
            return DevReply::json(QJsonObject{{"user_id", userId}});
        }
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no pending code"));
    });
    // `seconds` defaults to 0 (removed at once) and `reason` to "user_unlinked".
    router.add("POST", QStringLiteral("/dev/telegram/unlink"), [this](const DevRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
        const DevUser* user = m_accounts.userByEmail(body.value("email").toString());
        if (!user)
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown user"));
        Link& link = m_links[user->id];
        const qint64 now = nowMs();
        settle(link, now);
        if (!link.linked)
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no Telegram account is linked"));
        startUnlink(link, now, body.value("seconds").toInteger(0), body.value("reason").toString(kUserUnlinked));
        return DevReply::empty(204);
    });
}

} // namespace talvo::devservice
