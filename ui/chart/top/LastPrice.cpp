/*
 * Computes the top bar's last price and its percentage change, then formats both for display.
 * lastPrice takes the price, finds the reference close with a binary search over the time-ordered
 * bars, and leaves the change empty whenever a needed value is missing, zero or not finite.
 * lastPriceText formats only what is present.
 */
#include "ui/chart/top/LastPrice.h"

#include "ui/i18n/Numbers.h"

#include <algorithm>
#include <cmath>

namespace talvo::top {

namespace {

std::optional<double> closeADayBefore(const market::ChartStore& store)
{
    // Needs at least one bar; lastPrice calls this only when bars exist.
    const qint64 cutoff = store.bars.back().time - kChangeSpanSec;
    // Bars are ordered by time: the last one at or before the cutoff precedes the first one after.
    const auto after = std::upper_bound(store.bars.cbegin(), store.bars.cend(), cutoff,
                                        [](qint64 time, const market::Bar& bar) { return time < bar.time; });
    // No bar lies at or before the cutoff, e.g. less than a day of history, so there is no change.
    if (after == store.bars.cbegin())
        return std::nullopt;
    return std::prev(after)->close;
}

} // namespace

LastPrice lastPrice(const market::ChartStore* store, const std::optional<market::FormingBar>& forming)
{
    LastPrice out;
    const bool hasBars = store && !store->bars.empty();
    if (forming)
        out.price = forming->bar.close;
    else if (hasBars)
        out.price = store->bars.back().close;
    if (!out.price || !std::isfinite(*out.price) || !hasBars)
        return out;
    const std::optional<double> before = closeADayBefore(*store);
    if (!before || *before == 0 || !std::isfinite(*before))
        return out;
    // E.g. 105 against 100 gives (1.05 - 1) * 100 = 5 percent.
    const double change = (*out.price / *before - 1) * 100;
    if (std::isfinite(change))
        out.changePercent = change;
    return out;
}

LastPriceText lastPriceText(const LastPrice& value, int priceDecimals)
{
    LastPriceText out;
    if (value.price && std::isfinite(*value.price))
        out.price = i18n::localNumber(*value.price, std::clamp(priceDecimals, 0, 12));
    if (value.changePercent) {
        out.change = i18n::signedPercent(value.changePercent);
        out.rising = *value.changePercent >= 0;
    }
    return out;
}

} // namespace talvo::top
