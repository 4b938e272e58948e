#pragma once
// One build's identity, of this program or of the service's processes, and the texts of the
// build stamp in the status bar.

#include "ui/net/BuildKind.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace talvo::frame {

struct BuildInfo final {
    std::optional<QString> commit; // 40 or 64 lower-case hexadecimal digits
    bool dirty = false;
    std::optional<qint64> builtAtMs;
    std::optional<QString> release;

    std::optional<QString> shortCommit() const;
    bool operator==(const BuildInfo&) const = default;
};

struct ServerBuildInfo final {
    BuildInfo api;
    QList<BuildInfo> markets;
};

BuildInfo buildInfoFromJson(const QJsonValue& value);
// None when the answer is not an object with a `markets` array.
std::optional<ServerBuildInfo> serverBuildInfoFromJson(const QJsonValue& value);

// This program's own identity, fixed when it was built.
BuildInfo ownBuildInfo();

// "app 1a2b3c4*" or "web …"; "unknown" without a commit.
QString stampLabel(net::BuildKind kind, const BuildInfo& own);
// The tooltip lines: own build, then the API and each distinct market, or "could not ask".
QStringList stampTooltipLines(net::BuildKind kind, const BuildInfo& own, const std::optional<ServerBuildInfo>& server,
                              bool lastAskFailed, const QTimeZone& zone);
// Whether the stamp warns: only the web build, when a server commit differs from ours.
bool stampWarns(net::BuildKind kind, const BuildInfo& own, const std::optional<ServerBuildInfo>& server);

} // namespace talvo::frame
