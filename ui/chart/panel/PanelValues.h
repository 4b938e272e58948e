#pragma once
// What the panel shows from the chart's store: each series' last value, and each forward-line
// code's mean absolute error per lead over the settled error range.

#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ForwardErrors.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/ChartStore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace talvo::panel {

// The series' `last` by code; codes without one are left out.
QHash<QString, double> lastValues(const market::ChartStore& store);

// Per code with forward lines in the store: the error of each chosen lead (with +0 where the
// code's first lead is 0) over `range`; nothing without forward analysis in the plan.
QHash<QString, std::vector<indicators::LeadError>>
forwardErrorsInView(const market::ChartStore& store, const QList<indicators::ChartIndicator>& indicators,
                    const indicators::ForwardPrefs& prefs, const indicators::ForwardAccess& access,
                    const market::SecondsRange& range);

} // namespace talvo::panel
