/*
 * Turns one IndicatorAsk into `/indicators` requests. pointBatches cuts the codes by codeCost, and
 * sendAll sends every batch at once. Within each batch, sendBatch retries without forward lines on
 * a forward lock, and on a points error splits its codes in halves, recursively. Answers are
 * joined in batch order whatever order they arrive in. The first failure ends the whole call, and
 * later answers are ignored.
 */
#include "ui/market/IndicatorFetch.h"

#include "ui/market/MarketFailures.h"

#include <algorithm>
#include <memory>

namespace talvo::market {

namespace {

using BatchesResult = MarketResult<std::vector<IndicatorBatch>>;
using BatchesCallback = std::function<void(BatchesResult)>;

bool predictionsAsked(const IndicatorAsk& ask)
{
    // Predictions are asked only when the future is shown and no window end is set.
    return ask.showFuture && !ask.endMs;
}

int futureOf(const IndicatorAsk& ask)
{
    if (!predictionsAsked(ask))
        return 0;
    // A futureLen of 0 or below falls back to the time frame's default.
    return ask.futureLen > 0 ? ask.futureLen : defaultPredictionLength(ask.tf);
}

ForwardWants wantsOf(const std::vector<LoaderCode>& codes, const ForwardWants& all)
{
    // Keeps only the forward wants of this batch's codes that have at least one lead.
    ForwardWants out;
    for (const LoaderCode& code : codes) {
        if (auto it = all.find(code.code); it != all.end() && !it->second.leads.empty())
            out.insert(*it);
    }
    return out;
}

IndicatorsRequest requestFor(const IndicatorAsk& ask, const std::vector<LoaderCode>& codes, bool withForward)
{
    IndicatorsRequest request;
    request.instrument = ask.instrument;
    request.tf = ask.tf;
    for (const LoaderCode& code : codes)
        request.codes << code.code;
    request.count = ask.count;
    request.atMs = ask.atMs;
    request.endMs = ask.endMs;
    // Prediction length and fan (0 to 5) are only filled in when predictions are asked; otherwise
    // the request keeps its defaults.
    if (predictionsAsked(ask)) {
        request.predictionLength = futureOf(ask);
        request.fan = std::clamp(ask.fan, 0, 5);
    }
    if (withForward)
        request.forward = wantsOf(codes, ask.forward);
    request.archive = ask.archive;
    return request;
}

// Runs the parts at once and gives their answers joined in part order, or the first failure.
void sendAll(const std::vector<std::function<void(BatchesCallback)>>& parts, const BatchesCallback& done)
{
    struct Join {
        std::vector<std::optional<std::vector<IndicatorBatch>>> results;
        size_t remaining = 0;
        bool finished = false;
    };
    // The join is shared by every callback and outlives this call. `finished` makes sure done is
    // called once, either on the first failure or after the last success.
    auto join = std::make_shared<Join>();
    join->results.resize(parts.size());
    join->remaining = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i]([join, i, done](BatchesResult result) {
            if (join->finished)
                return;
            if (!result.ok()) {
                join->finished = true;
                done(std::move(result));
                return;
            }
            join->results[i] = std::move(*result.value);
            if (--join->remaining > 0)
                return;
            join->finished = true;
            std::vector<IndicatorBatch> all;
            // Flattening in part order keeps the batch order, whichever answer came last.
            for (auto& part : join->results)
                std::move(part->begin(), part->end(), std::back_inserter(all));
            done(BatchesResult{std::move(all), std::nullopt});
        });
    }
}

void sendBatch(const IndicatorSender& send, const IndicatorAsk& ask, std::vector<LoaderCode> codes, bool withForward,
               net::AbortSignal signal, BatchesCallback done)
{
    const IndicatorsRequest request = requestFor(ask, codes, withForward);
    // Taken from the built request, so a batch whose codes have no leads is not retried on a
    // forward lock.
    const bool askedForward = !request.forward.empty();
    send(request, signal,
         [send, ask, codes = std::move(codes), askedForward, signal, done](MarketResult<IndicatorBatch> result) {
             if (result.ok()) {
                 std::vector<IndicatorBatch> batches;
                 batches.push_back(std::move(*result.value));
                 done(BatchesResult{std::move(batches), std::nullopt});
                 return;
             }
             const net::RequestError& error = *result.error;
             if (askedForward && forwardLockOf(error)) {
                 // This retries the same codes without forward lines. The retry has askedForward
                 // false, so it cannot loop.
                 sendBatch(send, ask, codes, false, signal, done);
                 return;
             }
             if (pointsAskedOf(error) && codes.size() >= 2) {
                 // The first half takes the odd code: 5 codes split into 3 and 2. A single code
                 // that is still too large fails.
                 const auto half = static_cast<std::ptrdiff_t>((codes.size() + 1) / 2);
                 std::vector<LoaderCode> first(codes.begin(), codes.begin() + half);
                 std::vector<LoaderCode> second(codes.begin() + half, codes.end());
                 std::vector<std::function<void(BatchesCallback)>> parts;
                 for (auto* part : {&first, &second}) {
                     parts.push_back([send, ask, part = *part, askedForward, signal](BatchesCallback partDone) {
                         sendBatch(send, ask, part, askedForward, signal, std::move(partDone));
                     });
                 }
                 sendAll(parts, done);
                 return;
             }
             done(BatchesResult{std::nullopt, error});
         });
}

} // namespace

// The base is lines × (count + future). A predicting code adds fan + 1 more terms, where q is its
// own period in bars of the time frame, or count when unknown. With count 400, future 30, one
// line, fan 2, periodMin 60 and minutesOf giving 15, q is 4: 430 + 35 + 36 + 37 = 538. Forward
// wants then add count per lead, so two leads make 1338.
qint64 codeCost(const LoaderCode& code, const IndicatorAsk& ask)
{
    const qint64 count = ask.count;
    const qint64 future = futureOf(ask);
    const int fan = predictionsAsked(ask) ? std::clamp(ask.fan, 0, 5) : 0;
    const qint64 lines = std::max(1, code.lines);
    qint64 cost = lines * (count + future);
    if (code.predicts && future > 0) {
        const qint64 q = code.periodMin ? *code.periodMin / std::max(1, minutesOf(ask.tf)) : count;
        for (int i = 0; i <= fan; ++i)
            cost += lines * (std::min(count, q + 1 + i) + future);
    }
    if (auto it = ask.forward.find(code.code); it != ask.forward.end())
        cost += static_cast<qint64>(it->second.leads.size()) * count;
    return cost;
}

std::vector<std::vector<LoaderCode>> pointBatches(const IndicatorAsk& ask)
{
    std::vector<std::vector<LoaderCode>> batches;
    qint64 points = 0;
    for (const LoaderCode& code : ask.codes) {
        const qint64 cost = codeCost(code, ask);
        // A new batch starts when adding the cost would pass the budget, unless the current batch
        // is empty. Costs 12000, 8000 and 20000 give three batches. No codes give no batches.
        if (batches.empty() || (!batches.back().empty() && points + cost > kPointBudget)) {
            batches.emplace_back();
            points = 0;
        }
        batches.back().push_back(code);
        points += cost;
    }
    return batches;
}

IndicatorSender directIndicatorSender(net::ServiceClient& client)
{
    // The client is captured by reference and must outlive the sender.
    return [&client](const IndicatorsRequest& request, net::AbortSignal signal, MarketCallback<IndicatorBatch> done) {
        fetchIndicators(client, request, std::move(signal), std::move(done));
    };
}

void fetchIndicatorBatches(const IndicatorSender& send, const IndicatorAsk& ask, net::AbortSignal signal,
                           MarketCallback<std::vector<IndicatorBatch>> done)
{
    const auto batches = pointBatches(ask);
    // With no codes, success comes at once, without any request.
    if (batches.empty()) {
        done(BatchesResult{std::vector<IndicatorBatch>{}, std::nullopt});
        return;
    }
    std::vector<std::function<void(BatchesCallback)>> parts;
    for (const auto& batch : batches) {
        parts.push_back([send, ask, batch, signal](BatchesCallback partDone) {
            sendBatch(send, ask, batch, true, signal, std::move(partDone));
        });
    }
    sendAll(parts, done);
}

} // namespace talvo::market
