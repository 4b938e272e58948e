#include "ui/net/ApiError.h"

#include "ui/net/HttpTransport.h"

namespace talvo::net {

bool isRateLimited(const RequestError& error)
{
    return error.isApi() && error.api.status == 429;
}

bool isForbidden(const RequestError& error)
{
    return error.isApi() && error.api.status == 403;
}

bool isTransient(const RequestError& error)
{
    if (error.isNetwork())
        return true;
    const int status = error.status();
    return error.isApi() && (status == 502 || status == 503 || status == 504);
}

bool isOfflineLike(const RequestError& error, bool online)
{
    return error.isNetwork() || !online;
}

QByteArray HttpAnswer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace talvo::net
