#include "devservice/MarketArchive.h"

#include "devservice/MarketData.h"

#include <QJsonArray>

#include <algorithm>

namespace talvo::devservice {

namespace {

qint64 dayStart(qint64 ms)
{
    return ms - ((ms % kDayMsDev) + kDayMsDev) % kDayMsDev;
}

} // namespace

MarketArchive::MarketArchive(qint64 historyFromMs, qint64 boundaryMs)
    : m_historyFromMs(historyFromMs)
    , m_boundaryMs(boundaryMs)
{
}

bool MarketArchive::holds(const QString& instrument, qint64 atMs, qint64 nowMs) const
{
    if (atMs >= m_boundaryMs)
        return true;
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](const Span& span) {
        return span.expiresAtMs > nowMs && span.fromMs <= atMs && atMs < span.toMs;
    });
}

std::optional<MarketArchive::Refusal> MarketArchive::load(const QString& instrument, qint64 fromMs, qint64 nowMs)
{
    const qint64 from = std::max(dayStart(fromMs), m_historyFromMs);
    if (from >= m_boundaryMs)
        return std::nullopt;
    std::vector<Span>& spans = m_loaded[instrument];
    // Days still missing, newest first, so a refusal names what a load would bring.
    qint64 missingFrom = m_boundaryMs;
    for (qint64 day = m_boundaryMs - kDayMsDev; day >= from; day -= kDayMsDev) {
        if (!holds(instrument, day, nowMs))
            missingFrom = day;
    }
    for (Span& span : spans) { // a use keeps a load alive
        if (span.expiresAtMs > nowMs && span.toMs > from)
            span.expiresAtMs = nowMs + qint64(kIdleHours * 3'600'000);
    }
    if (missingFrom >= m_boundaryMs)
        return std::nullopt;
    const qint64 days = (m_boundaryMs - missingFrom) / kDayMsDev;
    if (days > kMaxDays) {
        return Refusal{
            422, QStringLiteral("archive_range_too_large"),
            QStringLiteral("the request needs %1 days from the archive, at most %2 at once").arg(days).arg(kMaxDays),
            QJsonObject{{"limit_days", kMaxDays},
                        {"days_needed", days},
                        {"from_ms", missingFrom},
                        {"to_ms", m_boundaryMs},
                        {"b_ms", m_boundaryMs}}};
    }
    spans.push_back(Span{missingFrom, m_boundaryMs, nowMs + qint64(kIdleHours * 3'600'000)});
    return Refusal{
        409, QStringLiteral("archive_loading"),
        QStringLiteral("loading days from the archive: %1 of %2 left, send the request again").arg(days).arg(days),
        QJsonObject{{"days_left", days}, {"days_needed", days}, {"from_ms", missingFrom}, {"to_ms", m_boundaryMs}}};
}

QJsonArray MarketArchive::loadedJson(const QString& instrument, qint64 nowMs) const
{
    QJsonArray list;
    const auto found = m_loaded.find(instrument);
    if (found == m_loaded.end())
        return list;
    for (const Span& span : found->second) {
        if (span.expiresAtMs > nowMs)
            list.append(QJsonObject{{"from_ms", span.fromMs}, {"to_ms", span.toMs}, {"expires_at", span.expiresAtMs}});
    }
    return list;
}

} // namespace talvo::devservice
