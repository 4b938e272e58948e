/*
 * Classifies request errors by kind and status for retrying, plan locks and offline handling, and
 * looks up answer headers regardless of case.
 */
#include "ui/net/ApiError.h"

#include "ui/net/HttpStatus.h"
#include "ui/net/HttpTransport.h"

namespace talvo::net {

bool isRateLimited(const RequestError& error)
{
    return error.isApi() && error.api.status == http::kTooManyRequests;
}

bool isForbidden(const RequestError& error)
{
    return error.isApi() && error.api.status == http::kForbidden;
}

bool isTransient(const RequestError& error)
{
    if (error.isNetwork())
        return true;
    return error.isApi() && http::isGatewayFailure(error.status());
}

bool isOfflineLike(const RequestError& error, bool online)
{
    return error.isNetwork() || !online;
}

QByteArray HttpAnswer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        // The first header whose name matches in any case wins; a missing header gives an empty
        // array.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace talvo::net
