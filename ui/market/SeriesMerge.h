#pragma once
// Merging of time-ordered lists and of covered time ranges: the building blocks every store
// merge uses. Times are epoch seconds.

#include "ui/market/ChartStore.h"

#include <algorithm>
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
// on they only add points at times that hold none. Linear in both lists.
template <typename Point>
std::vector<Point> mergeFilled(const std::vector<Point>& old, const std::vector<Point>& fresh, qint64 from, qint64 to,
                               qint64 windowStart)
{
    const qint64 replaceTo = std::min(to, windowStart - 1);
    std::vector<Point> out;
    out.reserve(old.size() + fresh.size());
    size_t i = 0;
    size_t j = 0;
    while (i < old.size() || j < fresh.size()) {
        if (j < fresh.size() && (fresh[j].time < from || fresh[j].time > to)) {
            ++j; // outside the filled range
            continue;
        }
        if (i < old.size() && old[i].time >= from && old[i].time <= replaceTo) {
            ++i; // replaced
            continue;
        }
        const bool takeOld = j >= fresh.size() || (i < old.size() && old[i].time <= fresh[j].time);
        if (takeOld) {
            const qint64 t = old[i].time;
            out.push_back(old[i++]);
            while (j < fresh.size() && fresh[j].time == t)
                ++j; // the old point at this time stays
        } else {
            out.push_back(fresh[j++]);
        }
    }
    return out;
}

// Adds [from, to] to a sorted list of disjoint ranges.
void addCover(std::vector<SecondsRange>& cover, qint64 from, qint64 to);
bool isCovered(const std::vector<SecondsRange>& cover, qint64 time);
std::vector<SecondsRange> intersectCovers(const std::vector<SecondsRange>& a, const std::vector<SecondsRange>& b);

} // namespace talvo::market
