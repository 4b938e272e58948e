#pragma once
// Who is signed in: loads /me (waiting out a rate-limit pause), keeps the token renewal fed,
// signs out, and follows the renewed and unauthenticated events. A successful answer that cannot
// be read is a failure, not a sign-out: the session stays as it was (still loading at start),
// the failure is kept for the screen, and the load is asked again a little later.

#include "ui/core/Timers.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"
#include "ui/net/CurrentUser.h"

#include <QObject>

#include <functional>
#include <optional>

namespace talvo::net {

class ServiceClient;
class TokenRenewal;

class Session final : public QObject {
    Q_OBJECT
public:
    Session(ServiceClient& client, TokenRenewal& renewal, QObject* parent = nullptr);
    ~Session() override;

    // Installs the renewal, loads the user and starts listening to the events.
    void start();

    const std::optional<CurrentUser>& me() const { return m_me; }
    bool loading() const { return m_loading; }
    bool expired() const { return m_expired; }
    // Why the last load of /me failed; none after a good answer.
    const std::optional<RequestError>& loadError() const { return m_loadError; }

    // The wait before an unreadable answer is asked again.
    static constexpr qint64 kUnreadableRetryMs = 10'000;

    using UserCallback = std::function<void(const std::optional<CurrentUser>&)>;
    using DoneCallback = std::function<void(const std::optional<RequestError>&)>;

    void reload(UserCallback done = {});
    // Forgets the session locally whatever the service answers; its failure still reaches `done`.
    void signOut(DoneCallback done = {});
    // Ends every session of the user, then signs out here.
    void signOutEverywhere(DoneCallback done = {});
    // The frame reports each route; a return from checkout refreshes the token at once.
    void routeChanged(const QString& path, const QString& query);

signals:
    void changed();

private:
    void load(UserCallback done);
    void endSession(bool expired);
    void forgetLocally();
    void retryLater();
    void stopRetrying();

    ServiceClient& m_client;
    TokenRenewal& m_renewal;
    std::optional<CurrentUser> m_me;
    bool m_loading = true;
    bool m_expired = false;
    bool m_started = false;
    std::optional<RequestError> m_loadError;
    core::TimerId m_retry = 0;
    AbortController m_loads; // aborted when the session goes: loads of /me never call back then
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::net
