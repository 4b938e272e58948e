#include "ui/net/Session.h"

#include "ui/core/AppEvents.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/TokenRenewal.h"

#include <QUrlQuery>

namespace talvo::net {

Session::Session(ServiceClient& client, TokenRenewal& renewal, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_renewal(renewal)
{
}

Session::~Session()
{
    *m_alive = false;
    m_loads.abort();
}

void Session::start()
{
    if (m_started)
        return;
    m_started = true;
    m_renewal.install();
    connect(&m_client.events(), &core::AppEvents::renewed, this, [this] { reload(); });
    connect(&m_client.events(), &core::AppEvents::unauthenticated, this, &Session::endSession);
    reload();
}

void Session::reload(UserCallback done)
{
    load(std::move(done));
}

void Session::load(UserCallback done)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto answered = [this, alive, done](const RequestResult& result) {
        if (!alive.lock())
            return;
        if (result.ok()) {
            const std::optional<CurrentUser> user = currentUserFromJson(result.value);
            if (user) {
                m_renewal.learn(user->tokenExpiresInS, user->tokenAgeS);
                m_me = user;
                m_expired = false;
                m_loading = false;
                emit changed();
                if (done)
                    done(m_me);
                return;
            }
        }
        const std::optional<RequestError> error =
            result.ok() ? std::optional(RequestError::badBody(QStringLiteral("unreadable /me answer"))) : result.error;
        if (!error->isApi() || error->api.status == http::kUnauthorized || error->api.status == http::kForbidden)
            m_me.reset();
        m_loading = false;
        emit changed();
        if (done)
            done(std::nullopt);
    };
    RequestOptions options;
    options.signal = m_loads.signal();
    options.waitOutPause = PauseWait{}; // the load repeats after a pause; `loading` stays as it was meanwhile
    m_client.request("GET", QStringLiteral("/me"), std::move(options), answered);
}

void Session::forgetLocally()
{
    m_client.credentials().forgetPendingToken();
    m_client.credentials().forgetSessionToken();
    m_renewal.stop();
    m_me.reset();
}

void Session::signOut(DoneCallback done)
{
    std::weak_ptr<bool> alive = m_alive;
    m_client.post(QStringLiteral("/auth/logout"), std::nullopt, [this, alive, done](const RequestResult& result) {
        if (!alive.lock())
            return;
        forgetLocally();
        m_expired = false;
        emit changed();
        if (done)
            done(result.error);
    });
}

void Session::signOutEverywhere(DoneCallback done)
{
    std::weak_ptr<bool> alive = m_alive;
    m_client.post(QStringLiteral("/auth/logout-all"), std::nullopt, [this, alive, done](const RequestResult& result) {
        if (!alive.lock())
            return;
        const std::optional<RequestError> error = result.error;
        signOut([done, error](const std::optional<RequestError>&) {
            if (done)
                done(error);
        });
    });
}

void Session::endSession(bool expired)
{
    m_client.credentials().forgetSessionToken();
    m_renewal.stop();
    m_expired = expired;
    m_me.reset();
    emit changed();
}

void Session::routeChanged(const QString& path, const QString& query)
{
    if (path != QStringLiteral("/account/subscription"))
        return;
    if (QUrlQuery(query).queryItemValue(QStringLiteral("checkout")) != QStringLiteral("success"))
        return;
    m_client.refreshToken([](const RefreshOutcome&) {});
}

} // namespace talvo::net
