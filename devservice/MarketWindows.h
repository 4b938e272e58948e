#pragma once
// The market routes that answer a window of the synthetic market (candles, indicators and the
// order book), with the state every market route shares and the plan's limits applied.

#include "devservice/DevRouter.h"
#include "devservice/MarketAccess.h"
#include "devservice/MarketArchive.h"
#include "devservice/MarketData.h"
#include "devservice/MarketIndicators.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace talvo::devservice {

// The closures of an instrument's trading calendar overlapping [from, to]; none when the
// instrument has no calendar of its own.
using ClosureSpans = std::vector<std::pair<qint64, qint64>>;
using CalendarLookup = std::function<std::optional<ClosureSpans>(const QString& canonical, qint64 fromMs, qint64 toMs)>;

struct MarketState final {
    MarketData data;
    MarketArchive archive;
    qint64 bookFromMs = 0;
    qint64 book1mFromMs = 0;
    // The indicators the user catalog lists with their visibility groups; when unset, the fixed
    // catalog with each type's family.
    std::function<std::vector<std::pair<IndicatorSpec, QString>>()> activeIndicators;
    CalendarLookup calendars = {};
};

qint64 marketNowMs();
qint64 floorTo(qint64 value, qint64 step);
double roundTo(double value, int decimals);

DevReply answerCandles(MarketState& state, const DevRequest& request, const MarketAccess& access);
DevReply answerIndicators(MarketState& state, const DevRequest& request, const MarketAccess& access);
DevReply answerHeatmap(MarketState& state, const DevRequest& request, const MarketAccess& access);

} // namespace talvo::devservice
