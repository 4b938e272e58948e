#pragma once
// What the legend and the tooltip read from the chart's store at a hover time or at the newest
// point: line values, the latest signal mark and the bar shown in the legend head.

#include "ui/indicators/ChartIndicator.h"
#include "ui/market/ChartStore.h"

#include <optional>

namespace talvo::legend {

// The last value of `line` at or before `timeSec`.
std::optional<double> valueAtOrBefore(const market::Series& line, qint64 timeSec);
// The value of `line` at exactly `timeSec`.
std::optional<double> valueAt(const market::Series& line, qint64 timeSec);

// While hovering, the last line value at or before the hovered time; else the series' `last`.
// None when the store has no series for the code.
std::optional<double> legendValue(const market::ChartStore& store, const QString& code, std::optional<qint64> hoverSec);

// Among the code's marks (only kept ones unless `withdrawn`), the last at or before the end of the
// hovered candle, or the last one when not hovering.
std::optional<market::SignalMark> latestMark(const market::ChartStore& store, const QString& code,
                                             std::optional<qint64> hoverSec, qint64 tfSec, bool withdrawn);

// While hovering, the forming bar when its time is the hovered time, else the store's bar with
// exactly that time; when not hovering, the forming bar, else the last bar.
std::optional<market::Bar> headBar(const market::ChartStore& store, const std::optional<market::FormingBar>& forming,
                                   std::optional<qint64> hoverSec);

// "▲" / "▼", hollow "△" / "▽" for an unconfirmed MFRACTAL turn.
QString markGlyph(const market::SignalMark& mark, bool triangles);
// The up colour for a rising mark and the down colour for a falling one when the indicator is
// signal-only or draws triangles, else the indicator's colour.
QColor markColour(const market::SignalMark& mark, const indicators::ChartIndicator& indicator, const QColor& up,
                  const QColor& down);

// An indicator value with its precision (1 decimal when bounded); "—" when missing.
QString indicatorNumber(std::optional<double> value, const indicators::ChartIndicator& indicator);

} // namespace talvo::legend
