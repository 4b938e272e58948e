/*
 * Keeps the book of archive loads under way. begin hands out an id, progressed folds in each
 * "still loading" answer of the retries, and finish removes the id. progress() merges whatever is
 * still held. Every change calls the owner's callback, and seq grows with each progress step and
 * each successful finish.
 */
#include "ui/market/ArchiveLoads.h"

namespace talvo::market {

ArchiveLoads::ArchiveLoads(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

quint64 ArchiveLoads::begin(ArchivePurpose purpose)
{
    const quint64 id = m_nextId++;
    m_loads[id] = Load{purpose, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    m_changed();
    return id;
}

void ArchiveLoads::progressed(quint64 id, const ArchiveLoading& loading)
{
    ++m_seq;
    if (auto it = m_loads.find(id); it != m_loads.end()) {
        Load& load = it->second;
        load.daysLeft = loading.daysLeft;
        // daysNeeded never shrinks within one load: answers of 30 then 20 keep 30. from and to
        // keep the first values seen.
        load.daysNeeded = std::max(load.daysNeeded.value_or(0), loading.daysNeeded);
        if (!load.from)
            load.from = loading.from;
        if (!load.to)
            load.to = loading.to;
    }
    m_changed();
}

void ArchiveLoads::finish(quint64 id, bool succeeded)
{
    if (succeeded)
        ++m_seq;
    // An id already dropped by clear() or an abort still triggers the callback when the request
    // succeeded, because seq grew.
    const bool known = m_loads.erase(id) > 0;
    if (known || succeeded)
        m_changed();
}

std::optional<ArchiveProgress> ArchiveLoads::progress() const
{
    if (m_loads.empty())
        return std::nullopt;
    ArchiveProgress out;
    // Ids only increase and the map is ordered by id, so the purpose shown is that of the oldest
    // load still held.
    out.purpose = m_loads.begin()->second.purpose;
    for (const auto& [id, load] : m_loads) {
        if (load.daysLeft)
            out.daysLeft = std::max(out.daysLeft.value_or(*load.daysLeft), *load.daysLeft);
        if (load.daysNeeded)
            out.daysNeeded = std::max(out.daysNeeded.value_or(*load.daysNeeded), *load.daysNeeded);
        if (!out.from && load.from)
            out.from = load.from;
        if (!out.to && load.to)
            out.to = load.to;
    }
    return out;
}

} // namespace talvo::market
