/*
 * Accumulates what merges changed in a store: every bar or code span widens to cover what was
 * already recorded, and add folds another change into this one, so that several merges reach
 * readers as a single change.
 */
#include "ui/market/ChartStore.h"

#include <algorithm>

namespace talvo::market {

namespace {

// The covering range, gaps included: {0,5} with {9,9} gives {0,9}; with no range yet, b alone.
SecondsRange unionOf(const std::optional<SecondsRange>& a, SecondsRange b)
{
    return a ? SecondsRange{std::min(a->from, b.from), std::max(a->to, b.to)} : b;
}

} // namespace

void StoreChange::addBars(SecondsRange span)
{
    bars = unionOf(bars, span);
}

void StoreChange::addCode(const QString& code, SecondsRange span)
{
    const auto found = codes.find(code);
    codes.insert_or_assign(code, unionOf(found == codes.end() ? std::nullopt : std::optional(found->second), span));
}

void StoreChange::add(const StoreChange& other)
{
    whole = whole || other.whole;
    if (other.bars)
        addBars(*other.bars);
    for (const auto& [code, span] : other.codes)
        addCode(code, span);
    future = future || other.future;
    forward = forward || other.forward;
}

} // namespace talvo::market
