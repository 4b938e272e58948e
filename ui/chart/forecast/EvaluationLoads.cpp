/*
 * Decides when the evaluation view loads and keeps its results per time frame. follow turns the
 * view's inputs into a key. start resets the results to waiting and arms a delayed run. run hands
 * the key to loadEvaluation with callbacks that move each time frame from loading to done or
 * error. cancel stops a pending start as well as a running load, so an aborted load reports
 * nothing more. Each change to the results emits changed, and the view redraws on it.
 */
#include "ui/chart/forecast/EvaluationLoads.h"

#include "ui/chart/forecast/ForecastLog.h"

namespace talvo::forecast {

std::vector<market::TimeFrame> evaluatedTimeFrames(const EvaluationInputs& inputs)
{
    // Without "All", only the page's time frame; with it, every entry of kTimeFrames in its order.
    if (!inputs.allTimeFrames)
        return {inputs.tf};
    return std::vector<market::TimeFrame>(std::begin(market::kTimeFrames), std::end(market::kTimeFrames));
}

std::optional<EvaluationKey> evaluationKey(const EvaluationInputs& inputs, int refresh)
{
    // An empty instrument string counts the same as none.
    if (!inputs.analysis || !inputs.instrument || inputs.instrument->isEmpty() || inputs.codes.empty())
        return std::nullopt;
    EvaluationKey key;
    key.instrument = *inputs.instrument;
    key.timeFrames = evaluatedTimeFrames(inputs);
    for (const market::LoaderCode& code : inputs.codes)
        key.codes << code.code;
    key.replayMinuteMs = inputs.replayMinuteMs;
    // The counter makes an otherwise equal key differ, which is how refresh forces a reload of the
    // same inputs.
    key.refresh = refresh;
    return key;
}

EvaluationLoads::EvaluationLoads(net::ServiceClient& client, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
{
}

EvaluationLoads::~EvaluationLoads()
{
    cancel();
}

void EvaluationLoads::follow(const EvaluationInputs& inputs)
{
    // The inputs are kept even when nothing loads, so refresh and later calls can reuse them.
    m_inputs = inputs;
    // A replay that plays freezes the key until it stops; a tab out of sight loads nothing.
    if (!inputs.selected || inputs.playing)
        return;
    const std::optional<EvaluationKey> key = evaluationKey(inputs, m_refresh);
    // An equal key means this load, or its finished results, already stands, so nothing restarts.
    if (!key || key == m_key)
        return;
    // The codes are kept apart from the key, which holds only their names, because the request
    // needs their full settings.
    m_codes = inputs.codes;
    start(*key);
}

void EvaluationLoads::refresh()
{
    ++m_refresh;
    follow(m_inputs);
}

std::optional<market::TimeFrame> EvaluationLoads::pendingTimeFrame() const
{
    // Searches in the key's time frame order, so the first unfinished one is returned.
    for (const TfResult& result : m_results) {
        if (result.state == TfState::Waiting || result.state == TfState::Loading)
            return result.tf;
    }
    return std::nullopt;
}

void EvaluationLoads::start(const EvaluationKey& key)
{
    // Aborting first keeps the old load's callbacks from marking the new results.
    cancel();
    m_key = key;
    m_results.clear();
    for (market::TimeFrame tf : key.timeFrames) {
        TfResult result;
        result.tf = tf;
        m_results.push_back(result);
    }
    qCDebug(lcForecast) << "evaluation of" << key.instrument << "starts soon";
    // The id is cleared before run, so a later cancel does not try to cancel a timer that has
    // already fired.
    m_startTimer = m_timers.once(kEvaluationStartDelayMs, [this] {
        m_startTimer = 0;
        run();
    });
    emit changed();
}

void EvaluationLoads::run()
{
    if (!m_key)
        return;
    // Each run gets a fresh abort controller; its signal goes to the loader, and cancel aborts it.
    m_load.emplace();
    EvaluationRequest request;
    request.instrument = m_key->instrument;
    request.timeFrames = m_key->timeFrames;
    request.codes = m_codes;
    request.replayMinuteMs = m_key->replayMinuteMs;
    EvaluationCallbacks callbacks;
    callbacks.started = [this](market::TimeFrame tf) {
        // A time frame missing from the results is ignored.
        if (TfResult* result = resultOf(tf)) {
            result->state = TfState::Loading;
            emit changed();
        }
    };
    callbacks.result = [this](market::TimeFrame tf, const CodeStats& stats) {
        if (TfResult* result = resultOf(tf)) {
            result->state = TfState::Done;
            result->stats = stats;
            emit changed();
        }
    };
    callbacks.error = [this](market::TimeFrame tf, const net::RequestError& error) {
        if (TfResult* result = resultOf(tf)) {
            result->state = TfState::Error;
            result->error = error;
            emit changed();
        }
    };
    loadEvaluation(m_client, std::move(request), std::move(callbacks), m_load->signal());
}

void EvaluationLoads::cancel()
{
    if (m_startTimer != 0) {
        m_timers.cancel(m_startTimer);
        m_startTimer = 0;
    }
    if (m_load) {
        m_load->abort();
        m_load.reset();
    }
}

TfResult* EvaluationLoads::resultOf(market::TimeFrame tf)
{
    for (TfResult& result : m_results) {
        if (result.tf == tf)
            return &result;
    }
    return nullptr;
}

} // namespace talvo::forecast
