#pragma once
// The market endpoints of the substitute service: instruments, the indicator catalog, candles,
// the live minute, indicators, the order-book heatmap, coverage and calendar. Every one needs
// a signed-in user whose plan includes the chart; the plan's other limits apply per route. With a
// meter, the same answers are also offered under /integration/ to API keys, and every answer is
// counted.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"
#include "devservice/MarketMeter.h"

#include <memory>

namespace talvo::devservice {

struct MarketState;

// Returns the market the routes answer from, for other routes that read it.
std::shared_ptr<MarketState> addMarketRoutes(DevRouter& router, Accounts& accounts, MarketMeter* meter = nullptr);

} // namespace talvo::devservice
