#pragma once
// Conversions of the candle-shaped answers: `/candles` to a CandleBatch, `/candles/live` to a
// LiveMinute and, with the store's newest bar, to the forming bar; also the calendar's closures
// and the heatmap grid as read. Malformed rows are dropped one by one.

#include "ui/market/MarketRecords.h"
#include "ui/market/TimeFrame.h"

#include <QByteArray>
#include <QJsonValue>

#include <optional>

namespace talvo::market {

// Nothing when the answer's bytes are not JSON or not an object.
std::optional<CandleBatch> candleBatchFromBody(const QByteArray& body);

// Nothing when `t` or a price is missing or not finite.
std::optional<LiveMinute> liveMinuteFromJson(const QJsonValue& answer);

// The live candle over the store's newest bar `last` (with its volume `lastVolume`), for a store
// whose as-of is `asOfMs`. Never call it during a replay: a replay has no forming bar.
std::optional<FormingBar> formingBar(const std::optional<Bar>& last, double lastVolume, const LiveMinute& live,
                                     TimeFrame tf, qint64 asOfMs);

// `closures` as Closures in seconds; a closure with a missing or non-finite end is dropped.
// Nothing when the answer is not an object.
std::optional<std::vector<Closure>> closuresFromJson(const QJsonValue& answer);

// Nothing when the answer's bytes are not JSON or not an object. Non-numeric quantities read as 0.
std::optional<HeatmapAnswer> heatmapFromBody(const QByteArray& body);

} // namespace talvo::market
