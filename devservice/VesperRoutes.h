#pragma once
// Wallet-token ("Vesper") linking on the substitute service: GET /me/vesper (404 for a user the
// token is not offered to), POST /me/vesper/check, /me/vesper/challenge and /me/vesper/link,
// DELETE /me/vesper/link (then no new link for 30 days) and POST /me/vesper/notice/ack, with the
// `vesper_*` refusals and their `details.reason`. A linked token grants the Vevez plan: /me names
// it, and the subscription names it with the source "vesper".
//
// Balances are made up from the address: one ending in "0000" holds no Vesper. Etherscan is
// played by development hooks:
//
//   POST /api/v1/dev/vesper/signature {"address", "verify_sig_id"?, "signature"?, "message"?,
//        "verified"?: true}: publishes a signature of `message` (by default the latest text to
//        sign handed out for the address) and answers its number and hash
//   POST /api/v1/dev/vesper/lose      {"email", "kind"?: "lost"}: the token leaves the wallet (or
//        an administrator unlinks it, "admin"): the link ends with a notice
//   POST /api/v1/dev/vesper/offer     {"email", "offered": false}: the token is not offered
//
// The chain being unreadable is a fault (/dev/faults with code "vesper_chain_unavailable").

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"

#include <QJsonObject>

#include <map>
#include <optional>

namespace talvo::devservice {

class VesperRoutes final {
public:
    static constexpr qint64 kChallengeLifetimeMs = 15LL * 60 * 1000;
    static constexpr qint64 kRelinkBanMs = 30LL * 24 * 3600 * 1000;

    explicit VesperRoutes(Accounts& accounts);

    void addRoutes(DevRouter& router);
    bool linked(int userId) const;
    // The administrators' view of a user's link (`status` and `links`); none when the token is
    // not offered to the user.
    std::optional<QJsonObject> adminView(int userId) const;
    // An administrator ends the link: no re-link wait, and the user is told at the next sign-in.
    // False when nothing is linked.
    bool endByAdmin(int userId);

private:
    struct Challenge {
        QString address;
        QString message;
        qint64 expiresAtMs = 0;
    };
    struct Holding {
        bool offered = true;
        QString address; // empty: nothing linked
        qint64 linkedAtMs = 0;
        qint64 verifySigId = 0;
        qint64 lastCheckedAtMs = 0;
        qint64 bannedUntilMs = 0;
        std::optional<QJsonObject> notice;
        std::optional<Challenge> challenge;
    };
    struct Signature {
        QString address;
        QString message;
        QString hash;
        bool verified = true;
    };

    QJsonObject statusJson(const Holding& holding) const;
    // The reason the address cannot be linked by the user, or empty when it can.
    QString refusal(int userId, const QString& address) const;
    QJsonObject checkJson(int userId, const QString& address) const;
    DevReply challenge(const DevUser& user, const QJsonObject& body);
    DevReply link(const DevUser& user, const QJsonObject& body);
    DevReply unlink(const DevUser& user);
    DevReply publish(const QJsonObject& body);
    DevReply lose(const QJsonObject& body);
    void endLink(Holding& holding, qint64 nowMs);

    Accounts& m_accounts;
    std::map<int, Holding> m_holdings; // by user id
    std::map<qint64, Signature> m_signatures;
    qint64 m_nextSignature = 300000;
};

} // namespace talvo::devservice
