#pragma once
// Loads what the evaluation view tabulates: for each time frame in turn, 400 candles of every
// prediction indicator with all its forward lines drawn at the target (no predictions, no fan),
// as of the end of the replayed minute when replaying, and turns each answer into the per-lead
// statistics of every code. A rate-limit pause holds the time frame's request until it ends and
// it is sent again; any other failure is reported for that time frame and the next one goes on.
// An aborted load stops without a word.

#include "ui/chart/forecast/ForecastMath.h"
#include "ui/market/IndicatorFetch.h"
#include "ui/net/AbortSignal.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace talvo::net {
class ServiceClient;
}

namespace talvo::forecast {

inline constexpr int kEvaluationCandles = 400;
inline constexpr qint64 kMinuteEndMs = 59'999;

// Per code, its statistics per lead of the full ladder.
using CodeStats = std::map<QString, std::vector<LeadStats>>;

struct EvaluationRequest final {
    QString instrument;
    std::vector<market::TimeFrame> timeFrames; // loaded in this order
    std::vector<market::LoaderCode> codes;     // codes without forward lines are left out
    std::optional<qint64> replayMinuteMs;      // the minute's start, none for the current data
};

struct EvaluationCallbacks final {
    std::function<void(market::TimeFrame)> started;
    std::function<void(market::TimeFrame, const CodeStats&)> result;
    std::function<void(market::TimeFrame, const net::RequestError&)> error;
};

// The full lead ladder of the code, lead 0 included for FREQ and HULL; empty without forward lines.
std::vector<int> fullLadder(const QString& code);
// The indicator request of one time frame.
market::IndicatorAsk evaluationAsk(const EvaluationRequest& request, market::TimeFrame tf);
// The statistics of every asked code over the answers of one time frame (draw-at target).
CodeStats evaluationStats(const std::vector<market::IndicatorBatch>& answers, const EvaluationRequest& request,
                          market::TimeFrame tf);

void loadEvaluation(net::ServiceClient& client, EvaluationRequest request, EvaluationCallbacks callbacks,
                    net::AbortSignal signal);

} // namespace talvo::forecast
