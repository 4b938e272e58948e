/*
 * Reads and describes build revisions for the app and the server. Parsers turn JSON into BuildInfo
 * values, keeping only a valid commit, a positive build time and a "release_" name. ownBuildInfo
 * uses the values compiled into this build. The stamp helpers compare this build with the server's
 * API and market builds. They produce the short label, the tooltip lines, and whether a web build
 * should warn.
 */
#include "ui/frame/BuildInfo.h"

#include "BuildRevision.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace talvo::frame {

namespace {

std::optional<QString> validCommit(const QJsonValue& value)
{
    // Only 40 or 64 lowercase hex characters pass, after trimming and lowercasing. Anything else,
    // including a non-string value, gives no commit.
    static const QRegularExpression hex(QStringLiteral("^([0-9a-f]{40}|[0-9a-f]{64})$"));
    const QString commit = value.toString().trimmed().toLower();
    if (!hex.match(commit).hasMatch())
        return std::nullopt;
    return commit;
}

QString hashText(const BuildInfo& info)
{
    const std::optional<QString> shortCommit = info.shortCommit();
    if (!shortCommit)
        return i18n::text(QStringLiteral("build.unknown"));
    return *shortCommit + (info.dirty ? QStringLiteral("*") : QString());
}

// "<who> <commit> · uncommitted changes · built <time> · <release>"
QString describe(const QString& who, const BuildInfo& info, const QTimeZone& zone)
{
    // The full commit is used here, unlike the seven characters in the short label.
    QStringList parts{who + u' ' + info.commit.value_or(i18n::text(QStringLiteral("build.unknown")))};
    if (info.dirty)
        parts << i18n::text(QStringLiteral("build.dirty"));
    if (info.builtAtMs) {
        // The time is shown in the given zone, followed by that zone's offset at that moment.
        const QString time = i18n::formatDateTime(*info.builtAtMs, zone) + u' ' +
                             i18n::offsetLabel(i18n::zoneOffsetMinutes(*info.builtAtMs, zone));
        parts << i18n::text(QStringLiteral("build.built"), {{"time", time}});
    }
    if (info.release)
        parts << *info.release;
    return parts.join(QStringLiteral(" · "));
}

bool differs(const BuildInfo& own, const BuildInfo& other)
{
    // An unknown commit on either side never counts as a difference.
    return own.commit && other.commit && *own.commit != *other.commit;
}

} // namespace

std::optional<QString> BuildInfo::shortCommit() const
{
    if (!commit)
        return std::nullopt;
    // Example: a 40-character commit gives its first seven characters.
    return commit->left(7);
}

BuildInfo buildInfoFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    BuildInfo info;
    info.commit = validCommit(object.value("commit"));
    info.dirty = object.value("dirty").toBool();
    const QJsonValue builtAt = object.value("built_at");
    // built_at must be a finite number above zero. It is truncated to whole milliseconds.
    if (builtAt.isDouble() && std::isfinite(builtAt.toDouble()) && builtAt.toDouble() > 0)
        info.builtAtMs = static_cast<qint64>(builtAt.toDouble());
    const QString release = object.value("release").toString();
    // Only names with something after "release_" are kept. "release_" alone is dropped.
    if (release.size() > 8 && release.startsWith(QStringLiteral("release_")))
        info.release = release;
    return info;
}

std::optional<ServerBuildInfo> serverBuildInfoFromJson(const QJsonValue& value)
{
    // A missing or non-array "markets" gives no server info at all. A missing "api" still gives an
    // empty BuildInfo.
    if (!value.isObject() || !value.toObject().value("markets").isArray())
        return std::nullopt;
    ServerBuildInfo info;
    info.api = buildInfoFromJson(value.toObject().value("api"));
    for (const QJsonValue& market : value.toObject().value("markets").toArray())
        info.markets << buildInfoFromJson(market);
    return info;
}

BuildInfo ownBuildInfo()
{
    BuildInfo info;
    info.commit = validCommit(QString::fromLatin1(build::kCommit));
    info.dirty = build::kDirty;
    // A compiled-in time of zero or less means the build time is unknown.
    if (build::kBuiltAtMs > 0)
        info.builtAtMs = build::kBuiltAtMs;
    info.release = QString::fromLatin1(build::kRelease);
    return info;
}

QString stampLabel(net::BuildKind kind, const BuildInfo& own)
{
    const QString who =
        i18n::text(kind == net::BuildKind::Desktop ? QStringLiteral("build.app") : QStringLiteral("build.web"));
    return who + u' ' + hashText(own);
}

QStringList stampTooltipLines(net::BuildKind kind, const BuildInfo& own, const std::optional<ServerBuildInfo>& server,
                              bool lastAskFailed, const QTimeZone& zone)
{
    const bool desktop = kind == net::BuildKind::Desktop;
    const QString differsText =
        i18n::text(desktop ? QStringLiteral("build.differsApp") : QStringLiteral("build.differsWeb"));
    QStringList lines{
        describe(i18n::text(desktop ? QStringLiteral("build.app") : QStringLiteral("build.web")), own, zone)};
    // Without server info, only this build's line is given, plus a note if the last request
    // failed.
    if (!server) {
        if (lastAskFailed)
            lines << i18n::text(QStringLiteral("build.noAnswer"));
        return lines;
    }
    QString api = describe(i18n::text(QStringLiteral("build.api")), server->api, zone);
    if (differs(own, server->api))
        api += QStringLiteral(" · ") + differsText;
    lines << api;
    // Identical market builds are merged while keeping first-seen order. For example, three
    // markets with two equal builds give two lines.
    QList<BuildInfo> distinct;
    for (const BuildInfo& market : server->markets) {
        if (!distinct.contains(market))
            distinct << market;
    }
    if (distinct.isEmpty())
        lines << i18n::text(QStringLiteral("build.noMarket"));
    for (const BuildInfo& market : distinct) {
        QString line = describe(i18n::text(QStringLiteral("build.market")), market, zone);
        if (differs(own, market))
            line += QStringLiteral(" · ") + differsText;
        lines << line;
    }
    return lines;
}

bool stampWarns(net::BuildKind kind, const BuildInfo& own, const std::optional<ServerBuildInfo>& server)
{
    // Only web builds warn, and only once server info has arrived.
    if (kind != net::BuildKind::Web || !server)
        return false;
    if (differs(own, server->api))
        return true;
    return std::any_of(server->markets.cbegin(), server->markets.cend(),
                       [&own](const BuildInfo& market) { return differs(own, market); });
}

} // namespace talvo::frame
