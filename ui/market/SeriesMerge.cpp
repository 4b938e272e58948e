/*
 * Keeps sorted lists of disjoint inclusive second ranges, adding ranges with merging, testing
 * single times and intersecting two lists.
 */
#include "ui/market/SeriesMerge.h"

namespace talvo::market {

// Overlapping ranges are merged: {[0,9],[20,29]} plus [5,22] gives {[0,29]}. Ranges that only
// touch stay apart: [0,9] plus [10,15] gives two ranges. A reversed pair is ignored.
void addCover(std::vector<SecondsRange>& cover, qint64 from, qint64 to)
{
    if (to < from)
        return;
    std::vector<SecondsRange> out;
    out.reserve(cover.size() + 1);
    SecondsRange added{from, to};
    bool placed = false;
    for (const SecondsRange& range : cover) {
        if (range.to < added.from) {
            out.push_back(range);
        } else if (range.from > added.to) {
            if (!placed) {
                out.push_back(added);
                placed = true;
            }
            out.push_back(range);
        } else {
            added.from = std::min(added.from, range.from);
            added.to = std::max(added.to, range.to);
        }
    }
    if (!placed)
        out.push_back(added);
    cover = std::move(out);
}

bool isCovered(const std::vector<SecondsRange>& cover, qint64 time)
{
    // This finds the first range starting after `time`, so only the range before it can hold
    // `time`.
    auto it = std::upper_bound(cover.begin(), cover.end(), time,
                               [](qint64 t, const SecondsRange& range) { return t < range.from; });
    return it != cover.begin() && std::prev(it)->to >= time;
}

std::vector<SecondsRange> intersectCovers(const std::vector<SecondsRange>& a, const std::vector<SecondsRange>& b)
{
    std::vector<SecondsRange> out;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const qint64 from = std::max(a[i].from, b[j].from);
        const qint64 to = std::min(a[i].to, b[j].to);
        if (from <= to)
            out.push_back({from, to});
        // The range that ends first cannot overlap anything further in the other list.
        if (a[i].to < b[j].to)
            ++i;
        else
            ++j;
    }
    return out;
}

} // namespace talvo::market
