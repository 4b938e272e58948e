#include "ui/drawing/canvas/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvo::canvas {

TimeScale::TimeScale(TimeScaleOptions options)
    : options_(options)
    , barSpacing_(std::clamp(options.barSpacing, options.minBarSpacing, options.maxBarSpacing))
    , rightOffset_(options.rightOffset)
{
}

void TimeScale::setOptions(const TimeScaleOptions& options)
{
    options_ = options;
    options_.maxBarSpacing = std::max(options_.minBarSpacing, options_.maxBarSpacing);
    setBarSpacing(barSpacing_);
    setRightOffset(rightOffset_);
}

void TimeScale::setTimes(std::vector<TimeSec> times)
{
    times_.assign(times.begin(), times.end());
    rightOffset_ = clampRightOffset(rightOffset_);
}

int TimeScale::mergeTimes(std::span<const TimeSec> sorted)
{
    if (sorted.empty())
        return 0;
    const std::size_t before = times_.size();
    if (times_.empty() || sorted.front() > times_.back()) {
        times_.insert(times_.end(), sorted.begin(), sorted.end());
    } else if (sorted.back() < times_.front()) {
        times_.insert(times_.begin(), sorted.begin(), sorted.end());
    } else {
        // Only the part of the scale up to the newest merged time can change.
        const auto tail = std::upper_bound(times_.begin(), times_.end(), sorted.back());
        const auto prefixSize = std::size_t(std::distance(times_.begin(), tail));
        std::vector<TimeSec> head;
        head.reserve(prefixSize + sorted.size());
        std::set_union(times_.begin(), tail, sorted.begin(), sorted.end(), std::back_inserter(head));
        if (head.size() != prefixSize) {
            times_.erase(times_.begin(), tail);
            times_.insert(times_.begin(), head.begin(), head.end());
        }
    }
    rightOffset_ = clampRightOffset(rightOffset_);
    return static_cast<int>(times_.size() - before);
}

std::optional<int> TimeScale::indexOfTime(TimeSec time) const
{
    const int index = lowerBound(time);
    if (index < pointCount() && times_[std::size_t(index)] == time)
        return index;
    return std::nullopt;
}

int TimeScale::lowerBound(TimeSec time) const
{
    return static_cast<int>(std::lower_bound(times_.begin(), times_.end(), time) - times_.begin());
}

std::optional<TimeSec> TimeScale::timeAt(int index) const
{
    if (index < 0 || index >= pointCount())
        return std::nullopt;
    return times_[std::size_t(index)];
}

void TimeScale::setWidth(double widthPx)
{
    widthPx_ = std::max(0.0, widthPx);
    rightOffset_ = clampRightOffset(rightOffset_);
}

bool TimeScale::setBarSpacing(double spacing)
{
    if (!std::isfinite(spacing))
        return false;
    const double clamped = std::clamp(spacing, options_.minBarSpacing, options_.maxBarSpacing);
    const bool changed = clamped != barSpacing_;
    barSpacing_ = clamped;
    return setRightOffset(rightOffset_) || changed;
}

bool TimeScale::setRightOffset(double bars)
{
    if (!std::isfinite(bars))
        return false;
    const double clamped = clampRightOffset(bars);
    const bool changed = clamped != rightOffset_;
    rightOffset_ = clamped;
    return changed;
}

double TimeScale::maxRightOffset() const
{
    // The newest bar stays at least minVisibleBars from the left edge (once there is a width).
    if (widthPx_ <= 0)
        return options_.maxRightOffset;
    const double byWidth = widthPx_ / barSpacing_ - options_.minVisibleBars;
    return std::min(options_.maxRightOffset, byWidth);
}

double TimeScale::minRightOffset() const
{
    // The oldest bar stays at least minVisibleBars from the right edge.
    return options_.minVisibleBars - 1 - baseIndex();
}

double TimeScale::clampRightOffset(double bars) const
{
    const double low = minRightOffset();
    return std::max(low, std::min(bars, maxRightOffset()));
}

double TimeScale::indexToX(double index) const
{
    return widthPx_ - (baseIndex() + rightOffset_ - index + 0.5) * barSpacing_;
}

double TimeScale::xToIndex(double x) const
{
    return baseIndex() + rightOffset_ + 0.5 - (widthPx_ - x) / barSpacing_;
}

std::optional<double> TimeScale::timeToX(TimeSec time) const
{
    const auto index = indexOfTime(time);
    if (!index)
        return std::nullopt;
    return indexToX(*index);
}

LogicalRange TimeScale::visibleLogicalRange() const
{
    return {xToIndex(0), xToIndex(widthPx_)};
}

IndexSpan TimeScale::visibleIndexes() const
{
    if (times_.empty() || widthPx_ <= 0)
        return {};
    const LogicalRange range = visibleLogicalRange();
    const double first = std::floor(range.from) - 1;
    const double last = std::ceil(range.to) + 1;
    const double maxIndex = baseIndex();
    return {int(std::clamp(first, 0.0, maxIndex)), int(std::clamp(last, -1.0, maxIndex))};
}

bool TimeScale::scrollByPixels(double dxPx)
{
    return setRightOffset(rightOffset_ - dxPx / barSpacing_);
}

bool TimeScale::scrollByBars(double bars)
{
    return setRightOffset(rightOffset_ + bars);
}

bool TimeScale::zoomAt(double xPx, double newSpacing)
{
    if (!std::isfinite(newSpacing) || !std::isfinite(xPx))
        return false;
    const double anchorIndex = xToIndex(xPx);
    const double spacing = std::clamp(newSpacing, options_.minBarSpacing, options_.maxBarSpacing);
    if (spacing == barSpacing_)
        return false;
    barSpacing_ = spacing;
    // Solve indexToX(anchorIndex) == xPx for the right offset.
    setRightOffset(anchorIndex - baseIndex() - 0.5 + (widthPx_ - xPx) / barSpacing_);
    return true;
}

bool TimeScale::reset()
{
    const bool spacingChanged = setBarSpacing(options_.barSpacing);
    return setRightOffset(options_.rightOffset) || spacingChanged;
}

} // namespace talvo::canvas
