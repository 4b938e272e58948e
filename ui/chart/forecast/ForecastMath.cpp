/*
 * Implements the forecast arithmetic. closedPeriodsNewestFirst walks the final line backwards and
 * picks the points that close an evaluation step. thenNowRows and leadStatistics both turn each
 * such point into one forecastRecord per lead. Each record reads the forward line with pointAt at
 * the target or origin time, and the final line at the origin time, to get the value, the error
 * and the direction hit. turnsOf stands apart and only scans one line.
 */
#include "ui/chart/forecast/ForecastMath.h"

#include <algorithm>
#include <cmath>

namespace talvo::forecast {

namespace {

constexpr qint64 kMinuteSec = 60;

// Gives −1, 0 or +1; a NaN compares false both ways and gives 0.
int signOf(double value)
{
    return (value > 0) - (value < 0);
}

} // namespace

// For example 15 minutes gives 900 s; the 64-bit cast comes before the multiply.
qint64 ownPeriodSec(const ForwardSpec& forward)
{
    return qint64(forward.minutes) * kMinuteSec;
}

qint64 evaluationStepSec(const ForwardSpec& forward, qint64 tfSec)
{
    return std::max(ownPeriodSec(forward), tfSec);
}

bool closesStep(qint64 timeSec, qint64 stepSec, qint64 tfSec)
{
    // When the step is no longer than a candle, every candle closes one; a non-positive step also
    // returns here, which keeps the modulo below from dividing by zero.
    if (stepSec <= tfSec || stepSec <= 0)
        return true;
    // With a 3600 s step and 900 s candles, the candle at 2700 ends at 3600 and closes a step; the
    // one at 1800 ends at 2700 and does not.
    const qint64 end = timeSec + tfSec;
    return end % stepSec == 0;
}

int originOffset(int k, const ForwardSpec& forward)
{
    // With first 1, lead 3 gives 3; with first 0, lead 0 gives 1.
    return k + 1 - forward.first;
}

std::optional<double> pointAt(const market::Series& series, qint64 timeSec)
{
    // Binary search, so the series must be sorted by time; only an exact time match counts.
    const auto found = std::lower_bound(series.begin(), series.end(), timeSec,
                                        [](const market::SeriesPoint& point, qint64 t) { return point.time < t; });
    if (found == series.end() || found->time != timeSec || !std::isfinite(found->value))
        return std::nullopt;
    return found->value;
}

std::optional<bool> directionHit(std::optional<double> origin, double finalValue, std::optional<double> forecast)
{
    // If the final value equals the origin there is no direction to judge. A forecast equal to the
    // origin has a sign of 0, which never equals a non-zero move, so it misses.
    if (!origin || finalValue == *origin || !forecast)
        return std::nullopt;
    const int moved = signOf(finalValue - *origin);
    const int said = signOf(*forecast - *origin);
    return said == moved;
}

ForecastRecord forecastRecord(const ForecastLines& input, int k, qint64 timeSec, double finalValue)
{
    ForecastRecord record;
    record.k = k;
    const qint64 periodSec = ownPeriodSec(input.forward);
    if (input.lines) {
        if (const auto line = input.lines->find(k); line != input.lines->end()) {
            // Lines drawn at the target are read at the target time; otherwise at the time k own
            // periods earlier. For example k 2, period 900, target 10800 reads 9000.
            const qint64 drawnAt = input.at == DrawAt::Target ? timeSec : timeSec - qint64(k) * periodSec;
            record.value = pointAt(line->second, drawnAt);
        }
    }
    // Without a forward value the record keeps only k; its error and hit stay empty.
    if (!record.value)
        return record;
    record.error = *record.value - finalValue;
    std::optional<double> origin;
    if (input.finalLine)
        origin = pointAt(*input.finalLine, timeSec - qint64(originOffset(k, input.forward)) * periodSec);
    record.hit = directionHit(origin, finalValue, record.value);
    return record;
}

namespace {

// Calls `visit` with each closed period of the final line, newest first, until it returns false.
template <typename Visit> void closedPeriodsNewestFirst(const ForecastLines& input, Visit visit)
{
    if (!input.finalLine || !input.finalTo)
        return;
    const qint64 stepSec = evaluationStepSec(input.forward, input.tfSec);
    for (auto point = input.finalLine->rbegin(); point != input.finalLine->rend(); ++point) {
        // Points after the final time or without a finite value are skipped, and the walk goes on
        // to older ones.
        if (point->time > *input.finalTo || !std::isfinite(point->value))
            continue;
        if (!closesStep(point->time, stepSec, input.tfSec))
            continue;
        if (!visit(*point))
            return;
    }
}

} // namespace

std::vector<ThenNowRow> thenNowRows(const ForecastLines& input, int count)
{
    std::vector<ThenNowRow> rows;
    if (count <= 0)
        return rows;
    closedPeriodsNewestFirst(input, [&](const market::SeriesPoint& point) {
        ThenNowRow row;
        row.time = point.time;
        row.finalValue = point.value;
        for (int k : input.leads)
            row.records.push_back(forecastRecord(input, k, point.time, point.value));
        rows.push_back(std::move(row));
        // Returning false stops the walk, so a count of 3 ends after the third closed period.
        return int(rows.size()) < count;
    });
    return rows;
}

std::vector<LeadStats> leadStatistics(const ForecastLines& input)
{
    std::vector<LeadStats> stats;
    // sums is indexed like stats and the leads, one running absolute-error total per lead.
    std::vector<double> sums(input.leads.size(), 0.0);
    for (int k : input.leads) {
        LeadStats lead;
        lead.k = k;
        stats.push_back(lead);
    }
    closedPeriodsNewestFirst(input, [&](const market::SeriesPoint& point) {
        for (size_t i = 0; i < input.leads.size(); ++i) {
            const ForecastRecord record = forecastRecord(input, input.leads[i], point.time, point.value);
            LeadStats& lead = stats[i];
            // n counts only periods where the forward line had a value; dir counts the subset
            // where the origin was known and the value moved.
            if (record.error) {
                sums[i] += std::abs(*record.error);
                ++lead.n;
            }
            if (record.hit) {
                ++lead.dir;
                lead.hits += *record.hit ? 1 : 0;
            }
        }
        return true;
    });
    for (size_t i = 0; i < stats.size(); ++i) {
        LeadStats& lead = stats[i];
        // Errors of 1 and −3 give a sum of 4 over n 2, so the mae is 2.
        if (lead.n > 0)
            lead.mae = sums[i] / lead.n;
        if (lead.dir > 0)
            lead.rate = double(lead.hits) / lead.dir;
    }
    return stats;
}

std::vector<Turn> turnsOf(const market::Series& line)
{
    std::vector<Turn> turns;
    int lastDir = 0;
    const market::SeriesPoint* moveEnd = nullptr; // where the last non-zero move ended
    const market::SeriesPoint* previous = nullptr;
    // Non-finite points are skipped entirely, so the next step compares across the gap with the
    // last finite point.
    for (const market::SeriesPoint& point : line) {
        if (!std::isfinite(point.value))
            continue;
        if (previous) {
            const int dir = signOf(point.value - previous->value);
            if (dir != 0) {
                if (lastDir != 0 && dir != lastDir) {
                    // The turn is placed where the previous move ended, not at the current point.
                    // For values 1, 2, 2, 1 it is the first 2 with dir −1, because the flat step
                    // left moveEnd unchanged.
                    turns.push_back(Turn{moveEnd->time, moveEnd->value, dir});
                    // The scan stops as soon as kMaxTurns turns are found.
                    if (int(turns.size()) == kMaxTurns)
                        return turns;
                }
                lastDir = dir;
                moveEnd = &point;
            }
        }
        previous = &point;
    }
    return turns;
}

} // namespace talvo::forecast
