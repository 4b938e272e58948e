#pragma once
// The top bar's last price and its change over a day: the forming bar's close, else the last
// bar's, against the close of the last bar at least 86400 s before the last bar.

#include "ui/market/ChartStore.h"
#include "ui/market/MarketRecords.h"

#include <QString>

#include <optional>

namespace talvo::top {

inline constexpr qint64 kChangeSpanSec = 86400;

struct LastPrice final {
    std::optional<double> price;
    std::optional<double> changePercent; // none without a usable close a day earlier
    bool operator==(const LastPrice&) const = default;
};

LastPrice lastPrice(const market::ChartStore* store, const std::optional<market::FormingBar>& forming);

struct LastPriceText final {
    QString price;      // empty without a price
    QString change;     // "+1.25%", "−0.40%"; empty without a change
    bool rising = true; // at or above 0
};

// The price with `priceDecimals` in the current locale's style; the change signed, two decimals.
LastPriceText lastPriceText(const LastPrice& value, int priceDecimals);

} // namespace talvo::top
