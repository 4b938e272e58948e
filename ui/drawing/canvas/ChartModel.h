#pragma once
// The chart's model, free of any widget: the time scale, the panes with their price scales, the
// series and primitives, and the pending redraw. Changes made through it (or through its series)
// merge into one invalidation and call the redraw hook once per change.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/Invalidation.h"
#include "ui/drawing/canvas/Pane.h"
#include "ui/drawing/canvas/Series.h"
#include "ui/drawing/canvas/TimeScale.h"

#include <functional>
#include <memory>
#include <vector>

namespace talvo::canvas {

class ChartModel final : public SeriesObserver {
public:
    ChartModel();
    ~ChartModel() override;

    // Called after every invalidation (the widget schedules a frame).
    void setRedrawHook(std::function<void()> hook) { m_redrawHook = std::move(hook); }

    // The scale's times are the union of all series' times.
    TimeScale& timeScale()
    {
        syncTimes();
        return m_timeScale;
    }
    const TimeScale& timeScale() const
    {
        syncTimes();
        return m_timeScale;
    }

    // There is always at least one pane; new panes go below the others.
    int paneCount() const { return int(m_panes.size()); }
    int addPane(double heightWeight = 1);
    void removePane(int pane);
    void setPaneHeightWeight(int pane, double weight);
    const Pane& pane(int index) const { return *m_panes.at(std::size_t(index)); }
    // For changing a pane's scale: its layer is marked for repainting.
    PriceScale& priceScale(int pane);
    // The layout's share of a pane, in logical pixels (no repaint of its own).
    void setPaneHeight(int pane, double heightPx);
    std::vector<double> heightWeights() const;

    // Series go into an existing pane (an unknown pane means the last one).
    CandleSeries& addCandleSeries(int pane = 0);
    HistogramSeries& addHistogramSeries(int pane = 0);
    LineSeries& addLineSeries(int pane = 0);
    void removeSeries(SeriesId id);
    Series* series(SeriesId id) const;
    // All series in the order they paint.
    std::vector<const Series*> seriesOfPane(int pane) const;

    void attachPrimitive(int pane, std::shared_ptr<CanvasPrimitive> primitive,
                         PrimitiveLayer layer = PrimitiveLayer::Normal, std::optional<SeriesId> afterSeries = {});
    void detachPrimitive(const CanvasPrimitive* primitive);

    // The value range of a pane's series over the visible bars (what autoscale uses); overlay
    // series are left out.
    std::optional<ValueRange> visibleValueRange(int pane) const;
    std::optional<ValueRange> visibleValueRange(const Series& series) const;
    // Autoscales the pane's scale and its overlay scales (and gives the overlays the pane's height).
    void autoscalePane(int pane);
    // The scale a series is drawn on: its pane's, or its own overlay scale.
    const PriceScale& scaleOf(const Series& series) const;

    // How often a series had all its data set again (each costs a rebuild of the time axis), so
    // tests can see that small changes stay small.
    int seriesResets() const { return m_seriesResets; }

    void invalidate(RedrawLevel level, int pane = -1);
    const Invalidation& pendingInvalidation() const { return m_pending; }
    // Counts the full invalidations, so that a layout made since the last one can be kept.
    quint64 fullInvalidations() const { return m_fullInvalidations; }
    Invalidation takeInvalidation();

private:
    void seriesReset(const Series& series) override;
    void seriesTimesAdded(const Series& series, std::vector<TimeSec> sortedTimes) override;
    void seriesTimesReplaced(const Series& series, std::vector<TimeSec> added,
                             const std::vector<TimeSec>& dropped) override;
    void seriesChanged(const Series& series) override;
    void seriesTailChanged(const Series& series, TimeSec from) override;

    int validPane(int pane) const;
    template <class Kind> Kind& addSeries(int pane);
    void syncTimes() const;
    void rebuildTimes() const;

    mutable TimeScale m_timeScale;
    mutable bool m_timesDirty = false;
    int m_seriesResets = 0;
    std::vector<std::unique_ptr<Pane>> m_panes;
    std::vector<std::unique_ptr<Series>> m_series;
    SeriesId m_nextSeriesId = 1;
    Invalidation m_pending;
    quint64 m_fullInvalidations = 0;
    std::function<void()> m_redrawHook;
};

} // namespace talvo::canvas
