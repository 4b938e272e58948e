/*
 * Fetches an export's size and duration estimate from the service and tracks it in four states,
 * emitting changed on every transition. request stores the key and body, then sends. retry resends
 * the stored ask, and clear aborts it and returns to Idle. Each send first aborts the previous
 * request, resets the old result, and later fills the estimate or the error from the reply.
 */
#include "ui/exports/EstimateRequester.h"

#include "ui/net/ServiceClient.h"

#include <cmath>

namespace talvo::exports {

namespace {

const QString kEstimatePath = QStringLiteral("/exports/estimate");

std::optional<double> finiteNumber(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> wholeMs(const QJsonValue& value)
{
    // 2^53 − 1, the largest integer a double holds exactly; larger magnitudes read as missing.
    constexpr double kMaxExact = 9'007'199'254'740'991.0;
    const auto number = finiteNumber(value);
    if (!number || std::abs(*number) > kMaxExact)
        return std::nullopt;
    // Fractions are floored, so −1.5 becomes −2.
    return qint64(std::floor(*number));
}

} // namespace

std::optional<Estimate> estimateFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Estimate estimate;
    // Missing or bad counts and seconds read as 0, while the byte estimate and the time range stay
    // empty.
    estimate.columns = wholeMs(object.value("columns")).value_or(0);
    estimate.rows = wholeMs(object.value("rows")).value_or(0);
    estimate.bytesEstimate = finiteNumber(object.value("bytes_estimate"));
    estimate.secondsEstimate = finiteNumber(object.value("seconds_estimate")).value_or(0);
    estimate.fromMs = wholeMs(object.value("from_ms"));
    estimate.toMs = wholeMs(object.value("to_ms"));
    return estimate;
}

EstimateRequester::EstimateRequester(net::ServiceClient& client, QObject* parent)
    : QObject(parent)
    , m_client(client)
{
}

EstimateRequester::~EstimateRequester()
{
    cancel();
}

void EstimateRequester::request(const QByteArray& key, const QJsonObject& request)
{
    // The same key is not resent unless the requester is Idle; after clear it sends again.
    if (key == m_key && m_state != State::Idle)
        return;
    m_key = key;
    m_request = request;
    send();
}

void EstimateRequester::retry()
{
    // Nothing to retry before the first request or after clear.
    if (!m_key.isEmpty())
        send();
}

void EstimateRequester::clear()
{
    cancel();
    m_key.clear();
    m_request = {};
    m_estimate.reset();
    m_error.reset();
    setState(State::Idle);
}

void EstimateRequester::cancel()
{
    if (m_inFlight)
        m_inFlight->abort();
    m_inFlight.reset();
}

void EstimateRequester::setState(State state)
{
    m_state = state;
    emit changed();
}

void EstimateRequester::send()
{
    cancel();
    m_estimate.reset();
    m_error.reset();
    // A fresh abort handle per send; its signal travels with the request so that cancel can stop
    // it.
    m_inFlight.emplace();
    net::RequestOptions options;
    options.body = m_request;
    options.signal = m_inFlight->signal();
    net::PauseWait wait;
    // While the service holds the request during a pause, the state shows Failed with the reason,
    // and it returns to Loading when the request is resent.
    wait.onHeld = [this](const net::RequestError& reason) {
        m_error = reason;
        setState(State::Failed);
    };
    wait.onResent = [this] {
        m_error.reset();
        setState(State::Loading);
    };
    options.waitOutPause = std::move(wait);
    setState(State::Loading); // before sending: an answer may come back at once
    // The abort above drops every answer of an older request, so whatever arrives is this one's.
    m_client.request("POST", kEstimatePath, std::move(options), [this](const net::RequestResult& result) {
        // The handle is dropped first, so a later cancel has nothing to abort.
        m_inFlight.reset();
        if (!result.ok()) {
            m_error = result.error;
            setState(State::Failed);
            return;
        }
        m_estimate = estimateFromJson(result.value);
        if (!m_estimate) {
            m_error = net::RequestError::badBody(QStringLiteral("the estimate is not an object"));
            setState(State::Failed);
            return;
        }
        setState(State::Ready);
    });
}

} // namespace talvo::exports
