#pragma once
// How forward-line wants are written: the `fwd` request parameter and the signatures that
// identify equal requests.

#include "ui/market/ChartStore.h"

#include <QString>

#include <vector>

namespace talvo::market {

// Deduplicated, ascending, as runs: 0,1,2,3,5,7,8 → "0-3.5.7-8".
QString leadsText(std::vector<int> leads);
// CODE:LEADS for each code with leads, by code, joined by ","; empty when none has leads.
QString forwardParameter(const ForwardWants& wants);
// Whether a code with leads wants its lines at the forecast time.
bool wantsForecast(const ForwardWants& wants);
// "" without leads, else "A" (forecast) or "B" (target) and the leads.
QString forwardSignature(const ForwardWant& want);
// CODE=SIGNATURE for each code with leads, by code, joined by ";".
QString forwardSetSignature(const ForwardWants& wants);

} // namespace talvo::market
