#pragma once
// What a settings row changes against a base (the defaults, or the general settings for an
// instrument's own row): indicators switched on and off, and the other fields that differ.

#include "ui/indicators/ChartSettings.h"

#include <optional>
#include <vector>

namespace talvo::market {
struct IndicatorDefinition;
}

namespace talvo::indicators {

struct SettingsSummary final {
    int switchedOn = 0;
    int switchedOff = 0;
    QStringList changedFields; // ids in the compared-field order
};

// With the catalog every definition's visibility is compared on the row's time frame; without
// it only the two `shown` maps.
SettingsSummary summarizeChanges(const ChartSettings& settings, market::TimeFrame tf,
                                 const std::optional<std::vector<market::IndicatorDefinition>>& catalog,
                                 const ChartSettings& base = {});

// "2 indicators switched on · Changed: Fan depth", or the "same" text.
QString summaryText(const SettingsSummary& summary, bool againstGeneral);

} // namespace talvo::indicators
