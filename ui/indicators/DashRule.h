#pragma once
// The dash of every indicator from which groups have a visible indicator in its pane.

#include "ui/indicators/ChartIndicator.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace talvo::indicators {

// Code → dash, for every indicator (visible or not): long-dashed while its Fractal partner shows
// in its pane, dashed for FREQ and Frequency FRACTAL while HULL or Hull FRACTAL shows there,
// dotted with both, else solid.
QHash<QString, Dash> dashesByCode(const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes);

} // namespace talvo::indicators
