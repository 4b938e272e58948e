#pragma once
// One logical indicator request: the codes are cut into batches under the point budget, sent
// at once, split in halves when the service still finds a batch too large, and asked again
// without forward lines when the plan has none.

#include "ui/market/MarketApi.h"

#include <QString>

#include <optional>
#include <vector>

namespace talvo::market {

inline constexpr qint64 kPointBudget = 19000;

// A visible indicator as the loader needs it.
struct LoaderCode final {
    QString code;
    int lines = 1;                // 3 for channels
    bool predicts = false;        // the definition has predictions
    std::optional<int> periodMin; // the indicator's own period, when known
    bool operator==(const LoaderCode&) const = default;
};

struct IndicatorAsk final {
    QString instrument;
    TimeFrame tf = TimeFrame::M1;
    std::vector<LoaderCode> codes; // in the order given
    int count = 400;
    std::optional<qint64> atMs;
    std::optional<qint64> endMs; // window mode: no predictions
    bool showFuture = false;
    int fan = 0;
    int futureLen = 0;    // 0 for the time frame's default
    ForwardWants forward; // may hold codes outside `codes`
    bool archive = false;
};

// Points one code costs in the request.
qint64 codeCost(const LoaderCode& code, const IndicatorAsk& ask);
// Greedy batches in code order, each within the budget unless a single code exceeds it.
std::vector<std::vector<LoaderCode>> pointBatches(const IndicatorAsk& ask);

// How one `/indicators` request is sent (straight, or through the archive wrapper).
using IndicatorSender = std::function<void(const IndicatorsRequest&, net::AbortSignal, MarketCallback<IndicatorBatch>)>;
IndicatorSender directIndicatorSender(net::ServiceClient& client);

// The answers in batch order, or the failure of the whole request.
void fetchIndicatorBatches(const IndicatorSender& send, const IndicatorAsk& ask, net::AbortSignal signal,
                           MarketCallback<std::vector<IndicatorBatch>> done);

} // namespace talvo::market
