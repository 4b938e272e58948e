/*
 * Every request goes out through a logged transport with the headers and stored credentials it
 * needs, and each HTTP answer becomes a RequestResult for the caller's callback. A 401 outside the
 * sign-in paths joins one shared token refresh and is then resent once. A 429 closes the
 * rate-limit gate, and the call is then either failed or held until the gate opens. Held calls are
 * owned by m_held; the gate and abort callbacks reach them only through weak pointers. m_alive
 * lets every deferred callback detect that the client is gone.
 */
#include "ui/net/ServiceClient.h"

#include "ui/core/AppEvents.h"
#include "ui/core/LocalStore.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/TokenRenewal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace talvo::net {

namespace {

const QString kRefreshPath = QStringLiteral("/auth/refresh");

// Query values as text, the way the service expects them.
QString queryValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Whole numbers print without a fraction, so 3.0 gives "3". Anything else uses the shortest
    // 'g' form, so 2.5 gives "2.5" and 1e20 gives "1e+20".
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 2^53 every whole double is exact, so the qint64 cast loses nothing.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String: return value.toString();
    // Arrays become comma-separated lists, converted item by item, so [1,"a",true] gives
    // "1,a,true". Objects become compact JSON, and null or undefined give an empty string.
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue& item : value.toArray())
            parts << queryValueText(item);
        return parts.join(u',');
    }
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

QByteArray encodeComponent(const QString& text)
{
    // The second argument lists characters left unencoded. Space becomes %20, and '&', '=' and '?'
    // are escaped, so a value cannot split the query.
    return QUrl::toPercentEncoding(text, "!~*'()");
}

std::optional<double> nonNegativeNumber(const QJsonValue& value)
{
    // Only a finite JSON number of zero or more passes. A numeric string such as "5" is rejected.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    return number;
}

// Builds a 429 locally, without contacting the service. Its retry hint is the time the gate still
// has to run at the moment of the call.
RequestError pauseRefusal(const RateLimitGate& gate)
{
    ApiError error;
    error.status = http::kTooManyRequests;
    error.code = QStringLiteral("rate_limited");
    error.message = QStringLiteral("too many requests");
    error.retryAfterS = gate.remainingSeconds();
    return RequestError::fromApi(std::move(error));
}

} // namespace

// One request, shared by the transport callback, the gate, the abort signal and m_held.
// watchingAbort stops a call that is held, resumed and held again from registering a second abort
// handler.
struct ServiceClient::Call {
    QByteArray method;
    QString path;
    RequestOptions options;
    RequestCallback done;
    RateLimitGate::CancelFn cancelWait; // while held behind the pause
    bool watchingAbort = false;

    // Answers the caller, unless it gave no callback or has aborted meanwhile.
    void answer(const RequestResult& result) const
    {
        if (done && !options.signal.aborted())
            done(result);
    }
};

// Example: {a:1, b:"x y", c:"", d:null} gives "?a=1&b=x%20y". An empty array is not a string, so
// it still yields "name=". Pairs follow the Query's own iteration order.
QString queryString(const Query& query)
{
    QStringList pairs;
    for (const auto& [name, value] : query) {
        if (value.isNull() || value.isUndefined())
            continue;
        const QString text = queryValueText(value);
        if (value.isString() && text.isEmpty())
            continue;
        pairs << QString::fromLatin1(encodeComponent(name) + '=' + encodeComponent(text));
    }
    return pairs.isEmpty() ? QString() : u'?' + pairs.join(u'&');
}

ApiError apiErrorFromAnswer(const HttpAnswer& answer)
{
    ApiError error;
    error.status = answer.status;
    // Defaults that apply until the body's error object overrides them. The message falls back to,
    // for example, "HTTP 503" when the status text is empty.
    error.code = answer.status == http::kTooManyRequests ? QStringLiteral("rate_limited") : QStringLiteral("internal");
    error.message = answer.statusText.isEmpty() ? QStringLiteral("HTTP %1").arg(answer.status) : answer.statusText;

    bool ok = false;
    // Only a plain number of seconds is accepted. An HTTP-date does not parse as a double and is
    // ignored.
    const QByteArray retryAfter = answer.header("Retry-After").trimmed();
    const double headerSeconds = retryAfter.toDouble(&ok);
    if (ok && std::isfinite(headerSeconds) && headerSeconds >= 0)
        error.retryAfterS = headerSeconds;

    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    // Reads the "error" member of a top-level object. Any other body, including invalid JSON,
    // leaves the defaults in place.
    const QJsonValue body =
        document.isObject() ? QJsonValue(document.object()).toObject().value("error") : QJsonValue();
    if (body.isObject()) {
        const QJsonObject fields = body.toObject();
        if (fields.value("code").isString())
            error.code = fields.value("code").toString();
        if (fields.value("message").isString())
            error.message = fields.value("message").toString();
        if (fields.contains("details"))
            error.details = fields.value("details");
    }
    // details.retry_after_s counts only when there was no usable Retry-After header.
    if (!error.retryAfterS && error.details.isObject())
        error.retryAfterS = nonNegativeNumber(error.details.toObject().value("retry_after_s"));
    return error;
}

ServiceClient::ServiceClient(ServiceClientDeps deps, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_transport(deps.transport, deps.timers, deps.baseUrl)
    , m_credentials(deps.store, deps.secrets)
{
}

ServiceClient::~ServiceClient()
{
    *m_alive = false;
    for (const auto& call : m_held) {
        if (call->cancelWait)
            call->cancelWait();
    }
}

void ServiceClient::get(const QString& path, Query query, AbortSignal signal, RequestCallback done)
{
    // Only get carries a query and an abort signal. The body methods below send no query and no
    // signal, and never wait out the pause.
    request("GET", path, RequestOptions{std::move(query), std::nullopt, std::move(signal), false, std::nullopt},
            std::move(done));
}

void ServiceClient::post(const QString& path, std::optional<QJsonValue> body, RequestCallback done)
{
    request("POST", path, RequestOptions{{}, std::move(body), {}, false, std::nullopt}, std::move(done));
}

void ServiceClient::patch(const QString& path, std::optional<QJsonValue> body, RequestCallback done)
{
    request("PATCH", path, RequestOptions{{}, std::move(body), {}, false, std::nullopt}, std::move(done));
}

void ServiceClient::put(const QString& path, std::optional<QJsonValue> body, RequestCallback done)
{
    request("PUT", path, RequestOptions{{}, std::move(body), {}, false, std::nullopt}, std::move(done));
}

void ServiceClient::del(const QString& path, std::optional<QJsonValue> body, RequestCallback done)
{
    request("DELETE", path, RequestOptions{{}, std::move(body), {}, false, std::nullopt}, std::move(done));
}

void ServiceClient::request(const QByteArray& method, const QString& path, RequestOptions options, RequestCallback done)
{
    dispatch(std::make_shared<Call>(Call{method, path, std::move(options), std::move(done), {}, false}));
}

void ServiceClient::dispatch(std::shared_ptr<Call> call)
{
    // Sign-in paths bypass the pause entirely. The refusal is built now, so its retry hint
    // reflects the time of dispatch.
    if (!isSignInPath(call->path) && m_deps.gate.blocked()) {
        // Answer on a later turn, like every other answer, so callers never re-enter.
        const RequestError refusal = pauseRefusal(m_deps.gate);
        std::weak_ptr<bool> alive = m_alive;
        m_deps.timers.once(0, [this, alive, call, refusal] {
            if (alive.lock())
                refuse(call, refusal);
        });
        return;
    }
    send(std::move(call), false);
}

void ServiceClient::refuse(const std::shared_ptr<Call>& call, const RequestError& error)
{
    // The gate is checked again because the refusal was deferred. A call that asked to wait, but
    // whose gate has opened meanwhile, gets the failure instead of being held.
    if (call->options.waitOutPause && !isSignInPath(call->path) && m_deps.gate.blocked()) {
        hold(call, error);
        return;
    }
    call->answer(RequestResult::failure(error));
}

void ServiceClient::hold(const std::shared_ptr<Call>& call, const RequestError& reason)
{
    // An aborted call is dropped silently. answer() would not reach its callback anyway.
    if (call->options.signal.aborted())
        return;
    std::weak_ptr<bool> alive = m_alive;
    if (const auto& onHeld = call->options.waitOutPause->onHeld) {
        onHeld(reason);
        // onHeld is caller code: it may destroy the client or abort the call, so both are checked
        // before going on.
        if (!alive.lock() || call->options.signal.aborted())
            return;
    }
    m_held.insert(call);
    // Weak: the client owns its held calls, and the gate and the signal only point at them.
    std::weak_ptr<Call> weak = call;
    call->cancelWait = m_deps.gate.whenOpen([this, alive, weak] {
        if (!alive.lock())
            return;
        if (const auto held = weak.lock())
            resume(held);
    });
    if (!call->watchingAbort) {
        call->watchingAbort = true;
        call->options.signal.onAbort([this, alive, weak] {
            if (!alive.lock())
                return;
            if (const auto held = weak.lock())
                release(held);
        });
    }
}

void ServiceClient::release(const std::shared_ptr<Call>& call)
{
    // Runs on abort: stops the gate wait and lets go of the call. The caller receives no answer.
    if (call->cancelWait)
        call->cancelWait();
    call->cancelWait = nullptr;
    m_held.erase(call);
}

void ServiceClient::resume(const std::shared_ptr<Call>& call)
{
    // The gate has already fired this wait, so cancelWait is only cleared and not called.
    call->cancelWait = nullptr;
    m_held.erase(call);
    if (call->options.signal.aborted())
        return;
    if (const auto& onResent = call->options.waitOutPause->onResent) {
        std::weak_ptr<bool> alive = m_alive;
        onResent();
        if (!alive.lock() || call->options.signal.aborted())
            return;
    }
    // dispatch checks the gate again. If the gate has closed again, the call goes back through
    // refuse and can be held again.
    dispatch(call);
}

HttpRequest ServiceClient::buildRequest(const Call& call) const
{
    HttpRequest request;
    request.method = call.method;
    request.url = QUrl(m_deps.baseUrl + call.path + queryString(call.options.query));
    request.headers.append(QPair<QByteArray, QByteArray>("Accept", "application/json"));
    // Every method except GET carries this extra header, and so does the refresh request.
    if (call.method != "GET")
        request.headers.append(QPair<QByteArray, QByteArray>("X-Requested-With", "talvo"));
    if (call.options.body) {
        request.headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
        // QJsonDocument holds only objects and arrays, so the body is wrapped in an array and the
        // brackets are cut off. This lets scalars serialize: "x" becomes ["x"], then "x" with its
        // quotes.
        request.body = QJsonDocument(QJsonArray{*call.options.body}).toJson(QJsonDocument::Compact);
        request.body = request.body.mid(1, request.body.size() - 2);
        request.hasBody = true;
    }
    if (m_deps.build == BuildKind::Desktop) {
        // Paths that need the pending token use it instead of the session token. When the chosen
        // token is empty, no Authorization header is sent.
        const QString token =
            isPendingTokenPath(call.path) ? m_credentials.pendingToken() : m_credentials.sessionToken();
        if (!token.isEmpty())
            request.headers.append(QPair<QByteArray, QByteArray>("Authorization", "Bearer " + token.toUtf8()));
    }
    request.keepAlive = call.options.keepAlive;
    return request;
}

void ServiceClient::send(std::shared_ptr<Call> call, bool afterRenewal)
{
    std::weak_ptr<bool> alive = m_alive;
    // The callback holds the call strongly, which keeps it alive until the transport answers.
    m_transport.send(buildRequest(*call), call->options.signal,
                     [this, alive, call, afterRenewal](const HttpResult& result) {
                         if (!alive.lock())
                             return;
                         if (const auto* failure = std::get_if<NetworkFailure>(&result)) {
                             // A network failure is answered once, with no renewal and no retry,
                             // and is reported to the reconnect tracker.
                             m_reconnect.unanswered();
                             call->answer(RequestResult::failure(RequestError::network(failure->message)));
                             return;
                         }
                         onAnswer(call, afterRenewal, std::get<HttpAnswer>(result));
                     });
}

void ServiceClient::onAnswer(std::shared_ptr<Call> call, bool afterRenewal, const HttpAnswer& answer)
{
    // reconnected is emitted only when the tracker's answered() returns true for this status.
    if (m_reconnect.answered(answer.status))
        emit m_deps.events.reconnected();

    // afterRenewal limits renewal to one per call, so a resent request that gets 401 again cannot
    // loop.
    if (answer.status == http::kUnauthorized && !isSignInPath(call->path) && !afterRenewal) {
        std::weak_ptr<bool> alive = m_alive;
        refreshToken([this, alive, call, answer](const RefreshOutcome& outcome) {
            if (!alive.lock() || call->options.signal.aborted())
                return;
            switch (outcome.kind) {
            // The refresh itself hit 429 and has closed the gate, so the call is refused or held
            // like any paused request.
            case RefreshOutcome::Kind::Limited: refuse(call, pauseRefusal(m_deps.gate)); return;
            case RefreshOutcome::Kind::Offline: // always with the refresh's own failure
                call->answer(RequestResult::failure(*outcome.error));
                return;
            case RefreshOutcome::Kind::Ok: send(call, true); return;
            case RefreshOutcome::Kind::Ended:
                // The flag is true only for the code session_expired. The caller then receives the
                // original 401.
                emit m_deps.events.unauthenticated(outcome.code == QStringLiteral("session_expired"));
                finishWithAnswer(call, answer);
                return;
            }
        });
        return;
    }
    // The session was renewed but the service still refuses it, so the session ends and is not
    // reported as expired.
    if (answer.status == http::kUnauthorized && !isSignInPath(call->path) && afterRenewal)
        emit m_deps.events.unauthenticated(false);
    finishWithAnswer(call, answer);
}

void ServiceClient::finishWithAnswer(const std::shared_ptr<Call>& call, const HttpAnswer& answer)
{
    if (!http::isSuccess(answer.status)) {
        ApiError error = apiErrorFromAnswer(answer);
        if (error.status == http::kTooManyRequests && !isSignInPath(call->path)) {
            // With no retry hint from the header or the details, the pause lasts 5 seconds.
            m_deps.gate.close(error.retryAfterS.value_or(5));
            refuse(call, RequestError::fromApi(std::move(error)));
            return;
        }
        if (error.status == http::kInternalServerError && error.message == QStringLiteral("market unavailable"))
            m_marketOutage.unavailable();
        call->answer(RequestResult::failure(RequestError::fromApi(std::move(error))));
        return;
    }
    RequestResult result;
    // An unparsed call gets the raw bytes, and its value stays undefined.
    if (call->options.unparsed) {
        result.body = answer.body;
    } else if (const QByteArray text = answer.body.trimmed(); !text.isEmpty()) {
        QJsonParseError parseError;
        // The brackets let a top-level scalar parse. The size check rejects input such as "1,2",
        // which would parse as two elements.
        const QJsonDocument document = QJsonDocument::fromJson("[" + answer.body + "]", &parseError);
        if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
            call->answer(RequestResult::failure(RequestError::badBody(parseError.errorString())));
            return;
        }
        result.value = document.array().first();
    }
    // Tokens are stored before the caller is answered, so its callback already sees the new
    // credentials.
    if (m_deps.build == BuildKind::Desktop)
        captureTokens(call->path, result.value);
    if (isMarketPath(call->path))
        emit m_deps.events.marketAnswered(m_marketOutage.answered());
    call->answer(result);
}

void ServiceClient::captureTokens(const QString& path, const QJsonValue& value)
{
    // Logging out clears both tokens whatever the answer's body contains.
    if (path == QStringLiteral("/auth/logout") || path == QStringLiteral("/auth/logout-all")) {
        m_credentials.forgetPendingToken();
        m_credentials.forgetSessionToken();
        return;
    }
    if (!isSignInPath(path) || !value.isObject())
        return;
    const QJsonObject object = value.toObject();
    if (object.value("pending_token").isString())
        m_credentials.setPendingToken(object.value("pending_token").toString());
    // A session token replaces any pending one. An answer that carries both ends with the pending
    // token forgotten.
    if (object.value("token").isString()) {
        m_credentials.setSessionToken(object.value("token").toString());
        m_credentials.forgetPendingToken();
    }
}

void ServiceClient::refreshToken(std::function<void(const RefreshOutcome&)> done)
{
    // This answer comes synchronously, with the code "unauthenticated". onAnswer then ends the
    // session as not expired.
    if (m_deps.build == BuildKind::Desktop && m_credentials.sessionToken().isEmpty()) {
        done(RefreshOutcome{RefreshOutcome::Kind::Ended, std::nullopt, QStringLiteral("unauthenticated")});
        return;
    }
    m_refreshWaiters.push_back(std::move(done));
    // Single flight: later callers only queue, and finishRefresh answers them all with one
    // outcome.
    if (m_refreshing)
        return;
    m_refreshing = true;

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_deps.baseUrl + kRefreshPath);
    request.headers = {{"Accept", "application/json"}, {"X-Requested-With", "talvo"}};
    if (m_deps.build == BuildKind::Desktop)
        request.headers.append(
            QPair<QByteArray, QByteArray>("Authorization", "Bearer " + m_credentials.sessionToken().toUtf8()));

    std::weak_ptr<bool> alive = m_alive;
    // The refresh gets its own default signal, so no single caller's abort can cancel it for the
    // others.
    m_transport.send(request, AbortSignal(), [this, alive](const HttpResult& result) {
        if (!alive.lock())
            return;
        if (const auto* failure = std::get_if<NetworkFailure>(&result)) {
            finishRefresh({RefreshOutcome::Kind::Offline, RequestError::network(failure->message), {}});
            return;
        }
        const HttpAnswer& answer = std::get<HttpAnswer>(result);
        if (http::isSuccess(answer.status)) {
            // A body that is not an object gives an empty object, so no token is captured and the
            // renewal scheduler learns empty values.
            const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
            if (m_deps.build == BuildKind::Desktop && body.value("token").isString())
                m_credentials.setSessionToken(body.value("token").toString());
            if (m_renewal)
                m_renewal->learn(nonNegativeNumber(body.value("token_expires_in_s")),
                                 nonNegativeNumber(body.value("token_age_s")));
            emit m_deps.events.renewed();
            finishRefresh({RefreshOutcome::Kind::Ok, std::nullopt, {}});
            return;
        }
        ApiError error = apiErrorFromAnswer(answer);
        if (error.status == http::kTooManyRequests) {
            m_deps.gate.close(error.retryAfterS.value_or(5));
            finishRefresh({RefreshOutcome::Kind::Limited, std::nullopt, {}});
        } else if (http::isServerError(error.status)) {
            finishRefresh({RefreshOutcome::Kind::Offline, RequestError::fromApi(error), {}});
        } else {
            finishRefresh({RefreshOutcome::Kind::Ended, std::nullopt, error.code});
        }
    });
}

void ServiceClient::finishRefresh(const RefreshOutcome& outcome)
{
    // A waiter may start the next refresh; it must find this one finished.
    auto waiters = std::move(m_refreshWaiters);
    m_refreshWaiters.clear();
    m_refreshing = false;
    for (const auto& waiter : waiters)
        waiter(outcome);
}

} // namespace talvo::net
