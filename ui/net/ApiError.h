#pragma once
// What a failed service request gives its caller: an ApiError (the service answered with a
// failure), a network failure (no answer), or an unreadable body.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace talvo::net {

struct ApiError final {
    int status = 0;
    QString code;
    QString message;
    QJsonValue details = QJsonValue::Null;
    std::optional<double> retryAfterS;
};

struct RequestError final {
    enum class Kind {
        Api,     // the service answered with a failure status
        Network, // no answer
        BadBody, // a successful answer whose body is not JSON
    };
    Kind kind = Kind::Network;
    ApiError api;    // for Kind::Api
    QString message; // for Kind::Network and Kind::BadBody

    static RequestError fromApi(ApiError error) { return {Kind::Api, std::move(error), {}}; }
    static RequestError network(QString message) { return {Kind::Network, {}, std::move(message)}; }
    static RequestError badBody(QString message) { return {Kind::BadBody, {}, std::move(message)}; }

    bool isApi() const { return kind == Kind::Api; }
    bool isNetwork() const { return kind == Kind::Network; }
    int status() const { return isApi() ? api.status : 0; }
};

// A 429 answer (or the pause's own refusal).
bool isRateLimited(const RequestError& error);
// A 403 answer: pages show a plan lock instead of an error.
bool isForbidden(const RequestError& error);
// A network failure or 502, 503, 504: worth retrying.
bool isTransient(const RequestError& error);
// A network failure, or the computer reports no network.
bool isOfflineLike(const RequestError& error, bool online);

} // namespace talvo::net
