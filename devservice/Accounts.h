#pragma once
// Seeded users and their bearer tokens (issued, expiring, renewable, revocable), with
// GET /me, POST /auth/refresh, /auth/logout, /auth/logout-all, and the development-only
// POST /dev/session {"email", "expires_in_s"?} that hands a test a session token.

#include "devservice/DevRouter.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace talvo::devservice {

struct DevUser final {
    int id = 0;
    QString email;
    QString role = QStringLiteral("user");
    std::optional<QString> plan;
    QString locale = QStringLiteral("en");
    bool productUpdates = false;
    QJsonObject features; // feature -> array of scopes
    int viewDays = 0;
};

struct DevSession final {
    QString token;
    int userId = 0;
    qint64 issuedAtMs = 0;
    qint64 expiresAtMs = 0;
    bool revoked = false;
};

class Accounts final {
public:
    static constexpr qint64 kTokenLifetimeS = 24 * 3600;

    Accounts();

    // The signed-in user of a request, or the 401 answer to send instead.
    struct Caller {
        const DevUser* user = nullptr;
        DevSession* session = nullptr;
    };
    std::optional<Caller> authenticate(const QHttpServerRequest& request, DevReply& refusal);

    const DevUser* userByEmail(const QString& email) const;
    const DevUser* userById(int id) const;
    // A new user without a plan, for registration.
    const DevUser& addUser(const QString& email);
    void setEmail(int userId, const QString& email);
    void setLocale(int userId, const QString& locale);
    // Ends every session of the user.
    void revokeSessions(int userId);
    // A new session token for the user.
    DevSession& issue(int userId, qint64 lifetimeS = kTokenLifetimeS);

    void addRoutes(DevRouter& router);

private:
    QJsonObject meJson(const DevUser& user, const DevSession& session) const;
    DevSession* sessionOf(const QHttpServerRequest& request);

    std::vector<DevUser> m_users;
    std::vector<DevSession> m_sessions;
};

// Wraps a handler so it answers 401 unless the request carries a live session token.
DevHandler requireSignIn(Accounts& accounts, std::function<DevReply(const DevRequest&, const DevUser&)> handler);

} // namespace talvo::devservice
