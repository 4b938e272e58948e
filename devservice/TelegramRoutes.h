#pragma once
// Telegram linking on the substitute service: GET /telegram (the link status with the channels of
// the user's plan), POST /telegram/link (a one-time code with the link bot's address) and
// DELETE /telegram/link, and /me's `telegram`. The bots' side is played by development hooks:
//
//   POST /api/v1/dev/telegram/complete  {"token"} or {"email"}: the bot links the account of the
//        pending code, which joins the open channels of the plan
//   POST /api/v1/dev/telegram/unlink    {"email", "seconds"?: 0, "reason"?: "user_unlinked"}: the
//        bots start removing the link; for `seconds` the status reads "linked" with `linked`
//        false, then "removed" with the reason
//
// The Core channel is open (invite link and bot); the Fractal channel is not open yet.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"

#include <QJsonObject>

#include <functional>
#include <map>
#include <optional>

namespace talvo::devservice {

class TelegramRoutes final {
public:
    static constexpr qint64 kCodeLifetimeMs = 10LL * 60 * 1000;
    inline static const QString kLinkBot = QStringLiteral("TalvoLinkBot");

    explicit TelegramRoutes(Accounts& accounts);

    void addRoutes(DevRouter& router);
    // Whether the user's plan includes Telegram (by default: the user's own features).
    void setFeatureCheck(std::function<bool(const DevUser&)> check) { m_hasFeature = std::move(check); }
    // The scopes of the user's Telegram feature ("core", "fractal").
    void setScopes(std::function<QStringList(const DevUser&)> scopes) { m_scopes = std::move(scopes); }

private:
    struct Membership {
        QString status; // "member", "removed" or empty
        qint64 joinedAtMs = 0;
        QString removedReason;
    };
    struct Link {
        std::optional<QString> status; // null, "pending", "linked", "removed"
        QString removedReason;
        bool linked = false;
        qint64 unlinkingUntilMs = 0; // the bots remove the link until then
        QString unlinkReason;
        QString codeToken;
        qint64 codeExpiresAtMs = 0;
        std::map<QString, Membership> channels;
    };

    // Ends a removal whose time has come.
    void settle(Link& link, qint64 nowMs);
    void startUnlink(Link& link, qint64 nowMs, qint64 seconds, const QString& reason);
    void complete(Link& link, qint64 nowMs);
    QJsonObject statusJson(const DevUser& user);
    DevReply requestCode(const DevUser& user);
    DevReply unlink(const DevUser& user);

    Accounts& m_accounts;
    std::map<int, Link> m_links; // by user id
    std::function<bool(const DevUser&)> m_hasFeature;
    std::function<QStringList(const DevUser&)> m_scopes;
};

} // namespace talvo::devservice
