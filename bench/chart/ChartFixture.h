#pragma once
// A deterministic chart scene with every indicator type (candles with synthetic ones, DEMA and
// FDEMA with predictions and fans, an NWE channel, ZIVIZ arrows, MFRACTAL triangles with its
// curve, FREQ and HULL oscillators, ATR), closures, the history edge and forward lines. Shared
// by the chart benchmark and the development viewer.

#include "ui/drawing/ChartInputs.h"
#include "ui/widgets/DesignTokens.h"

#include <QList>
#include <QSet>

#include <vector>

namespace talvo::drawing::fixture {

struct ChartFixture final {
    qint64 tfSec = 3600;
    ChartComposition composition;
    ChartVisibility visibility;
    market::ChartStore store;
    std::vector<qint64> future;
    SceneMarks marks;
    market::ForwardWants wants;
    market::HeatLayer heat; // order-book columns under the newest bars
};

ChartFixture makeChartFixture(int bars, widgets::ThemeName theme);

// The forming candle one step after the fixture's newest bar (the same time: it replaces it).
market::FormingBar formingBar(const ChartFixture& fixture, int tick);

} // namespace talvo::drawing::fixture
