#pragma once
// The synthetic order book: per period column, bid and ask quantities on one price grid,
// concentrated near the column's close.

#include "devservice/MarketData.h"

#include <QJsonObject>

namespace talvo::devservice {

// Columns for the periods of `candles` (one per candle), on a grid spanning their prices. The
// grid's step is the book's own unless `minStep` asks for a coarser one: then whole rows are
// summed into rows of the smallest multiple of the book's step that reaches `minStep`.
QJsonObject orderBookHeatmap(const InstrumentSpec& spec, const std::vector<Candle>& candles, double minStep = 0);

} // namespace talvo::devservice
