#pragma once
// Where the service is: the allowed origins fixed at build time, the user's stored choice,
// and the base URL fixed once at start.

#include "ui/net/BuildKind.h"

#include <QString>
#include <QStringList>

namespace talvo::core {
class LocalStore;
}

namespace talvo::net {

inline constexpr char kStoredHostKey[] = "talvo.desktop.host";
inline constexpr char kDevelopmentBaseUrl[] = "http://127.0.0.1:8080/api/v1";

// Trimmed, lower-cased "https://host" entries; others and duplicates dropped, order kept.
QStringList parseAllowedHosts(const QString& commaSeparated);

// The stored host (JSON string under talvo.desktop.host) when it is allowed, else none.
QString storedAllowedHost(const core::LocalStore& store, const QStringList& allowedHosts);

// Desktop: the stored host if allowed, else the first allowed host, + "/api/v1"; with no
// allowed hosts the development service. Web: "/api/v1" on the page's origin.
QString chooseBaseUrl(BuildKind kind, const QStringList& allowedHosts, const QString& storedHost,
                      const QString& pageOrigin = {});

// The origin (scheme://host[:port]) of a URL, lower-cased.
QString originOf(const QString& url);

} // namespace talvo::net
