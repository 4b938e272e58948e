#pragma once
// Merging of time-ordered lists and of covered time ranges: the building blocks every store
// merge uses. Times are epoch seconds.

#include "ui/market/ChartStore.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace talvo::market {

// The old points before `mergePoint`, then the new points from it on.
template <typename Point>
std::vector<Point> spliceAt(const std::vector<Point>& old, const std::vector<Point>& fresh, qint64 mergePoint)
{
    std::vector<Point> out;
    out.reserve(old.size() + fresh.size());
    for (const Point& p : old) {
        if (p.time < mergePoint)
            out.push_back(p);
    }
    for (const Point& p : fresh) {
        if (p.time >= mergePoint)
            out.push_back(p);
    }
    return out;
}

// A fill over [from, to]: before `windowStart` the fresh points replace the old ones; from it
// on they only add points at times that hold none. Only the part of the list inside [from, to]
// is rebuilt; the rest stays in place.
template <typename Point>
void mergeFilled(std::vector<Point>& list, const std::vector<Point>& fresh, qint64 from, qint64 to, qint64 windowStart)
{
    const qint64 replaceTo = std::min(to, windowStart - 1);
    const auto byTime = [](const Point& p, qint64 t) { return p.time < t; };
    const auto begin = std::lower_bound(list.begin(), list.end(), from, byTime);
    const auto end =
        to == std::numeric_limits<qint64>::max() ? list.end() : std::lower_bound(begin, list.end(), to + 1, byTime);
    auto j = std::lower_bound(fresh.begin(), fresh.end(), from, byTime);
    const bool freshInRange = j != fresh.end() && j->time <= to;
    const bool replacesAny = begin != end && begin->time <= replaceTo;
    if (!freshInRange && !replacesAny)
        return;
    std::vector<Point> middle;
    auto i = begin;
    while (i != end || (j != fresh.end() && j->time <= to)) {
        if (i != end && i->time <= replaceTo) {
            ++i; // replaced by the fill
            continue;
        }
        const bool freshLeft = j != fresh.end() && j->time <= to;
        if (!freshLeft || (i != end && i->time <= j->time)) {
            const qint64 t = i->time;
            middle.push_back(*i++);
            while (j != fresh.end() && j->time == t)
                ++j; // a time that holds a point keeps it
        } else {
            middle.push_back(*j++);
        }
    }
    const auto at = list.erase(begin, end);
    list.insert(at, middle.begin(), middle.end());
}

// Adds [from, to] to a sorted list of disjoint ranges.
void addCover(std::vector<SecondsRange>& cover, qint64 from, qint64 to);
bool isCovered(const std::vector<SecondsRange>& cover, qint64 time);
std::vector<SecondsRange> intersectCovers(const std::vector<SecondsRange>& a, const std::vector<SecondsRange>& b);

} // namespace talvo::market
