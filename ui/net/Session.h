#pragma once
// Who is signed in: loads /me (waiting out a rate-limit pause), keeps the token renewal fed,
// signs out, and follows the renewed and unauthenticated events.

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

    ServiceClient& m_client;
    TokenRenewal& m_renewal;
    std::optional<CurrentUser> m_me;
    bool m_loading = true;
    bool m_expired = false;
    bool m_started = false;
    AbortController m_loads; // aborted when the session goes: loads of /me never call back then
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::net
