#pragma once
// The horizontal axis model: the sorted times of all series, bar spacing, right offset and the
// conversions time <-> index <-> x. Index n-1 (the newest time) is the base the right offset counts from.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace talvo::canvas {

struct TimeScaleOptions {
    double barSpacing = 6;
    double rightOffset = 0;
    double minBarSpacing = 0.5;
    double maxBarSpacing = 60;
    // Bars of empty room allowed right of the newest bar.
    double maxRightOffset = 2000;
    // Bars that always stay on screen at either end when scrolling.
    int minVisibleBars = 2;
};

class TimeScale final {
public:
    explicit TimeScale(TimeScaleOptions options = {});

    const TimeScaleOptions& options() const { return m_options; }
    void setOptions(const TimeScaleOptions& options);

    // Times (ascending, unique).
    const std::deque<TimeSec>& times() const { return m_times; }
    int pointCount() const { return static_cast<int>(m_times.size()); }
    void setTimes(std::vector<TimeSec> times);
    // Merges sorted unique times in; returns how many were new.
    int mergeTimes(std::span<const TimeSec> sorted);
    std::optional<int> indexOfTime(TimeSec time) const;
    // The first index whose time is at or after `time` (pointCount() when none).
    int lowerBound(TimeSec time) const;
    std::optional<TimeSec> timeAt(int index) const;

    // Geometry, in logical pixels of the plot.
    double width() const { return m_widthPx; }
    void setWidth(double widthPx);
    double barSpacing() const { return m_barSpacing; }
    double rightOffset() const { return m_rightOffset; }
    // Both clamp to the limits; they return whether anything changed.
    bool setBarSpacing(double spacing);
    bool setRightOffset(double bars);
    double minRightOffset() const;
    double maxRightOffset() const;

    double baseIndex() const { return m_times.empty() ? 0.0 : double(m_times.size() - 1); }
    double indexToX(double index) const;
    double xToIndex(double x) const;
    std::optional<double> timeToX(TimeSec time) const;
    LogicalRange visibleLogicalRange() const;
    // Data indexes that touch the plot (one extra on each side so lines reach the edges).
    IndexSpan visibleIndexes() const;

    // Gestures: dragging the content right by dxPx shows older bars.
    bool scrollByPixels(double dxPx);
    bool scrollByBars(double bars);
    // Changes the spacing keeping the bar under xPx where it is (as far as the limits allow).
    bool zoomAt(double xPx, double newSpacing);
    // Back to the spacing and right offset of the options.
    bool reset();

private:
    double clampRightOffset(double bars) const;

    TimeScaleOptions m_options;
    std::deque<TimeSec> m_times;
    double m_widthPx = 0;
    double m_barSpacing;
    double m_rightOffset;
};

} // namespace talvo::canvas
