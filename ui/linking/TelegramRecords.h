#pragma once
// Telegram linking as plain records: the link status of GET /telegram (also /me's `telegram`), its
// channels, the one-time link code of POST /telegram/link, and the rules that derive what the
// tab shows from them: the link state (first match wins) and each channel's state.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace talvo::linking {

struct TelegramChannel final {
    QString channel; // "core", "fractal" or another id
    QString status;  // "member", "removed" or another value
    std::optional<qint64> joinedAtMs;
    QString removedReason;
    std::optional<QString> inviteLink;
    std::optional<QString> bot;
};

struct TelegramStatus final {
    std::optional<bool> linked; // the service's own verdict, when it gives one
    std::optional<QString> status;
    QString removedReason;
    QList<TelegramChannel> channels;
};

struct LinkCode final {
    QString deepLink;
    QString token;
    QString bot;
    qint64 expiresAtMs = 0;
};

// None for null or anything that is not an object.
std::optional<TelegramStatus> telegramStatusFromJson(const QJsonValue& value);
// None without a code or an expiry.
std::optional<LinkCode> linkCodeFromJson(const QJsonValue& value);

// The status names a live link: its `status` is neither null, "pending" nor "removed", and the
// removal reason is not one of the user's, the deletion's or an administrator's.
bool statusLooksLinked(const TelegramStatus& status);
// The service's `linked` when it sends one, else statusLooksLinked().
bool countsAsLinked(const TelegramStatus& status);

enum class TelegramLinkState { None, Code, Linked, Unlinking };

// Derived on every draw: linked; unlinking (the bots still remove a link); code (a code held that
// has not expired at `nowMs`); none.
TelegramLinkState telegramLinkState(const std::optional<TelegramStatus>& status, const std::optional<LinkCode>& code,
                                    qint64 nowMs);

enum class ChannelState { Member, Rejoin, Removed, Join, Closed };

ChannelState channelState(const TelegramChannel& channel);

// "telegram.channel.core" or ".fractal"; empty for another id (shown as it is).
QString channelNameKey(const QString& channel);
// The catalog key of a removal reason; empty for an unknown one.
QString removalReasonKey(const QString& reason);
// The joining buttons, link and hint: every state but closed, with an invite link.
bool showsInvite(const TelegramChannel& channel);

} // namespace talvo::linking
