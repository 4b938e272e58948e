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
    // The same store after merges: only what `change` names is set again (a whole change sets all).
    void applyStoreChange(const market::StoreChange& change, std::vector<qint64> futureTimes);
    void setForming(const std::optional<market::FormingBar>& forming);
    void setSceneMarks(const SceneMarks& marks);
    void setHeat(const HeatInputs& heat);
    const HeatInputs& heat() const { return m_heat; }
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

    canvas::ChartCanvas* canvas() const { return m_canvas; }
    const ChartScene& scene() const { return m_scene; }
    const heatmap::HeatmapPainter* heatmapPainter() const { return m_heatmapPainter.get(); }
    // Which indicator a series belongs to.
    std::optional<QString> codeOfSeries(canvas::SeriesId id) const;
    const std::vector<PaneBox>& paneBoxes() const { return m_boxes; }
    const view::PaneLayout& paneLayout() const { return m_paneLayout; }
    view::ExchangeTimeStrip* exchangeStrip() const { return m_exchangeStrip; }
    bool isBuilt() const { return m_canvas != nullptr; }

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
    // Returns whether the newest bars changed (else older ones went in front).
    bool applyBarsChange(market::SecondsRange span);
    void applyFutureTimes();
    void applyForming();
    void recomputeVisibility();
    void recomputeBands();
    void applyGuides();
    // All markers, or those on the candles of `span` only.
    void rebuildMarkers(std::optional<market::SecondsRange> span = std::nullopt);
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
    std::optional<VisibleTimes> visibleTimesOf(canvas::LogicalRange range) const;
    // A view change the user asked for through a button or a double click.
    void reportUserMove();
    void clicked(const canvas::HitInfo& hit);
    void doubleClicked(const canvas::HitInfo& hit);

    QPointer<QWidget> m_host;
    core::Timers& m_timers;
    ChartCallbacks m_callbacks;
    HoverGrace m_hoverGrace;

    // Inputs.
    std::optional<ChartTheme> m_theme;
    QString m_themeKey;
    std::optional<ChartComposition> m_composition;
    QString m_builtKey;
    ChartVisibility m_visibility;
    LineOptions m_lineOptions;
    std::optional<QString> m_focus;
    const market::ChartStore* m_store = nullptr;
    std::vector<qint64> m_futureTimes;
    std::optional<market::FormingBar> m_forming;
    HeatInputs m_heat;
    market::ForwardWants m_forwardWants;
    QString m_forwardKey;
    PaneAsk m_paneAsk;
    ViewInputs m_viewInputs;
    QString m_timeZone = QStringLiteral("UTC");
    std::optional<QString> m_exchangeZone;

    // The built chart.
    QPointer<canvas::ChartCanvas> m_canvas;
    QPointer<QToolButton> m_zoomButton;
    canvas::CandleSeries* m_candles = nullptr;
    canvas::HistogramSeries* m_volume = nullptr;
    canvas::LineSeries* m_futureSeries = nullptr;
    std::vector<std::unique_ptr<IndicatorLines>> m_indicators;
    std::map<canvas::SeriesId, QString> m_ownerOfSeries;
    std::vector<std::vector<std::pair<canvas::SeriesId, QString>>> m_hoverLists;             // per pane
    std::vector<std::pair<canvas::SeriesId, std::vector<canvas::PriceLineId>>> m_guideHosts; // per pane
    std::shared_ptr<BackdropPrimitive> m_priceBackdrop;
    std::shared_ptr<heatmap::HeatmapPainter> m_heatmapPainter;
    std::vector<std::shared_ptr<canvas::CanvasPrimitive>> m_primitives;
    QPointer<view::ExchangeTimeStrip> m_exchangeStrip;
    std::set<int> m_stripped;
    view::PaneLayout m_paneLayout;
    int m_relieved = 0;
    std::vector<PaneBox> m_boxes;
    view::PaneFitter m_fitter;
    view::ViewAdoption m_adoption;
    view::UserMoves m_userMoves;
    view::PriceAxisDrag m_priceDrag;
    ChartScene m_scene;
    bool m_needHistoryReported = false;
};

} // namespace talvo::drawing
