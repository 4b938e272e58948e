#pragma once
// The market endpoints of the substitute service: instruments, the indicator catalog, candles,
// the live minute, indicators, the order-book heatmap, coverage and calendar.

#include "devservice/DevRouter.h"

namespace talvo::devservice {

void addMarketRoutes(DevRouter& router);

} // namespace talvo::devservice
