#pragma once
// Seeded users and their sign-in sessions (a session keeps its id while its bearer token is
// renewed; tokens are issued, expiring, renewable, revocable), with GET /me, POST /auth/refresh,
// /auth/logout, /auth/logout-all, and the development-only POST /dev/session {"email",
// "expires_in_s"?} that hands a test a session token.

#include "devservice/DevRouter.h"

#include <QHash>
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
    // Days back from now that replay may reach; none: as far as the history goes.
    std::optional<int> historyDays = 0;
    // The whole `notify` object as the account last stored it (`product_updates` kept apart above).
    QJsonObject notify{{"security", true}};
};

// Where a session was opened, for the account's sessions list.
struct SessionOrigin final {
    QString userAgent;
    QString client = QStringLiteral("desktop"); // "desktop" or "web"
    QString ip;
};

struct DevSession final {
    QString token;
    int userId = 0;
    qint64 issuedAtMs = 0;
    qint64 expiresAtMs = 0;
    bool revoked = false;
    QString sid; // stays the same across renewals
    qint64 createdAtMs = 0;
    qint64 lastSeenAtMs = 0;
    int refreshCount = 0;
    SessionOrigin origin;
};

class Accounts final {
public:
    static constexpr qint64 kTokenLifetimeS = 24 * 3600;
    static constexpr int kSidChars = 16;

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
    // Stores the whole `notify` object.
    void setNotify(int userId, const QJsonObject& notify);
    // Gives the user a plan (name and code, none for no plan) with what it grants.
    void setPlan(int userId, std::optional<QString> name, std::optional<QString> code, const QJsonObject& features,
                 int viewDays);
    // The code of the user's plan (beside its name, `plan`), or none.
    std::optional<QString> planCodeOf(int userId) const;
    // Removes the user and ends every session of it.
    void removeUser(int userId);
    // The user's live sessions, oldest first.
    std::vector<const DevSession*> sessionsOf(int userId) const;
    // Ends the user's session `sid`; false when the user has no such live session.
    bool revokeSession(int userId, const QString& sid);
    // The user's data as the account export gives it.
    QJsonObject exportJson(const DevUser& user) const;
    // Ends every session of the user.
    void revokeSessions(int userId);
    // A new session token for the user.
    DevSession& issue(int userId, qint64 lifetimeS = kTokenLifetimeS, SessionOrigin origin = {});

    void addRoutes(DevRouter& router);

    const std::vector<DevUser>& users() const { return m_users; }
    // Sessions neither revoked nor expired at `atMs`.
    int liveSessionCount(qint64 atMs) const;
    // Told of every new user and every session issued (registrations and sign-ins).
    void onUserAdded(std::function<void(const DevUser&)> listener) { m_userAdded = std::move(listener); }
    void onSessionIssued(std::function<void(const DevSession&)> listener) { m_sessionIssued = std::move(listener); }
    // Lets another part of the service add to or change /me (the Telegram link, a plan that the
    // wallet token grants); run in the order added.
    using MeOverlay = std::function<void(const DevUser&, QJsonObject&)>;
    // Whether a user may sign in or use a session (an administrator may block an account).
    void setSignInCheck(std::function<bool(int userId)> allowed) { m_mayUse = std::move(allowed); }
    bool maySignIn(int userId) const { return !m_mayUse || m_mayUse(userId); }
    void addMeOverlay(MeOverlay overlay) { m_meOverlays.push_back(std::move(overlay)); }

    // The user's `notify` with `product_updates`.
    static QJsonObject notifyOf(const DevUser& user);

private:
    QJsonObject meJson(const DevUser& user, const DevSession& session) const;
    DevSession* sessionOf(const QHttpServerRequest& request);

    std::vector<DevUser> m_users;
    std::vector<DevSession> m_sessions;
    QHash<int, QString> m_planCodes; // user id -> code of the user's plan
    std::function<void(const DevUser&)> m_userAdded;
    std::function<void(const DevSession&)> m_sessionIssued;
    std::vector<MeOverlay> m_meOverlays;
    std::function<bool(int)> m_mayUse;
};

// The origin of a session opened by `request`: its User-Agent and peer address.
SessionOrigin originOf(const QHttpServerRequest& request, const QString& client = QStringLiteral("desktop"));

// Wraps a handler so it answers 401 unless the request carries a live session token.
DevHandler requireSignIn(Accounts& accounts, std::function<DevReply(const DevRequest&, const DevUser&)> handler);

} // namespace talvo::devservice
