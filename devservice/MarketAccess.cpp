/*
 * Decides from a user's role and per-feature scope lists what market data they may see. grants is
 * the single check the refuse methods build on, each returning nothing when allowed or a 403
 * `forbidden` reply naming the missing feature. History days are limited separately through
 * planFromMs, which refuseOlderThanPlan and visibleFromMs both use; the admin role passes every
 * check and has no day limit.
 */
#include "devservice/MarketAccess.h"

#include "devservice/MarketData.h"

#include <QDateTime>
#include <QJsonArray>

namespace talvo::devservice {

namespace {

constexpr qint64 kReplayAfterMs = 120'000;

// Compared after trimming and upper-casing; every other type belongs to the basic family.
const QStringList kFractalTypes{"FDEMA", "FCHAN", "MFRACTAL", "FRACTAL", "HFRACTAL"};

DevReply forbidden(const QString& message, const QString& feature)
{
    return DevReply::error(403, QStringLiteral("forbidden"), message, QJsonObject{{"feature", feature}});
}

} // namespace

// Keeps a reference, so the user must outlive this object.
MarketAccess::MarketAccess(const DevUser& user)
    : m_user(user)
{
}

// features[feature] is read as a JSON array: with no scope asked any entry grants it, otherwise
// the exact scope or "*" must be listed; a missing or non-array feature reads as empty and grants
// nothing.
bool MarketAccess::grants(const QString& feature, const QString& scope) const
{
    if (m_user.role == QLatin1String("admin"))
        return true;
    const QJsonArray scopes = m_user.features.value(feature).toArray();
    if (scope.isEmpty())
        return !scopes.isEmpty();
    return scopes.contains(scope) || scopes.contains(QStringLiteral("*"));
}

bool MarketAccess::includesType(const QString& type) const
{
    const bool fractal = kFractalTypes.contains(type.trimmed().toUpper());
    return grants(QStringLiteral("indicators"), fractal ? QStringLiteral("fractal") : QStringLiteral("basic"));
}

std::optional<DevReply> MarketAccess::refuseChart() const
{
    if (grants(QStringLiteral("web")))
        return std::nullopt;
    return forbidden(QStringLiteral("the chart is not part of your plan"), QStringLiteral("web"));
}

// Answers the first refusal in order: each type's family, then forward, then forward_analysis,
// asked only when forward lines are drawn at forecast time.
std::optional<DevReply> MarketAccess::refuseIndicators(const QStringList& types, bool forward, bool forecast) const
{
    for (const QString& type : types) {
        if (!includesType(type))
            return forbidden(QStringLiteral("the %1 indicators are not part of your plan").arg(type),
                             QStringLiteral("indicators"));
    }
    if (forward && !grants(QStringLiteral("forward")))
        return forbidden(QStringLiteral("forward lines are not part of your plan"), QStringLiteral("forward"));
    if (forward && forecast && !grants(QStringLiteral("forward_analysis")))
        return forbidden(QStringLiteral("forward analysis is not part of your plan"),
                         QStringLiteral("forward_analysis"));
    return std::nullopt;
}

std::optional<DevReply> MarketAccess::refuseReplay() const
{
    if (grants(QStringLiteral("history")))
        return std::nullopt;
    return forbidden(QStringLiteral("replay is not part of your plan"), QStringLiteral("history"));
}

std::optional<DevReply> MarketAccess::refuseBook(const QString& canonical) const
{
    if (grants(QStringLiteral("orderbook")))
        return std::nullopt;
    return forbidden(QStringLiteral("the order book of %1 is not part of your plan").arg(canonical),
                     QStringLiteral("orderbook"));
}

// Nothing is refused without a plan limit or when the window ends on or after the plan's first
// day; the message names endMs's UTC date.
std::optional<DevReply> MarketAccess::refuseOlderThanPlan(qint64 endMs, qint64 nowMs) const
{
    const std::optional<qint64> planFrom = planFromMs(nowMs);
    if (!planFrom || endMs >= *planFrom)
        return std::nullopt;
    const QString day = QDateTime::fromMSecsSinceEpoch(endMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
    return DevReply::error(
        403, QStringLiteral("forbidden"),
        QStringLiteral("your plan shows the last %1 days; %2 starts earlier").arg(m_user.viewDays).arg(day),
        QJsonObject{{"view_days", m_user.viewDays}});
}

std::optional<qint64> MarketAccess::planFromMs(qint64 nowMs) const
{
    if (m_user.role == QLatin1String("admin") || m_user.viewDays <= 0)
        return std::nullopt;
    // Floors now to 00:00 UTC; adding kDayMsDev before the second modulo keeps the floor right
    // before the epoch. E.g. viewDays 7 gives the midnight seven days before today's.
    const qint64 today = nowMs - ((nowMs % kDayMsDev) + kDayMsDev) % kDayMsDev;
    return today - qint64(m_user.viewDays) * kDayMsDev;
}

qint64 MarketAccess::visibleFromMs(qint64 historyFromMs, qint64 nowMs) const
{
    // The later of the two starts; without a plan limit, the history start.
    return std::max(historyFromMs, planFromMs(nowMs).value_or(historyFromMs));
}

bool isReplayMinute(qint64 atMs, qint64 nowMs)
{
    // Strictly older, so a minute exactly two minutes old still counts as live.
    return atMs < nowMs - kReplayAfterMs;
}

} // namespace talvo::devservice
