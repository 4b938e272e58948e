#pragma once
// What the chart's own drawings (primitives) read: the scene the controller keeps up to date.
// Owned by the controller; the primitives hold a reference and never change it.

#include "ui/drawing/ChartTheme.h"
#include "ui/drawing/SignalMarkers.h"
#include "ui/drawing/canvas/Series.h"
#include "ui/indicators/LineDash.h"
#include "ui/market/MarketRecords.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::drawing {

struct SceneBand final {
    QString code;
    QColor colour;
    const market::Series* upper = nullptr;
    const market::Series* lower = nullptr;
};

struct SceneForwardLine final {
    QString key; // code "#" lead
    QString code;
    int pane = 0;
    QColor colour;
    indicators::Dash dash = indicators::Dash::Solid;
    double leadAlpha = 1;
    double alpha = 1;
    double width = 1;
    const market::Series* points = nullptr;
};

struct ChartScene final {
    ChartTheme theme;
    qint64 tfSec = 60;
    std::vector<qint64> times; // bar times, then the future times after them
    std::optional<qint64> nowSec;
    std::vector<market::Closure> closures;
    bool replay = false;
    std::optional<qint64> edgeSec;
    bool showFuture = true;
    std::optional<QString> focus;
    std::vector<SceneBand> bands;
    std::vector<SignalTriangle> triangles;
    std::vector<SceneForwardLine> forwardLines;
    std::optional<QString> focusedForwardKey;
    // The candles as drawn (with the forming one), for synthetic boxes and triangle anchors.
    const canvas::CandleSeries* candles = nullptr;
    std::vector<qint64> syntheticTimes; // sorted
};

} // namespace talvo::drawing
