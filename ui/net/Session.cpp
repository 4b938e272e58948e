/*
 * Keeps the signed-in user loaded from /me: it reloads after every token renewal and drops the
 * user when the client reports the session unauthenticated. A successful load clears the error. An
 * unreadable answer keeps the user and retries on a timer. Other failures drop the user only on
 * network errors, 401 or 403. m_alive guards every callback, and m_loads aborts pending loads when
 * the session is destroyed.
 */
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
    stopRetrying();
    m_loads.abort();
}

void Session::start()
{
    // Repeated calls do nothing, so the renewal is installed once and the signals are connected
    // once.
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
    stopRetrying();
    load(std::move(done));
}

void Session::load(UserCallback done)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto answered = [this, alive, done](const RequestResult& result) {
        if (!alive.lock())
            return;
        // An answer that does not make a CurrentUser takes the BadBody path below, as a readable
        // failure would not.
        const std::optional<CurrentUser> user = result.ok() ? currentUserFromJson(result.value) : std::nullopt;
        if (user) {
            stopRetrying();
            m_loadError.reset();
            m_renewal.learn(user->tokenExpiresInS, user->tokenAgeS);
            m_me = user;
            m_expired = false;
            m_loading = false;
            emit changed();
            if (done)
                done(m_me);
            return;
        }
        m_loadError = result.ok() ? RequestError::badBody(QStringLiteral("unreadable /me answer")) : *result.error;
        if (m_loadError->kind == RequestError::Kind::BadBody) {
            // The service let the request in: whoever was signed in still is. Nothing changes
            // but the failure on screen, and the load is asked again.
            retryLater();
            emit changed();
            if (done)
                done(m_me);
            return;
        }
        // A non-API failure, such as a network error, or a 401 or 403 drops the user. Other API
        // errors, such as 500, keep the user.
        if (!m_loadError->isApi() || m_loadError->api.status == http::kUnauthorized ||
            m_loadError->api.status == http::kForbidden)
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

void Session::retryLater()
{
    stopRetrying();
    std::weak_ptr<bool> alive = m_alive;
    // Only one retry timer runs at a time. m_retry is zeroed before load, so a later stopRetrying
    // does not cancel a timer that has already fired.
    m_retry = m_client.timers().once(kUnreadableRetryMs, [this, alive] {
        if (!alive.lock())
            return;
        m_retry = 0;
        load({});
    });
}

void Session::stopRetrying()
{
    m_client.timers().cancel(m_retry);
    m_retry = 0;
}

// Emits nothing; each caller emits changed itself.
void Session::forgetLocally()
{
    stopRetrying();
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
        // Local credentials are forgotten whether or not the service accepted the logout. done
        // receives the service's error, if any.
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
        // The caller learns the logout-all error. The error from the plain logout is ignored.
        signOut([done, error](const std::optional<RequestError>&) {
            if (done)
                done(error);
        });
    });
}

void Session::endSession(bool expired)
{
    stopRetrying();
    // Unlike forgetLocally, this keeps the pending token.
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
    // The outcome is ignored. A successful refresh emits renewed, and the connection made in start
    // then reloads /me.
    m_client.refreshToken([](const RefreshOutcome&) {});
}

} // namespace talvo::net
