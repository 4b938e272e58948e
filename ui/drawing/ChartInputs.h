#pragma once
// What the chart page hands the chart controller, grouped by what a change of them does, and the
// reports the controller makes back.

#include "ui/drawing/ChartTheme.h"
#include "ui/drawing/view/ChartView.h"
#include "ui/drawing/view/PaneFitter.h"
#include "ui/drawing/view/PaneFitting.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/PaneList.h"
#include "ui/market/ChartStore.h"
#include "ui/market/HeatLayer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::drawing {

// What rebuilds the chart when it changes (besides the theme).
struct ChartComposition final {
    QList<indicators::ChartIndicator> catalog;
    QList<indicators::PaneSpec> panes;
    int priceDecimals = 2;
};

struct ChartVisibility final {
    QSet<QString> visible;
    bool showFuture = true;
    int fan = 5; // 0 … 5 older predictions
    bool withdrawn = false;
    bool operator==(const ChartVisibility&) const = default;
};

struct LineOptions final {
    bool valueLabels = false;
    bool guides = true;
    bool boldLines = false;
    bool operator==(const LineOptions&) const = default;
};

struct SceneMarks final {
    std::vector<market::Closure> closures;
    bool replay = false;
    std::optional<qint64> edgeSec;
    bool operator==(const SceneMarks&) const = default;
};

struct HeatInputs final {
    market::HeatLayer layer;
    double threshold = 0.1;
    double opacity = 1;
};

// The user's requests on the sub-panes, the fitted states and the boxes reported to the page.
using view::PaneAsk;
using view::PaneBox;
using view::PaneState;

// The view to show: adopted when the key changes (instrument, time frame or a reset).
struct ViewInputs final {
    view::ChartView view;
    view::ChartView viewDefault;
    QString viewKey;
    std::optional<double> futureBand; // share of the plot width; none for automatic
};

struct HoverPoint final {
    qint64 timeSec = 0;
    QString pane;
    double x = 0;
    double y = 0;
};

struct VisibleTimes final {
    qint64 fromSec = 0;
    qint64 toSec = 0;
};

struct ChartCallbacks final {
    std::function<void(const view::ChartView& view, bool nowOnScreen)> onView;
    std::function<void(const std::optional<QString>& key)> onFocusLine;
    std::function<void(const std::optional<HoverPoint>& point)> onHover;
    std::function<void(const std::vector<PaneBox>& boxes, int relieved)> onLayout;
    std::function<void()> onNeedHistory;
    std::function<void(VisibleTimes range)> onUserMove;
    std::function<void(VisibleTimes range)> onVisibleTimes;
    // Only when given does the pointer show a hand over forward lines.
    std::function<void(const QString& code)> onForwardClick;
    std::function<void(std::optional<double> value)> onHeatScale;
};

} // namespace talvo::drawing
