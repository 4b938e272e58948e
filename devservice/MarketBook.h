#pragma once
// The synthetic order book: per period column, bid and ask quantities on one price grid,
// concentrated near the column's close.

#include "devservice/MarketData.h"

#include <QJsonObject>

namespace talvo::devservice {

// Columns for the periods of `candles` (one per candle), on a grid spanning their prices.
QJsonObject orderBookHeatmap(const InstrumentSpec& spec, const std::vector<Candle>& candles);

} // namespace talvo::devservice
