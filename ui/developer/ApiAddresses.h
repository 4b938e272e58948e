#pragma once
// The addresses the integration tab prints: the API base the request pipeline uses (made absolute
// against the page's origin when it is relative), the integration address under it, their
// description links, the host Claude must be allowed to reach, and the guide's curl example.

#include <QString>

namespace talvo::developer {

struct ApiAddresses final {
    QString base;        // the client API, e.g. "https://talvo.example/api/v1"
    QString integration; // base + "/integration"

    // The address's Swagger page and OpenAPI document.
    static QString docsOf(const QString& address) { return address + QStringLiteral("/docs/"); }
    static QString openApiOf(const QString& address) { return address + QStringLiteral("/openapi.json"); }
};

// From the pipeline's base URL; a relative one is resolved against `pageOrigin` when that is
// known. Trailing slashes are dropped.
ApiAddresses apiAddresses(const QString& serviceBaseUrl, const QString& pageOrigin = {});
// The host of the base address, with its port when it has one.
QString apiDomain(const ApiAddresses& addresses);
// Two lines: the bearer header with the placeholder key, then the newest two 15m candles of
// BINANCE:BTCUSDT at the integration address.
QString curlExample(const ApiAddresses& addresses);

} // namespace talvo::developer
