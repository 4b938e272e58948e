/*
 * Turns the JSON of the link status and of a new link code into plain records, and derives from
 * them the link state and each channel's state for the tab. The parsers are lenient: a missing or
 * wrongly typed field becomes empty or absent instead of failing, except that a code needs both a
 * token and an expiry. The link state is decided in order: the service's verdict or the status
 * text counts as linked, then a status still reading "linked" means unlinking, then a live code,
 * else none. Catalog keys are returned for known channel ids and removal reasons, and empty
 * strings for others.
 */
#include "ui/linking/TelegramRecords.h"

#include "ui/net/VesperStatus.h"

#include <QJsonArray>
#include <QJsonObject>

namespace talvo::linking {

namespace {

const QString kPending = QStringLiteral("pending");
const QString kLinked = QStringLiteral("linked");
const QString kRemoved = QStringLiteral("removed");
const QString kMember = QStringLiteral("member");
const QString kSubscriptionExpired = QStringLiteral("subscription_expired");
const QString kUserUnlinked = QStringLiteral("user_unlinked");
const QString kAccountDeleted = QStringLiteral("account_deleted");
const QString kAdmin = QStringLiteral("admin");

// An empty string is treated like a missing or non-string value, so callers only test has_value().
std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() && !value.toString().isEmpty() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// These three reasons end a link for good; "subscription_expired" is not among them.
bool endsLink(const QString& reason)
{
    return reason == kUserUnlinked || reason == kAccountDeleted || reason == kAdmin;
}

} // namespace

std::optional<TelegramStatus> telegramStatusFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TelegramStatus status;
    // linked stays absent unless the JSON holds a real bool, which makes countsAsLinked() fall
    // back to the status text.
    if (object.value("linked").isBool())
        status.linked = object.value("linked").toBool();
    status.status = textOf(object.value("status"));
    status.removedReason = object.value("removed_reason").toString();
    // A missing or non-array "channels" gives an empty list. A non-object entry still yields a
    // channel, with empty fields.
    for (const QJsonValue& each : object.value("channels").toArray()) {
        const QJsonObject record = each.toObject();
        TelegramChannel channel;
        channel.channel = record.value("channel").toString();
        channel.status = record.value("status").toString();
        channel.joinedAtMs = net::epochMsOf(record.value("joined_at"));
        channel.removedReason = record.value("removed_reason").toString();
        channel.inviteLink = textOf(record.value("invite_link"));
        channel.bot = textOf(record.value("bot"));
        status.channels << channel;
    }
    return status;
}

std::optional<LinkCode> linkCodeFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    // A non-object value gives an empty object, whose empty token returns none. The deep link and
    // the bot may be empty.
    const std::optional<qint64> expires = net::epochMsOf(object.value("expires_at"));
    const QString token = object.value("token").toString();
    if (!expires || token.isEmpty())
        return std::nullopt;
    LinkCode code;
    code.deepLink = object.value("deep_link").toString();
    code.token = token;
    code.bot = object.value("bot").toString();
    code.expiresAtMs = *expires;
    return code;
}

bool statusLooksLinked(const TelegramStatus& status)
{
    // Example: status "linked" with no reason is true; "removed" is false; "linked" with reason
    // "admin" is false.
    if (!status.status || *status.status == kPending || *status.status == kRemoved)
        return false;
    return !endsLink(status.removedReason);
}

bool countsAsLinked(const TelegramStatus& status)
{
    // The service's verdict wins even when it is false.
    return status.linked ? *status.linked : statusLooksLinked(status);
}

TelegramLinkState telegramLinkState(const std::optional<TelegramStatus>& status, const std::optional<LinkCode>& code,
                                    qint64 nowMs)
{
    // Example: linked false with status "linked" is not Linked but falls through to Unlinking
    // below. A null status compares unequal to "linked".
    if (status && countsAsLinked(*status))
        return TelegramLinkState::Linked;
    if (status && status->status == kLinked)
        return TelegramLinkState::Unlinking;
    // The comparison is strict, so a code expiring exactly at nowMs already counts as None.
    if (code && code->expiresAtMs > nowMs)
        return TelegramLinkState::Code;
    return TelegramLinkState::None;
}

ChannelState channelState(const TelegramChannel& channel)
{
    if (channel.status == kMember)
        return ChannelState::Member;
    // A removal counts as Rejoin or Removed only for a channel that was joined. Any other removal,
    // or a missing joined_at, falls through to Join or Closed.
    if (channel.status == kRemoved && channel.joinedAtMs) {
        if (channel.removedReason == kSubscriptionExpired)
            return ChannelState::Rejoin;
        if (endsLink(channel.removedReason))
            return ChannelState::Removed;
    }
    // Join needs both an invite link and a bot; with either one missing the channel is Closed.
    if (channel.inviteLink && channel.bot)
        return ChannelState::Join;
    return ChannelState::Closed;
}

QString channelNameKey(const QString& channel)
{
    if (channel == QStringLiteral("core"))
        return QStringLiteral("telegram.channel.core");
    if (channel == QStringLiteral("fractal"))
        return QStringLiteral("telegram.channel.fractal");
    return {};
}

QString removalReasonKey(const QString& reason)
{
    if (reason == kSubscriptionExpired)
        return QStringLiteral("telegram.reason.expired");
    if (reason == kUserUnlinked)
        return QStringLiteral("telegram.reason.unlinked");
    if (reason == kAccountDeleted)
        return QStringLiteral("telegram.reason.deleted");
    if (reason == kAdmin)
        return QStringLiteral("telegram.reason.admin");
    return {};
}

bool showsInvite(const TelegramChannel& channel)
{
    // Join always has an invite link. Member, Rejoin and Removed show one only when the service
    // sent it.
    return channelState(channel) != ChannelState::Closed && channel.inviteLink.has_value();
}

} // namespace talvo::linking
