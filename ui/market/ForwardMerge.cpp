/*
 * Keeps each code's forward-line state in step with the chart's wants, and merges answers into it.
 * A state holds its `at`, its leads, one series per lead, a cover and a final time.
 * reconcileForward reshapes the states when the wants change. The two merge functions replace a
 * state at another `at` with an empty one, and write nothing into a state that holds a lead the
 * want lacks.
 */
#include "ui/market/ForwardMerge.h"

#include "ui/market/SeriesMerge.h"

namespace talvo::market {

namespace {

ForwardState emptyStateFor(const ForwardWant& want)
{
    ForwardState state;
    state.at = want.at;
    state.leads = want.leads;
    return state;
}

bool holdsOnlyWanted(const ForwardState& state, const ForwardWant& want)
{
    return std::all_of(state.leads.begin(), state.leads.end(), [&want](int lead) {
        return std::find(want.leads.begin(), want.leads.end(), lead) != want.leads.end();
    });
}

// Looks up the lead in the answer's parallel k and lines lists, reading only as far as the shorter
// list. A missing answer or a missing lead gives an empty series.
const Series& lineOf(const std::optional<ForwardLines>& answer, int lead)
{
    static const Series none;
    if (!answer)
        return none;
    for (size_t i = 0; i < answer->k.size() && i < answer->lines.size(); ++i) {
        if (answer->k[i] == lead)
            return answer->lines[i];
    }
    return none;
}

// The state to merge into, or null when it holds leads the want does not.
ForwardState* mergeTarget(ChartStore& store, const QString& code, const ForwardWant& want)
{
    if (!store.fwd)
        store.fwd.emplace();
    auto it = store.fwd->find(code);
    if (it == store.fwd->end() || it->second.at != want.at)
        it = store.fwd->insert_or_assign(code, emptyStateFor(want)).first;
    // Returns null when, say, the state holds leads {1,2,3} and the want only {1,2}; the answer is
    // then not merged.
    return holdsOnlyWanted(it->second, want) ? &it->second : nullptr;
}

} // namespace

bool reconcileForward(ChartStore& store, const ForwardWants& wants)
{
    bool changed = false;
    for (const auto& [code, want] : wants) {
        // A code without leads keeps whatever state it has.
        if (want.leads.empty())
            continue;
        if (!store.fwd)
            store.fwd.emplace();
        auto it = store.fwd->find(code);
        if (it == store.fwd->end() || it->second.at != want.at) {
            ForwardState fresh = emptyStateFor(want);
            if (it != store.fwd->end())
                fresh.finalTime = it->second.finalTime;
            store.fwd->insert_or_assign(code, std::move(fresh));
            changed = true;
            continue;
        }
        ForwardState& state = it->second;
        if (state.leads == want.leads)
            continue;
        const bool allHeld = std::all_of(want.leads.begin(), want.leads.end(), [&state](int lead) {
            return std::find(state.leads.begin(), state.leads.end(), lead) != state.leads.end();
        });
        std::map<int, Series> kept;
        for (int lead : want.leads) {
            if (auto line = state.lines.find(lead); line != state.lines.end())
                kept.emplace(lead, std::move(line->second));
        }
        state.lines = std::move(kept);
        state.leads = want.leads;
        // The cover vouches for every held lead, so narrowing the leads keeps it but a new lead
        // clears it. Held {1,2,3} with wanted {1,2} keeps the cover; wanted {1,4} clears it.
        if (!allHeld)
            state.cover.clear();
        changed = true;
    }
    return changed;
}

bool forwardStateMatches(const ChartStore& store, const QString& code, const ForwardWant& want)
{
    if (!store.fwd)
        return false;
    auto it = store.fwd->find(code);
    if (it == store.fwd->end() || it->second.at != want.at)
        return false;
    // Extra held leads do not prevent a match.
    return std::all_of(want.leads.begin(), want.leads.end(), [&it](int lead) {
        return std::find(it->second.leads.begin(), it->second.leads.end(), lead) != it->second.leads.end();
    });
}

void mergeForwardWindow(ChartStore& store, const QString& code, const ForwardWant& want,
                        const std::optional<ForwardLines>& answer, qint64 mergePoint, qint64 coverFrom, qint64 coverTo)
{
    ForwardState* state = mergeTarget(store, code, want);
    if (!state)
        return;
    // Only the state's own leads are merged, so a wanted lead the state lacks gets no line here.
    for (int lead : state->leads)
        spliceAt(state->lines[lead], lineOf(answer, lead), mergePoint);
    addCover(state->cover, coverFrom, coverTo);
    // Without an answer, the cover still gains the span but the final time stays.
    if (answer)
        state->finalTime = answer->finalTo;
}

void mergeForwardFill(ChartStore& store, const QString& code, const ForwardWant& want,
                      const std::optional<ForwardLines>& answer, qint64 from, qint64 to, qint64 windowStart)
{
    ForwardState* state = mergeTarget(store, code, want);
    if (!state)
        return;
    for (int lead : state->leads)
        mergeFilled(state->lines[lead], lineOf(answer, lead), from, to, windowStart);
    addCover(state->cover, from, to);
    if (answer)
        state->finalTime = answer->finalTo;
}

} // namespace talvo::market
