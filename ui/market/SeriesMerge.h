#pragma once
// Merging of time-ordered lists and of covered time ranges: the building blocks every store
// merge uses. Times are epoch seconds.

#include "ui/market/ChartStore.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace talvo::market {

// Keeps the points before `mergePoint` and puts the fresh points from it on after them. Only the
// tail from the merge point is touched, so a current window costs what the window holds.
template <typename List, typename Fresh> void spliceAt(List& list, const Fresh& fresh, qint64 mergePoint)
{
    using Point = typename List::value_type;
    list.erase(
        std::lower_bound(list.begin(), list.end(), mergePoint, [](const Point& p, qint64 t) { return p.time < t; }),
        list.end());
    std::copy_if(fresh.begin(), fresh.end(), std::back_inserter(list),
                 [mergePoint](const Point& p) { return p.time >= mergePoint; });
}

// A fill over [from, to]: before `windowStart` the fresh points replace the old ones; from it
// on they only add points at times that hold none. Only the part of the list inside [from, to]
// is rebuilt; the rest stays in place (a deque shifts the shorter side, so a fill at the old
// end costs what the fill holds).
template <typename List, typename Fresh>
void mergeFilled(List& list, const Fresh& fresh, qint64 from, qint64 to, qint64 windowStart)
{
    using Point = typename List::value_type;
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
    if (qint64(middle.size()) == std::distance(begin, end)) {
        std::copy(middle.begin(), middle.end(), begin);
        return;
    }
    const auto at = list.erase(begin, end);
    list.insert(at, middle.begin(), middle.end());
}

// Adds [from, to] to a sorted list of disjoint ranges.
void addCover(std::vector<SecondsRange>& cover, qint64 from, qint64 to);
bool isCovered(const std::vector<SecondsRange>& cover, qint64 time);
std::vector<SecondsRange> intersectCovers(const std::vector<SecondsRange>& a, const std::vector<SecondsRange>& b);

} // namespace talvo::market
