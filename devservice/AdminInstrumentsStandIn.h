#pragma once
// A read-only GET /admin/instruments for administrators: the market's instruments with their
// canonical names, statuses and history starts, enough for the indicator definitions' catch-up
// bars and space estimates.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"

#include <memory>

namespace talvo::devservice {

struct MarketState;

void addAdminInstrumentsStandIn(DevRouter& router, Accounts& accounts, std::shared_ptr<const MarketState> market);

} // namespace talvo::devservice
