#pragma once
// The substitute service's market administration, in memory: data sources, trading calendars
// with their closure rules, crawler groups and their nodes, the administration's side of every
// instrument (calendar, group, indicators, visibility, order book, history start) and the gap
// log. The instruments themselves live in the market the chart reads, so a change here (a new
// instrument, a pause, a zone) shows there at once.

#include "devservice/CalendarClosures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace talvo::devservice {

struct MarketState;

struct SourceSpec final {
    qint64 id = 0;
    QJsonObject fields; // code, name, kind, adapter, base_url, caps, limits, enabled
};

struct GroupSpec final {
    qint64 id = 0;
    QJsonObject fields; // name, range_id, data_db, max_instruments, enabled
};

struct InstrumentAdmin final {
    qint64 id = 0;
    QString canonical;
    QString assetClass = QStringLiteral("crypto");
    qint64 calendarId = 0;
    qint64 groupId = 0;
    bool indicatorsEnabled = true;
    QString entitlementGroup = QStringLiteral("basic");
    QJsonValue book = QJsonValue::Null; // null or {step, range_pct}
    qint64 historyFromMs = 0;
    std::optional<qint64> pausedAtMs;
};

struct GapSpec final {
    qint64 id = 0;
    QString instrument; // empty: only the id is known
    qint64 instrumentId = 0;
    QString kind;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    qint64 detectedAtMs = 0;
    std::optional<qint64> resolvedAtMs;
    QString note;
};

struct GapQuery final {
    QString instrument;
    QString kind;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
};

class AdminMarketModel final {
public:
    AdminMarketModel(std::shared_ptr<MarketState> market, qint64 nowMs);

    std::vector<SourceSpec>& sources() { return m_sources; }
    std::vector<CalendarSpec>& calendars() { return m_calendars; }
    std::vector<GroupSpec>& groups() { return m_groups; }
    std::vector<InstrumentAdmin>& instruments() { return m_instruments; }
    MarketState& market() { return *m_market; }
    qint64 nextId() { return m_nextId++; }

    SourceSpec* source(qint64 id);
    CalendarSpec* calendar(qint64 id);
    GroupSpec* group(qint64 id);
    InstrumentAdmin* instrument(qint64 id);

    QJsonObject instrumentJson(const InstrumentAdmin& instrument, qint64 nowMs) const;
    QJsonArray nodesJson(qint64 nowMs) const;
    QJsonArray gapsJson(const GapQuery& query) const;
    // The closures of the calendar an instrument follows; none for an unknown instrument.
    std::optional<std::vector<std::pair<qint64, qint64>>> closuresOf(const QString& canonical, qint64 fromMs,
                                                                     qint64 toMs) const;
    // The start of the newest processed minute: a minute ago while active, the pause's minute
    // while paused, none for a retired instrument.
    std::optional<qint64> lastMinuteOf(const InstrumentAdmin& instrument, qint64 nowMs) const;

private:
    void seed(qint64 nowMs);

    std::shared_ptr<MarketState> m_market;
    std::vector<SourceSpec> m_sources;
    std::vector<CalendarSpec> m_calendars;
    std::vector<GroupSpec> m_groups;
    std::vector<InstrumentAdmin> m_instruments;
    std::vector<GapSpec> m_gaps;
    qint64 m_nextId = 1;
};

} // namespace talvo::devservice
