#pragma once
// Finding the holes in each code's indicator values and cutting them into fill jobs.

#include "ui/market/LoaderTypes.h"

#include <map>

namespace talvo::market {

struct FillPlan final {
    std::vector<QString> keptKeys; // planned jobs still useful
    std::vector<FillJob> newJobs;
};

// Bars per fill request for a code: the point budget over its lines and leads, at most 2000.
int fillCap(const LoaderCode& code, const ForwardWants& wants);

QString fillKey(const FillJob& job);

// The fills the store needs, given the jobs planned so far (any epoch).
FillPlan planFills(const ChartStore& store, const LoaderArgs& args, const std::map<QString, FillJob>& planned);

} // namespace talvo::market
