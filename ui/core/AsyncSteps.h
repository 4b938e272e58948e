#pragma once
// Composes asynchronous work on the event loop without nesting callbacks. A step starts its work
// and later calls its `done` with an error or nothing; steps are put in sequence or run side by
// side and joined, and a group runs them, alone or queued one after another. Aborting the group
// (or destroying it with its owner) abandons every run it started: no further step starts, no
// `done` counts any more, and no continuation is called.

#include "ui/core/Timers.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace talvo::core {

namespace detail {

// One run of steps: abandoned or not, and what to undo if it is abandoned before it ends.
class StepRun final {
public:
    bool aborted() const { return m_aborted; }
    void onAbort(std::function<void()> undo);
    void abort();
    // The run has ended: nothing is left to undo.
    void finish();

private:
    bool m_aborted = false;
    bool m_finished = false;
    std::vector<std::function<void()>> m_undo;
};

// The runs a group started, so that they can be abandoned together.
class StepRuns final {
public:
    std::shared_ptr<StepRun> start();
    void abortAll();

private:
    std::vector<std::weak_ptr<StepRun>> m_runs;
};

} // namespace detail

template <typename E> class AsyncSteps final {
public:
    using Error = std::optional<E>;

    // How a step reports its end: once, with an error or nothing. Later calls, and every call
    // after its run was abandoned, are ignored.
    class Done final {
    public:
        void operator()(const Error& error = std::nullopt) const
        {
            if (m_state->called || m_state->run->aborted())
                return;
            m_state->called = true;
            m_state->then(error);
        }
        // Runs `undo` if the run is abandoned before this step is done (a timer to cancel).
        void onAbort(std::function<void()> undo) const
        {
            m_state->run->onAbort([weak = std::weak_ptr<State>(m_state), undo = std::move(undo)] {
                const auto state = weak.lock();
                if (state && !state->called)
                    undo();
            });
        }
        bool aborted() const { return m_state->run->aborted(); }

    private:
        friend class AsyncSteps;
        struct State {
            std::shared_ptr<detail::StepRun> run;
            std::function<void(const Error&)> then;
            bool called = false;
        };
        Done(std::shared_ptr<detail::StepRun> run, std::function<void(const Error&)> then)
            : m_state(std::make_shared<State>(State{std::move(run), std::move(then), false}))
        {
        }
        // A done of the same run that hands its outcome to `then`.
        Done child(std::function<void(const Error&)> then) const { return Done(m_state->run, std::move(then)); }

        std::shared_ptr<State> m_state;
    };

    using Step = std::function<void(const Done&)>;
    using Finished = std::function<void(const Error&)>;
    using Cancel = std::function<void()>;

    enum class Join {
        FirstError, // the first error ends the join at once; steps not yet started do not start
        All,        // every step runs to its end; the first error (in the order they end) is kept
    };

    // The steps one after another; the first error ends the sequence with it.
    static Step sequence(std::vector<Step> steps)
    {
        auto shared = std::make_shared<const std::vector<Step>>(std::move(steps));
        return [shared](const Done& done) { runFrom(shared, 0, done); };
    }

    // The steps all at once, done when all are (or at the first error, with Join::FirstError).
    static Step parallel(std::vector<Step> steps, Join join = Join::FirstError)
    {
        auto shared = std::make_shared<const std::vector<Step>>(std::move(steps));
        return [shared, join](const Done& done) {
            struct Tally {
                size_t left;
                Error first;
                bool ended = false;
            };
            auto tally = std::make_shared<Tally>(Tally{shared->size(), std::nullopt, false});
            if (shared->empty())
                return done();
            for (const Step& step : *shared) {
                if (tally->ended || done.aborted())
                    return;
                step(done.child([tally, done, join](const Error& error) {
                    if (tally->ended)
                        return;
                    if (error && !tally->first)
                        tally->first = error;
                    if ((error && join == Join::FirstError) || --tally->left == 0) {
                        tally->ended = true;
                        done(tally->first);
                    }
                }));
            }
        };
    }

    // Waits `delayMs` (the timer is cancelled when the run is abandoned).
    static Step delay(Timers& timers, qint64 delayMs)
    {
        return [&timers, delayMs](const Done& done) {
            const TimerId timer = timers.once(delayMs, [done] { done(); });
            done.onAbort([&timers, timer] { timers.cancel(timer); });
        };
    }

    AsyncSteps() = default;
    ~AsyncSteps() { abort(); }
    AsyncSteps(const AsyncSteps&) = delete;
    AsyncSteps& operator=(const AsyncSteps&) = delete;

    // Starts `step` now; `finished` gets its outcome unless the run is abandoned first. The
    // returned function abandons this run alone.
    Cancel run(Step step, Finished finished = {})
    {
        const std::shared_ptr<detail::StepRun> run = m_runs.start();
        const Done done(run, [run, finished = std::move(finished)](const Error& error) {
            run->finish();
            if (finished)
                finished(error);
        });
        step(done);
        return [weak = std::weak_ptr<detail::StepRun>(run)] {
            if (const auto run = weak.lock())
                run->abort();
        };
    }

    // Runs `step` once every step queued before it is done. An error does not stop the queue:
    // a queued step reports its outcome to its own caller.
    void enqueue(Step step)
    {
        m_queue.push_back(std::move(step));
        runQueue();
    }

    // Abandons every run and every queued step so far; steps given afterwards run as usual.
    void abort()
    {
        m_queue.clear();
        m_queueBusy = false;
        m_runs.abortAll();
    }

private:
    static void runFrom(const std::shared_ptr<const std::vector<Step>>& steps, size_t index, const Done& done)
    {
        if (index == steps->size())
            return done();
        (*steps)[index](done.child([steps, index, done](const Error& error) {
            if (error)
                return done(error);
            runFrom(steps, index + 1, done);
        }));
    }

    void runQueue()
    {
        if (m_queueBusy || m_queue.empty())
            return;
        m_queueBusy = true;
        Step step = std::move(m_queue.front());
        m_queue.pop_front();
        // Called only while this group lives: destroying it abandons the run first.
        run(std::move(step), [this](const Error&) {
            m_queueBusy = false;
            runQueue();
        });
    }

    detail::StepRuns m_runs;
    std::deque<Step> m_queue;
    bool m_queueBusy = false;
};

} // namespace talvo::core
