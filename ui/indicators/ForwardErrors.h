#pragma once
// How far forward lines were off: the value and error of one forward point, and each lead's mean
// absolute error over the visible range, measured against the indicator's final line.

#include "ui/indicators/ForwardLeads.h"
#include "ui/market/MarketRecords.h"

#include <map>
#include <optional>
#include <vector>

namespace talvo::indicators {

struct ForwardValue final {
    double value = 0;
    std::optional<double> error; // value minus the final value at the target time, when final
};

// The forward point at exactly `time` (epoch s) with its error: known only when `finalTo` is
// known, the target time is not after it and the final line has a value there.
std::optional<ForwardValue> forwardValueAt(const market::Series& forward, const market::Series& finalLine, qint64 time,
                                           int k, const ForwardSpec& codeSpec, DrawAt at,
                                           std::optional<qint64> finalTo);

struct LeadError final {
    int k = 0;
    std::optional<double> mae; // absent when no point could be compared
    int n = 0;                 // the points compared
    bool operator==(const LeadError&) const = default;
};

// Per lead, the mean of |forward − final| over the points drawn from `from` to `to` (epoch s)
// whose target time is final.
std::vector<LeadError> meanAbsErrorsInView(const std::map<int, market::Series>& linesByLead,
                                           const std::vector<int>& leads, const market::Series& finalLine, qint64 from,
                                           qint64 to, std::optional<qint64> finalTo, const ForwardSpec& codeSpec,
                                           DrawAt at);

} // namespace talvo::indicators
