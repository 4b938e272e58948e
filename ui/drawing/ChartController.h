#pragma once
// The chart of the chart page: one canvas with the price pane (candles, volume, price-pane
// indicators, channel bands, the heatmap, signal markers) and the oscillator sub-panes below it,
// the now line with the future shade, closures and the history edge, predictions, fans and
// forward lines. The page hands it inputs; each kind of change does only the work it needs (the
// chart is rebuilt only when its composition or theme changes). Reports go back through callbacks.

#include "ui/core/Timers.h"
#include "ui/drawing/ChartInputs.h"
#include "ui/drawing/ChartScene.h"
#include "ui/drawing/HoverGrace.h"
#include "ui/drawing/IndicatorLines.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/heatmap/HeatmapPainter.h"
#include "ui/drawing/view/AxisGestures.h"
#include "ui/drawing/view/ExchangeTimeStrip.h"
#include "ui/drawing/view/PaneFitter.h"
#include "ui/drawing/view/UserMoves.h"
#include "ui/drawing/view/ViewAdoption.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QToolButton;

namespace talvo::drawing {

class BackdropPrimitive;

class ChartController final : public QObject {
    Q_OBJECT
public:
    // The chart fills `host`; it is built once a theme and a composition are given.
    ChartController(QWidget* host, core::Timers& timers, ChartCallbacks callbacks);
    ~ChartController() override;

    void setTheme(const ChartTheme& theme, const QString& themeKey);
    void setComposition(const ChartComposition& composition);
    void setVisibility(const ChartVisibility& visibility);
    void setLineOptions(const LineOptions& options);
    void setFocus(const std::optional<QString>& code);
    void setTimeFrame(qint64 tfSec);
    // The store stays the caller's; it is read again on every call (and on nothing else).
    void setStore(const market::ChartStore* store, std::vector<qint64> futureTimes);
    void setForming(const std::optional<market::FormingBar>& forming);
    void setSceneMarks(const SceneMarks& marks);
    void setHeat(const HeatInputs& heat);
    const HeatInputs& heat() const { return heat_; }
    void setForward(const market::ForwardWants& wants, const QString& changeKey);
    void setForwardFocus(const std::optional<QString>& lineKey);
    void setPaneAsk(const PaneAsk& ask);
    // The view to show; adopted (and applied) when its key changes.
    void setView(const ViewInputs& inputs);
    // The user's zone for the time axis, and the exchange's zone for the row under it (none hides it).
    void setTimeZone(const QString& ianaName);
    void setExchangeZone(const std::optional<QString>& ianaName);

    // Brings the newest candles and the future into view (the zoom-to-now button).
    void zoomToNow();
    // The double clicks on the axes: each restores its part of the default view.
    void resetTimeAxis();
    void resetPriceAxis();

    canvas::ChartCanvas* canvas() const { return canvas_; }
    const ChartScene& scene() const { return scene_; }
    const heatmap::HeatmapPainter* heatmapPainter() const { return heatmapPainter_.get(); }
    // Which indicator a series belongs to.
    std::optional<QString> codeOfSeries(canvas::SeriesId id) const;
    const std::vector<PaneBox>& paneBoxes() const { return boxes_; }
    const view::PaneLayout& paneLayout() const { return paneLayout_; }
    view::ExchangeTimeStrip* exchangeStrip() const { return exchangeStrip_; }
    bool isBuilt() const { return canvas_ != nullptr; }

    // Hit-testing at a point of the canvas (widget coordinates), as a pointer move would.
    std::optional<QString> lineAt(QPointF point) const;
    std::optional<QString> forwardLineAt(QPointF point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString compositionKey(const ChartComposition& composition) const;
    void rebuild();
    void destroyChart();
    void buildChart();
    void addIndicatorSeries();
    void attachPrimitives();
    void configurePaneScales();
    void applyAll();
    void applyData();
    void applyForming();
    void recomputeVisibility();
    void applyGuides();
    void rebuildMarkers();
    void rebuildForwardLines();
    void applyForwardLook();
    void applyEmphasis();
    void applyValueLabels();
    void redrawPrimitives();
    void fitNow();
    void reportLayout();
    void applyView();
    void adoptUserView(const view::ChartView& view, bool nowOnScreen);
    std::optional<int> nowIndex() const;
    double plotWidth() const;
    void updateExchangeRow();
    bool pointerEvent(QEvent* event);
    void updateZoomButton();
    int paneIndexOf(const QString& paneId) const;
    bool paneStripped(int pane) const;
    std::set<QString> drawnCodes() const;

    void crosshairMoved(const canvas::CrosshairInfo& info);
    void crosshairLeft();
    void visibleRangeChanged(canvas::LogicalRange range);
    void clicked(const canvas::HitInfo& hit);
    void doubleClicked(const canvas::HitInfo& hit);

    QPointer<QWidget> host_;
    core::Timers& timers_;
    ChartCallbacks callbacks_;
    HoverGrace hoverGrace_;

    // Inputs.
    std::optional<ChartTheme> theme_;
    QString themeKey_;
    std::optional<ChartComposition> composition_;
    QString builtKey_;
    ChartVisibility visibility_;
    LineOptions lineOptions_;
    std::optional<QString> focus_;
    const market::ChartStore* store_ = nullptr;
    std::vector<qint64> futureTimes_;
    std::optional<market::FormingBar> forming_;
    HeatInputs heat_;
    market::ForwardWants forwardWants_;
    QString forwardKey_;
    PaneAsk paneAsk_;
    ViewInputs viewInputs_;
    QString timeZone_ = QStringLiteral("UTC");
    std::optional<QString> exchangeZone_;

    // The built chart.
    QPointer<canvas::ChartCanvas> canvas_;
    QPointer<QToolButton> zoomButton_;
    canvas::CandleSeries* candles_ = nullptr;
    canvas::HistogramSeries* volume_ = nullptr;
    canvas::LineSeries* futureSeries_ = nullptr;
    std::vector<std::unique_ptr<IndicatorLines>> indicators_;
    std::map<canvas::SeriesId, QString> ownerOfSeries_;
    std::vector<std::vector<std::pair<canvas::SeriesId, QString>>> hoverLists_;             // per pane
    std::vector<std::pair<canvas::SeriesId, std::vector<canvas::PriceLineId>>> guideHosts_; // per pane
    std::shared_ptr<BackdropPrimitive> priceBackdrop_;
    std::shared_ptr<heatmap::HeatmapPainter> heatmapPainter_;
    std::vector<std::shared_ptr<canvas::CanvasPrimitive>> primitives_;
    QPointer<view::ExchangeTimeStrip> exchangeStrip_;
    std::set<int> stripped_;
    view::PaneLayout paneLayout_;
    int relieved_ = 0;
    std::vector<PaneBox> boxes_;
    view::PaneFitter fitter_;
    view::ViewAdoption adoption_;
    view::UserMoves userMoves_;
    view::PriceAxisDrag priceDrag_;
    ChartScene scene_;
    bool needHistoryReported_ = false;
};

} // namespace talvo::drawing
