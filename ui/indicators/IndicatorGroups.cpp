/*
 * Holds the fixed table of indicator groups and answers lookups by group and by id. Lookup by
 * group indexes the table with the enum's underlying value, so the table order must match the enum
 * order. Labels are made from the table: a code shared by several groups gains the group's
 * localized name.
 */
#include "ui/indicators/IndicatorGroups.h"

#include <algorithm>

namespace talvo::indicators {

namespace {

using G = IndicatorGroup;

GroupRecord record(G group, const char* id, const char* code, const char* homePane, const char* nameKey)
{
    return {group, QString::fromLatin1(id), QString::fromLatin1(code), QString::fromLatin1(homePane),
            QString::fromLatin1(nameKey)};
}

} // namespace

const QList<GroupRecord>& groupTable()
{
    // The entries must stay in enum order, because groupRecord indexes by the enum value.
    static const QList<GroupRecord> table = {
        record(G::Trend, "trend", "DEMA", "price", "group.trend"),
        record(G::Chan, "chan", "NWE", "price", "group.chan"),
        record(G::Mom, "mom", "ZIVIZ", "price", "group.mom"),
        record(G::Freq, "freq", "FREQ", "freq", "group.freq"),
        record(G::Hull, "hull", "HULL", "hull", "group.hull"),
        record(G::FTrend, "ftrend", "FRACTAL", "price", "group.trend"),
        record(G::FChan, "fchan", "FRACTAL", "price", "group.chan"),
        record(G::MFractal, "mfractal", "FRACTAL", "mfractal", "group.mom"),
        record(G::Fractal, "fractal", "FRACTAL", "fractal", "group.freq"),
        record(G::HFractal, "hfractal", "FRACTAL", "hfractal", "group.hull"),
        record(G::Vol, "vol", "ATR", "vol", "group.vol"),
    };
    return table;
}

int groupPosition(IndicatorGroup group)
{
    return static_cast<int>(group);
}

const GroupRecord& groupRecord(IndicatorGroup group)
{
    return groupTable().at(groupPosition(group));
}

const GroupRecord& groupRecordById(const QString& id)
{
    const auto& table = groupTable();
    const auto found = std::find_if(table.begin(), table.end(), [&](const GroupRecord& r) { return r.id == id; });
    // An unknown id falls back to the first record instead of failing.
    return found == table.end() ? table.front() : *found;
}

QString groupId(IndicatorGroup group)
{
    return groupRecord(group).id;
}

bool isOscillatorGroup(IndicatorGroup group)
{
    switch (group) {
    case G::Freq:
    case G::Hull:
    case G::MFractal:
    case G::Fractal:
    // These five are the sub-pane groups; the price-pane groups and Vol fall to false.
    case G::HFractal: return true;
    default: return false;
    }
}

std::optional<IndicatorGroup> fractalPartner(IndicatorGroup group)
{
    switch (group) {
    case G::Trend: return G::FTrend;
    case G::Chan: return G::FChan;
    case G::Freq: return G::Fractal;
    case G::Hull: return G::HFractal;
    default: return std::nullopt;
    }
}

QString groupLabel(IndicatorGroup group, const TextOf& text)
{
    const GroupRecord& own = groupRecord(group);
    const auto& table = groupTable();
    // FRACTAL is shared by five records, so each of them is prefixed with its group's name. DEMA,
    // NWE and the other unique codes stay bare.
    const bool shared = std::any_of(table.begin(), table.end(),
                                    [&](const GroupRecord& r) { return r.group != group && r.code == own.code; });
    if (!shared)
        return own.code;
    return text(own.nameKey) + QLatin1Char(' ') + own.code;
}

} // namespace talvo::indicators
