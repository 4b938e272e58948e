#pragma once
// The evaluation view's loads and their results per time frame. The view's inputs give a load
// key (the instrument, the time frames, the codes, the replayed minute or live, and a refresh
// counter); while the tab is selected, no replay plays and loading is possible, a key unlike the
// last one taken sets every time frame waiting and starts the load 400 ms later, aborting the
// load (or the start) of the key before. The same key is never loaded twice, so the results
// survive a visit to the other tabs.

#include "ui/chart/forecast/EvaluationLoader.h"
#include "ui/core/Timers.h"
#include "ui/net/ApiError.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvo::forecast {

inline constexpr qint64 kEvaluationStartDelayMs = 400;

struct EvaluationKey final {
    QString instrument;
    std::vector<market::TimeFrame> timeFrames;
    QStringList codes;
    std::optional<qint64> replayMinuteMs; // none: live
    int refresh = 0;
    bool operator==(const EvaluationKey&) const = default;
};

struct EvaluationInputs final {
    bool selected = false; // the evaluation tab is the one shown
    bool playing = false;  // a replay plays
    bool analysis = false; // the plan has forward analysis
    std::optional<QString> instrument;
    market::TimeFrame tf = market::TimeFrame::M15; // the page's
    bool allTimeFrames = false;
    std::vector<market::LoaderCode> codes; // the forecast items
    std::optional<qint64> replayMinuteMs;
};

// The eight time frames with "All", else the page's.
std::vector<market::TimeFrame> evaluatedTimeFrames(const EvaluationInputs& inputs);
// The key these inputs load, none while they cannot load (no analysis, instrument or item).
std::optional<EvaluationKey> evaluationKey(const EvaluationInputs& inputs, int refresh);

enum class TfState { Waiting, Loading, Done, Error };

struct TfResult final {
    market::TimeFrame tf = market::TimeFrame::M15;
    TfState state = TfState::Waiting;
    CodeStats stats;                        // when done
    std::optional<net::RequestError> error; // when failed
};

class EvaluationLoads final : public QObject {
    Q_OBJECT
public:
    EvaluationLoads(net::ServiceClient& client, core::Timers& timers, QObject* parent = nullptr);
    ~EvaluationLoads() override;

    // The view's inputs now: takes their key when they may load.
    void follow(const EvaluationInputs& inputs);
    // "Refresh" and "Try again": the same inputs under a new counter.
    void refresh();

    const std::vector<TfResult>& results() const { return m_results; }
    const std::optional<EvaluationKey>& key() const { return m_key; }
    // The first time frame still waiting or loading, none when every one has ended.
    std::optional<market::TimeFrame> pendingTimeFrame() const;

signals:
    void changed();

private:
    void start(const EvaluationKey& key);
    void run();
    void cancel();
    TfResult* resultOf(market::TimeFrame tf);

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    EvaluationInputs m_inputs;
    int m_refresh = 0;
    std::optional<EvaluationKey> m_key; // the last one taken
    std::vector<market::LoaderCode> m_codes;
    std::vector<TfResult> m_results;
    core::TimerId m_startTimer = 0;
    std::optional<net::AbortController> m_load;
};

} // namespace talvo::forecast
