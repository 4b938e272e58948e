#pragma once
// What forward lines are asked of the service and drawn: the wants built from the preferences and
// the plan's access, and whether loaded leads cover wanted ones.

#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/ChartStore.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace talvo::indicators {

// For each code with a ForwardSpec, the effective draw-at and its leads to ask; codes without
// leads to ask are left out, and everything without `lines` access.
market::ForwardWants forwardWants(const ForwardPrefs& prefs, const ForwardAccess& access, const QStringList& codes);

// A forecast item: a visible indicator that predicts, is not signal-only and has forward lines.
bool isForecastItem(const ChartIndicator& item, const QSet<QString>& visibleCodes);

// The user's own want: while the master switch is on, the visible indicators that predict, are
// not signal-only and whose own switch is on.
market::ForwardWants userForwardWants(const ForwardPrefs& prefs, const ForwardAccess& access,
                                      const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes);

// Whether `leads` contains each member of `wanted`.
bool leadsCover(const std::vector<int>& leads, const std::vector<int>& wanted);

} // namespace talvo::indicators
