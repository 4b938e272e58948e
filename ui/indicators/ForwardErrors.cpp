/*
 * Measures forward lines against the indicator's final line. Both functions find points by binary
 * search over time-sorted series. They compare a forward value with the final value at its target
 * time, and only targets at or before `finalTo` are counted.
 */
#include "ui/indicators/ForwardErrors.h"

#include <algorithm>
#include <cmath>

namespace talvo::indicators {

namespace {

market::Series::const_iterator firstAtOrAfter(const market::Series& points, qint64 time)
{
    // This is a binary search, so `points` must be sorted by ascending time. It returns the first
    // point whose time is not before `time`, or end.
    return std::lower_bound(points.begin(), points.end(), time,
                            [](const market::SeriesPoint& point, qint64 t) { return point.time < t; });
}

std::optional<double> valueAt(const market::Series& points, qint64 time)
{
    const auto found = firstAtOrAfter(points, time);
    // Only an exact time match counts; a gap at that time gives nothing rather than a neighbouring
    // value.
    if (found == points.end() || found->time != time)
        return std::nullopt;
    return found->value;
}

} // namespace

std::optional<ForwardValue> forwardValueAt(const market::Series& forward, const market::Series& finalLine, qint64 time,
                                           int k, const ForwardSpec& codeSpec, DrawAt at, std::optional<qint64> finalTo)
{
    const auto value = valueAt(forward, time);
    if (!value)
        return std::nullopt;
    ForwardValue result{*value, std::nullopt};
    const qint64 target = forwardTargetTime(time, k, codeSpec, at);
    // Without `finalTo`, or with a target after it, the forward value is still returned but its
    // error stays absent.
    if (finalTo && target <= *finalTo) {
        if (const auto finalValue = valueAt(finalLine, target))
            result.error = *value - *finalValue;
    }
    return result;
}

std::vector<LeadError> meanAbsErrorsInView(const std::map<int, market::Series>& linesByLead,
                                           const std::vector<int>& leads, const market::Series& finalLine, qint64 from,
                                           qint64 to, std::optional<qint64> finalTo, const ForwardSpec& codeSpec,
                                           DrawAt at)
{
    std::vector<LeadError> errors;
    for (int k : leads) {
        // Every requested lead gets one entry, in `leads` order, even when its line is missing or
        // `finalTo` is absent; such entries keep n 0 and no mae.
        LeadError error{k, std::nullopt, 0};
        const auto line = linesByLead.find(k);
        if (finalTo && line != linesByLead.end()) {
            double sum = 0;
            for (auto point = firstAtOrAfter(line->second, from); point != line->second.end() && point->time <= to;
                 ++point) {
                const qint64 target = forwardTargetTime(point->time, k, codeSpec, at);
                // Targets past `finalTo` have no final value yet, so they are skipped rather than
                // compared.
                if (target > *finalTo)
                    continue;
                if (const auto finalValue = valueAt(finalLine, target)) {
                    sum += std::abs(point->value - *finalValue);
                    ++error.n;
                }
            }
            // For example, errors 2 and 4 on two matched points give n 2 and mae 3.
            if (error.n > 0)
                error.mae = sum / error.n;
        }
        errors.push_back(error);
    }
    return errors;
}

} // namespace talvo::indicators
