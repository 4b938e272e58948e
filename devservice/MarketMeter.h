#pragma once
// How the market routes reach the integration API: a meter checks the API key of a request under
// /integration/, answers it as the key's user and counts what each answer cost, for the web
// terminal as for the keys.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"

#include <functional>

namespace talvo::devservice {

class MarketMeter {
public:
    virtual ~MarketMeter() = default;
    // Checks the request's key, runs `answer` as the key's user and counts the cost; else the
    // refusal.
    virtual DevReply keyed(const DevRequest& request, const std::function<DevReply(const DevUser&)>& answer) = 0;
    // Counts what a signed-in user's market answer cost.
    virtual void countWeb(const DevUser& user, const DevReply& reply) = 0;
};

} // namespace talvo::devservice
