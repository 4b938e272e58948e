#pragma once
// What a signed-in user's plan lets them see of the market, and the 403 answer for the rest:
// the chart itself, indicator families, forward lines, replay, the order book and the days of
// history the plan shows. Administrators see everything.

#include "devservice/Accounts.h"
#include "devservice/DevReply.h"

#include <QStringList>

#include <optional>

namespace talvo::devservice {

class MarketAccess final {
public:
    explicit MarketAccess(const DevUser& user);

    // A feature is granted when its scope list is not empty; `scope` narrows it to one scope
    // (or "*").
    bool grants(const QString& feature, const QString& scope = QString()) const;
    // Whether the plan includes the indicator family of `type` (Core or Fractal).
    bool includesType(const QString& type) const;

    // The chart at all: every market route asks this first.
    std::optional<DevReply> refuseChart() const;
    // Indicator codes of a family outside the plan (given by type), forward lines without the
    // `forward` feature, forecast-time lines without `forward_analysis`.
    std::optional<DevReply> refuseIndicators(const QStringList& types, bool forward, bool forecast) const;
    std::optional<DevReply> refuseReplay() const;
    std::optional<DevReply> refuseBook(const QString& canonical) const;
    // A window ending before the oldest day the plan shows (older than the history itself is
    // no refusal: it is only empty).
    std::optional<DevReply> refuseOlderThanPlan(qint64 endMs, qint64 nowMs) const;

    // 00:00 UTC of the oldest day the plan shows: `view_days` days before today for a
    // non-administrator whose plan limits them.
    std::optional<qint64> planFromMs(qint64 nowMs) const;
    // Where the history the user may see starts: the instrument's, cut by the plan's days.
    qint64 visibleFromMs(qint64 historyFromMs, qint64 nowMs) const;

private:
    const DevUser& m_user;
};

// A replayed minute: more than two minutes before now (the live window asks at its own
// as-of minute, which may be one minute old).
bool isReplayMinute(qint64 atMs, qint64 nowMs);

} // namespace talvo::devservice
