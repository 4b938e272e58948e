/*
 * Tracks runs of asynchronous steps so that a group can abandon them. Each run collects undo
 * actions until it finishes or aborts, and the group holds its runs only weakly.
 */
#include "ui/core/AsyncSteps.h"

#include <algorithm>
#include <utility>

namespace talvo::core::detail {

void StepRun::onAbort(std::function<void()> undo)
{
    // Once a run has finished or aborted, an undo would never run, so it is dropped.
    if (m_aborted || m_finished)
        return;
    m_undo.push_back(std::move(undo));
}

void StepRun::abort()
{
    if (m_aborted || m_finished)
        return;
    m_aborted = true;
    // An undo may abandon more; it must find this run already abandoned.
    for (const auto& undo : std::exchange(m_undo, {}))
        undo();
}

void StepRun::finish()
{
    m_finished = true;
    m_undo.clear();
}

std::shared_ptr<StepRun> StepRuns::start()
{
    // Runs whose owners have released them are pruned here, so the list does not grow with every
    // start.
    m_runs.erase(
        std::remove_if(m_runs.begin(), m_runs.end(), [](const std::weak_ptr<StepRun>& run) { return run.expired(); }),
        m_runs.end());
    auto run = std::make_shared<StepRun>();
    m_runs.push_back(run);
    return run;
}

void StepRuns::abortAll()
{
    for (const auto& weak : std::exchange(m_runs, {})) {
        if (const auto run = weak.lock())
            run->abort();
    }
}

} // namespace talvo::core::detail
