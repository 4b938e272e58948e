#pragma once
// Carries a store change into a canvas series at the cost of what changed: older points go in
// front, a changed span is replaced from its start to the newest record, an empty series is set
// whole.

#include "ui/drawing/canvas/Series.h"
#include "ui/market/ChartStore.h"

#include <algorithm>
#include <vector>

namespace talvo::drawing {

// `source` is a time-sorted container of the store (bars, volume points, series points); `toRecord`
// turns one of its elements into the series' record.
template <class Record, class Source, class ToRecord>
void spliceInto(canvas::RecordSeries<Record>& series, const Source& source, market::SecondsRange span,
                ToRecord toRecord)
{
    const auto timeBefore = [](const auto& item, qint64 time) { return item.time < time; };
    std::vector<Record> records;
    if (series.size() == 0) {
        records.reserve(source.size());
        for (const auto& item : source)
            records.push_back(toRecord(item));
        series.setData(std::move(records));
        return;
    }
    const qint64 first = series.timeAt(0);
    if (span.to < first) {
        const auto end = std::lower_bound(source.begin(), source.end(), first, timeBefore);
        records.reserve(std::size_t(end - source.begin()));
        for (auto it = source.begin(); it != end; ++it)
            records.push_back(toRecord(*it));
        series.prepend(std::move(records));
        return;
    }
    const auto begin = std::lower_bound(source.begin(), source.end(), span.from, timeBefore);
    records.reserve(std::size_t(source.end() - begin));
    for (auto it = begin; it != source.end(); ++it)
        records.push_back(toRecord(*it));
    series.replaceFrom(span.from, std::move(records));
}

} // namespace talvo::drawing
