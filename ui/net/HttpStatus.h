#pragma once
// The HTTP statuses the client tells apart, by name, and the classes of status it branches on.

namespace talvo::net::http {

inline constexpr int kBadRequest = 400;
inline constexpr int kUnauthorized = 401;
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kRequestTimeout = 408;
inline constexpr int kConflict = 409;
inline constexpr int kUnprocessable = 422;
inline constexpr int kTooManyRequests = 429;
inline constexpr int kInternalServerError = 500;
inline constexpr int kBadGateway = 502;
inline constexpr int kServiceUnavailable = 503;
inline constexpr int kGatewayTimeout = 504;

// 2xx: the request did what it asked.
constexpr bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// 5xx: the service failed, not the request.
constexpr bool isServerError(int status)
{
    return status >= kInternalServerError;
}

// 502, 503 or 504: the service could not be reached behind its gateway; worth asking again.
constexpr bool isGatewayFailure(int status)
{
    return status == kBadGateway || status == kServiceUnavailable || status == kGatewayTimeout;
}

} // namespace talvo::net::http
