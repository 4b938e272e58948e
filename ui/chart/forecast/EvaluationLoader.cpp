/*
 * Runs one evaluation load as a chain over the request's time frames. Each step sends one time
 * frame's indicator ask, and only that ask's completion starts the next step, so time frames load
 * one at a time in the order given. A shared Run holds the client, the request, the callbacks and
 * the abort signal, and every pending completion keeps it alive through its copy of the shared
 * pointer. evaluationAsk builds each time frame's request from fullLadder, and evaluationStats
 * turns the answer batches back into per-code lead statistics.
 */
#include "ui/chart/forecast/EvaluationLoader.h"

#include "ui/chart/forecast/ForecastLog.h"
#include "ui/market/MarketApi.h"
#include "ui/net/ServiceClient.h"

#include <memory>

namespace talvo::forecast {

namespace {

// The state of one load, shared by every step of the chain; the client is held by reference.
struct Run final {
    net::ServiceClient& client;
    EvaluationRequest request;
    EvaluationCallbacks callbacks;
    net::AbortSignal signal;
};

// Starts the time frame at index and, from its completion, the next one. An abort, or an index
// past the last time frame, ends the chain with no callback, so an empty timeFrames list reports
// nothing at all.
void loadFrom(const std::shared_ptr<Run>& run, size_t index)
{
    if (run->signal.aborted() || index >= run->request.timeFrames.size())
        return;
    const market::TimeFrame tf = run->request.timeFrames[index];
    if (run->callbacks.started)
        run->callbacks.started(tf);
    // The pipeline holds a request refused by the rate-limit pause and sends it again when the
    // pause ends, so the same time frame is asked again by itself.
    net::ServiceClient& client = run->client;
    // Every batch of the ask is sent through this lambda with a PauseWait, which is the pause
    // handling the comment above relies on.
    const market::IndicatorSender send = [&client](const market::IndicatorsRequest& request, net::AbortSignal signal,
                                                   market::MarketCallback<market::IndicatorBatch> done) {
        market::fetchIndicators(client, request, std::move(signal), net::PauseWait{}, std::move(done));
    };
    market::fetchIndicatorBatches(
        send, evaluationAsk(run->request, tf), run->signal,
        [run, index, tf](const market::MarketResult<std::vector<market::IndicatorBatch>>& answer) {
            // An abort while the request was out drops the answer and stops the chain: neither
            // result nor error is reported, and no later time frame starts.
            if (run->signal.aborted())
                return;
            if (answer.ok()) {
                if (run->callbacks.result)
                    run->callbacks.result(tf, evaluationStats(*answer.value, run->request, tf));
            } else {
                qCDebug(lcForecast) << "evaluation of" << market::timeFrameText(tf) << "failed";
                if (run->callbacks.error)
                    run->callbacks.error(
                        tf, answer.error.value_or(net::RequestError::badBody(QStringLiteral("indicators"))));
            }
            // Reached on success and on failure alike, so one failed time frame does not stop the
            // ones after it.
            loadFrom(run, index + 1);
        });
}

} // namespace

// A code with no forward spec gets an empty ladder; evaluationAsk reads that as the sign to leave
// the code out.
std::vector<int> fullLadder(const QString& code)
{
    const std::optional<ForwardSpec> forward = indicators::forwardSpec(code);
    if (!forward)
        return {};
    const QList<int> ladder = indicators::leadLadder(*forward);
    return std::vector<int>(ladder.begin(), ladder.end());
}

// Every time frame gets the same candle count and the same codes; only tf and the forward lines
// per code differ.
market::IndicatorAsk evaluationAsk(const EvaluationRequest& request, market::TimeFrame tf)
{
    market::IndicatorAsk ask;
    ask.instrument = request.instrument;
    ask.tf = tf;
    ask.count = kEvaluationCandles;
    ask.showFuture = false; // no future and no fan
    if (request.replayMinuteMs)
        ask.atMs = *request.replayMinuteMs + kMinuteEndMs;
    for (const market::LoaderCode& code : request.codes) {
        std::vector<int> leads = fullLadder(code.code);
        if (leads.empty())
            continue;
        // A code enters codes and forward together, and only with a non-empty ladder, so the two
        // always list the same codes.
        ask.codes.push_back(code);
        ask.forward[code.code] = market::ForwardWant{market::ForwardAt::Target, std::move(leads)};
    }
    return ask;
}

// Walks the request's codes rather than the answers, so a code with a forward spec but no series
// in any batch still gets an entry, computed without a final line or forward lines.
CodeStats evaluationStats(const std::vector<market::IndicatorBatch>& answers, const EvaluationRequest& request,
                          market::TimeFrame tf)
{
    CodeStats stats;
    // Seconds per candle; for example, a 15-minute time frame gives 900.
    const qint64 tfSec = qint64(market::minutesOf(tf)) * 60;
    for (const market::LoaderCode& code : request.codes) {
        const std::optional<ForwardSpec> forward = indicators::forwardSpec(code.code);
        if (!forward)
            continue;
        const market::IndicatorSeries* series = nullptr;
        // If several batches carry the code, the last one wins.
        for (const market::IndicatorBatch& answer : answers) {
            if (const auto found = answer.codes.find(code.code); found != answer.codes.end())
                series = &found->second;
        }
        std::map<int, market::Series> lines;
        ForecastLines input;
        input.leads = fullLadder(code.code);
        input.forward = *forward;
        input.at = DrawAt::Target;
        input.tfSec = tfSec;
        input.lines = &lines;
        if (series) {
            input.finalLine = &series->line;
            if (series->fwd) {
                // Pairs each lead k with its line by position; entries past the end of the shorter
                // list are dropped.
                for (size_t i = 0; i < series->fwd->k.size() && i < series->fwd->lines.size(); ++i)
                    lines.emplace(series->fwd->k[i], series->fwd->lines[i]);
                input.finalTo = series->fwd->finalTo;
            }
        }
        stats[code.code] = leadStatistics(input);
    }
    return stats;
}

void loadEvaluation(net::ServiceClient& client, EvaluationRequest request, EvaluationCallbacks callbacks,
                    net::AbortSignal signal)
{
    auto run = std::make_shared<Run>(Run{client, std::move(request), std::move(callbacks), std::move(signal)});
    loadFrom(run, 0);
}

} // namespace talvo::forecast
