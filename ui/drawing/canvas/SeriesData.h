#pragma once
// The records of one series, kept sorted by time, with the cheap edits live data needs:
// replace or append the newest record, prepend an older page. A deque grows at its front
// without moving the rest, so a prepended page costs in proportion to the page.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace talvo::canvas {

enum class UpdateResult { Replaced, Appended, IgnoredOlder };

// What replacing a series' newest records did to its times.
struct TailReplacement {
    std::vector<TimeSec> added;   // times it did not hold before, ascending
    std::vector<TimeSec> dropped; // times it held and holds no more, ascending
};

template <class Record> class SeriesData final {
public:
    const std::deque<Record>& records() const { return m_records; }
    int size() const { return static_cast<int>(m_records.size()); }
    bool empty() const { return m_records.empty(); }
    const Record& at(int index) const { return m_records[std::size_t(index)]; }
    const Record& back() const { return m_records.back(); }

    // Sorts unsorted input; of records sharing a time the last one given wins.
    void reset(std::vector<Record> records)
    {
        sortByTime(records);
        m_records.assign(records.begin(), records.end());
    }

    // Replaces the newest record when the time matches, appends a newer one, ignores an older one.
    UpdateResult update(const Record& record)
    {
        if (m_records.empty() || record.time > m_records.back().time) {
            m_records.push_back(record);
            return UpdateResult::Appended;
        }
        if (record.time == m_records.back().time) {
            m_records.back() = record;
            return UpdateResult::Replaced;
        }
        return UpdateResult::IgnoredOlder;
    }

    // Puts the records older than the oldest one in front and returns them (sorted).
    std::vector<Record> prepend(std::vector<Record> page)
    {
        sortByTime(page);
        if (!m_records.empty())
            page.erase(std::lower_bound(page.begin(), page.end(), m_records.front().time, timeBefore), page.end());
        m_records.insert(m_records.begin(), page.begin(), page.end());
        return page;
    }

    // Replaces the records at or after `from` with `records` (those before `from` are ignored). Costs
    // what the replaced tail and the new records hold.
    TailReplacement replaceFrom(TimeSec from, std::vector<Record> records)
    {
        sortByTime(records);
        records.erase(records.begin(), std::lower_bound(records.begin(), records.end(), from, timeBefore));
        const auto tail = std::lower_bound(m_records.begin(), m_records.end(), from, timeBefore);
        std::vector<TimeSec> oldTimes;
        oldTimes.reserve(std::size_t(m_records.end() - tail));
        for (auto it = tail; it != m_records.end(); ++it)
            oldTimes.push_back(it->time);
        m_records.erase(tail, m_records.end());
        TailReplacement result;
        auto old = oldTimes.cbegin();
        for (const Record& record : records) {
            for (; old != oldTimes.cend() && *old < record.time; ++old)
                result.dropped.push_back(*old);
            if (old != oldTimes.cend() && *old == record.time)
                ++old;
            else
                result.added.push_back(record.time);
            m_records.push_back(record);
        }
        result.dropped.insert(result.dropped.end(), old, oldTimes.cend());
        return result;
    }

    int lowerBound(TimeSec time) const
    {
        return static_cast<int>(std::lower_bound(m_records.begin(), m_records.end(), time, timeBefore) -
                                m_records.begin());
    }

private:
    static bool timeBefore(const Record& record, TimeSec time) { return record.time < time; }

    static void sortByTime(std::vector<Record>& records)
    {
        const auto notAscending = [](const Record& a, const Record& b) { return a.time >= b.time; };
        if (std::adjacent_find(records.begin(), records.end(), notAscending) == records.end())
            return;
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& a, const Record& b) { return a.time < b.time; });
        std::vector<Record> kept;
        kept.reserve(records.size());
        for (const Record& record : records) {
            if (!kept.empty() && kept.back().time == record.time)
                kept.back() = record;
            else
                kept.push_back(record);
        }
        records = std::move(kept);
    }

    std::deque<Record> m_records;
};

} // namespace talvo::canvas
