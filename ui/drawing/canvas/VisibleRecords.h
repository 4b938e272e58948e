#pragma once
// Walks the records of a series that fall on a span of time-scale indexes, handing each record with
// its index. Series times are a subset of the scale's times, so one merge-like pass suffices.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <algorithm>
#include <deque>

namespace talvo::canvas {

template <class Record, class Visit>
void forEachRecordIn(const std::deque<Record>& records, const std::deque<TimeSec>& times, IndexSpan span, Visit&& visit)
{
    if (span.isEmpty() || records.empty())
        return;
    auto record = std::lower_bound(records.begin(), records.end(), times[std::size_t(span.first)],
                                   [](const Record& r, TimeSec t) { return r.time < t; });
    int index = span.first;
    for (; record != records.end(); ++record) {
        while (index <= span.last && times[std::size_t(index)] < record->time)
            ++index;
        if (index > span.last)
            break;
        if (times[std::size_t(index)] == record->time)
            visit(*record, index);
    }
}

} // namespace talvo::canvas
